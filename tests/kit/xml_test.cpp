// The XML adapter: what a document turns into, and how faults in outside files are reported.
#include <gtest/gtest.h>

#include <string>

#include "kit/Strings.h"
#include "kit/Xml.h"
#include "KitTestSupport.h"

namespace {

TEST(KitXml, DocumentBecomesElementsAttributesAndText) {
  const char* xml =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<Window Size=\"10,20\">\n"
      "  <!-- a comment -->\n"
      "  <Label name=\"a\" text=\"x &amp; y\"/>\n"
      "  <Text>hello <![CDATA[<raw>]]></Text>\n"
      "</Window>\n";
  kit::XmlResult r = kit::ParseXmlBuffer(xml, L"mem.xml");
  ASSERT_TRUE(r.ok) << kit::ToUtf8(r.error.Describe());
  const kit::XmlElement& root = r.document.root;
  EXPECT_EQ(root.name, L"Window");
  EXPECT_EQ(root.line, 2);
  ASSERT_EQ(root.children.size(), 2u);
  // The attribute is stored as "Size", so the exact lookup for "size" finds nothing.
  EXPECT_EQ(root.Attribute(L"size"), nullptr);  // exact lookup keeps case
  // AttributeNoCase matches regardless of case, so both "size" and "SIZE" find the stored "Size"
  // attribute.
  ASSERT_NE(root.AttributeNoCase(L"size"), nullptr);
  EXPECT_EQ(*root.AttributeNoCase(L"SIZE"), L"10,20");
  // The entity is decoded in attribute values: "x &amp; y" arrives as "x & y".
  EXPECT_EQ(root.children[0].Get(L"text"), L"x & y");
  // Lines count from 1, so the Label on the fourth line of the buffer reports 4. The declaration
  // and the comment produce no child elements, which is why the root has exactly two children.
  EXPECT_EQ(root.children[0].line, 4);
  // The CDATA content is appended to the text after "hello ", with its angle brackets kept as
  // plain characters.
  EXPECT_EQ(root.children[1].text, L"hello <raw>");
  // Child is asked for "label" but the element is named "Label", so it matches without case. It
  // returns the address of the element inside children, not a copy.
  EXPECT_EQ(root.Child(L"label"), &root.children[0]);
  // Get returns its second argument when the attribute is absent.
  EXPECT_EQ(root.Get(L"missing", L"fallback"), L"fallback");
}

TEST(KitXml, NonAsciiTextSurvivesUtf8AndUtf16) {
  // "Grüße" as UTF-8, and the same document as UTF-16 little endian with a byte-order mark.
  std::string u8 = "<a v=\"Gr\xC3\xBC\xC3\x9F" "e\"/>";
  kit::XmlResult r8 = kit::ParseXmlBuffer(u8, L"u8");
  ASSERT_TRUE(r8.ok);
  EXPECT_EQ(r8.document.root.Get(L"v"), L"Gr\u00FC\u00DFe");

  std::wstring wide = L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<a v=\"Gr\u00FC\u00DFe\"/>";
  // Builds UTF-16 little endian by hand: the byte-order mark first, then for each character its
  // low byte followed by its high byte.
  std::string u16 = "\xFF\xFE";
  for (wchar_t c : wide) {
    u16.push_back(static_cast<char>(c & 0xFF));
    u16.push_back(static_cast<char>((c >> 8) & 0xFF));
  }
  kit::XmlResult r16 = kit::ParseXmlBuffer(u16, L"u16");
  ASSERT_TRUE(r16.ok) << kit::ToUtf8(r16.error.Describe());
  EXPECT_EQ(r16.document.root.Get(L"v"), L"Gr\u00FC\u00DFe");
  EXPECT_EQ(r16.document.root.line, 2);
}

// One malformed document, with the 1-based line the parser is expected to blame.
struct BrokenCase {
  const char* what;
  const char* xml;
  int line;
};

class KitXmlBroken : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(KitXmlBroken, IsAnErrorWithItsLine) {
  const BrokenCase& c = GetParam();
  kit::XmlResult r = kit::ParseXmlBuffer(c.xml, L"skin.xml");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error.file, L"skin.xml");
  EXPECT_EQ(r.error.line, c.line);
  EXPECT_FALSE(r.error.message.empty());
  std::wstring described = r.error.Describe();
  // Describe must write the location as the file name directly followed by "(" and the line
  // number.
  EXPECT_NE(described.find(L"skin.xml(" + std::to_wstring(c.line)), std::wstring::npos) << kit::ToUtf8(described);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KitXmlBroken,
    ::testing::Values(BrokenCase{"mismatched end tag", "<a>\n<b>\n</a>\n", 3},
                      BrokenCase{"unclosed root", "<a>\n  <b/>\n", 2},
                      BrokenCase{"attribute without quotes", "<a>\n\n<b x=1/>\n</a>", 3},
                      BrokenCase{"end tag of another element", "<a>\n\n<b></c>\n</a>\n", 3},
                      BrokenCase{"two root elements", "<a/>\n<b/>\n", 2},
                      BrokenCase{"bad character in a name", "<a>\n<b\x01/>\n</a>", 2}));

TEST(KitXml, EmptyInputAndMissingFileAreErrors) {
  // An empty buffer is an error that still names its file.
  kit::XmlResult empty = kit::ParseXmlBuffer("", L"empty.xml");
  EXPECT_FALSE(empty.ok);
  EXPECT_EQ(empty.error.file, L"empty.xml");

  std::wstring path = kittest::FixtureDir() + L"no_such_file.xml";
  kit::XmlResult missing = kit::ParseXmlFile(path);
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.error.file, path);
  EXPECT_EQ(missing.error.line, 0);
}

TEST(KitXml, BrokenSkinFileIsReportedWithItsLine) {
  std::wstring path = kittest::SkinDir() + L"XML\\broken_mismatch.xml";
  kit::XmlResult r = kit::ParseXmlFile(path);
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.error.file, path);
  EXPECT_EQ(r.error.line, 5);
}

TEST(KitXml, NestingDeeperThanTheLimitIsRefusedNotOverflowed) {
  std::string deep;
  for (int i = 0; i < kit::kXmlMaxDepth + 10; ++i) deep += "<a>";
  for (int i = 0; i < kit::kXmlMaxDepth + 10; ++i) deep += "</a>";
  kit::XmlResult r = kit::ParseXmlBuffer(deep, L"deep.xml");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error.line, 1);

  std::string fits;
  for (int i = 0; i < kit::kXmlMaxDepth; ++i) fits += "<a>";
  for (int i = 0; i < kit::kXmlMaxDepth; ++i) fits += "</a>";
  EXPECT_TRUE(kit::ParseXmlBuffer(fits, L"fits.xml").ok);
}

}  // namespace
