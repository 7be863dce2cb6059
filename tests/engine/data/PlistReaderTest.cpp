/*
 * Parses small property lists and compares the resulting Value tree with a one-line text picture
 * made by describe. Most documents sit in one parameter table, where a null expectation means that
 * parse must return null and log a line naming the source. LogCapture redirects the engine's log
 * while such a case runs. Separate tests cover the exact nesting limit, a document of about three
 * megabytes and a particle file read from disk.
 */
#include "engine/data/PlistReader.h"

#include "engine/base/Log.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

using engine::PlistReader;
using engine::Value;

// Compact picture of a tree, so a table row can state the whole expected result.
std::string describe(const Value& value) {
    // Recurses through containers, so an array holding "x" and an empty dictionary becomes
    // ["x",{}]. Text is copied without escaping, which means a quote inside a string looks just
    // like the closing one.
    switch (value.type()) {
    case Value::Type::String:
        return "\"" + value.text() + "\"";
    case Value::Type::Array: {
        std::string out = "[";
        // A length above 1 means something already follows the opening bracket, so a comma is due.
        for (const auto& element : value.elements())
            out += (out.size() > 1 ? "," : "") + describe(*element);
        return out + "]";
    }
    case Value::Type::Dictionary: {
        std::string out = "{";
        for (const auto& [key, entry] : value.entries()) {
            out += (out.size() > 1 ? "," : "") + key + ":" + describe(*entry);
        }
        return out + "}";
    }
    }
    return "?";
}

// Wraps one string in the given number of arrays. The deepest element lies at depth + 2, because
// the plist wrapper and the string itself are levels too.
std::string nested(int depth) {
    std::string doc = "<plist>";
    for (int i = 0; i < depth; ++i)
        doc += "<array>";
    doc += "<string>deep</string>";
    for (int i = 0; i < depth; ++i)
        doc += "</array>";
    return doc + "</plist>";
}

// Captures log lines for the duration of a test.
class LogCapture {
public:
    LogCapture() {
        // The sink keeps a pointer to this object, so the object must stay where it is until the
        // destructor restores the previous sink.
        previous_ = engine::Log::setSink([this](std::string_view line) { lines_.emplace_back(line); });
    }
    ~LogCapture() { engine::Log::setSink(previous_); }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    engine::Log::Sink previous_;
    std::vector<std::string> lines_;
};

struct Case {
    const char* name;
    // A std::string rather than a C string, so that a document can contain a zero byte.
    std::string document;
    const char* expected; // nullptr: no result
};

// GoogleTest finds this function by its name and argument type, and then prints the short case
// name instead of the contents of the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Each level multiplies the one below by ten: c holds ten b, each b ten a, and each a ten letters,
// so &c; would expand to 1000 characters.
const char* const kBillionLaughs = R"(<?xml version="1.0"?>
<!DOCTYPE plist [
 <!ENTITY a "aaaaaaaaaa">
 <!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">
 <!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">
]>
<plist><string>&c;</string></plist>)";

class PlistReaderCases : public testing::TestWithParam<Case> {};

TEST_P(PlistReaderCases, GivesTheExpectedTree) {
    LogCapture log;
    const Case& c = GetParam();
    auto root = PlistReader::parse(c.document, "case.plist");
    if (!c.expected) {
        // The streamed description is evaluated only when the expectation fails, and then root is
        // not null, so the dereference is valid.
        EXPECT_EQ(root, nullptr) << describe(*root);
        ASSERT_FALSE(log.lines().empty());
        EXPECT_NE(log.lines().front().find("case.plist"), std::string::npos) << log.lines().front();
        return;
    }
    // ASSERT leaves the test here on null, which protects the dereference below.
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(describe(*root), c.expected);
}

// Dictionaries are expected in key order, not document order: the first row writes "s" first but
// expects "arr" first. In the nesting row, kMaxDepth - 1 arrays plus the wrapper and the string
// make kMaxDepth + 1 levels, one too many. The zero byte row states its length of 35 because the
// constructor would otherwise stop at that byte. The lambda at the end turns the case name into
// the test name, so names must be unique and consist of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Documents, PlistReaderCases,
    testing::Values(
        Case{"EveryScalarIsText",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
             "<key>s</key><string> a b </string><key>i</key><integer> -42 </integer>"
             "<key>r</key><real>1.50</real><key>t</key><true/><key>f</key><false/>"
             "<key>d</key><date>2015-03-07T00:00:00Z</date><key>b</key><data>\n  SGVs\n  bG8=\n</data>"
             "<key>arr</key><array><string>x</string><dict/><array/></array></dict></plist>",
             "{arr:[\"x\",{},[]],b:\"SGVsbG8=\",d:\"2015-03-07T00:00:00Z\",f:\"0\",i:\"-42\",r:\"1.50\","
             "s:\" a b \",t:\"1\"}"},
        Case{"WrapperIsOptional", "<dict><key>a</key><string>1</string></dict>", "{a:\"1\"}"},
        Case{"RootMayBeAnArray", "<plist><array><integer>1</integer><true/></array></plist>",
             "[\"1\",\"1\"]"},
        Case{"PredefinedEntitiesAndCharacterReferences",
             "<plist><string>&lt;&amp;&gt;&quot;&apos;&#233;&#x4E2D;</string></plist>",
             "\"<&>\"'\xC3\xA9\xE4\xB8\xAD\""},
        Case{"CdataIsText", "<plist><string><![CDATA[<x>&]]></string></plist>", "\"<x>&\""},
        Case{"LineEndingsFoldButAReferenceSurvives", "<plist><string>a\r\nb&#13;</string></plist>",
             "\"a\nb\r\""},
        Case{"EmptyStringElement", "<dict><key>e</key><string/><key>k</key><string></string></dict>",
             "{e:\"\",k:\"\"}"},
        Case{"ValueWithoutKeyIsDropped", "<dict><string>orphan</string><key>a</key><string>1</string></dict>",
             "{a:\"1\"}"},
        Case{"KeyWithoutValueIsReplacedByTheNextKey",
             "<dict><key>a</key><key>b</key><string>2</string></dict>", "{b:\"2\"}"},
        Case{"KeyInAnArrayIsIgnored", "<array><key>k</key><string>v</string></array>", "[\"v\"]"},
        Case{"DuplicateKeyKeepsTheLastValue",
             "<dict><key>a</key><string>1</string><key>a</key><string>2</string></dict>", "{a:\"2\"}"},
        Case{"UnknownElementsAreSkippedWithTheirContent",
             "<dict><key>a</key><foo><string>x</string></foo><key>c</key><string>3</string></dict>",
             "{c:\"3\"}"},
        Case{"MarkupInsideAStringIsSkipped", "<plist><string>a<b>x</b>c</string></plist>", "\"ac\""},
        Case{"SecondRootIsDropped", "<plist><string>a</string><string>b</string></plist>", "\"a\""},
        Case{"Latin1DeclaredDocumentBecomesUtf8",
             "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><string>\xE9</string></plist>",
             "\"\xC3\xA9\""},
        Case{"NestingOneBeyondTheLimit", nested(engine::SaxParser::kMaxDepth - 1), nullptr},
        Case{"NestingBeyondTheLimit", nested(100000), nullptr}, Case{"EmptyBuffer", "", nullptr},
        Case{"OnlyBlanks", " \n\t ", nullptr}, Case{"OnlyTheWrapper", "<plist/>", nullptr},
        Case{"CutShort", "<plist><dict><key>a</key><string>1", nullptr},
        Case{"CutInsideATag", "<plist><dict><key>a</key><str", nullptr},
        Case{"UndefinedEntity", "<plist><string>&foo;</string></plist>", nullptr},
        Case{"EntityDeclaration",
             "<!DOCTYPE plist [<!ENTITY x \"boom\">]><plist><string>&x;</string></plist>", nullptr},
        Case{"BillionLaughs", kBillionLaughs, nullptr},
        Case{"NotUtf8", "<plist><string>\xFF\xFE</string></plist>", nullptr},
        Case{"ZeroByte", std::string("<plist><string>a\0b</string></plist>", 35), nullptr},
        Case{"MismatchedTags", "<plist><dict></array></plist>", nullptr},
        Case{"NotXmlAtAll", "{\"a\": 1}", nullptr}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

TEST(PlistReaderTest, NestingJustInsideTheLimitIsRead) {
    // The <plist> wrapper and the <string> count towards the depth as well.
    auto root = PlistReader::parse(nested(engine::SaxParser::kMaxDepth - 2));
    ASSERT_NE(root, nullptr);
    // A plain pointer is enough for the walk, since root keeps the whole tree alive.
    const Value* node = root.get();
    int depth = 0;
    while (node->isArray()) {
        node = node->at(0);
        ++depth;
    }
    // Counting the arrays on the way down shows that no level was lost or merged.
    EXPECT_EQ(depth, engine::SaxParser::kMaxDepth - 2);
    EXPECT_EQ(node->text(), "deep");
}

TEST(PlistReaderTest, LargeDocumentSpanningParserSlices) {
    std::string doc = "<plist><array>";
    const std::string big(3000, 'x');
    for (int i = 0; i < 1000; ++i)
        doc += "<string>" + big + "</string>";
    doc += "</array></plist>";
    // Guards the test's own premise: 1000 elements of 3017 bytes each give just over 3 million
    // bytes, well above the 2 MiB (2097152 bytes) required here.
    ASSERT_GT(doc.size(), std::size_t{2} << 20);
    auto root = PlistReader::parse(doc);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->size(), 1000u);
    // Checking the last element in full would reveal text lost or doubled at a point where parsing
    // was split.
    EXPECT_EQ(root->at(999)->text(), big);
}

TEST(PlistReaderTest, RealParticleFileFromADesignTool) {
    std::filesystem::path file =
        std::filesystem::path(SKYLARKEN_SHARED_FIXTURES) / "thirdparty/particle/taken-gem.plist";
    // The fixture lives outside the test's own data, so its absence skips the test instead of
    // failing it.
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "shared fixtures not found at " << file;
    // Binary mode hands the parser the file's bytes without any newline translation.
    std::ifstream in(file, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    auto root = PlistReader::parse(content.str(), file.string());
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(root->isDictionary());
    EXPECT_EQ(root->textForKey("maxParticles"), "20");
    EXPECT_EQ(root->textForKey("blendFuncSource"), "770");
    EXPECT_FLOAT_EQ(root->get("duration")->floatValue(), 0.1f);
    EXPECT_EQ(root->get("particleLifespan")->doubleValue(), 0.0);
    EXPECT_NE(root->get("radialAccelVariance"), nullptr);
}

} // namespace
