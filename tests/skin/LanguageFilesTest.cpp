// The language files of the skin: readable, consistent with each other and complete for the ids
// the program looks up.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "SkinXml.h"

namespace fs = std::filesystem;
using namespace halvren::skin::test;

namespace {

// Ids that program code looks up by itself. A missing one shows as the bare id on screen.
const std::vector<std::string> kProgramIds = {
    "*088",                                            // main window title
    "*015", "*016", "*017", "*195", "*196",            // macro action names
    "*019", "*020", "*021", "*022", "*023", "*024", "*025",  // consumer codes: media
    "*027", "*028", "*029",                            // consumer codes: applications
    "*030", "*031", "*032", "*033", "*034", "*035", "*036",  // consumer codes: browser
    "*054", "*055", "*056", "*078", "*079",            // mouse buttons
    "*089", "*090", "*091", "*092", "*093", "*094", "*095", "*096", "*097", "*098", "*099",
    "*100", "*101", "*102", "*103", "*104", "*105", "*106",  // recoil presets
    "*115", "*116", "*119", "*120", "*121", "*122", "*123", "*124", "*125", "*126", "*127",
    "*128", "*129", "*130", "*131",                    // button functions
    "*042", "*043",                                    // macro record button
    "*080", "*081", "*083", "*183",                    // messages
    "*770", "*771", "*772", "*773", "*774", "*775", "*776", "*777", "*778", "*779", "*780",
    "*781",                                            // configuration image files
    "*860", "*861", "*862", "*250",                    // button dialog refusals
    "*251",                                            // keyboard macros not added to the library
    "*200",                                            // French language name
    "*009", "*039", "9", "39",                         // key dialog label, both forms
};

const char* const kFrenchName = "Fran\xC3\xA7" "ais";

bool LooksLikeProgramId(const std::string& id);

// The display names of the languages we ship: file, display-name id and the name in its own language.
struct Shipped {
    const char* file;
    const char* id;
    const char* name;
};
const std::vector<Shipped> kShipped = {
    {"English.xml", "*201", "English"},
    {"French.xml", "*200", "Fran\xC3\xA7" "ais"},
    {"German.xml", "*202", "Deutsch"},
    {"Spanish.xml", "*920", "Espa\xC3\xB1ol"},
    {"Portuguese_Brazil.xml", "*921", "Portugu\xC3\xAAs (Brasil)"},
    {"Polish.xml", "*922", "Polski"},
    {"Russian.xml", "*923", "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9"},
    {"Chinese_Simplified.xml", "*924", "\xE7\xAE\x80\xE4\xBD\x93\xE4\xB8\xAD\xE6\x96\x87"},
    {"Japanese.xml", "*925", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
    {"Korean.xml", "*926", "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4"},
};

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every element of a layout, depth first.
void Elements(const XmlElement& e, const std::function<void(const XmlElement&)>& fn) {
    fn(e);
    for (const auto& c : e.children) Elements(c, fn);
}

// The text ids the layouts show: attribute values that are an id ("*553") and the "%{n}" parts
// of values (looked up as n).
std::set<std::string> IdsOfLayouts() {
    std::set<std::string> ids;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(SourcePath("res/Skin/XML"), ec)) {
        if (entry.path().extension() != ".xml") continue;
        const XmlResult r = ParseXml(ReadWhole(entry.path()));
        if (!r.document) { ADD_FAILURE() << entry.path() << ": " << r.error; continue; }
        Elements(r.document->root, [&](const XmlElement& e) {
            for (const auto& [name, value] : e.attributes) {
                if (LooksLikeProgramId(value)) ids.insert(value);
                // "%{n}" and "%{*NNN}" parts.
                for (std::size_t at = value.find("%{"); at != std::string::npos; at = value.find("%{", at + 2)) {
                    const std::size_t close = value.find('}', at + 2);
                    const std::string key = close == std::string::npos ? "" : value.substr(at + 2, close - at - 2);
                    if (!key.empty() && (LooksLikeProgramId(key) ||
                                         std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; })))
                        ids.insert(key);
                }
            }
        });
    }
    return ids;
}

// The ids the program's code names as text (L"*506"); ids it builds from numbers are in kProgramIds.
std::set<std::string> IdsOfCode() {
    std::set<std::string> ids;
    std::error_code ec;
    for (const char* folder : {"app", "device", "mouse", "keys", "macro", "keyboard", "kit"}) {
        for (auto it = fs::recursive_directory_iterator(SourcePath(folder), ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
            const auto ext = it->path().extension();
            if (ext != ".cpp" && ext != ".h") continue;
            const std::string text = ReadWhole(it->path());
            // Literals "*NNN".
            for (std::size_t at = text.find("\"*"); at != std::string::npos; at = text.find("\"*", at + 1)) {
                const std::string id = text.substr(at + 1, 4);
                if (text.size() > at + 5 && text[at + 5] == '"' && LooksLikeProgramId(id)) ids.insert(id);
            }
        }
    }
    return ids;
}

fs::path LanguagesFolder() { return SourcePath("res/Skin/Languages"); }

std::vector<fs::path> LanguageFiles() {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(LanguagesFolder(), ec))
        if (entry.path().extension() == ".xml") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::map<std::string, std::string> Table(const LanguageFile& file) {
    std::map<std::string, std::string> table;
    for (const auto& e : file.entries) table.emplace(e.id, e.value);
    return table;
}

LanguageFile Read(const std::string& name) { return ReadLanguageFile(LanguagesFolder() / name); }

bool LooksLikeProgramId(const std::string& id) {
    return id.size() == 4 && id[0] == '*' && std::all_of(id.begin() + 1, id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

TEST(SkinXmlReader, AcceptsWhatTheSkinWritesAndRefusesBrokenText) {
    struct Case {
        const char* what;
        std::string text;
        bool ok;
    };
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const std::vector<Case> cases = {
        {"plain file", decl + "<L><Text id=\"*001\" value=\"a\"/></L>", true},
        {"comments and blanks", decl + "<!-- c -->\n<L>\n  <!-- x -->\n  <Text id='*1' value='b'></Text>\n</L>\n", true},
        {"entities", decl + "<L><Text id=\"*1\" value=\"&amp;&lt;&gt;&quot;&apos;&#233;&#xE9;\"/></L>", true},
        {"byte-order mark", "\xEF\xBB\xBF" + decl + "<L/>", true},
        {"unclosed root", decl + "<L><Text id=\"*1\" value=\"a\"/>", false},
        {"crossed tags", decl + "<L><A></L></A>", false},
        {"unquoted value", decl + "<L><Text id=*1 value=\"a\"/></L>", false},
        {"attribute twice", decl + "<L><Text id=\"*1\" id=\"*2\" value=\"a\"/></L>", false},
        {"unknown entity", decl + "<L><Text id=\"*1\" value=\"&eacute;\"/></L>", false},
        {"bare ampersand", decl + "<L><Text id=\"*1\" value=\"a & b\"/></L>", false},
        {"'<' in a value", decl + "<L><Text id=\"*1\" value=\"a<b\"/></L>", false},
        {"Latin-1 byte", decl + "<L><Text id=\"*1\" value=\"Fran\xE7" "ais\"/></L>", false},
        {"cut UTF-8 sequence", decl + "<L><Text id=\"*1\" value=\"\xC3\"/></L>", false},
        {"two roots", decl + "<L/><M/>", false},
        {"no root", decl, false},
        {"unterminated comment", decl + "<L><!-- x </L>", false},
    };
    for (const auto& c : cases) {
        const XmlResult r = ParseXml(c.text);
        EXPECT_EQ(r.document.has_value(), c.ok) << c.what << ": " << r.error;
    }
}

TEST(SkinXmlReader, TakesOnlyTextChildrenWithIdAndValueLikeTheProgram) {
    const LanguageFile f = ReadLanguageText(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Language>\n"
        "  <Text id=\"*001\" value=\"one &amp; two\"/>\n"
        "  <TEXT ID=\"*002\" VALUE=\"upper case names\"/>\n"
        "  <Text id=\"*003\"/>\n"
        "  <Note id=\"*004\" value=\"other element\"/>\n"
        "  <Group><Text id=\"*005\" value=\"not a child of the root\"/></Group>\n"
        "</Language>\n");
    ASSERT_TRUE(f.error.empty()) << f.error;
    ASSERT_EQ(f.entries.size(), 2u);
    EXPECT_EQ(f.entries[0].id, "*001");
    EXPECT_EQ(f.entries[0].value, "one & two");
    EXPECT_EQ(f.entries[1].id, "*002");
}

TEST(LanguageFiles, TheTenLanguagesShipAndTheMainWindowOffersEach) {
    std::set<std::string> files;
    for (const auto& f : LanguageFiles()) files.insert(f.filename().string());
    const XmlResult main = ParseXml(ReadWhole(SourcePath("res/Skin/XML/main_frame.xml")));
    ASSERT_TRUE(main.document) << main.error;
    // The options of "language_option": file name -> display-name id.
    std::map<std::string, std::string> offered;
    Elements(main.document->root, [&](const XmlElement& e) {
        const auto name = e.Attribute("name");
        if (e.name == "Option" && name && name->rfind("language_", 0) == 0)
            offered[e.Attribute("userdata").value_or("")] = e.Attribute("text").value_or("");
    });
    for (const auto& l : kShipped) {
        SCOPED_TRACE(l.file);
        EXPECT_TRUE(files.count(l.file));
        const auto option = offered.find(l.file);
        EXPECT_TRUE(option != offered.end() && option->second == l.id) << "no language option with text " << l.id;
        const auto table = Table(Read(l.file));
        ASSERT_TRUE(table.count(l.id));
        EXPECT_EQ(table.at(l.id), l.name);
    }
    // Nothing ships that the main window does not offer, and no option names a missing file.
    for (const auto& f : files) EXPECT_TRUE(offered.count(f)) << f << " is not offered";
    for (const auto& [file, id] : offered) EXPECT_TRUE(files.count(file)) << file << " is offered but missing";
    EXPECT_EQ(offered.size(), kShipped.size());
}

// Texts written ahead for layouts that are still being built (their parts' texts are translated
// with the rest). Each id leaves this list when its layout or code arrives; the list only shrinks.
const std::vector<std::pair<int, int>> kAwaitingTheirLayouts = {
    {507, 508},  // device selector groups
    {526, 526}, {528, 528}, {557, 557}, {570, 570},
    {582, 658},  // key dialogs, colour picker, LED strip editor, macro pages, keyboard page
    {660, 676},  // recoil editor
    {685, 685}, {687, 687},
};

bool AwaitsItsLayout(const std::string& id) {
    if (!LooksLikeProgramId(id)) return false;
    const int n = std::stoi(id.substr(1));
    return std::any_of(kAwaitingTheirLayouts.begin(), kAwaitingTheirLayouts.end(),
                       [n](const auto& r) { return n >= r.first && n <= r.second; });
}

TEST(LanguageFiles, EveryIdIsOneTheProgramUses) {
    // Used: looked up by code (by number: kProgramIds; by name: a literal in the code) or shown by a layout.
    std::set<std::string> used = IdsOfLayouts();
    const std::set<std::string> code = IdsOfCode();
    used.insert(code.begin(), code.end());
    used.insert(kProgramIds.begin(), kProgramIds.end());
    for (const auto& [id, text] : Table(Read("English.xml")))
        EXPECT_TRUE(used.count(id) || AwaitsItsLayout(id))
            << id << " (\"" << text << "\") is shown by no layout and looked up by no code";
    // The check sees what it must: a layout id, a code literal, a number-built id.
    EXPECT_TRUE(IdsOfLayouts().count("*553"));
    EXPECT_TRUE(code.count("*506"));
}

TEST(LanguageFiles, EnglishFrenchAndAThirdLanguageShip) {
    const auto files = LanguageFiles();
    std::set<std::string> names;
    for (const auto& f : files) names.insert(f.filename().string());
    EXPECT_TRUE(names.count("English.xml"));
    EXPECT_TRUE(names.count("French.xml"));
    EXPECT_GE(names.size(), 3u);
}

TEST(LanguageFiles, EachIsDeclaredUtf8XmlWithUniqueNonEmptyEntries) {
    for (const auto& path : LanguageFiles()) {
        SCOPED_TRACE(path.filename().string());
        const LanguageFile file = ReadLanguageFile(path);
        ASSERT_TRUE(file.error.empty()) << file.error;
        ASSERT_FALSE(file.entries.empty());

        // The declaration tells the Windows reader which encoding to expect.
        std::string text;
        {
            std::ifstream in(path, std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        const XmlResult parsed = ParseXml(text);
        ASSERT_TRUE(parsed.document.has_value()) << parsed.error;
        EXPECT_TRUE(parsed.document->hasDeclaration);
        EXPECT_TRUE(EqualsNoCaseAscii(parsed.document->declaredEncoding, "UTF-8"))
            << parsed.document->declaredEncoding;

        std::set<std::string> seen;
        for (const auto& e : file.entries) {
            std::string lower = e.id;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
            EXPECT_TRUE(seen.insert(lower).second) << "duplicate id " << e.id;
            EXPECT_FALSE(e.value.empty()) << e.id;
            // A value that is itself an id or holds a placeholder would be looked up again.
            EXPECT_FALSE(LooksLikeProgramId(e.value)) << e.id << " = " << e.value;
            EXPECT_EQ(e.value.find("%{"), std::string::npos) << e.id;
        }
    }
}

TEST(LanguageFiles, EveryFileDefinesExactlyTheIdsOfEnglish) {
    const LanguageFile english = Read("English.xml");
    ASSERT_TRUE(english.error.empty()) << english.error;
    const auto reference = Table(english);
    for (const auto& path : LanguageFiles()) {
        SCOPED_TRACE(path.filename().string());
        const auto table = Table(ReadLanguageFile(path));
        for (const auto& [id, text] : reference) EXPECT_TRUE(table.count(id)) << "missing " << id;
        for (const auto& [id, text] : table) EXPECT_TRUE(reference.count(id)) << "not in English.xml: " << id;
    }
}

TEST(LanguageFiles, EveryIdTheProgramLooksUpIsPresent) {
    for (const auto& path : LanguageFiles()) {
        SCOPED_TRACE(path.filename().string());
        const auto table = Table(ReadLanguageFile(path));
        for (const auto& id : kProgramIds) EXPECT_TRUE(table.count(id)) << "missing " << id;
    }
}

TEST(LanguageFiles, IdsStayInTheirRanges) {
    // Program texts *000-*299 (plus the placeholder ids), the blocks of later fixes *300-*499,
    // layout texts *500-*699, the blocks of features added later *700-*999.
    const auto table = Table(Read("English.xml"));
    ASSERT_FALSE(table.empty());
    const std::set<std::string> ofCode = IdsOfCode();
    for (const auto& [id, text] : table) {
        if (id == "9" || id == "39") continue;
        ASSERT_TRUE(LooksLikeProgramId(id)) << id;
        const int n = std::stoi(id.substr(1));
        // *700 on: texts of the later pages and dialogs, each part in its own block of ids.
        EXPECT_TRUE(n < 450 || (n >= 500 && n < 1000)) << id;
        // The fixes' blocks hold messages of the program only (*410-*449, the pages' questions
        // and the button dialog's hints, also texts of layouts).
        if (n >= 300 && n < 410) {
            EXPECT_TRUE(ofCode.count(id)) << id << " is not a message of the program";
        }
        if (n < 300) {
            // Only ids the program knows belong to its range; layouts take theirs from *500 on.
            const bool known = std::find(kProgramIds.begin(), kProgramIds.end(), id) != kProgramIds.end();
            EXPECT_TRUE(known || id == "*201" || id == "*202") << id;
        }
    }
}

TEST(LanguageFiles, LanguageNamesAndPlaceholdersAgree) {
    const auto french = Table(Read("French.xml"));
    // The list form of the language selector compares its plain item text with *200.
    EXPECT_EQ(french.at("*200"), kFrenchName);
    std::map<std::string, std::string> firstSeen;
    for (const auto& path : LanguageFiles()) {
        SCOPED_TRACE(path.filename().string());
        const auto table = Table(ReadLanguageFile(path));
        ASSERT_TRUE(table.count("*009") && table.count("9") && table.count("*039") && table.count("39"));
        EXPECT_EQ(table.at("9"), table.at("*009"));
        EXPECT_EQ(table.at("39"), table.at("*039"));
        // Language names read the same whichever language is active.
        for (const auto& l : kShipped) {
            const std::string id = l.id;
            ASSERT_TRUE(table.count(id)) << id;
            auto [it, inserted] = firstSeen.emplace(id, table.at(id));
            if (!inserted) {
                EXPECT_EQ(table.at(id), it->second) << id;
            }
        }
    }
}

TEST(LanguageFiles, ReadmeDocumentsEveryId) {
    // The table rows of README.md start with "| `<id>` |".
    std::ifstream in(LanguagesFolder() / "README.md", std::ios::binary);
    ASSERT_TRUE(in.good());
    std::set<std::string> documented;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("| `", 0) != 0) continue;
        const std::size_t end = line.find('`', 3);
        if (end != std::string::npos) documented.insert(line.substr(3, end - 3));
    }
    for (const auto& [id, text] : Table(Read("English.xml"))) EXPECT_TRUE(documented.count(id)) << id;
}
