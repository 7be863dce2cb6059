/*
 * Turns the parser's start, text and end events into a tree of Value objects. Containers still
 * open sit on the frames_ stack, while the characters of a scalar gather in text_ and are
 * converted at its end tag. Finished scalars, and containers as soon as they open, go through
 * place(), which hangs them on the innermost open container or makes them the root. skipDepth_
 * counts the open elements being ignored, so normal reading resumes exactly after the matching end
 * tag.
 */
#include "engine/data/PlistReader.h"

#include "engine/base/Log.h"

#include <algorithm>

namespace engine {

namespace {
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string trimmed(const std::string& text) {
    auto first = std::find_if_not(text.begin(), text.end(), isBlank);
    auto last = std::find_if_not(text.rbegin(), text.rend(), isBlank).base();
    return first < last ? std::string(first, last) : std::string();
}

std::string withoutBlanks(std::string text) {
    text.erase(std::remove_if(text.begin(), text.end(), isBlank), text.end());
    return text;
}
} // namespace

RefPtr<Value> PlistReader::parse(std::string_view document, std::string_view sourceName) {
    PlistReader reader(sourceName);
    // An error partway through discards the tree built so far, so a caller never receives half a
    // document.
    if (!SaxParser::parse(document, reader, sourceName)) return nullptr;
    if (!reader.root_) {
        ENGINE_LOG("plist: %.*s: no value", static_cast<int>(sourceName.size()), sourceName.data());
    }
    return reader.root_;
}

void PlistReader::startElement(std::string_view name) {
    // Markup inside a scalar or an unknown element is not ours to interpret.
    if (skipDepth_ > 0 || scalar_ != Scalar::None) {
        // Counting nested starts lets endElement() find the matching end: in
        // <string>a<b>c</b>d</string> the count goes to 1 and back to 0, "c" is dropped and the
        // string becomes "ad".
        ++skipDepth_;
        return;
    }
    // finishScalar() may have moved from text_, which leaves its content unspecified, so it is
    // emptied before the next scalar.
    text_.clear();
    if (name == "dict" || name == "array") {
        RefPtr<Value> container = name == "dict" ? Value::makeDictionary() : Value::makeArray();
        // Placed before it is pushed, since place() works on the top frame and would otherwise put
        // the container inside itself. The tree and the frame share one object, so children added
        // later appear in the tree.
        place(container);
        frames_.push_back(Frame{std::move(container), {}, false});
    } else if (name == "key") {
        scalar_ = Scalar::Key;
    } else if (name == "string") {
        scalar_ = Scalar::String;
    } else if (name == "integer" || name == "real" || name == "date") {
        scalar_ = Scalar::Number;
    } else if (name == "data") {
        scalar_ = Scalar::Data;
    } else if (name == "true") {
        scalar_ = Scalar::True;
    } else if (name == "false") {
        scalar_ = Scalar::False;
    } else if (name != "plist" || !frames_.empty()) {
        // A <plist> outside any container needs no state of its own; inside a container it is
        // skipped like an unknown element.
        skipDepth_ = 1;
    }
}

void PlistReader::endElement(std::string_view name) {
    if (skipDepth_ > 0) {
        --skipDepth_;
        return;
    }
    if (scalar_ != Scalar::None) {
        finishScalar();
    } else if ((name == "dict" || name == "array") && !frames_.empty()) {
        frames_.pop_back();
    }
}

void PlistReader::text(std::string_view chunk) {
    if (skipDepth_ == 0 && scalar_ != Scalar::None) text_.append(chunk);
}

void PlistReader::finishScalar() {
    Scalar scalar = scalar_;
    // Reset first, so that every return below leaves the reader ready for the next tag.
    scalar_ = Scalar::None;
    switch (scalar) {
    case Scalar::Key:
        if (frames_.empty() || !frames_.back().container->isDictionary()) {
            ENGINE_LOG("plist: %.*s: key \"%s\" outside a dictionary", static_cast<int>(sourceName_.size()),
                       sourceName_.data(), text_.c_str());
            return;
        }
        frames_.back().key = std::move(text_);
        frames_.back().hasKey = true;
        return;
    case Scalar::String:
        place(Value::makeString(std::move(text_)));
        return;
    case Scalar::Number:
        place(Value::makeString(trimmed(text_)));
        return;
    case Scalar::Data:
        place(Value::makeString(withoutBlanks(std::move(text_))));
        return;
    case Scalar::True:
        place(Value::makeString("1"));
        return;
    case Scalar::False:
        place(Value::makeString("0"));
        return;
    case Scalar::None:
        return;
    }
}

void PlistReader::place(RefPtr<Value> value) {
    if (frames_.empty()) {
        if (root_) {
            ENGINE_LOG("plist: %.*s: more than one root value", static_cast<int>(sourceName_.size()),
                       sourceName_.data());
            return;
        }
        root_ = std::move(value);
        return;
    }
    Frame& frame = frames_.back();
    if (frame.container->isArray()) {
        frame.container->append(std::move(value));
        return;
    }
    if (!frame.hasKey) {
        ENGINE_LOG("plist: %.*s: value without a key in a dictionary", static_cast<int>(sourceName_.size()),
                   sourceName_.data());
        return;
    }
    // Each key serves one value. hasKey is tracked apart from the text because an empty <key> is a
    // usable key.
    frame.container->set(std::move(frame.key), std::move(value));
    frame.key.clear();
    frame.hasKey = false;
}

} // namespace engine
