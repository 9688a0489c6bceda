/*
 * Builds a control tree from an XML layout file or buffer. Create and CreateFromBuffer parse the
 * XML, then CreateFromDocument applies a Window root's settings to the PaintManager and hands
 * elements to Parse, which recurses through children. Include and ChildLayout elements load
 * further files through CreateFromDocument again, counted by includeDepth_. Element names resolve
 * to built-in controls first, then the builder's own classes, the callback and the process-wide
 * registry. A non-empty error_ stops the whole build, and each level deletes what it had created.
 */
#include "kit/Builder.h"

#include "kit/Controls.h"
#include "kit/Menu.h"
#include "kit/PaintManager.h"
#include "kit/Strings.h"

namespace kit {

namespace {
// The limit is checked against includeDepth_, which counts open includes across the recursion:
// with 8 already open, a ninth nested include sets an error.
constexpr int kMaxIncludeDepth = 8;

bool Is(std::wstring_view a, const wchar_t* b) { return EqualsNoCase(a, b); }

// An unparseable size, or one outside 1..499, falls back to 12, and the face defaults to Tahoma.
bool ParseFont(const XmlElement& e, FontSpec& font) {
  font.face = e.Get(L"name", L"Tahoma");
  auto size = ParseInt(e.Get(L"size", L"12"));
  font.size = size && *size > 0 && *size < 500 ? static_cast<int>(*size) : 12;
  font.bold = ParseBool(e.Get(L"bold"));
  font.underline = ParseBool(e.Get(L"underline"));
  font.italic = ParseBool(e.Get(L"italic"));
  return true;
}

// A function-local static, so it exists on first use and is shared by every builder; keys are
// lower-cased names.
std::map<std::wstring, DialogBuilder::ControlFactory>& ProcessClasses() {
  static std::map<std::wstring, DialogBuilder::ControlFactory> classes;
  return classes;
}

// A leading slash or backslash, or a drive letter such as "C:", counts as absolute; anything else
// is joined to the resource path.
bool IsAbsolutePath(const std::wstring& p) {
  return !p.empty() && (p[0] == L'/' || p[0] == L'\\' || (p.size() > 1 && p[1] == L':'));
}
}  // namespace

// Matches ignore case; "Menu" yields a MenuList. Because this runs before CreateCustom, a
// registered class can never replace a built-in name.
Control* DialogBuilder::CreateBuiltIn(std::wstring_view n) {
  if (Is(n, L"Control")) return new Control();
  if (Is(n, L"Container")) return new Container();
  if (Is(n, L"VerticalLayout")) return new VerticalLayout();
  if (Is(n, L"HorizontalLayout")) return new HorizontalLayout();
  if (Is(n, L"TabLayout")) return new TabLayout();
  if (Is(n, L"Label")) return new Label();
  if (Is(n, L"Text")) return new Text();
  if (Is(n, L"Button")) return new Button();
  if (Is(n, L"Option")) return new Option();
  if (Is(n, L"CheckBox")) return new CheckBox();
  if (Is(n, L"Edit")) return new Edit();
  if (Is(n, L"Combo")) return new Combo();
  if (Is(n, L"Slider")) return new Slider();
  if (Is(n, L"List")) return new List();
  if (Is(n, L"ListLabelElement")) return new ListLabelElement();
  if (Is(n, L"ListContainerElement")) return new ListContainerElement();
  if (Is(n, L"TreeView")) return new TreeView();
  if (Is(n, L"TreeNode")) return new TreeNode();
  if (Is(n, L"GifAnim")) return new GifAnim();
  if (Is(n, L"Animation")) return new Animation();
  if (Is(n, L"Menu")) return new MenuList();
  if (Is(n, L"MenuElement")) return new MenuElement();
  return nullptr;
}

// An empty factory is ignored; a later registration under the same lower-cased name replaces the
// earlier one.
void DialogBuilder::AddControlClass(std::wstring_view elementName, ControlFactory make) {
  if (make) classes_[ToLower(elementName)] = std::move(make);
}

void DialogBuilder::RegisterControlClass(std::wstring_view elementName, ControlFactory make) {
  if (make) ProcessClasses()[ToLower(elementName)] = std::move(make);
}

void DialogBuilder::UnregisterControlClass(std::wstring_view elementName) { ProcessClasses().erase(ToLower(elementName)); }

// A factory that returns null falls through to the callback, and then to the process registry.
Control* DialogBuilder::CreateCustom(std::wstring_view className, IDialogBuilderCallback* callback) const {
  std::wstring key = ToLower(className);
  if (auto it = classes_.find(key); it != classes_.end()) {
    if (Control* c = it->second()) return c;
  }
  if (callback) {
    if (Control* c = callback->CreateControl(className)) return c;
  }
  auto& process = ProcessClasses();
  if (auto it = process.find(key); it != process.end()) {
    ControlFactory make = it->second;  // a copy: the factory may register classes itself
    return make();
  }
  return nullptr;
}

// A relative file is resolved against the resource path; when parsing fails, error_ is set and
// null returned.
Control* DialogBuilder::Create(const std::wstring& file, IDialogBuilderCallback* callback, PaintManager* manager,
                               Control* parent) {
  (void)parent;
  error_.clear();
  std::wstring path = IsAbsolutePath(file) ? file : JoinPath(PaintManager::GetResourcePath(), file);
  XmlResult r = ParseXmlFile(path);
  if (!r) {
    error_ = L"Layout not loaded: " + r.error.Describe();
    return nullptr;
  }
  return CreateFromDocument(r.document, callback, manager);
}

Control* DialogBuilder::CreateFromBuffer(std::string_view xml, std::wstring_view sourceName,
                                         IDialogBuilderCallback* callback, PaintManager* manager) {
  error_.clear();
  XmlResult r = ParseXmlBuffer(xml, sourceName);
  if (!r) {
    error_ = L"Layout not loaded: " + r.error.Describe();
    return nullptr;
  }
  return CreateFromDocument(r.document, callback, manager);
}

// Does nothing without a manager. For size and mininfo, the parsed rect's left and top become
// width and height, so "400,300,0,0" gives 400 by 300.
bool DialogBuilder::ApplyWindowElement(const XmlElement& window, PaintManager* manager) {
  if (!manager) return true;
  Rect rc;
  for (const auto& [name, value] : window.attributes) {
    if (Is(name, L"size")) {
      if (ParseRect(value, rc)) manager->SetInitSize({rc.left, rc.top});
    } else if (Is(name, L"caption")) {
      if (ParseRect(value, rc)) manager->SetCaptionRect(rc);
    } else if (Is(name, L"sizebox")) {
      if (ParseRect(value, rc)) manager->SetSizeBox(rc);
    } else if (Is(name, L"mininfo")) {
      if (ParseRect(value, rc)) manager->SetMinInfo({rc.left, rc.top});
    } else if (Is(name, L"defaultbutton")) {
      manager->SetDefaultButton(value);
    } else if (Is(name, L"cancelbutton")) {
      manager->SetCancelButton(value);
    } else if (Is(name, L"focusringcolor")) {
      if (auto c = ParseColor(value)) manager->SetFocusRingColor(*c);
    }
  }
  for (const auto& child : window.children) {
    if (Is(child.name, L"Font")) {
      FontSpec font;
      ParseFont(child, font);
      bool shared = ParseBool(child.Get(L"shared"));
      auto id = ParseInt(child.Get(L"id", L"-1"));
      // Ids outside 0..1000, or a missing id (default -1), are not added, but default="true" still
      // sets the default font.
      if (id && *id >= 0 && *id <= 1000) manager->AddFont(static_cast<int>(*id), font, shared);
      if (ParseBool(child.Get(L"default"))) manager->SetDefaultFont(font, shared);
    } else if (Is(child.name, L"Default")) {
      const std::wstring* n = child.AttributeNoCase(L"name");
      const std::wstring* v = child.AttributeNoCase(L"value");
      if (n && v) manager->AddDefaultAttributeList(*n, *v, ParseBool(child.Get(L"shared")));
    } else if (Is(child.name, L"Style")) {
      const std::wstring* n = child.AttributeNoCase(L"name");
      const std::wstring* v = child.AttributeNoCase(L"value");
      if (n && v) manager->AddStyle(*n, *v, ParseBool(child.Get(L"shared")));
    }
  }
  return true;
}

Control* DialogBuilder::CreateFromDocument(const XmlDocument& doc, IDialogBuilderCallback* callback,
                                           PaintManager* manager) {
  const XmlElement& root = doc.root;
  // For a Window root, the first child that yields a control becomes the result and later children
  // are not built; children that yield null without an error, such as unknown names, are passed
  // over.
  if (Is(root.name, L"Window")) {
    ApplyWindowElement(root, manager);
    for (const auto& child : root.children) {
      if (Is(child.name, L"Font") || Is(child.name, L"Default") || Is(child.name, L"Style") ||
          Is(child.name, L"Image"))
        continue;
      Control* c = Parse(child, doc.file, callback, manager, 0);
      if (c) return c;
      if (!error_.empty()) return nullptr;
    }
    error_ = L"Layout not loaded: " + doc.file + L"(" + std::to_wstring(root.line) + L"): the window holds no control";
    return nullptr;
  }
  // Any other root element is itself the control.
  Control* c = Parse(root, doc.file, callback, manager, 0);
  if (!c && error_.empty()) {
    error_ = L"Layout not loaded: " + doc.file + L"(" + std::to_wstring(root.line) + L"): unknown root element \"" +
             root.name + L"\"";
  }
  return c;
}

Control* DialogBuilder::Parse(const XmlElement& e, const std::wstring& file, IDialogBuilderCallback* callback,
                              PaintManager* manager, int depth) {
  // Includes go through CreateFromDocument, so an included file with a Window root also applies
  // its settings to the manager.
  if (Is(e.name, L"Include")) {
    std::wstring source = e.Get(L"source");
    if (source.empty()) return nullptr;
    if (includeDepth_ >= kMaxIncludeDepth) {
      error_ = L"Layout not loaded: " + file + L"(" + std::to_wstring(e.line) + L"): includes nested too deep (\"" +
               source + L"\")";
      return nullptr;
    }
    ++includeDepth_;
    std::wstring path = IsAbsolutePath(source) ? source : JoinPath(PaintManager::GetResourcePath(), source);
    XmlResult r = ParseXmlFile(path);
    Control* c = nullptr;
    if (!r) {
      error_ = L"Layout not loaded: " + r.error.Describe();
    } else {
      c = CreateFromDocument(r.document, callback, manager);
    }
    // Decremented on both the failure and the success path, so the count matches the nesting again
    // once the include returns.
    --includeDepth_;
    return c;
  }
  // The holder takes defaults and every attribute except xml/xmlfile; xml wins when both are set.
  if (Is(e.name, L"ChildLayout")) {
    // A container whose content is another layout file.
    auto* holder = new Container();
    if (manager) {
      std::wstring defaults = manager->GetDefaultAttributeList(e.name);
      if (!defaults.empty()) holder->ApplyAttributeList(defaults);
    }
    for (const auto& [name, value] : e.attributes) {
      if (!Is(name, L"xml") && !Is(name, L"xmlfile")) holder->SetAttribute(name, value);
    }
    std::wstring source = e.Get(L"xml", e.Get(L"xmlfile"));
    if (!source.empty()) {
      XmlElement include;
      // Loading through a synthetic Include element applies the same depth limit and path
      // resolution to child layouts.
      include.name = L"Include";
      include.line = e.line;
      include.attributes.emplace_back(L"source", source);
      Control* content = Parse(include, file, callback, manager, depth + 1);
      // An error anywhere inside the included layout frees both the content and the holder.
      if (!error_.empty()) {
        delete content;
        delete holder;
        return nullptr;
      }
      if (content) holder->Add(content);
    }
    return holder;
  }
  Control* control = CreateBuiltIn(e.name);
  if (!control) control = CreateCustom(e.name, callback);
  if (!control) return nullptr;  // names nobody knows are skipped with their children

  // Defaults for the element name go first, so the element's own attributes are set after them.
  if (manager) {
    std::wstring defaults = manager->GetDefaultAttributeList(e.name);
    if (!defaults.empty()) control->ApplyAttributeList(defaults);
  }
  for (const auto& [name, value] : e.attributes) control->SetAttribute(name, value);

  // Where a child goes: a TreeNode under a TreeView goes through AddNode at the top level; a
  // TreeNode under a TreeNode goes through AddChildNode; any child of a combo goes to Combo::Add;
  // the rest go into a container or are deleted.
  auto* tree = dynamic_cast<TreeView*>(control);
  auto* combo = dynamic_cast<Combo*>(control);
  Container* container = control->AsContainer();
  for (const auto& child : e.children) {
    if (Is(child.name, L"Font") || Is(child.name, L"Default") || Is(child.name, L"Style")) continue;
    Control* c = Parse(child, file, callback, manager, depth + 1);
    // An error from any descendant deletes this control with its partial children and returns
    // null; error_ stays set, so every level above stops too.
    if (!error_.empty()) {
      delete c;
      delete control;
      return nullptr;
    }
    if (!c) continue;
    if (tree) {
      if (auto* node = dynamic_cast<TreeNode*>(c)) {
        tree->AddNode(node, nullptr);
        continue;
      }
    }
    if (auto* parentNode = dynamic_cast<TreeNode*>(control)) {
      if (auto* node = dynamic_cast<TreeNode*>(c)) {
        parentNode->AddChildNode(node);
        continue;
      }
    }
    if (combo) {
      combo->Add(c);
      continue;
    }
    if (container) container->Add(c);
    else delete c;  // a plain control holds no children
  }
  return control;
}

}  // namespace kit
