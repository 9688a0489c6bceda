// The configuration page of the Brisa_Driver family (layout "XML\MousePage_Brisa_Driver.xml"):
// the shared Brisa page with the family's model (BrisaDriverDeviceModel). Its lighting and
// current stage live in four bytes the computer keeps (DriverLedCpiData): read from the side file
// when the page is built, passed to the library when the device is opened, sent with the write
// command and then written back to the side file. Its press types live only on the page. It has
// no recoil tab and no change callback. The class name is the one the device family table gives.
#pragma once

#include <atomic>

#include "mouse/pages/BrisaSettingPage.h"

class CDialogMouseBrisaDriverSetting : public mousepage::BrisaSettingPage {
 public:
  explicit CDialogMouseBrisaDriverSetting(app::MainFrame* frame);

  halvren::mouse::BrisaCommonModel& Common() const override;
  halvren::mouse::BrisaDriverDeviceModel& Model() const;
  void ShowLighting() override;

 protected:
  void OnPageBuilt() override;
  int CurrentStage() const override;
  void CheckStage(int stage) override;
  void SetStageCount(int count) override;
  void SetStageValue(int stage, int value) override;
  bool SendSensitivity() override;
  void ShowSwitches() override;
  bool OnFamilySelect(const std::wstring& name, bool checked) override;
  std::unique_ptr<app::FreshModel> ConnectFresh(halvren::mouse::BrisaSession& session, int restoresBefore,
                                                halvren::mouse::BrisaConnectResult& result) override;
  halvren::mouse::BrisaCommandOutcome RunFamilyCommand(int code, const halvren::mouse::BrisaSession& session) override;
  void PrepareCommand(int code) override;
  void AdoptModel(std::unique_ptr<app::FreshModel> model) override;
  halvren::mouse::DriverLedCpiData OpenBytes() const override;
  void SetOpenBytes(const halvren::mouse::DriverLedCpiData& bytes) override;

 private:
  // The bytes the device has (read from the side file, then as committed); any thread.
  std::atomic<std::uint32_t> openBytes_{0x0102FF04u};
  halvren::mouse::DriverLedCpiData commandBytes_;  // the running command's bytes
};
