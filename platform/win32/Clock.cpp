/*
 * Reads milliseconds from the performance counter, with its frequency queried once when the clock
 * is constructed.
 */
#include "platform/Clock.h"

#include <windows.h>

namespace platform {

namespace {

class PerformanceCounterClock final : public MonotonicClock {
 public:
  PerformanceCounterClock() {
    LARGE_INTEGER frequency;
    frequency_ = ::QueryPerformanceFrequency(&frequency) ? static_cast<std::uint64_t>(frequency.QuadPart) : 0;
  }
  std::uint64_t NowMs() const override {
    LARGE_INTEGER counter;
    // A zero frequency or a failed counter read falls back to the tick count, which also counts
    // milliseconds since the system started.
    if (frequency_ == 0 || !::QueryPerformanceCounter(&counter)) return ::GetTickCount64();
    return CounterToMs(static_cast<std::uint64_t>(counter.QuadPart), frequency_);
  }

 private:
  std::uint64_t frequency_ = 0;
};

}  // namespace

MonotonicClock& SystemClock() {
  static PerformanceCounterClock clock;
  return clock;
}

}  // namespace platform
