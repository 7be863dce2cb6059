/*
 * Renders a Value tree by walking it recursively and appending to one string owned by write().
 * writeValue() lays out a node and its children, with depth giving the number of leading tabs.
 * Strings and dictionary keys both pass through appendEscaped(), so their text cannot be taken for
 * markup.
 */
#include "engine/data/PlistWriter.h"

#include "engine/base/Utf8.h"

namespace engine {

namespace {

void appendEscaped(std::string& out, const std::string& text) {
    for (char32_t c : Utf8::decode(text)) {
        switch (c) {
        case '&':
            out += "&amp;";
            // Here continue moves on to the next character of the loop, past the plain append
            // after the switch: "a<b" comes out as "a&lt;b".
            continue;
        case '<':
            out += "&lt;";
            continue;
        case '>':
            out += "&gt;";
            continue;
        case '\r':
            // A raw carriage return would be folded into a line feed by every XML reader.
            out += "&#13;";
            continue;
        default:
            break;
        }
        if (c < 0x20 && c != '\t' && c != '\n') continue;
        // U+FFFE and U+FFFF are not XML characters either.
        Utf8::append(out, c == 0xFFFE || c == 0xFFFF ? char32_t{0xFFFD} : c);
    }
}

void writeValue(std::string& out, const Value& value, int depth) {
    std::string indent(static_cast<std::size_t>(depth), '\t');
    switch (value.type()) {
    case Value::Type::String:
        out += indent + "<string>";
        appendEscaped(out, value.text());
        out += "</string>\n";
        return;
    case Value::Type::Array:
        if (value.size() == 0) {
            out += indent + "<array/>\n";
            return;
        }
        out += indent + "<array>\n";
        // The dereference relies on Value::append() refusing null elements, as Value::set() does
        // for the entries below.
        for (const auto& element : value.elements())
            writeValue(out, *element, depth + 1);
        out += indent + "</array>\n";
        return;
    case Value::Type::Dictionary:
        if (value.size() == 0) {
            out += indent + "<dict/>\n";
            return;
        }
        out += indent + "<dict>\n";
        for (const auto& [key, entry] : value.entries()) {
            // The key is indented by one extra tab and its value is written at depth + 1, so both
            // line up one level inside <dict>.
            out += indent + "\t<key>";
            appendEscaped(out, key);
            out += "</key>\n";
            writeValue(out, *entry, depth + 1);
        }
        out += indent + "</dict>\n";
        return;
    }
}

} // namespace

std::string PlistWriter::write(const Value& root) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                      "<plist version=\"1.0\">\n";
    writeValue(out, root, 0);
    out += "</plist>\n";
    return out;
}

} // namespace engine
