/*
 * Backs the Brisa page with the process-wide Brisa model. Each edit hands Edit the model, a change
 * and a send step: stages go out with WriteSensitivity, lighting and special keys with
 * WriteLighting, press types with WritePressTypes. The Show methods copy the model into the
 * controls without raising change events. A connect reads into a fresh model held in a FreshBrisa,
 * and AdoptModel later moves it into the process model. The recoil editor comes from CreateControl
 * and is shown on tab 4.
 */
#include "mouse/pages/CDialogMouseBrisaSetting.h"

#include <array>

#include "keys/dialogs/FireKeyEdit_Brisa.h"

namespace pm = halvren::mouse;

namespace {

// The lighting effect options by their code (1 to 7).
constexpr std::array<const wchar_t*, 7> kEffects = {
    L"result_LED_mode_rainbow",          L"result_LED_mode_random_leisure", L"result_LED_mode_random_sleep",
    L"result_LED_mode_random_sport",     L"result_LED_mode_DPI_color_breath", L"result_LED_mode_DPI_light_on",
    L"result_LED_mode_off"};
// The special-key check boxes in the order of the library's call.
constexpr std::array<const wchar_t*, 4> kSpecialKeys = {L"result_B4CPI_On_Off", L"result_LCPI_On_Off",
                                                        L"result_FireFn_On_Off", L"result_SaveKey_On_Off"};
// Middle, sensitivity, recoil.
constexpr std::array<const wchar_t*, 3> kPressTypes = {L"result_middle_key_switch_pro", L"result_cpi_key_switch_pro",
                                                       L"result_gun_key_switch_pro"};

// Carries a model read by ConnectFresh until AdoptModel moves it in; AdoptModel finds it by
// dynamic_cast, so any other FreshModel is ignored.
struct FreshBrisa : app::FreshModel {
  pm::BrisaDeviceModel model;
};

// Passing false selects without the change event, so showing the model posts no edit; a null
// control or one that is no Option is skipped.
void SelectQuietly(kit::Control* control, bool selected = true) {
  if (auto* option = dynamic_cast<kit::Option*>(control)) option->Selected(selected, false);
}

}  // namespace

CDialogMouseBrisaSetting::CDialogMouseBrisaSetting(app::MainFrame* frame)
    : mousepage::BrisaSettingPage(frame, halvren::device::Family::Brisa, L"device_Mouse_Brisa_page") {}

// Both accessors return what ProcessBrisaModel gives, so a change through one is seen through the
// other.
pm::BrisaCommonModel& CDialogMouseBrisaSetting::Common() const { return pm::ProcessBrisaModel(); }
pm::BrisaDeviceModel& CDialogMouseBrisaSetting::Model() const { return pm::ProcessBrisaModel(); }

int CDialogMouseBrisaSetting::CurrentStage() const { return Model().cpiGear; }

void CDialogMouseBrisaSetting::CheckStage(int stage) {
  pm::BrisaDeviceModel& m = Model();
  // Clicking the stage already current sends nothing.
  if (stage == m.cpiGear) return;
  Edit(m, [&] { m.cpiGear = stage; }, [&] { return SendSensitivity(); });
}

void CDialogMouseBrisaSetting::SetStageCount(int count) {
  pm::BrisaDeviceModel& m = Model();
  Edit(
      m,
      [&] {
        m.cpiCount = count;
        // The current stage moves to the last one: a count of 4 selects gear 3, counting from 0.
        m.cpiGear = count - 1;
      },
      [&] { return SendSensitivity(); });
}

void CDialogMouseBrisaSetting::SetStageValue(int stage, int value) {
  pm::BrisaDeviceModel& m = Model();
  // The stage is used as an index unchecked, so the caller must pass one below the size of
  // cpiStages.
  Edit(m, [&] { m.cpiStages[static_cast<std::size_t>(stage)].value = value; }, [&] { return SendSensitivity(); });
}

bool CDialogMouseBrisaSetting::SendSensitivity() { return pm::WriteSensitivity(Model(), Library()); }

void CDialogMouseBrisaSetting::ShowLighting() {
  const pm::BrisaDeviceModel& m = Model();
  // ledOff 0 selects "on"; any nonzero ledBrightness selects full, 0 selects half.
  SelectQuietly(Ctl(m.ledOff == 0 ? L"result_LED_status_on" : L"result_LED_status_off"));
  SelectQuietly(Ctl(m.ledBrightness != 0 ? L"result_LED_light_all" : L"result_LED_light_half"));
  // Codes 1 to 7 select kEffects[code - 1], so 5 selects DPI colour breath; any other code leaves
  // the effect options as they are.
  if (m.ledMode >= 1 && m.ledMode <= 7) SelectQuietly(Ctl(kEffects[static_cast<std::size_t>(m.ledMode - 1)]));
  if (auto* slider = dynamic_cast<kit::Slider*>(Ctl(L"result_mode_speed"))) slider->SetValue(m.ledSpeed);
  if (kit::Control* label = Ctl(L"led_Speed_dispaly")) label->SetText(std::to_wstring(m.ledSpeed));
}

void CDialogMouseBrisaSetting::ShowSwitches() {
  const pm::BrisaDeviceModel& m = Model();
  for (std::size_t i = 0; i < kPressTypes.size(); ++i) SelectQuietly(Ctl(kPressTypes[i]), m.pressTypes[i] != 0);
  for (std::size_t i = 0; i < kSpecialKeys.size(); ++i) SelectQuietly(Ctl(kSpecialKeys[i]), m.specialKeys[i] != 0);
}

bool CDialogMouseBrisaSetting::OnFamilySelect(const std::wstring& name, bool checked) {
  pm::BrisaDeviceModel& m = Model();
  // Lighting and special keys share one write, and the page is shown again after it so the options
  // match the model whatever Edit did.
  auto lighting = [&](const std::function<void()>& change) {
    Edit(m, change, [&] { return pm::WriteLighting(m, Library()); });
    ShowLighting();
    ShowSwitches();
  };
  for (std::size_t i = 0; i < kEffects.size(); ++i) {
    if (!Is(name, kEffects[i])) continue;
    // Only the option being checked acts; an event with checked false is still reported as
    // handled.
    if (checked && m.ledMode != static_cast<int>(i) + 1) lighting([&] { m.ledMode = static_cast<int>(i) + 1; });
    return true;
  }
  if (Is(name, L"result_LED_status_on") || Is(name, L"result_LED_status_off")) {
    // The on/off pair maps to the ledOff flag, with off = 1.
    const int off = Is(name, L"result_LED_status_off") ? 1 : 0;
    if (checked && m.ledOff != off) lighting([&] { m.ledOff = off; });
    return true;
  }
  if (Is(name, L"result_LED_light_all") || Is(name, L"result_LED_light_half")) {
    const int full = Is(name, L"result_LED_light_all") ? 1 : 0;
    if (checked && m.ledBrightness != full) lighting([&] { m.ledBrightness = full; });
    return true;
  }
  for (std::size_t i = 0; i < kSpecialKeys.size(); ++i) {
    if (!Is(name, kSpecialKeys[i])) continue;
    // Special keys are check boxes, so both states act; they go out with the lighting write.
    if (m.specialKeys[i] != (checked ? 1 : 0)) lighting([&] { m.specialKeys[i] = checked ? 1 : 0; });
    return true;
  }
  for (std::size_t i = 0; i < kPressTypes.size(); ++i) {
    if (!Is(name, kPressTypes[i])) continue;
    if (m.pressTypes[i] != (checked ? 1 : 0)) {
      // Press types have their own write, and only the switches are shown again.
      Edit(m, [&] { m.pressTypes[i] = checked ? 1 : 0; }, [&] { return pm::WritePressTypes(m, Library()); });
      ShowSwitches();
    }
    return true;
  }
  return false;
}

bool CDialogMouseBrisaSetting::OnFamilyValue(const std::wstring& name, int value) {
  // The speed slider is the only value this family handles.
  if (!Is(name, L"result_mode_speed")) return false;
  pm::BrisaDeviceModel& m = Model();
  if (m.ledSpeed != value) {
    Edit(m, [&] { m.ledSpeed = value; }, [&] { return pm::WriteLighting(m, Library()); });
    ShowLighting();
  }
  return true;
}

std::unique_ptr<app::FreshModel> CDialogMouseBrisaSetting::ConnectFresh(pm::BrisaSession& session, int restoresBefore,
                                                                        pm::BrisaConnectResult& result) {
  auto fresh = std::make_unique<FreshBrisa>();
  // The connect fills the new model, not the one on show, and its outcome goes out through result;
  // the model is returned whatever that outcome is.
  result = pm::ConnectBrisa(fresh->model, Library(), session, restoresBefore);
  return fresh;
}

pm::BrisaCommandOutcome CDialogMouseBrisaSetting::RunFamilyCommand(int code, const pm::BrisaSession& session) {
  // The commit sends the library's working copy; no model is needed on the worker.
  return pm::RunBrisaCommand(code, pm::BrisaDeviceModel{}, Library(), session);
}

void CDialogMouseBrisaSetting::AdoptModel(std::unique_ptr<app::FreshModel> model) {
  auto* fresh = dynamic_cast<FreshBrisa*>(model.get());
  if (fresh == nullptr) return;
  // The whole process model is replaced by the one that was read.
  Model() = std::move(fresh->model);
  // The records were read anew: the editor shows a preset again when its tab is shown.
  if (recoil_ != nullptr) recoil_->ForgetSelection();
}

kit::Control* CDialogMouseBrisaSetting::CreateControl(std::wstring_view className) {
  halvren::keys::BrisaRecoilServices services;
  // Each service is looked up when it is called: the records are the current model's fireMacros,
  // and the library is given only while GetConnected() is 1, else null.
  services.records = [this] { return &Model().fireMacros; };
  services.library = [this]() -> const pm::BrisaLibrary* { return GetConnected() == 1 ? &Library() : nullptr; };
  services.pickColour = [this](std::uint32_t current) { return PickColour(current); };
  // A non-null editor is the recoil editor and is kept in recoil_; any other class name goes to
  // the base page.
  if (auto* editor = halvren::keys::CreateBrisaRecoilEditor(className, std::move(services))) {
    recoil_ = editor;
    return editor;
  }
  return mousepage::BrisaSettingPage::CreateControl(className);
}

void CDialogMouseBrisaSetting::OnTabShown(int tab) {
  // Only tab 4 holds the recoil editor.
  if (tab == 4 && recoil_ != nullptr) recoil_->ShowIfNone();
}
