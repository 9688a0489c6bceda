/*
 * Keeps one process-wide table from text ids to texts, filled by merging the Text elements of
 * language documents and read when control text is translated. LanguageManager is a single
 * process-wide object that joins the language file onto the resource path, merges it into that
 * table and sends failures to the kit's error report.
 */
#include "kit/TextTable.h"

#include <memory>

#include "kit/PaintManager.h"
#include "kit/Strings.h"

namespace kit {

TextTable& TextTable::Global() {
  static TextTable table;
  return table;
}

void TextTable::Set(std::wstring_view id, std::wstring_view text) { table_[std::wstring(id)] = std::wstring(text); }

void TextTable::Clear() { table_.clear(); }

const std::wstring* TextTable::Find(std::wstring_view id) const {
  auto it = table_.find(std::wstring(id));
  return it == table_.end() ? nullptr : &it->second;
}

std::wstring TextTable::Get(std::wstring_view id) const {
  const std::wstring* t = Find(id);
  return t ? *t : std::wstring(id);
}

std::wstring TextTable::Translate(std::wstring_view text) const {
  if (text.empty()) return {};
  // A text starting with '*' is looked up whole; without an entry it goes on to placeholder
  // replacement like any other text.
  if (text[0] == L'*') {
    if (const std::wstring* t = Find(text)) return *t;
  }
  if (text.find(L"%{") == std::wstring_view::npos) return std::wstring(text);
  std::wstring out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t open = text.find(L"%{", i);
    if (open == std::wstring_view::npos) {
      out.append(text.substr(i));
      break;
    }
    std::size_t close = text.find(L'}', open + 2);
    // An unclosed "%{" ends the scan, and the rest from the last copied point is kept unchanged.
    if (close == std::wstring_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, open - i));
    std::wstring_view key = text.substr(open + 2, close - open - 2);
    // A key with an entry is replaced by it; one without keeps its "%{key}" as written, so "Hi
    // %{who}" with no entry for who comes back unchanged.
    if (const std::wstring* t = Find(key)) out += *t;
    else out.append(text.substr(open, close - open + 1));
    i = close + 1;
  }
  return out;
}

void TextTable::Merge(const XmlElement& root) {
  for (const auto& child : root.children) {
    if (!EqualsNoCase(child.name, L"Text")) continue;
    const std::wstring* id = child.AttributeNoCase(L"id");
    const std::wstring* value = child.AttributeNoCase(L"value");
    if (!id || !value) continue;
    // Ids are stored exactly as written, and a later element with the same id overwrites an
    // earlier one.
    table_[*id] = *value;
  }
}

bool TextTable::LoadFile(const std::wstring& path, XmlError* error) {
  XmlResult r = ParseXmlFile(path);
  if (!r) {
    if (error) *error = r.error;
    return false;
  }
  Merge(r.document.root);
  return true;
}

LanguageManager::LanguageManager(std::wstring file) : file_(std::move(file)) {}

namespace {
std::unique_ptr<LanguageManager>& Slot() {
  static std::unique_ptr<LanguageManager> manager;
  return manager;
}
}  // namespace

LanguageManager& LanguageManager::Obtain(const std::wstring& file) {
  auto& slot = Slot();
  // Only the first call's file is used; later calls return the same manager whatever they pass.
  if (!slot) slot = std::make_unique<LanguageManager>(file);
  return *slot;
}

LanguageManager* LanguageManager::Existing() { return Slot().get(); }

bool LanguageManager::Load(const std::wstring& file) {
  std::wstring path = JoinPath(PaintManager::GetResourcePath(), L"Languages\\" + file);
  XmlError error;
  if (!TextTable::Global().LoadFile(path, &error)) {
    ReportError(L"Language file not loaded: " + error.Describe());
    return false;
  }
  return true;
}

}  // namespace kit
