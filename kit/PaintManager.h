// One per window: the control tree's home. Finds controls by name, delivers notifications (now or
// queued), runs timers, keeps the window's fonts, default attributes and styles, routes input and
// paints. Process-wide: resource path, instance path and the scale of every window.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kit/Backend.h"
#include "kit/Control.h"
#include "kit/Notify.h"

namespace kit {

class Window;

// A copyable handle for posting work into the UI thread from any thread. The task runs only while the
// window it came from still exists.
class UiPoster {
 public:
  UiPoster() = default;
  // Thread-safe. False when there is nothing to post to.
  bool Post(std::function<void()> task) const;

 private:
  friend class PaintManager;
  std::weak_ptr<int> alive_;
  Backend* backend_ = nullptr;
};

class PaintManager {
 public:
  PaintManager();
  ~PaintManager();
  PaintManager(const PaintManager&) = delete;
  PaintManager& operator=(const PaintManager&) = delete;

  // --- process-wide
  static void SetInstancePath(const std::wstring& path);
  static const std::wstring& GetInstancePath();
  static void SetResourcePath(const std::wstring& path);
  static const std::wstring& GetResourcePath();
  // Scale in percent (100, 150) for every window, existing and future.
  static void SetAllScale(int percent);
  static int GetGlobalScale();

  // --- the window
  void Init(NativeWindow* native);
  NativeWindow* GetNative() const { return native_; }
  NativeHandle GetHandle() const { return native_ ? native_->Handle() : nullptr; }
  // The window this manager belongs to (null for one that no kit window owns).
  Window* GetWindow() const { return window_; }
  // Takes ownership of the root and attaches the tree. The previous root is deleted.
  bool AttachDialog(Control* root);
  Control* GetRoot() const { return root_.get(); }
  // Detaches and deletes the tree (before the window goes away).
  void ReleaseRoot();
  Size GetInitSize() const { return initSize_; }
  void SetInitSize(Size size) { initSize_ = size; }
  const Rect& GetCaptionRect() const { return caption_; }
  void SetCaptionRect(const Rect& rc) { caption_ = rc; }
  const Rect& GetSizeBox() const { return sizeBox_; }
  void SetSizeBox(const Rect& rc) { sizeBox_ = rc; }
  Size GetMinInfo() const { return minInfo_; }
  void SetMinInfo(Size size) { minInfo_ = size; }
  Size GetClientSize() const { return client_; }

  // --- scale of this window
  void SetScale(int percent);
  int GetScale() const { return scale_; }
  int Scale(int v) const { return v * scale_ / 100; }

  // --- controls
  Control* FindControl(std::wstring_view name) const;  // without case; the first one attached wins
  Control* FindControlAt(Point pt) const;
  Control* FindSubControlByName(Control* parent, std::wstring_view name) const;
  Control* GetFocus() const { return focus_; }
  void SetFocus(Control* control);
  Control* GetHot() const { return hot_; }
  // Mouse capture: every move and the release go to `control` wherever the pointer is, until
  // SetCapture(nullptr) (or the system takes the capture away: the control then gets a button-up).
  // With `confine`, the system cursor is kept inside the control while it holds the capture, and the
  // positions it is given never lie outside it (a drag past an edge reports the edge).
  void SetCapture(Control* control, bool confine = false);
  Control* GetCapture() const { return capture_; }
  // The system cursor: kept inside a client rectangle until ReleaseCursor, or placed on a client point.
  void ConfineCursor(const Rect& client);
  void ReleaseCursor();
  void SetCursorPos(Point client);

  // --- keyboard
  // Moves the focus to the next (or previous) control Tab stops on, in layout order, wrapping round, and
  // shows the focus ring. False when the window has no such control.
  bool MoveFocus(bool forward = true);
  // The controls Tab stops on now, in layout order (visible, enabled, laid out, focusable, tab stop).
  std::vector<Control*> TabOrder() const;
  // The focus ring: drawn round the focused control once the keyboard has moved the focus; a mouse press
  // hides it again.
  bool IsFocusRingShown() const { return focusRing_ && focus_ != nullptr; }
  void ShowFocusRing(bool show);
  Color GetFocusRingColor() const { return focusRingColor_; }
  void SetFocusRingColor(Color c) { focusRingColor_ = c; Invalidate(); }
  // The ring's rectangle for the focused control (empty when no ring is shown).
  Rect GetFocusRingRect() const;
  // Buttons Enter and Escape press in this window when the focused control does not use the key
  // (layout: <Window defaultbutton="btn_ok" cancelbutton="btn_cancel">).
  const std::wstring& GetDefaultButton() const { return defaultButton_; }
  void SetDefaultButton(std::wstring_view name) { defaultButton_ = name; }
  const std::wstring& GetCancelButton() const { return cancelButton_; }
  void SetCancelButton(std::wstring_view name) { cancelButton_ = name; }

  // --- notifications
  void AddNotifier(INotifyUI* listener);
  void RemoveNotifier(INotifyUI* listener);
  // Delivers to every listener in registration order, now; or, when `async`, queues it to be delivered
  // from the message loop after the current handler has returned, in the order sent.
  void SendNotify(Control* sender, std::wstring_view type, std::uintptr_t wParam = 0, std::intptr_t lParam = 0,
                  bool async = false);
  void SendNotify(Notification msg, bool async);
  // Delivers the queued notifications now (the loop does this on its own; exposed for the window).
  void FlushQueuedNotifications();
  std::size_t QueuedNotificationCount() const { return queue_.size(); }

  // --- timers (per control; ids are the control's own)
  bool SetTimer(Control* control, std::uint32_t id, std::uint32_t ms);
  bool KillTimer(Control* control, std::uint32_t id);
  void KillTimers(Control* control);

  // --- posting into the UI thread
  UiPoster Poster() const;
  bool Post(std::function<void()> task) const { return Poster().Post(std::move(task)); }

  // --- fonts (the layout's font table; unscaled sizes)
  void AddFont(int id, const FontSpec& font, bool shared = false);
  std::optional<FontSpec> GetFontInfo(int id) const;  // as the layout defines it
  // Number of custom font slots (highest id + 1) of this window.
  int GetCustomFontCount() const;
  void SetDefaultFont(const FontSpec& font, bool shared = false);
  // Gives font `id` another face, keeping its own size, bold, underline and italic (a window font, not
  // shared). False when the layout has no such font.
  bool ReplaceFontFace(int id, const std::wstring& face);
  FontSpec GetDefaultFontInfo() const;
  // The font to draw with for an index (-1 or unknown: the default), scaled.
  FontSpec ResolveFont(int id) const;
  static void ClearSharedResources();
  // The face of the chosen language, for windows that do not manage their fonts themselves: when set
  // (not empty), every font such a window resolves takes this face at its own size and style, so
  // that dialogs opened later show the language's script. A window that switches its own fonts (the
  // main window with its language options) keeps its faces with KeepOwnFaces().
  static void SetLanguageFace(const std::wstring& face);
  static const std::wstring& GetLanguageFace();
  void KeepOwnFaces() { keepOwnFaces_ = true; }

  // --- default attributes and styles
  void AddDefaultAttributeList(std::wstring_view className, std::wstring_view list, bool shared = false);
  std::wstring GetDefaultAttributeList(std::wstring_view className) const;
  void AddStyle(std::wstring_view name, std::wstring_view value, bool shared = false);
  std::wstring GetStyle(std::wstring_view name) const;

  // --- layout and paint
  void NeedUpdate();
  void Invalidate(const Rect& rc);
  void Invalidate();
  // Lays the tree out now if anything asked for it.
  void LayoutIfNeeded();
  void Paint(Canvas& canvas, const Rect& dirty);

  // --- input from the window
  void OnResize(Size client);
  void OnMouse(const MouseInput& input);
  // Tab and Shift+Tab move the focus; other keys go to the focused control (and up its parents). True when
  // a control took the key; false leaves it to the window (Escape and Enter of a dialog).
  bool OnKey(const KeyInput& input);
  void OnFocus(bool gained);
  void OnCaptureLost();
  void OnTimer(std::uint32_t id);
  HitArea HitTest(Point pt) const;
  void OnEditorTextChanged(const std::wstring& text);
  void OnEditorClosed(const std::wstring& text, bool cancelled);

  // --- used by controls
  void ReapControl(Control* control);       // the control is going away: forget every reference
  void OnControlAttached(Control* control);  // name registration
  void OnControlRenamed(Control* control, const std::wstring& oldName);
  void ShowEditor(Control* owner, const EditorRequest& request);
  void HideEditor(Control* owner);
  Control* GetEditorOwner() const { return editorOwner_; }
  std::uint64_t Now() const;
  Point GetMousePos() const { return mouse_; }

 private:
  void Deliver(Notification& msg);
  void ScheduleFlush();
  void SetHotControl(Control* control, Point pt);
  void OnMouseInput(const MouseInput& input, const std::weak_ptr<int>& alive);
  void RebuildNames() const;
  void InvalidateFocusRing();

  NativeWindow* native_ = nullptr;
  Window* window_ = nullptr;
  std::unique_ptr<Control> root_;
  mutable std::unordered_map<std::wstring, Control*> names_;  // lower-case name -> first control with it
  mutable bool namesDirty_ = false;  // a name left the map; others of the same name may remain
  std::vector<INotifyUI*> listeners_;
  std::deque<Notification> queue_;
  bool flushScheduled_ = false;
  struct Timer {
    Control* control;
    std::uint32_t localId;
    std::uint32_t nativeId;
  };
  std::vector<Timer> timers_;
  std::uint32_t nextTimerId_ = 0x1000;
  std::shared_ptr<int> alive_;
  Control* focus_ = nullptr;
  Control* hot_ = nullptr;
  Control* capture_ = nullptr;
  Control* pushed_ = nullptr;
  Control* editorOwner_ = nullptr;
  Control* tabAnchor_ = nullptr;  // had the focus last, while nothing has it
  bool captureConfined_ = false;
  bool cursorConfined_ = false;
  bool focusRing_ = false;
  Color focusRingColor_ = 0xFF3DA9FC;
  std::wstring defaultButton_;
  std::wstring cancelButton_;
  Point mouse_{-1, -1};
  Size client_;
  Size initSize_;
  Size minInfo_;
  Rect caption_;
  Rect sizeBox_;
  int scale_ = 100;
  bool needUpdate_ = true;
  bool firstLayoutDone_ = false;
  std::map<int, FontSpec> fonts_;
  std::optional<FontSpec> defaultFont_;
  bool keepOwnFaces_ = false;
  std::unordered_map<std::wstring, std::wstring> defaults_;  // lower-case class -> attribute list
  std::unordered_map<std::wstring, std::wstring> styles_;    // lower-case name -> value
  std::wstring tooltipText_;

  friend class Window;
};

// Where the kit reports problems it meets in outside input (broken layout or language files).
// The default writes to the standard error stream. The last message is kept for tests and dialogs.
void SetErrorHandler(std::function<void(const std::wstring&)> handler);
void ReportError(const std::wstring& message);
std::wstring LastError();
void ClearLastError();

}  // namespace kit
