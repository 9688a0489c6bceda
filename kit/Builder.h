// Builds a control tree from a layout file of the skin (or from a buffer).
//
// The root element is normally "Window": its attributes (size, caption, sizebox, mininfo) and its
// Font, Default and Style children set up the paint manager; its first control element is the tree.
// Element names are controls (without case). A name the kit does not know is looked up, in this order,
// in the classes added to this builder, the callback, and the classes registered for the process; a name
// nobody knows is skipped with its children.
// "Include source='file'" builds another layout file in place; "ChildLayout xml='file'" is a container
// holding another layout file.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "kit/Control.h"
#include "kit/Notify.h"
#include "kit/Xml.h"

namespace kit {

class PaintManager;

class DialogBuilder {
 public:
  // Builds the layout in `file` (relative to the resource path unless absolute). Returns the root control,
  // or nullptr with GetError() telling the file, line and fault. Nothing is attached to `manager` yet: the
  // caller attaches the root (AttachDialog, or Add to a container).
  Control* Create(const std::wstring& file, IDialogBuilderCallback* callback, PaintManager* manager,
                  Control* parent = nullptr);
  Control* CreateFromBuffer(std::string_view xml, std::wstring_view sourceName, IDialogBuilderCallback* callback,
                            PaintManager* manager);
  Control* CreateFromDocument(const XmlDocument& doc, IDialogBuilderCallback* callback, PaintManager* manager);
  const std::wstring& GetError() const { return error_; }

  // A control of the kit for an element name, or nullptr.
  static Control* CreateBuiltIn(std::wstring_view className);

  // Custom controls for layout element names (compared without case; a kit name cannot be taken over).
  // The factory returns a new control; the tree owns it.
  using ControlFactory = std::function<Control*()>;
  // For the layouts this builder builds (and the files they include).
  void AddControlClass(std::wstring_view elementName, ControlFactory make);
  // For every layout of the process, for example in a page's DoInit before it builds its dialogs.
  // Registering a name again replaces its factory. UI thread only.
  static void RegisterControlClass(std::wstring_view elementName, ControlFactory make);
  static void UnregisterControlClass(std::wstring_view elementName);
  // A control from the builder's classes, the callback, then the process's classes (nullptr: unknown).
  Control* CreateCustom(std::wstring_view className, IDialogBuilderCallback* callback) const;

 private:
  Control* Parse(const XmlElement& element, const std::wstring& file, IDialogBuilderCallback* callback,
                 PaintManager* manager, int depth);
  bool ApplyWindowElement(const XmlElement& window, PaintManager* manager);
  std::wstring error_;
  int includeDepth_ = 0;
  std::map<std::wstring, ControlFactory> classes_;  // lower-case element name -> factory
};

}  // namespace kit
