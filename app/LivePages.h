// The pages a device library may call back. A library's callback arrives on the library's own
// thread with the page as its context; it looks the page up here and does its (short, never
// waiting) work while the registry is held. A page that goes removes itself first, which waits
// for a callback that is already running, so a late callback never reaches a deleted page.
#pragma once

#include <mutex>
#include <set>

namespace app {

class LivePages {
 public:
  static void Add(const void* page);
  // Waits for a callback that is running right now.
  static void Remove(const void* page);
  // Runs `work` while `page` is live; false (and nothing run) when it is not.
  template <class Work>
  static bool With(const void* page, Work&& work) {
    std::lock_guard<std::mutex> lock(Mutex());
    if (Pages().count(page) == 0) return false;
    work();
    return true;
  }

 private:
  static std::mutex& Mutex();
  static std::set<const void*>& Pages();
};

}  // namespace app
