/*
 * Checks PlistWriter first against one exact document and then by feeding its output back through
 * PlistReader. The round trips compare trees as well as text, so a change to either the escaping
 * in the writer or the decoding in the reader can break them.
 */
#include "engine/data/PlistWriter.h"

#include "engine/data/PlistReader.h"

#include <gtest/gtest.h>

namespace {

using engine::PlistReader;
using engine::PlistWriter;
using engine::Value;

TEST(PlistWriterTest, WritesTheUsualLayout) {
    auto dict = Value::makeDictionary();
    // "b" is set before "a", yet the expected text lists "a" first: output follows key order, not
    // insertion order.
    dict->set("b", Value::makeString("2"));
    dict->set("a", Value::makeArray());
    EXPECT_EQ(PlistWriter::write(*dict),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
              "<plist version=\"1.0\">\n<dict>\n\t<key>a</key>\n\t<array/>\n\t<key>b</key>\n"
              "\t<string>2</string>\n</dict>\n</plist>\n");
}

TEST(PlistWriterTest, AwkwardTextsSurviveARoundTrip) {
    const char* texts[] = {"",
                           "  leading and trailing  ",
                           "<tag> & ]]> \"quoted\" 'single'",
                           "line\nbreak\r\nand\rreturn\ttab",
                           "\xE4\xB8\xAD\xE6\x96\x87 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xF0\x9F\x90\xA6",
                           "&amp; stays literal",
                           "1|2|3"};
    auto root = Value::makeDictionary();
    auto list = Value::makeArray();
    for (const char* text : texts) {
        // Each text serves as a key and as a value, because both need escaping. The carriage
        // returns are the delicate part: a parser folds a raw one into a newline, so it has to be
        // written as a character reference to survive.
        root->set(text, Value::makeString(text));
        list->append(Value::makeString(text));
    }
    auto inner = Value::makeDictionary();
    inner->set("empty dict", Value::makeDictionary());
    list->append(inner);
    root->set("list", list);

    auto back = PlistReader::parse(PlistWriter::write(*root));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->equals(*root));
    // Writing the parsed tree again must give identical bytes, so saving a loaded file unchanged
    // does not alter it.
    EXPECT_EQ(PlistWriter::write(*back), PlistWriter::write(*root));
}

TEST(PlistWriterTest, WhatXmlCannotCarryIsReplacedAndTheOutputStillParses) {
    struct Row {
        const char* in;
        const char* out;
    };
    // The literals are split because a hex escape takes in following hex digits: "\x01b" would be
    // the single byte 0x1B. Each invalid byte gives its own U+FFFD, so the two-byte overlong form
    // gives two and the three-byte surrogate three.
    const Row rows[] = {
        {"a\x01"
         "b\x1f"
         "c",
         "abc"}, // control characters dropped
        {"a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},                                                    // stray byte
        {"\xC3", "\xEF\xBF\xBD"},                                 // cut-off sequence
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                 // overlong form
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // surrogate
    };
    for (const Row& row : rows) {
        auto back = PlistReader::parse(PlistWriter::write(*Value::makeString(row.in)));
        ASSERT_NE(back, nullptr) << row.out;
        EXPECT_EQ(back->text(), row.out);
    }
}

} // namespace
