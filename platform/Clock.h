// A monotonic millisecond clock.
//
// The system clock reads the high-resolution performance counter on Windows (counter × 1000 /
// frequency) and the steady clock elsewhere; it never goes back. FakeClock is moved by hand in
// tests.
#pragma once

#include <atomic>
#include <cstdint>

namespace platform {

class MonotonicClock {
 public:
  virtual ~MonotonicClock() = default;
  virtual std::uint64_t NowMs() const = 0;
};

// The clock of this system. The time stamps of InputHook events come from the same clock.
MonotonicClock& SystemClock();

// Milliseconds of `counter` ticks at `frequency` ticks per second, without overflowing for any
// counter value a machine reaches. 0 when the frequency is 0.
constexpr std::uint64_t CounterToMs(std::uint64_t counter, std::uint64_t frequency) {
  return frequency == 0 ? 0 : counter / frequency * 1000 + counter % frequency * 1000 / frequency;
}

class FakeClock final : public MonotonicClock {
 public:
  explicit FakeClock(std::uint64_t startMs = 0) : now_(startMs) {}
  std::uint64_t NowMs() const override { return now_.load(); }
  void Advance(std::uint64_t ms) { now_ += ms; }
  void Set(std::uint64_t ms) { now_ = ms; }

 private:
  std::atomic<std::uint64_t> now_;
};

}  // namespace platform
