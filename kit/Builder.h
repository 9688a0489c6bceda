// Builds a control tree from a layout file of the skin (or from a buffer).
//
// The root element is normally "Window": its attributes (size, caption, sizebox, mininfo) and its
// Font, Default and Style children set up the paint manager; its first control element is the tree.
// Element names are controls (without case); unknown names go to the callback, then are skipped.
// "Include source='file'" builds another layout file in place; "ChildLayout xml='file'" is a container
// holding another layout file.
#pragma once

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

 private:
  Control* Parse(const XmlElement& element, const std::wstring& file, IDialogBuilderCallback* callback,
                 PaintManager* manager, int depth);
  bool ApplyWindowElement(const XmlElement& window, PaintManager* manager);
  std::wstring error_;
  int includeDepth_ = 0;
};

}  // namespace kit
