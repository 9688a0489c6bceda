/*
 * Each of the mutex and the page set is a function-local static, built once on first use. Add and
 * Remove change the set only while holding that mutex.
 */
#include "app/LivePages.h"

namespace app {

std::mutex& LivePages::Mutex() {
  static std::mutex mutex;
  return mutex;
}

std::set<const void*>& LivePages::Pages() {
  static std::set<const void*> pages;
  return pages;
}

void LivePages::Add(const void* page) {
  std::lock_guard<std::mutex> lock(Mutex());
  Pages().insert(page);
}

void LivePages::Remove(const void* page) {
  std::lock_guard<std::mutex> lock(Mutex());
  Pages().erase(page);
}

}  // namespace app
