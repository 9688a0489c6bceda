/*
 * Gives the Brisa_Driver page its family part: it maps the process-wide driver model onto the
 * lighting, press-type and stage controls, and it holds the four host-kept bytes. Byte 0 carries
 * the stage (its low four bits set from the stage count), and byte 3 mirrors the value of the
 * current stage. Stage edits go through the base class's Edit, so a send the library refuses puts
 * the bytes back as well. Lighting and press-type choices stay in the model until a command runs.
 * Commands use a copy of the bytes taken in PrepareCommand, and a connect's fresh model replaces
 * the live one in AdoptModel.
 */
#include "mouse/pages/CDialogMouseBrisaDriverSetting.h"

#include <array>

#include "app/MainFrame.h"

namespace pm = halvren::mouse;

namespace {

// Index i is lighting effect i + 1, so effect 3 selects result_LED_mode_random_sleep; effect 0
// selects no box.
constexpr std::array<const wchar_t*, 7> kEffects = {
    L"result_LED_mode_rainbow",          L"result_LED_mode_random_leisure", L"result_LED_mode_random_sleep",
    L"result_LED_mode_random_sport",     L"result_LED_mode_DPI_color_breath", L"result_LED_mode_DPI_light_on",
    L"result_LED_mode_off"};

// Each press type shows on both profiles' rows (the recoil button only on the second).
struct PressTypeBoxes {
  const wchar_t* first;   // may be null
  const wchar_t* second;
};
constexpr std::array<PressTypeBoxes, 3> kPressTypes = {{
    {L"result_middle_key_switch_pro1", L"result_middle_key_switch_pro2"},
    {L"result_cpi_key_switch_pro1", L"result_cpi_key_switch_pro2"},
    {nullptr, L"result_gun_key_switch_pro2"},
}};

// Carries the model read on the device worker to AdoptModel, which recognises it with
// dynamic_cast.
struct FreshDriver : app::FreshModel {
  pm::BrisaDriverDeviceModel model;
};

// Controls that are not options, including null ones from Ctl, are skipped, because dynamic_cast
// gives null for them.
void SelectQuietly(kit::Control* control, bool selected = true) {
  if (auto* option = dynamic_cast<kit::Option*>(control)) option->Selected(selected, false);
}

// Byte 0 becomes the most significant byte, so bytes {0x12, 0x34, 0x56, 0x78} pack to 0x12345678;
// Unpack reverses this exactly.
std::uint32_t Pack(const pm::DriverLedCpiData& d) {
  return static_cast<std::uint32_t>(d.bytes[0]) << 24 | static_cast<std::uint32_t>(d.bytes[1]) << 16 |
         static_cast<std::uint32_t>(d.bytes[2]) << 8 | d.bytes[3];
}

pm::DriverLedCpiData Unpack(std::uint32_t v) {
  return pm::DriverLedCpiData{{static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                               static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)}};
}

}  // namespace

CDialogMouseBrisaDriverSetting::CDialogMouseBrisaDriverSetting(app::MainFrame* frame)
    : mousepage::BrisaSettingPage(frame, halvren::device::Family::Brisa_Driver, L"device_Mouse_Brisa_Driver_page") {}

// Both accessors return the same object, so the base page and this class see each other's edits.
pm::BrisaCommonModel& CDialogMouseBrisaDriverSetting::Common() const { return pm::ProcessBrisaDriverModel(); }
pm::BrisaDriverDeviceModel& CDialogMouseBrisaDriverSetting::Model() const { return pm::ProcessBrisaDriverModel(); }

void CDialogMouseBrisaDriverSetting::OnPageBuilt() {
  mousepage::BrisaSettingPage::OnPageBuilt();
  // The bytes of the last session: the side file of the macro folder, else the program folder's.
  const pm::DriverLedCpiData bytes = pm::ReadDriverSideFile(
      GetMainFrame() != nullptr ? std::filesystem::path(app::MacroLibraryFolder()) : std::filesystem::path(),
      GetMainFrame() != nullptr ? ProgramFolder() : std::filesystem::path());
  // The bytes read here become both the open bytes that ProbeDevice uses and the model's copy;
  // without a main frame both folder paths are empty.
  SetOpenBytes(bytes);
  Model().driverLedCpiData = bytes;
}

// The open bytes are kept packed in one 32-bit value, so a load always yields all four bytes from
// the same store.
pm::DriverLedCpiData CDialogMouseBrisaDriverSetting::OpenBytes() const { return Unpack(openBytes_.load()); }

void CDialogMouseBrisaDriverSetting::SetOpenBytes(const pm::DriverLedCpiData& bytes) { openBytes_ = Pack(bytes); }

int CDialogMouseBrisaDriverSetting::CurrentStage() const { return Model().driverLedCpiData.Stage(); }

void CDialogMouseBrisaDriverSetting::CheckStage(int stage) {
  pm::BrisaDriverDeviceModel& m = Model();
  Edit(
      m,
      [&] {
        // Byte 0 is replaced whole by the stage index, and byte 3 takes that stage's value; stage
        // 2 with value 5 gives bytes[0] = 2 and bytes[3] = 5.
        m.driverLedCpiData.bytes[0] = static_cast<std::uint8_t>(stage);
        m.driverLedCpiData.bytes[3] = static_cast<std::uint8_t>(m.cpiStages[static_cast<std::size_t>(stage)].value);
      },
      [&] { return SendSensitivity(); });
}

void CDialogMouseBrisaDriverSetting::SetStageCount(int count) {
  pm::BrisaDriverDeviceModel& m = Model();
  Edit(
      m,
      [&] {
        m.cpiCount = count;
        auto& b = m.driverLedCpiData.bytes;
        // Only the low four bits change: with bytes[0] = 0x31 and count 4 the result is 0x33.
        // Count must be at least 1 so that count - 1 indexes cpiStages.
        b[0] = static_cast<std::uint8_t>((b[0] & 0xF0) | (count - 1));
        // b3 follows the stage that is current now.
        b[3] = static_cast<std::uint8_t>(m.cpiStages[static_cast<std::size_t>(count - 1)].value);
      },
      [&] { return SendSensitivity(); });
}

void CDialogMouseBrisaDriverSetting::SetStageValue(int stage, int value) {
  pm::BrisaDriverDeviceModel& m = Model();
  Edit(
      m,
      [&] {
        m.cpiStages[static_cast<std::size_t>(stage)].value = value;
        // Byte 3 changes only when the edited stage is the current one, so it keeps the current
        // stage's value.
        if (stage == m.driverLedCpiData.Stage()) m.driverLedCpiData.bytes[3] = static_cast<std::uint8_t>(value);
      },
      [&] { return SendSensitivity(); });
}

// This is the send step of Edit; a false result makes Edit restore the model and send again.
bool CDialogMouseBrisaDriverSetting::SendSensitivity() { return pm::WriteSensitivity(Model(), Library()); }

void CDialogMouseBrisaDriverSetting::ShowLighting() {
  const pm::DriverLedCpiData& d = Model().driverLedCpiData;
  SelectQuietly(Ctl(d.LightingOff() ? L"result_LED_status_off" : L"result_LED_status_on"));
  // Effect() minus 1 indexes kEffects, which matches the numbering used in OnFamilySelect.
  if (d.Effect() >= 1) SelectQuietly(Ctl(kEffects[static_cast<std::size_t>(d.Effect() - 1)]));
}

void CDialogMouseBrisaDriverSetting::ShowSwitches() {
  const pm::BrisaDriverDeviceModel& m = Model();
  for (std::size_t i = 0; i < kPressTypes.size(); ++i) {
    if (kPressTypes[i].first != nullptr) SelectQuietly(Ctl(kPressTypes[i].first), m.pressTypes[i] != 0);
    SelectQuietly(Ctl(kPressTypes[i].second), m.pressTypes[i] != 0);
  }
}

bool CDialogMouseBrisaDriverSetting::OnFamilySelect(const std::wstring& name, bool checked) {
  pm::DriverLedCpiData& d = Model().driverLedCpiData;
  // Kept on the page until the write command sends them.
  for (std::size_t i = 0; i < kEffects.size(); ++i) {
    if (!Is(name, kEffects[i])) continue;
    // An unchecked notification is still claimed as handled but changes nothing, since the newly
    // checked box sets the value.
    if (checked) d.SetEffect(static_cast<int>(i) + 1);
    return true;
  }
  if (Is(name, L"result_LED_status_on") || Is(name, L"result_LED_status_off")) {
    if (checked) d.SetLightingOff(Is(name, L"result_LED_status_off"));
    return true;
  }
  for (std::size_t i = 0; i < kPressTypes.size(); ++i) {
    const bool first = kPressTypes[i].first != nullptr && Is(name, kPressTypes[i].first);
    if (!first && !Is(name, kPressTypes[i].second)) continue;
    // pressTypes[i] follows the row order of kPressTypes; unchecking writes 0, unlike the lighting
    // boxes.
    Model().pressTypes[i] = checked ? 1 : 0;
    // The other box of the pair shows the same setting.
    const wchar_t* other = first ? kPressTypes[i].second : kPressTypes[i].first;
    if (other != nullptr) SelectQuietly(Ctl(other), checked);
    return true;
  }
  return false;
}

std::unique_ptr<app::FreshModel> CDialogMouseBrisaDriverSetting::ConnectFresh(pm::BrisaSession& session,
                                                                              int restoresBefore,
                                                                              pm::BrisaConnectResult& result) {
  // The read fills a new model on the worker, and the live model is replaced only later in
  // AdoptModel.
  auto fresh = std::make_unique<FreshDriver>();
  result = pm::ConnectBrisaDriver(fresh->model, Library(), session, restoresBefore);
  return fresh;
}

void CDialogMouseBrisaDriverSetting::PrepareCommand(int code) {
  (void)code;
  // The bytes are copied before the job starts, so the worker never reads the live model.
  commandBytes_ = Model().driverLedCpiData;
}

pm::BrisaCommandOutcome CDialogMouseBrisaDriverSetting::RunFamilyCommand(int code, const pm::BrisaSession& session) {
  // Only the bytes are filled in; every other field of this model keeps its default value.
  pm::BrisaDriverDeviceModel bytesOnly;
  bytesOnly.driverLedCpiData = commandBytes_;
  return pm::RunBrisaDriverCommand(code, bytesOnly, Library(), session);
}

void CDialogMouseBrisaDriverSetting::AdoptModel(std::unique_ptr<app::FreshModel> model) {
  auto* fresh = dynamic_cast<FreshDriver*>(model.get());
  // A model of another type is ignored, so the live model stays as it was.
  if (fresh == nullptr) return;
  // The press types are the page's own; they stay.
  fresh->model.pressTypes = Model().pressTypes;
  Model() = std::move(fresh->model);
}
