// Fuzz target: layouts, language files and menus. The bytes are parsed by the build's XML adapter
// (pugixml natively, XmlLite on Windows); a document merges into a text table, whose texts are
// then looked up, and is built into a control tree, attached to a paint manager and laid out.
#include <algorithm>
#include <string>
#include <string_view>

#include "kit/Kit.h"
#include "kit/headless/HeadlessBackend.h"
#include "tests/fuzz/FuzzTargets.h"

namespace halvren::fuzz {

namespace {

int Depth(const kit::XmlElement& e) {
  int deepest = 0;
  for (const auto& c : e.children) deepest = std::max(deepest, Depth(c));
  return deepest + 1;
}

}  // namespace

int Xml(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const kit::XmlResult parsed = kit::ParseXmlBuffer(bytes, L"fuzz.xml");
  if (!parsed) {
    // A bad file ends in a message that says where.
    Check(!parsed.error.message.empty(), "an error without a message");
    Check(parsed.error.line >= 0 && parsed.error.column >= 0, "an error at a negative place");
    Check(!parsed.error.Describe().empty(), "an error that describes nothing");
    return 0;
  }
  Check(Depth(parsed.document.root) <= kit::kXmlMaxDepth, "a document deeper than the adapter takes");

  // A language file: its entries, then every id looked up and every text translated.
  kit::TextTable table;
  table.Merge(parsed.document.root);
  for (const auto& child : parsed.document.root.children) {
    if (const std::wstring* id = child.AttributeNoCase(L"id")) {
      (void)table.Get(*id);
      (void)table.Translate(*id);
    }
    if (const std::wstring* value = child.AttributeNoCase(L"value")) (void)table.Translate(*value);
    (void)table.Translate(child.text);
  }

  // A layout: built, attached and laid out at two sizes. Files it includes are looked for in a
  // folder that holds none.
  kit::Backend* before = kit::CurrentBackend();
  static kit::headless::HeadlessBackend* own = nullptr;  // made once, installed only while needed
  if (before == nullptr) {
    if (own == nullptr) {
      own = new kit::headless::HeadlessBackend();
    } else {
      kit::InstallBackend(own);
    }
  }
  const std::wstring resources = kit::PaintManager::GetResourcePath();
  kit::PaintManager::SetResourcePath(L"halvren-fuzz-no-skin\\");
  {
    kit::PaintManager manager;
    kit::DialogBuilder builder;
    kit::Control* root = builder.CreateFromDocument(parsed.document, nullptr, &manager);
    if (root != nullptr) {
      if (manager.AttachDialog(root)) {
        manager.OnResize({640, 480});
        manager.LayoutIfNeeded();
        manager.OnResize({1, 1});
        manager.LayoutIfNeeded();
      } else {
        delete root;
      }
    }
  }
  kit::PaintManager::SetResourcePath(resources);
  if (before == nullptr) kit::InstallBackend(nullptr);
  return 0;
}

}  // namespace halvren::fuzz
