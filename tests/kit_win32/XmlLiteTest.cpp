// The Windows XML adapter (XmlLite): what the skin's files rely on, and the faults it must report
// with their line instead of guessing.
#include <gtest/gtest.h>

#include <string>

#include "kit/Strings.h"
#include "kit/Xml.h"
#include "tests/kit_win32/Recorder.h"

namespace {

// Encodes text as UTF-16 little-endian behind the FF FE byte order mark, writing the low byte of
// each wchar_t first.
std::string Utf16Le(const std::wstring& text) {
  std::string out = "\xFF\xFE";
  for (wchar_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>((c >> 8) & 0xFF));
  }
  return out;
}

TEST(XmlLiteAdapter, BuildsTheTreeWithAttributesTextAndLines) {
  const std::string doc =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<Window size=\"400,300\" caption=\"0,0,0,30\">\n"
      "  <!-- a comment -->\n"
      "  <Font id=\"0\" name=\"Tahoma\" size=\"12\"/>\n"
      "  <Text id=\"*088\" value=\"Caf\xC3\xA9 &amp; more &#x263A;\"/>\n"
      "  <Label name=\"l\">before<![CDATA[<raw>]]>after</Label>\n"
      "</Window>\n";
  // The second argument is the file name that any error will carry.
  kit::XmlResult r = kit::ParseXmlBuffer(doc, L"mem.xml");
  ASSERT_TRUE(r.ok) << kit::ToUtf8(r.error.Describe());
  const kit::XmlElement& root = r.document.root;
  EXPECT_EQ(root.name, L"Window");
  EXPECT_EQ(root.line, 2);
  ASSERT_EQ(root.attributes.size(), 2u);
  EXPECT_EQ(root.attributes[0], (std::pair<std::wstring, std::wstring>{L"size", L"400,300"}));
  // Three children, because the comment is not kept as an element.
  ASSERT_EQ(root.children.size(), 3u);
  EXPECT_EQ(root.children[0].line, 4);
  // Asked for as VALUE against an attribute written value, so attribute lookup ignores case; the
  // entity and the character reference come back resolved.
  EXPECT_EQ(root.children[1].Get(L"VALUE"), L"Caf\u00E9 & more \u263A");
  // CDATA is joined with the text around it, unescaped.
  EXPECT_EQ(root.children[2].text, L"before<raw>after");
  EXPECT_TRUE(root.text.empty());  // blank runs between elements are not text
}

TEST(XmlLiteAdapter, ReadsEveryEncodingTheSkinMayUse) {
  const std::wstring body = L"<Language><Text id=\"*001\" value=\"\u4E2D\u6587\"/></Language>";
  std::string utf8;
  for (wchar_t c : body) {
    if (c < 0x80) {
      utf8.push_back(static_cast<char>(c));
    } else {  // the two CJK characters: three bytes each
      // The three-byte UTF-8 form, valid for both CJK characters since they lie above 0x7FF; every
      // other character of body is ASCII and takes one byte.
      utf8.push_back(static_cast<char>(0xE0 | (c >> 12)));
      utf8.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  const std::pair<const char*, std::string> inputs[] = {
      {"utf-8", utf8},
      {"utf-8 with bom", "\xEF\xBB\xBF" + utf8},
      {"utf-16 with bom", Utf16Le(body)},
      {"utf-16 with declaration", Utf16Le(L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n" + body)},
  };
  for (const auto& [name, bytes] : inputs) {
    // The cases run in one loop, so the trace names the encoding that failed.
    SCOPED_TRACE(name);
    kit::XmlResult r = kit::ParseXmlBuffer(bytes, L"lang.xml");
    ASSERT_TRUE(r.ok) << kit::ToUtf8(r.error.Describe());
    ASSERT_EQ(r.document.root.children.size(), 1u);
    EXPECT_EQ(r.document.root.children[0].Get(L"value"), L"\u4E2D\u6587");
  }
}

// A long Korean language file: wherever the reader's chunks of input end, a three-byte character
// that straddles the seam is read whole (one of the three paddings puts a character across every
// 4096-byte boundary).
TEST(XmlLiteAdapter, ReadsLongUtf8TextsWhateverTheSeamsOfItsInput) {
  const std::string hangul = "\xED\x95\x9C";  // U+D55C, three bytes
  std::string value;
  // 40 characters of 3 bytes make each value 120 bytes long.
  for (int i = 0; i < 40; ++i) value += hangul;
  for (int pad = 0; pad < 3; ++pad) {
    SCOPED_TRACE(pad);
    // pad adds 0, 1 or 2 spaces before the first element and shifts every later byte by that much
    // against the chunk seams.
    std::string doc = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Language" + std::string(pad, ' ') + ">\n";
    int count = 0;
    // The document grows past 20000 bytes, so the input spans several 4096-byte chunks.
    while (doc.size() < 20000) {
      doc += "  <Text id=\"*" + std::to_string(100 + count) + "\" value=\"" + value + "\"/>\n";
      ++count;
    }
    doc += "</Language>\n";
    kit::XmlResult r = kit::ParseXmlBuffer(doc, L"Korean.xml");
    ASSERT_TRUE(r.ok) << kit::ToUtf8(r.error.Describe());
    ASSERT_EQ(r.document.root.children.size(), static_cast<std::size_t>(count));
    for (const auto& child : r.document.root.children) EXPECT_EQ(child.Get(L"value"), std::wstring(40, L'\uD55C'));
  }
}

TEST(XmlLiteAdapter, ReportsFaultsWithTheirLine) {
  std::string deep;
  for (int i = 0; i < kit::kXmlMaxDepth + 1; ++i) deep += "<a>";
  for (int i = 0; i < kit::kXmlMaxDepth + 1; ++i) deep += "</a>";
  struct Case {
    const char* name;
    std::string text;
    int line;  // -1: any
  } cases[] = {
      {"mismatched end tag", "<a>\n<b>\n</c>\n</a>", 3},
      {"unclosed root", "<a>\n<b/>\n", -1},
      {"two roots", "<a/>\n<b/>", 2},
      {"unquoted attribute", "<a>\n<b x=1/>\n</a>", 2},
      {"unknown entity", "<a>\n\n<b x=\"&nope;\"/></a>", 3},
      {"document type declaration", "<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ENTITY e \"boom\">]>\n<a>&e;</a>", 2},
      {"no root", "<!-- only a comment -->", -1},
      {"empty input", "", -1},
      {"nested too deep", deep, 1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // Every case must fail with the file name, a non-empty message, and a Describe that begins
    // with the file name.
    kit::XmlResult r = kit::ParseXmlBuffer(k.text, L"bad.xml");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error.file, L"bad.xml");
    EXPECT_FALSE(r.error.message.empty());
    if (k.line >= 0) {
      EXPECT_EQ(r.error.line, k.line);
    }
    // rfind from position 0 tests whether the string starts with the file name.
    EXPECT_EQ(r.error.Describe().rfind(L"bad.xml", 0), 0u);
    // A failed parse leaves no partial tree behind.
    EXPECT_TRUE(r.document.root.children.empty());
  }
  // Exactly as deep as allowed is fine.
  std::string limit;
  // Exactly kXmlMaxDepth levels, the deepest nesting allowed.
  for (int i = 0; i < kit::kXmlMaxDepth; ++i) limit += "<a>";
  for (int i = 0; i < kit::kXmlMaxDepth; ++i) limit += "</a>";
  EXPECT_TRUE(kit::ParseXmlBuffer(limit, L"deep.xml").ok);
}

TEST(XmlLiteAdapter, ReadsFilesAndReportsMissingOnes) {
  kit::XmlResult ok = kit::ParseXmlFile(kitw32test::SourcePath("tests/kit_win32/fixtures/skin/XML/sample.xml"));
  ASSERT_TRUE(ok.ok) << kit::ToUtf8(ok.error.Describe());
  EXPECT_EQ(ok.document.root.name, L"Window");
  kit::XmlResult missing = kit::ParseXmlFile(kitw32test::SourcePath("tests/kit_win32/fixtures/skin/XML/none.xml"));
  EXPECT_FALSE(missing.ok);
  // A missing file has no line to report, so line is 0, while Describe still names the file.
  EXPECT_EQ(missing.error.line, 0);
  EXPECT_NE(missing.error.Describe().find(L"none.xml"), std::wstring::npos);
}

}  // namespace
