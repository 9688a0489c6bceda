// The process-wide text table (id -> text) and the loading of language files into it.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "kit/Xml.h"

namespace kit {

class TextTable {
 public:
  // The table every control looks its text up in.
  static TextTable& Global();

  void Set(std::wstring_view id, std::wstring_view text);
  void Clear();
  // The entry of `id`, or nullptr.
  const std::wstring* Find(std::wstring_view id) const;
  // The text of `id`; an id without entry is returned as it is.
  std::wstring Get(std::wstring_view id) const;
  std::size_t Size() const { return table_.size(); }

  // What a control shows for its text: a text that is an id ("*088") is replaced by its entry, and every
  // "%{key}" part by the entry of key; ids and parts without entry stay as they are.
  std::wstring Translate(std::wstring_view text) const;

  // Merges a language document: the root's children named "Text" (without case) that carry both "id" and
  // "value" (without case) replace or add their entry; everything else is ignored. Entries of ids the
  // document does not contain keep their text.
  void Merge(const XmlElement& root);
  // Parses and merges a file. A missing, unreadable or malformed file leaves the table unchanged and
  // gives false with `error` filled in.
  bool LoadFile(const std::wstring& path, XmlError* error = nullptr);

 private:
  std::unordered_map<std::wstring, std::wstring> table_;
};

// Loads language files from the skin's "Languages" folder into the global text table.
class LanguageManager {
 public:
  explicit LanguageManager(std::wstring file);
  // The process's manager: made on first use with `file`, kept until the process ends.
  static LanguageManager& Obtain(const std::wstring& file);
  static LanguageManager* Existing();

  // Loads "Languages\" + file (relative to the resource path) into the text table. A file that is missing
  // or unreadable changes nothing and returns false (the problem goes to the kit's error report).
  bool Load(const std::wstring& file);
  bool Load() { return Load(file_); }
  const std::wstring& GetFile() const { return file_; }

 private:
  std::wstring file_;
};

}  // namespace kit
