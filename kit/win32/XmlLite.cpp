// The XML adapter of the Windows build: XmlLite reads, the result is built as kit::XmlElement values.
// mingw has xmllite.h but no import library, so xmllite.dll is loaded at run time.
#include <windows.h>
#include <objidl.h>
#include <shlwapi.h>
#include <xmllite.h>

#include <cstdio>
#include <mutex>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "kit/Xml.h"

namespace kit {
namespace {

using CreateXmlReaderFn = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);

CreateXmlReaderFn ReaderFactory() {
  static std::once_flag once;
  static CreateXmlReaderFn fn = nullptr;
  std::call_once(once, [] {
    // Stays loaded for the life of the process.
    if (HMODULE dll = LoadLibraryW(L"xmllite.dll"))
      fn = reinterpret_cast<CreateXmlReaderFn>(
          reinterpret_cast<void*>(GetProcAddress(dll, "CreateXmlReader")));
  });
  return fn;
}

// IID of IXmlReader, spelled out so that no GUID library is needed.
const GUID kIidXmlReader = {0x7279fc81, 0x709d, 0x4095, {0xb6, 0x3d, 0x69, 0xfe, 0x4b, 0x0d, 0x90, 0x30}};

template <typename T>
class ComRef {
 public:
  ComRef() = default;
  explicit ComRef(T* p) : p_(p) {}
  ~ComRef() {
    if (p_) p_->Release();
  }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  void** out() { return reinterpret_cast<void**>(&p_); }

 private:
  T* p_ = nullptr;
};

// Plain words for the XmlLite errors a hand-edited skin file runs into most often.
std::wstring Describe(HRESULT hr) {
  switch (static_cast<unsigned long>(hr)) {
    case MX_E_INPUTEND: return L"unexpected end of input";
    case MX_E_ENCODING:
    case MX_E_ENCODINGSWITCH:
    case MX_E_ENCODINGSIGNATURE:
    case WC_E_ENCNAME: return L"unsupported or wrong text encoding";
    case WC_E_WHITESPACE: return L"missing blank";
    case WC_E_SEMICOLON: return L"missing semicolon after a character reference";
    case WC_E_GREATERTHAN: return L"missing closing angle bracket";
    case WC_E_QUOTE: return L"missing quote around an attribute value";
    case WC_E_EQUAL: return L"missing equals sign";
    case WC_E_LESSTHAN: return L"'<' is not allowed here";
    case WC_E_XMLCHARACTER:
    case XML_E_INVALID_DECIMAL:
    case XML_E_INVALID_HEXIDECIMAL:
    case XML_E_INVALID_UNICODE: return L"invalid character";
    case WC_E_NAMECHARACTER:
    case WC_E_NAME: return L"invalid name";
    case WC_E_SYNTAX: return L"syntax error";
    case WC_E_COMMENT: return L"malformed comment";
    case WC_E_ROOTELEMENT: return L"more than one root element";
    case WC_E_ELEMENTMATCH: return L"end tag does not match the start tag";
    case WC_E_UNIQUEATTRIBUTE: return L"duplicate attribute";
    case WC_E_UNDECLAREDENTITY: return L"unknown entity";
    case WC_E_DTDPROHIBITED: return L"document type declarations are not accepted";
    case NC_E_UNDECLAREDPREFIX: return L"undeclared namespace prefix";
    case SC_E_MAXELEMENTDEPTH: return L"elements nested too deep";
    case SC_E_MAXENTITYEXPANSION: return L"too many entity expansions";
    default: break;
  }
  wchar_t buffer[48];
  std::swprintf(buffer, 48, L"malformed XML (error 0x%08lX)", static_cast<unsigned long>(hr));
  return buffer;
}

void Position(IXmlReader* reader, XmlError& error) {
  UINT line = 0, column = 0;
  reader->GetLineNumber(&line);
  reader->GetLinePosition(&column);
  error.line = static_cast<int>(line);
  error.column = static_cast<int>(column);
}

std::wstring Name(IXmlReader* reader) {
  const WCHAR* name = nullptr;
  UINT length = 0;
  if (FAILED(reader->GetQualifiedName(&name, &length)) || !name) return {};
  return std::wstring(name, length);
}

std::wstring Value(IXmlReader* reader) {
  const WCHAR* value = nullptr;
  UINT length = 0;
  if (FAILED(reader->GetValue(&value, &length)) || !value) return {};
  return std::wstring(value, length);
}

bool Parse(IUnknown* stream, std::size_t maxNodes, XmlResult& r) {
  CreateXmlReaderFn create = ReaderFactory();
  if (!create) {
    r.error.message = L"xmllite.dll is not available";
    return false;
  }
  ComRef<IXmlReader> reader;
  if (FAILED(create(kIidXmlReader, reader.out(), nullptr)) || !reader.get()) {
    r.error.message = L"cannot create an XML reader";
    return false;
  }
  // Document type declarations (and with them entity expansion) are refused outright.
  reader->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit);
  reader->SetProperty(XmlReaderProperty_MaxElementDepth, kXmlMaxDepth + 8);
  if (FAILED(reader->SetInput(stream))) {
    r.error.message = L"cannot read the input";
    return false;
  }

  // Elements still open, outermost first; each points into its parent's children.
  std::vector<XmlElement*> open;
  bool haveRoot = false;
  XmlNodeType type = XmlNodeType_None;
  HRESULT hr = S_OK;
  // Wine's XmlLite keeps returning the same blank node at the end of a truncated document instead
  // of an error. Every node consumes input, so a node that does not move on, or more nodes than
  // the input has characters, means the input ended inside an element.
  UINT lastLine = 0, lastColumn = 0;
  XmlNodeType lastType = XmlNodeType_None;
  std::size_t nodes = 0;
  while ((hr = reader->Read(&type)) == S_OK) {
    UINT line = 0, column = 0;
    reader->GetLineNumber(&line);
    reader->GetLinePosition(&column);
    if ((type == lastType && line == lastLine && column == lastColumn) || ++nodes > maxNodes) {
      r.error.line = static_cast<int>(line);
      r.error.column = static_cast<int>(column);
      r.error.message = L"unexpected end of input";
      return false;
    }
    lastType = type;
    lastLine = line;
    lastColumn = column;
    switch (type) {
      case XmlNodeType_Element: {
        if (open.empty() && haveRoot) {
          Position(reader.get(), r.error);
          r.error.message = L"more than one root element";
          return false;
        }
        if (static_cast<int>(open.size()) + 1 > kXmlMaxDepth) {
          Position(reader.get(), r.error);
          r.error.message =
              L"elements nested deeper than " + std::to_wstring(kXmlMaxDepth) + L" levels";
          return false;
        }
        XmlElement* element = nullptr;
        if (open.empty()) {
          element = &r.document.root;
          haveRoot = true;
        } else {
          open.back()->children.emplace_back();
          element = &open.back()->children.back();
        }
        element->line = static_cast<int>(line);
        element->name = Name(reader.get());
        const bool empty = reader->IsEmptyElement();
        for (HRESULT a = reader->MoveToFirstAttribute(); a == S_OK; a = reader->MoveToNextAttribute())
          element->attributes.emplace_back(Name(reader.get()), Value(reader.get()));
        reader->MoveToElement();
        if (!empty) open.push_back(element);
        break;
      }
      case XmlNodeType_EndElement:
        if (!open.empty()) open.pop_back();
        break;
      case XmlNodeType_Text:
      case XmlNodeType_CDATA:
        // Blank-only runs arrive as whitespace nodes and are not kept, as in the native adapter.
        if (!open.empty()) open.back()->text += Value(reader.get());
        break;
      default:
        break;
    }
  }
  if (FAILED(hr)) {
    Position(reader.get(), r.error);
    r.error.message = Describe(hr);
    return false;
  }
  if (!haveRoot) {
    Position(reader.get(), r.error);
    r.error.message = L"no root element";
    return false;
  }
  if (!open.empty()) {
    Position(reader.get(), r.error);
    r.error.message = L"unclosed element";
    return false;
  }
  return true;
}

// Some XmlLite implementations (Wine's among them) decode UTF-8 input block by block and stumble on
// a character that straddles two blocks, reporting a made-up error in the middle of a long Korean
// or Chinese text. A UTF-8 document is therefore handed over in plain ASCII: every other character
// becomes its character reference, which the reader turns back into the same text. Lines stay
// where they were; a column reported on a line with such characters counts the references.
std::optional<std::string> AsAsciiDocument(std::string_view bytes) {
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  if (bytes.size() >= 2 && (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF")) return std::nullopt;
  if (std::none_of(bytes.begin(), bytes.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; }))
    return std::nullopt;  // nothing to do
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      out.push_back(static_cast<char>(lead));
      ++i;
      continue;
    }
    const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || i + static_cast<std::size_t>(length) > bytes.size()) return std::nullopt;
    std::uint32_t code = lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) return std::nullopt;  // not UTF-8: the reader says what is wrong
      code = (code << 6) | (next & 0x3F);
    }
    char reference[16];
    std::snprintf(reference, sizeof reference, "&#x%X;", static_cast<unsigned>(code));
    out += reference;
    i += static_cast<std::size_t>(length);
  }
  return out;
}

}  // namespace

XmlResult ParseXmlBuffer(std::string_view bytes, std::wstring_view sourceName) {
  XmlResult r;
  r.error.file = std::wstring(sourceName);
  r.document.file = std::wstring(sourceName);
  if (bytes.empty()) {
    r.error.message = L"no root element";
    return r;
  }
  if (bytes.size() > 0x7FFFFFFFu) {
    r.error.message = L"the document is too large";
    return r;
  }
  const std::optional<std::string> ascii = AsAsciiDocument(bytes);
  const std::string_view input = ascii ? std::string_view(*ascii) : bytes;
  ComRef<IStream> stream(SHCreateMemStream(reinterpret_cast<const BYTE*>(input.data()), static_cast<UINT>(input.size())));
  if (!stream.get()) {
    r.error.message = L"out of memory";
    return r;
  }
  r.ok = Parse(stream.get(), bytes.size() + 16, r);
  if (!r.ok) r.document.root = XmlElement{};
  return r;
}

}  // namespace kit
