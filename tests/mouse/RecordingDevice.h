// A MouseDevice that records every call (name, integer arguments, buffers the call passes in) and
// forwards it to another device, or fails it when the test says so.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "mouse/MouseDevice.h"

namespace mousetest {

using halvren::mouse::MouseDevice;
using std::int32_t;
using std::uint8_t;

// args holds only the arguments passed by value; pointer outputs are not recorded. buffer is a
// copy taken when the call was made.
struct Call {
  std::string name;
  std::vector<long long> args;
  std::vector<uint8_t> buffer;  // WriteConfiguration: the image; SetMacro / SetMacroName: the name
};

// The inner device is held by reference and not owned, so it must outlive the recorder.
class RecordingDevice final : public MouseDevice {
 public:
  explicit RecordingDevice(MouseDevice& inner) : in_(inner) {}

  // Calls are kept in the order made. Tests clear this list to look at one phase alone.
  std::vector<Call> calls;
  // Answers -1 without forwarding when it returns true.
  std::function<bool(const Call&)> fail;
  // Runs before a call is forwarded (after it is recorded).
  std::function<void(const Call&)> before;

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const Call& c : calls) names.push_back(c.name);
    return names;
  }
  // Returns copies of the matching calls in call order, or an empty vector when none match.
  std::vector<Call> Named(const std::string& name) const {
    std::vector<Call> found;
    for (const Call& c : calls)
      if (c.name == name) found.push_back(c);
    return found;
  }

  // family() is forwarded without being recorded, so it never shows up in calls.
  halvren::device::Family family() const override { return in_.family(); }

  // Each override records its by-value arguments and forwards the same pointers. A failed call
  // returns before forwarding, so its output pointers are not written.
  int32_t InitMCUDevice(int32_t v, int32_t p, int32_t f) override {
    return Rec("InitMCUDevice", {v, p, f}, [&] { return in_.InitMCUDevice(v, p, f); });
  }
  int32_t ReadDeviceData(int32_t* s) override { return Rec("ReadDeviceData", {}, [&] { return in_.ReadDeviceData(s); }); }
  int32_t GetCpiCount(int32_t* c) override { return Rec("GetCpiCount", {}, [&] { return in_.GetCpiCount(c); }); }
  int32_t SetCpiCount(int32_t c) override { return Rec("SetCpiCount", {c}, [&] { return in_.SetCpiCount(c); }); }
  int32_t GetCpiGear(int32_t* s) override { return Rec("GetCpiGear", {}, [&] { return in_.GetCpiGear(s); }); }
  int32_t SetCpiGear(int32_t s) override { return Rec("SetCpiGear", {s}, [&] { return in_.SetCpiGear(s); }); }
  int32_t GetCpiValue(int32_t s, int32_t* v) override {
    return Rec("GetCpiValue", {s}, [&] { return in_.GetCpiValue(s, v); });
  }
  int32_t SetCpiValue(int32_t s, int32_t v) override {
    return Rec("SetCpiValue", {s, v}, [&] { return in_.SetCpiValue(s, v); });
  }
  int32_t GetCpiColor(int32_t s, uint8_t* r, uint8_t* g, uint8_t* b) override {
    return Rec("GetCpiColor", {s}, [&] { return in_.GetCpiColor(s, r, g, b); });
  }
  int32_t SetCpiColor(int32_t s, int32_t r, int32_t g, int32_t b) override {
    return Rec("SetCpiColor", {s, r, g, b}, [&] { return in_.SetCpiColor(s, r, g, b); });
  }
  int32_t GetProfile(int32_t* p) override { return Rec("GetProfile", {}, [&] { return in_.GetProfile(p); }); }
  int32_t SetProfile(int32_t p) override { return Rec("SetProfile", {p}, [&] { return in_.SetProfile(p); }); }
  int32_t GetReportRate(int32_t* l) override { return Rec("GetReportRate", {}, [&] { return in_.GetReportRate(l); }); }
  int32_t SetReportRate(int32_t l) override { return Rec("SetReportRate", {l}, [&] { return in_.SetReportRate(l); }); }
  int32_t GetLedRate(int32_t* s, int32_t* b, int32_t k) override {
    return Rec("GetLedRate", {k}, [&] { return in_.GetLedRate(s, b, k); });
  }
  int32_t SetLedRate(int32_t s, int32_t b, int32_t k) override {
    return Rec("SetLedRate", {s, b, k}, [&] { return in_.SetLedRate(s, b, k); });
  }
  int32_t GetLedMode(int32_t* m) override { return Rec("GetLedMode", {}, [&] { return in_.GetLedMode(m); }); }
  int32_t SetLedMode(int32_t m) override { return Rec("SetLedMode", {m}, [&] { return in_.SetLedMode(m); }); }
  int32_t GetFireKey(int32_t s, int32_t* c, int32_t* i) override {
    return Rec("GetFireKey", {s}, [&] { return in_.GetFireKey(s, c, i); });
  }
  int32_t SetFireKey(int32_t s, int32_t c, int32_t i) override {
    return Rec("SetFireKey", {s, c, i}, [&] { return in_.SetFireKey(s, c, i); });
  }
  int32_t GetFireMacro(int32_t s, uint8_t* d, int32_t* b0, int32_t* b1, int32_t* w0, int32_t* w1, int32_t* w2) override {
    return Rec("GetFireMacro", {s}, [&] { return in_.GetFireMacro(s, d, b0, b1, w0, w1, w2); });
  }
  int32_t SetFireMacro(int32_t s, uint8_t* d, int32_t b0, int32_t b1, int32_t w0, int32_t w1, int32_t w2) override {
    // The macro data behind d is not copied; only the six integer arguments are recorded.
    return Rec("SetFireMacro", {s, b0, b1, w0, w1, w2}, [&] { return in_.SetFireMacro(s, d, b0, b1, w0, w1, w2); });
  }
  int32_t GetButton(int32_t l, int32_t b, uint8_t* t, uint8_t* p1, uint8_t* p2, uint8_t* p3) override {
    return Rec("GetButton", {l, b}, [&] { return in_.GetButton(l, b, t, p1, p2, p3); });
  }
  int32_t SetButton(int32_t l, int32_t b, int32_t t, int32_t p1, int32_t p2, int32_t p3) override {
    return Rec("SetButton", {l, b, t, p1, p2, p3}, [&] { return in_.SetButton(l, b, t, p1, p2, p3); });
  }
  int32_t GetMacro(int32_t s, uint8_t* n, uint8_t* d, int32_t* id, int32_t* len) override {
    return Rec("GetMacro", {s}, [&] { return in_.GetMacro(s, n, d, id, len); });
  }
  int32_t SetMacro(int32_t s, uint8_t* n, uint8_t* d, int32_t len) override {
    // Only the 16 name bytes are copied. When n is null nothing is copied, and the data behind d
    // is not recorded.
    return Rec("SetMacro", {s, len}, [&] { return in_.SetMacro(s, n, d, len); }, n, n != nullptr ? 16 : 0);
  }
  int32_t CheckMacroLength(int32_t s, int32_t len) override {
    return Rec("CheckMacroLength", {s, len}, [&] { return in_.CheckMacroLength(s, len); });
  }
  int32_t SetMacroName(int32_t id, uint8_t* n) override {
    // Rec copies nothing when n is null, so the fixed 16 bytes are read only from a real name.
    return Rec("SetMacroName", {id}, [&] { return in_.SetMacroName(id, n); }, n, 16);
  }
  int32_t SaveConfiguration(uint8_t* image) override {
    return Rec("SaveConfiguration", {}, [&] { return in_.SaveConfiguration(image); });
  }
  int32_t WriteConfiguration(uint8_t* image, int32_t mode) override {
    // The 2048 bytes copied are the length the image tests check for files and device images.
    return Rec("WriteConfiguration", {mode}, [&] { return in_.WriteConfiguration(image, mode); }, image, 2048);
  }
  // The callback and context pointers are forwarded but not recorded.
  int32_t SetChangeCallback(halvren::device::ChangeCallback c, void* ctx) override {
    return Rec("SetChangeCallback", {}, [&] { return in_.SetChangeCallback(c, ctx); });
  }
  int32_t SetResetCallback(halvren::device::ResetCallback c, void* ctx) override {
    return Rec("SetResetCallback", {}, [&] { return in_.SetResetCallback(c, ctx); });
  }
  int32_t GetStripLed(int32_t l, uint8_t* b0, uint8_t* b1, uint8_t* b2) override {
    return Rec("GetStripLed", {l}, [&] { return in_.GetStripLed(l, b0, b1, b2); });
  }
  int32_t SetStripLed(int32_t l, int32_t b0, int32_t b1, int32_t b2) override {
    return Rec("SetStripLed", {l, b0, b1, b2}, [&] { return in_.SetStripLed(l, b0, b1, b2); });
  }
  int32_t GetSwitchTable(uint8_t* t) override { return Rec("GetSwitchTable", {}, [&] { return in_.GetSwitchTable(t); }); }
  int32_t SetSwitchTable(uint8_t* t) override {
    // Eight bytes of the table are copied.
    return Rec("SetSwitchTable", {}, [&] { return in_.SetSwitchTable(t); }, t, 8);
  }
  int32_t GetLedPower(int32_t* p) override { return Rec("GetLedPower", {}, [&] { return in_.GetLedPower(p); }); }
  int32_t SetLedPower(int32_t p) override { return Rec("SetLedPower", {p}, [&] { return in_.SetLedPower(p); }); }
  int32_t GetSound(uint8_t* b0, uint8_t* b1, uint8_t* b2) override {
    return Rec("GetSound", {}, [&] { return in_.GetSound(b0, b1, b2); });
  }
  int32_t SetSound(int32_t b0, int32_t b1, int32_t b2) override {
    return Rec("SetSound", {b0, b1, b2}, [&] { return in_.SetSound(b0, b1, b2); });
  }
  int32_t GetCombo(int32_t g, uint8_t* b0, uint8_t* b1, uint8_t* b2, uint8_t* b3) override {
    return Rec("GetCombo", {g}, [&] { return in_.GetCombo(g, b0, b1, b2, b3); });
  }
  int32_t SetCombo(int32_t g, int32_t b0, int32_t b1, int32_t b2, int32_t b3) override {
    return Rec("SetCombo", {g, b0, b1, b2, b3}, [&] { return in_.SetCombo(g, b0, b1, b2, b3); });
  }
  int32_t GetRandomTime(int32_t* t) override { return Rec("GetRandomTime", {}, [&] { return in_.GetRandomTime(t); }); }
  int32_t SetRandomTime(int32_t t) override { return Rec("SetRandomTime", {t}, [&] { return in_.SetRandomTime(t); }); }

 private:
  // The order is record, then fail, then before, then forward. A failed call still shows up in
  // calls, but before does not run for it and the inner device is never reached.
  template <class F>
  int32_t Rec(const char* name, std::initializer_list<long long> args, F&& forward, const uint8_t* buffer = nullptr,
              std::size_t bytes = 0) {
    Call call{name, args, {}};
    // The bytes are copied now, so later changes by the caller to its buffer do not alter the
    // record.
    if (buffer != nullptr) call.buffer.assign(buffer, buffer + bytes);
    calls.push_back(call);
    if (fail && fail(call)) return -1;
    if (before) before(call);
    return forward();
  }

  MouseDevice& in_;
};

}  // namespace mousetest
