// The configuration page of the Brisa family (layout "XML\MousePage_Brisa.xml"): the shared Brisa
// page with the family's model (BrisaDeviceModel), its lighting group, special keys and the three
// press types, each sent to the library's working copy as soon as it is edited, and the recoil
// preset editor (FireKeyEdit_Brisa) on tab 4. The change
// callback of the library (profile or stage changed on the mouse) is registered after every
// connect. The class name is the one the device family table gives.
#pragma once

#include "mouse/pages/BrisaSettingPage.h"

namespace halvren::keys {
class FireKeyEdit_Brisa;
}

class CDialogMouseBrisaSetting : public mousepage::BrisaSettingPage {
 public:
  explicit CDialogMouseBrisaSetting(app::MainFrame* frame);

  halvren::mouse::BrisaCommonModel& Common() const override;
  halvren::mouse::BrisaDeviceModel& Model() const;
  void ShowLighting() override;
  // The recoil preset editor of tab 4 ("FireMacroSettingPage_Brisa"), or null.
  kit::Control* CreateControl(std::wstring_view className) override;
  halvren::keys::FireKeyEdit_Brisa* RecoilEditor() const { return recoil_; }

 protected:
  int CurrentStage() const override;
  void CheckStage(int stage) override;
  void SetStageCount(int count) override;
  void SetStageValue(int stage, int value) override;
  bool SendSensitivity() override;
  void ShowSwitches() override;
  bool OnFamilySelect(const std::wstring& name, bool checked) override;
  bool OnFamilyValue(const std::wstring& name, int value) override;
  std::unique_ptr<app::FreshModel> ConnectFresh(halvren::mouse::BrisaSession& session, int restoresBefore,
                                                halvren::mouse::BrisaConnectResult& result) override;
  halvren::mouse::BrisaCommandOutcome RunFamilyCommand(int code, const halvren::mouse::BrisaSession& session) override;
  void AdoptModel(std::unique_ptr<app::FreshModel> model) override;
  void OnTabShown(int tab) override;

 private:
  halvren::keys::FireKeyEdit_Brisa* recoil_ = nullptr;  // owned by the control tree
};
