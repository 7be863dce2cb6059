/*
 * Reads bitmap-font text into an immutable configuration and caches the results by path. load
 * looks in the cache, reads the file on a miss and passes its text to parse, which runs parseLines
 * over it line by line. Each line is split into a tag and attributes that are views into the text,
 * and its numbers and paths are then copied into the font's members. The text therefore has to
 * stay alive only until parse returns.
 */
#include "engine/scene/BMFontConfiguration.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

#include <charconv>
#include <optional>

namespace engine {

namespace {

// More pages than any real font uses; a bigger id is a corrupt file, not a reason to allocate.
constexpr int kMaxPages = 256;

// Both views point into the line being read, so an Attribute must not outlive the font text.
struct Attribute {
    std::string_view key;
    std::string_view value;
};

// Splits "tag k=v k="quoted v" ..." into its tag and attributes.
std::string_view splitLine(std::string_view line, std::vector<Attribute>& attributes) {
    // The caller passes the same vector for each line; clearing it keeps its capacity, so later
    // lines rarely allocate.
    attributes.clear();
    std::size_t pos = 0;
    auto skipSpaces = [&] {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
            ++pos;
    };
    skipSpaces();
    const std::size_t tagStart = pos;
    while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t')
        ++pos;
    const std::string_view tag = line.substr(tagStart, pos - tagStart);
    // Each pass consumes at least one character, even for a stray '=' with no key before it, so
    // the loop always ends.
    while (true) {
        skipSpaces();
        if (pos >= line.size()) break;
        const std::size_t keyStart = pos;
        while (pos < line.size() && line[pos] != '=' && line[pos] != ' ' && line[pos] != '\t')
            ++pos;
        // A key with no '=' after it is kept with an empty value, which toInt later reports as no
        // number.
        Attribute attribute{line.substr(keyStart, pos - keyStart), {}};
        if (pos < line.size() && line[pos] == '=') {
            ++pos;
            if (pos < line.size() && line[pos] == '"') {
                const std::size_t valueStart = ++pos;
                // Spaces are part of a quoted value, so file="my font.png" stays whole. If the
                // closing quote is missing, the value runs to the end of the line.
                while (pos < line.size() && line[pos] != '"')
                    ++pos;
                attribute.value = line.substr(valueStart, pos - valueStart);
                if (pos < line.size()) ++pos;
            } else {
                const std::size_t valueStart = pos;
                while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t')
                    ++pos;
                attribute.value = line.substr(valueStart, pos - valueStart);
            }
        }
        attributes.push_back(attribute);
    }
    return tag;
}

// The leading integer of a value ("2,2" reads as 2, "-0" as 0); nullopt when there is none.
std::optional<int> toInt(std::string_view value) {
    // std::from_chars accepts a minus sign but not a plus, so "+5" would fail without this.
    if (!value.empty() && value.front() == '+') value.remove_prefix(1);
    int out = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), out);
    // A number too large for int also ends here as an error, so it counts as absent and is not
    // clamped.
    if (error != std::errc() || end == value.data()) return std::nullopt;
    return out;
}

// The first attribute with the key decides, even if its value is not a number. nullopt covers both
// a missing key and an unreadable value.
std::optional<int> find(const std::vector<Attribute>& attributes, std::string_view key) {
    for (const auto& a : attributes) {
        if (a.key == key) return toInt(a.value);
    }
    return std::nullopt;
}

std::string_view findText(const std::vector<Attribute>& attributes, std::string_view key) {
    for (const auto& a : attributes) {
        if (a.key == key) return a.value;
    }
    return {};
}

// Keeps the slash so that a file name can be appended directly: "fonts/a.fnt" gives "fonts/", and
// "a.fnt" gives an empty string.
std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The one map that load and purgeCache share, created on first use. Nothing here locks it, so
// those calls must not overlap between threads.
std::map<std::string, std::shared_ptr<const BMFontConfiguration>>& cache() {
    static std::map<std::string, std::shared_ptr<const BMFontConfiguration>> fonts;
    return fonts;
}

} // namespace

std::shared_ptr<const BMFontConfiguration> BMFontConfiguration::parse(std::string_view text,
                                                                      const std::string& fontPath) {
    // Uses new because the constructor is private, which std::make_shared could not call.
    std::shared_ptr<BMFontConfiguration> font(new BMFontConfiguration());
    font->fontPath_ = fontPath;
    // Left in place, the byte-order mark would become part of the first line's tag, which would
    // then match none of the known ones.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    if (!font->parseLines(text)) return nullptr;
    return font;
}

bool BMFontConfiguration::parseLines(std::string_view text) {
    bool haveCommon = false;
    std::vector<Attribute> attributes;
    const std::string folder = folderOf(fontPath_);
    while (!text.empty()) {
        const auto newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        // Consumes the newline too; a last line without one empties the text and ends the loop.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        // Otherwise an unquoted last value, such as a page's file name, would end in a carriage
        // return.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        const std::string_view tag = splitLine(line, attributes);
        if (tag == "common") {
            haveCommon = true;
            lineHeight_ = find(attributes, "lineHeight").value_or(0);
            base_ = find(attributes, "base").value_or(0);
            pageCount_ = find(attributes, "pages").value_or(0);
        } else if (tag == "page") {
            const auto id = find(attributes, "id");
            const std::string_view file = findText(attributes, "file");
            if (!id || *id < 0 || *id >= kMaxPages || file.empty()) {
                ENGINE_LOG("BMFont %s: bad page line ignored", fontPath_.c_str());
                continue;
            }
            // Pages may come in any order: if id 2 is first, the list grows to three entries, with
            // 0 and 1 empty until their own lines fill them.
            if (static_cast<std::size_t>(*id) >= pages_.size())
                pages_.resize(static_cast<std::size_t>(*id) + 1);
            pages_[static_cast<std::size_t>(*id)] = folder + std::string(file);
        } else if (tag == "char") {
            const auto id = find(attributes, "id");
            const int width = find(attributes, "width").value_or(0);
            const int height = find(attributes, "height").value_or(0);
            // 0x10FFFF is the highest Unicode code point. Zero sizes pass, because a space has an
            // advance but no picture.
            if (!id || *id < 0 || *id > 0x10FFFF || width < 0 || height < 0) {
                ENGINE_LOG("BMFont %s: bad char line ignored", fontPath_.c_str());
                continue;
            }
            BMFontGlyph glyph;
            glyph.rect = Rect(static_cast<float>(find(attributes, "x").value_or(0)),
                              static_cast<float>(find(attributes, "y").value_or(0)),
                              static_cast<float>(width), static_cast<float>(height));
            glyph.xOffset = find(attributes, "xoffset").value_or(0);
            glyph.yOffset = find(attributes, "yoffset").value_or(0);
            glyph.xAdvance = find(attributes, "xadvance").value_or(0);
            glyph.page = find(attributes, "page").value_or(0);
            // A repeated id replaces the earlier glyph.
            glyphs_[static_cast<char32_t>(*id)] = glyph;
        } else if (tag == "kerning") {
            const auto first = find(attributes, "first");
            const auto second = find(attributes, "second");
            const auto amount = find(attributes, "amount");
            // An incomplete pair is dropped without a log line, since the text can still be laid
            // out without it.
            if (!first || !second || !amount || *first < 0 || *second < 0) continue;
            kernings_[{static_cast<char32_t>(*first), static_cast<char32_t>(*second)}] = *amount;
        }
    }

    // Checked only after the last line, so the common line may stand anywhere in the text. The
    // first problem found is the one logged.
    const char* problem = nullptr;
    if (!haveCommon) {
        problem = "no common line";
    } else if (lineHeight_ <= 0) {
        problem = "line height is not positive";
    } else if (pages_.empty()) {
        problem = "no page";
    } else if (glyphs_.empty()) {
        problem = "no glyph";
    }
    if (problem) {
        ENGINE_LOG("BMFont %s is not a usable font: %s", fontPath_.c_str(), problem);
        return false;
    }
    return true;
}

// The pointer leads into this configuration's own map, so the caller must keep the font alive
// while using it.
const BMFontGlyph* BMFontConfiguration::getGlyph(char32_t codePoint) const {
    const auto it = glyphs_.find(codePoint);
    return it == glyphs_.end() ? nullptr : &it->second;
}

int BMFontConfiguration::getKerning(char32_t first, char32_t second) const {
    // Saves the lookup for fonts without kerning, as layout asks for each pair of neighbouring
    // glyphs.
    if (kernings_.empty()) return 0;
    const auto it = kernings_.find({first, second});
    return it == kernings_.end() ? 0 : it->second;
}

std::shared_ptr<const BMFontConfiguration> BMFontConfiguration::load(const std::string& fontPath) {
    auto& fonts = cache();
    if (const auto it = fonts.find(fontPath); it != fonts.end()) return it->second;
    const std::optional<std::string> data = FileUtils::getInstance().getFileData(fontPath);
    if (!data) {
        ENGINE_LOG("BMFont %s: file missing", fontPath.c_str());
        return nullptr;
    }
    auto font = parse(*data, fontPath);
    if (font) fonts[fontPath] = font;
    return font;
}

// Fonts still held elsewhere live on through their shared pointers; the next load of a path reads
// the file again.
void BMFontConfiguration::purgeCache() {
    cache().clear();
}

} // namespace engine
