/*
 * Serves a kit window's accessible tree to Microsoft Active Accessibility clients. AnswerGetObject
 * hands out a root AccessibleObject for the client area. Each object keeps only the HWND, the
 * control pointer, the part and the control's life, so every IAccessible call first rebuilds the
 * current access::Node through Self and Target, then asks the kit's access functions for the
 * answer. Parents, children, focus, selection, hit tests and navigation come back as new objects
 * from Make, or as CHILDID_SELF for the object itself. InstallAnnouncer forwards the kit's
 * announcements as WinEvents whose child id Target resolves back to an element.
 */
#include "kit/win32/Accessible.h"

#include <oleacc.h>

#include <memory>

#include "kit/Accessible.h"
#include "kit/Control.h"
#include "kit/PaintManager.h"
#include "kit/Window.h"

namespace kit::win32 {
namespace {

// IAccessible's interface id. (The one of mingw's import library is a symbol of oleacc.dll's import
// table, not the id itself, in a static link.)
const IID kIidAccessible = {0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// An element whose window or control is gone answers every call with this.
constexpr HRESULT kGone = RPC_E_DISCONNECTED;

// Length-counted, so the string may hold null characters; nullptr when allocation fails, which
// Text turns into E_OUTOFMEMORY.
BSTR Bstr(const std::wstring& s) { return SysAllocStringLen(s.data(), static_cast<UINT>(s.size())); }

// One element of a kit window's tree as a full IAccessible object: calls about the element itself
// use CHILDID_SELF; its children are objects of their own (get_accChild with their position, from 1).
// The object keeps the window's handle and the control's life, so that a client holding it after the
// window or control went gets kGone instead of a crash.
class AccessibleObject final : public IAccessible {
 public:
  // A node without a control (the window node) gets an empty life_. Self never reads life_ for
  // part kWindow, and for any other part an empty weak_ptr counts as expired.
  AccessibleObject(HWND hwnd, const access::Node& node)
      : hwnd_(hwnd), control_(node.control), part_(node.part), life_(node.control ? node.control->Life() : std::weak_ptr<void>()) {}

  // The new object starts with one reference, which the caller owns: the IAccessible methods hand
  // it to the client through their out parameter, and AnswerGetObject releases it after
  // LresultFromObject.
  static IDispatch* Make(HWND hwnd, const access::Node& node) { return new AccessibleObject(hwnd, node); }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    // All three interfaces share this one vtable, since IAccessible derives from IDispatch and
    // IUnknown; the reference added here is the caller's.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == kIidAccessible) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&refs_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // IDispatch: clients call the IAccessible methods directly.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (!parent) return E_POINTER;
    *parent = nullptr;
    access::Node self;
    if (!Self(self)) return kGone;
    // Parent is not Valid above the window node, so only the root answers with the system's
    // standard window object, through which a client can keep walking up out of the kit's tree.
    access::Node up = access::Parent(self);
    if (up.Valid()) {
      *parent = Make(hwnd_, up);
      return S_OK;
    }
    // Above the client area: the system's object of the window.
    return CreateStdAccessibleObject(hwnd_, OBJID_WINDOW, IID_IDispatch, reinterpret_cast<void**>(parent));
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    if (!count) return E_POINTER;
    access::Node self;
    if (!Self(self)) return kGone;
    *count = static_cast<long>(access::Children(self).size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    access::Node node;
    const HRESULT hr = Target(child, node);
    if (hr != S_OK) return hr;
    // CHILDID_SELF names the element itself, not a child, so it gets no object of its own here.
    if (IsSelf(node)) return E_INVALIDARG;
    *out = Make(hwnd_, node);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    return Text(child, name, [](const access::Node& n) { return access::NameOf(n); });
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    // Elements without a value read as empty text, which Text answers with S_FALSE.
    return Text(child, value, [](const access::Node& n) { return access::ValueOf(n).value_or(std::wstring()); });
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    return Text(child, description, [](const access::Node& n) { return access::DescriptionOf(n); });
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (!role) return E_POINTER;
    VariantInit(role);
    access::Node node;
    const HRESULT hr = Target(child, node);
    if (hr != S_OK) return hr;
    role->vt = VT_I4;
    role->lVal = static_cast<LONG>(access::RoleOf(node));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (!state) return E_POINTER;
    VariantInit(state);
    access::Node node;
    const HRESULT hr = Target(child, node);
    if (hr != S_OK) return hr;
    state->vt = VT_I4;
    state->lVal = static_cast<LONG>(access::StateOf(node));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override {
    if (help) *help = nullptr;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
    if (file) *file = nullptr;
    if (topic) *topic = 0;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* shortcut) override {
    if (shortcut) *shortcut = nullptr;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    if (!focus) return E_POINTER;
    VariantInit(focus);
    access::Node self;
    if (!Self(self)) return kGone;
    // The focused element is looked up in the whole window, not only below this element; when
    // nothing is focused the answer is S_FALSE with VT_EMPTY.
    return Put(access::Focused(*self.window), focus);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    if (!selection) return E_POINTER;
    VariantInit(selection);
    access::Node self;
    if (!Self(self)) return kGone;
    auto chosen = access::Selection(self);
    // Only the first selected element is reported.
    return chosen.empty() ? S_FALSE : Put(chosen.front(), selection);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return Text(child, action, [](const access::Node& n) { return access::DefaultActionOf(n); });
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    access::Node node;
    const HRESULT hr = Target(child, node);
    if (hr != S_OK) return hr;
    // Only a request to take focus is carried out, and other flags beside it are ignored; a
    // selection without SELFLAG_TAKEFOCUS is E_NOTIMPL.
    if (flags & SELFLAG_TAKEFOCUS) return access::TakeFocus(node) ? S_OK : S_FALSE;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
    if (!left || !top || !width || !height) return E_POINTER;
    *left = *top = *width = *height = 0;
    access::Node node;
    const HRESULT hr = Target(child, node);
    if (hr != S_OK) return hr;
    const Rect r = access::ScreenRect(node);
    *left = r.left;
    *top = r.top;
    *width = r.Width();
    *height = r.Height();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    if (!end) return E_POINTER;
    VariantInit(end);
    access::Node node;
    const HRESULT hr = Target(start, node);
    if (hr != S_OK) return hr;
    // The direction is checked after Target, so a gone element answers kGone even for a bad
    // direction; accepted values are cast as they are to access::Direction.
    if (direction < NAVDIR_UP || direction > NAVDIR_LASTCHILD) return E_INVALIDARG;
    return Put(access::Navigate(node, static_cast<access::Direction>(direction)), end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* hit) override {
    if (!hit) return E_POINTER;
    VariantInit(hit);
    access::Node self;
    if (!Self(self)) return kGone;
    // The point is passed on as given and tested against the whole window, whichever element was
    // asked.
    return Put(access::HitTest(*self.window, {static_cast<int>(x), static_cast<int>(y)}), hit);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    access::Node node;
    const HRESULT hr = Target(child, node);
    if (hr != S_OK) return hr;
    // From the message loop: the caller (maybe another process) is not held by what the action opens.
    return access::RequestDefaultAction(node) ? S_OK : DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  // Private: the object ends only through Release, when its count reaches zero.
  ~AccessibleObject() = default;

  // The element as it is now; false when its window or control has gone.
  bool Self(access::Node& node) const {
    Window* window = KitWindowOf(hwnd_);
    if (!window) return false;
    if (part_ == access::Part::kWindow) {
      node = access::WindowNode(*window);
      return true;
    }
    // life_ is checked before control_ is used, since an expired life means the control was
    // destroyed. A control whose manager is no longer this window's paint manager also counts as
    // gone.
    if (life_.expired() || control_->GetManager() != &window->GetPaintManager()) return false;
    node = {window, control_, part_};
    return true;
  }
  bool IsSelf(const access::Node& node) const { return node.control == control_ && node.part == part_; }

  // The element a child argument names: CHILDID_SELF, a child's position (from 1) or the number an
  // announcement gave.
  HRESULT Target(const VARIANT& child, access::Node& node) const {
    access::Node self;
    if (!Self(self)) return kGone;
    if (child.vt != VT_I4) return E_INVALIDARG;
    const long id = child.lVal;
    if (id == CHILDID_SELF) {
      node = self;
      return S_OK;
    }
    // Ids from kFirstChildId up are those that ChildIdOf gives announcements, and they are looked
    // up across the whole window. They are tried before positions, so a position that high is
    // never read as one.
    if (id >= access::kFirstChildId) {
      node = access::NodeOfChildId(*self.window, id);
      return node.Valid() ? S_OK : E_INVALIDARG;
    }
    auto kids = access::Children(self);
    // Positions count from 1. With three children, id 2 gives kids[1], while negative ids and 4
    // give E_INVALIDARG; 0 is CHILDID_SELF, handled above.
    if (id < 1 || static_cast<std::size_t>(id) > kids.size()) return E_INVALIDARG;
    node = kids[static_cast<std::size_t>(id - 1)];
    return S_OK;
  }

  template <typename Get>
  HRESULT Text(const VARIANT& child, BSTR* out, Get get) const {
    if (!out) return E_POINTER;
    *out = nullptr;
    access::Node node;
    const HRESULT hr = Target(child, node);
    if (hr != S_OK) return hr;
    const std::wstring text = get(node);
    // Empty text answers S_FALSE with a null BSTR rather than an empty one.
    if (text.empty()) return S_FALSE;
    *out = Bstr(text);
    return *out ? S_OK : E_OUTOFMEMORY;
  }

  // An element as a VARIANT: itself as CHILDID_SELF, another one as an object, none as VT_EMPTY.
  HRESULT Put(const access::Node& node, VARIANT* out) const {
    // out stays VT_EMPTY from the caller's VariantInit, which get_accFocus, get_accSelection,
    // accNavigate and accHitTest each do first.
    if (!node.Valid()) return S_FALSE;
    if (IsSelf(node)) {
      out->vt = VT_I4;
      out->lVal = CHILDID_SELF;
      return S_OK;
    }
    out->vt = VT_DISPATCH;
    out->pdispVal = Make(hwnd_, node);
    return S_OK;
  }

  LONG refs_ = 1;
  HWND hwnd_;
  Control* control_;
  access::Part part_;
  std::weak_ptr<void> life_;
};

}  // namespace

bool AnswerGetObject(HWND hwnd, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // The object id is compared as a 32-bit signed value, because OBJID_CLIENT is negative and the
  // wider LPARAM may not carry its sign.
  if (static_cast<LONG>(lParam) != OBJID_CLIENT) return false;
  Window* window = KitWindowOf(hwnd);
  if (!window) return false;
  IDispatch* root = AccessibleObject::Make(hwnd, access::WindowNode(*window));
  // LresultFromObject takes its own reference for the client, so Make's reference is released
  // here. When it fails, its error HRESULT becomes the result and the message still counts as
  // answered.
  result = LresultFromObject(kIidAccessible, wParam, root);
  root->Release();
  return true;
}

void InstallAnnouncer() {
  access::SetAnnouncer([](const access::Node& node, access::Event event) {
    HWND hwnd = node.window ? static_cast<HWND>(node.window->GetHWND()) : nullptr;
    // Only windows of this backend (a test may run headless windows in the same process).
    if (!hwnd || KitWindowOf(hwnd) != node.window) return;
    // The kit's event number goes out as the WinEvent number, and the child id is the one that
    // Target's kFirstChildId branch maps back to the element.
    NotifyWinEvent(static_cast<DWORD>(event), hwnd, OBJID_CLIENT, access::ChildIdOf(node));
  });
}

}  // namespace kit::win32
