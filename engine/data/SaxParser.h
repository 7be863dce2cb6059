#pragma once

#include <string_view>

namespace engine {

// Event-driven XML reading (expat underneath) for the engine's own XML formats.
// Safety limits apply to every document: elements nested deeper than kMaxDepth and entity declarations
// (the way to blow up a small file into gigabytes) make the document malformed; external entities and
// DTDs are never fetched. The predefined entities and character references are decoded as usual.
class SaxParser {
public:
    static constexpr int kMaxDepth = 256;

    // Receives the events of one document, in order. Text between two tags may arrive in several pieces;
    // a delegate that needs it whole collects it until the next tag. All views are valid only during the
    // call.
    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual void startElement(std::string_view name) = 0;
        virtual void endElement(std::string_view name) = 0;
        virtual void text(std::string_view chunk) = 0;
    };

    // Reads the whole document (UTF-8 unless it declares another encoding) and feeds its events to the
    // delegate. Returns false for a document that is not well-formed, empty, cut short or beyond the
    // limits, after logging one line naming sourceName with the reason and position. The delegate may
    // have seen events before the error.
    static bool parse(std::string_view document, Delegate& delegate, std::string_view sourceName);
};

} // namespace engine
