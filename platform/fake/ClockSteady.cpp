// The steady clock, where there is no performance counter.
#include <chrono>

#include "platform/Clock.h"

namespace platform {

namespace {

class SteadyClock final : public MonotonicClock {
 public:
  std::uint64_t NowMs() const override {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
  }
};

}  // namespace

MonotonicClock& SystemClock() {
  static SteadyClock clock;
  return clock;
}

}  // namespace platform
