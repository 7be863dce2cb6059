/*
 * Drives expat over a document in memory and passes its events on to a delegate. The C callbacks
 * receive only a void pointer, so a ParseState on the stack of parse() carries what they share.
 * They cannot return an error: refuse() stores a reason and stops expat, the running XML_Parse
 * call then fails, and parse() logs that reason.
 */
#include "engine/data/SaxParser.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cstddef>
#include <expat.h>
#include <memory>

namespace engine {

namespace {

struct ParseState {
    XML_Parser parser = nullptr;
    SaxParser::Delegate* delegate = nullptr;
    int depth = 0;
    const char* refusal = nullptr;
};

void refuse(ParseState& state, const char* reason) {
    // The first reason is kept, since expat may still deliver a few callbacks after it has been
    // stopped. XML_FALSE makes the stop final rather than a pause.
    if (!state.refusal) state.refusal = reason;
    XML_StopParser(state.parser, XML_FALSE);
}

void XMLCALL onStart(void* userData, const XML_Char* name, const XML_Char** /*attributes*/) {
    auto& state = *static_cast<ParseState*>(userData);
    // The root element has depth 1, so 256 levels pass and the 257th is refused before the
    // delegate hears of it.
    if (++state.depth > SaxParser::kMaxDepth) {
        refuse(state, "elements nested too deeply");
        return;
    }
    state.delegate->startElement(name);
}

void XMLCALL onEnd(void* userData, const XML_Char* name) {
    auto& state = *static_cast<ParseState*>(userData);
    --state.depth;
    state.delegate->endElement(name);
}

void XMLCALL onText(void* userData, const XML_Char* text, int length) {
    auto& state = *static_cast<ParseState*>(userData);
    // expat does not end this text with a null character, so the length has to travel with it.
    state.delegate->text(std::string_view(text, static_cast<std::size_t>(length)));
}

void XMLCALL onEntityDeclaration(void* userData, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                 const XML_Char*, const XML_Char*, const XML_Char*) {
    refuse(*static_cast<ParseState*>(userData), "entity declarations are not accepted");
}

struct ParserFree {
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

} // namespace

bool SaxParser::parse(std::string_view document, Delegate& delegate, std::string_view sourceName) {
    std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate(nullptr));
    if (!parser) {
        ENGINE_LOG("xml: %.*s: out of memory", static_cast<int>(sourceName.size()), sourceName.data());
        return false;
    }
    ParseState state;
    state.parser = parser.get();
    state.delegate = &delegate;
    XML_SetUserData(parser.get(), &state);
    XML_SetElementHandler(parser.get(), onStart, onEnd);
    XML_SetCharacterDataHandler(parser.get(), onText);
    XML_SetEntityDeclHandler(parser.get(), onEntityDeclaration);

    // expat takes an int length, so large documents go in slices.
    constexpr std::size_t kSlice = std::size_t{1} << 20;
    std::size_t offset = 0;
    XML_Status status = XML_STATUS_OK;
    // The body runs at least once, so an empty document still reaches expat as a final slice of
    // length 0 and is rejected there. A document of 2.5 MiB goes in three slices, and only the
    // third is marked last.
    do {
        std::size_t length = std::min(kSlice, document.size() - offset);
        bool last = offset + length == document.size();
        status = XML_Parse(parser.get(), document.data() + offset, static_cast<int>(length), last);
        offset += length;
    } while (status == XML_STATUS_OK && offset < document.size());
    if (status == XML_STATUS_OK) return true;

    // After a refusal expat itself would report only that parsing was aborted, so the stored
    // reason comes first.
    const char* reason = state.refusal ? state.refusal : XML_ErrorString(XML_GetErrorCode(parser.get()));
    ENGINE_LOG("xml: %.*s: %s at line %lu, column %lu", static_cast<int>(sourceName.size()),
               sourceName.data(), reason, static_cast<unsigned long>(XML_GetCurrentLineNumber(parser.get())),
               static_cast<unsigned long>(XML_GetCurrentColumnNumber(parser.get())));
    return false;
}

} // namespace engine
