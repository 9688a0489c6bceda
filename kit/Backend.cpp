/*
 * Keeps the installed backend in an atomic pointer and provides two Rect helpers; installing a
 * non-null backend also applies its display scale through PaintManager::SetAllScale.
 */
#include "kit/Backend.h"

#include <atomic>

#include "kit/PaintManager.h"

namespace kit {

namespace {
std::atomic<Backend*> g_backend{nullptr};
}

void InstallBackend(Backend* backend) {
  g_backend.store(backend);
  if (backend) PaintManager::SetAllScale(backend->SystemScalePercent());
}
Backend* CurrentBackend() { return g_backend.load(); }

Rect Rect::Intersect(const Rect& o) const {
  Rect r{left > o.left ? left : o.left, top > o.top ? top : o.top, right < o.right ? right : o.right,
         bottom < o.bottom ? bottom : o.bottom};
  // A disjoint overlap collapses to an empty rect: {0,0,10,10} with {20,0,30,10} gives right 10
  // below left 20, clamped to {20,0,20,10}.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

Rect Rect::Deflate(const Rect& inset) const {
  Rect r{left + inset.left, top + inset.top, right - inset.right, bottom - inset.bottom};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

}  // namespace kit
