#pragma once

#include "engine/base/RefPtr.h"
#include "engine/data/SaxParser.h"
#include "engine/data/Value.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Builds a Value tree from an XML property list held in memory (files come through FileUtils, which owns
// every read). Every scalar becomes a string: <string>, <key> text exactly as written; <integer>, <real>,
// <date> their text without surrounding blanks; <data> its Base64 text without blanks; <true/> "1" and
// <false/> "0". <dict> and <array> become containers; the <plist> wrapper is optional; unknown elements
// are skipped with their content. A value in a dictionary without a preceding <key>, or a second root
// value, is logged and dropped while reading continues.
class PlistReader final : private SaxParser::Delegate {
public:
    // The root value, or null (after one log line naming sourceName) when the document is empty, not
    // well-formed, cut short, beyond the parser's limits or holds no value.
    static RefPtr<Value> parse(std::string_view document, std::string_view sourceName = "<memory>");

private:
    enum class Scalar { None, Key, String, Number, Data, True, False };
    struct Frame {
        RefPtr<Value> container;
        std::string key;
        bool hasKey = false;
    };

    explicit PlistReader(std::string_view sourceName) : sourceName_(sourceName) {}
    void startElement(std::string_view name) override;
    void endElement(std::string_view name) override;
    void text(std::string_view chunk) override;
    void finishScalar();
    void place(RefPtr<Value> value);

    std::string_view sourceName_;
    RefPtr<Value> root_;
    std::vector<Frame> frames_;
    Scalar scalar_ = Scalar::None;
    std::string text_;
    int skipDepth_ = 0;
};

} // namespace engine
