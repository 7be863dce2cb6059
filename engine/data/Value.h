#pragma once

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The engine's string, array and dictionary objects: the tree a property list loads into.
// A Value is one of the three kinds for its whole life. Containers hold their children through RefPtr, so
// a child lives as long as some container or holder keeps it; the tree must stay a tree (a container put
// inside itself would never be freed). Accessors of another kind answer empty ("" / 0 / nullptr) and
// mutators of another kind change nothing, so reading unexpected data never crashes.
// Not thread-safe; a tree built on one thread may be handed to another once it is no longer changed.
class Value final : public Ref {
public:
    enum class Type { String, Array, Dictionary };
    using Elements = std::vector<RefPtr<Value>>;
    // Keys in byte order: lookups by key, and a writer that gives the same file for the same tree.
    using Entries = std::map<std::string, RefPtr<Value>, std::less<>>;

    // Autoreleased objects, following the engine's create() convention (main thread).
    static Value* createString(std::string text);
    static Value* createArray();
    static Value* createDictionary();
    // Owned objects, for code that keeps them or works off the main thread.
    static RefPtr<Value> makeString(std::string text);
    static RefPtr<Value> makeArray();
    static RefPtr<Value> makeDictionary();

    Type type() const { return type_; }
    bool isString() const { return type_ == Type::String; }
    bool isArray() const { return type_ == Type::Array; }
    bool isDictionary() const { return type_ == Type::Dictionary; }

    // String: the text; "" for the other kinds.
    const std::string& text() const;
    // The leading decimal integer of the text (optional blanks and sign first), clamped to the int range;
    // 0 when the text does not start with one.
    int intValue() const;
    // A text read as intValue reads a string value.
    static int intOf(const std::string& text);
    // The leading decimal number of the text; 0 when there is none.
    double doubleValue() const;
    float floatValue() const { return static_cast<float>(doubleValue()); }

    // Elements of an array or entries of a dictionary; 0 for a string.
    std::size_t size() const;

    // Array access. at() answers nullptr past the end.
    Value* at(std::size_t index) const;
    void append(RefPtr<Value> element);
    const Elements& elements() const;

    // Dictionary access. get() answers nullptr for a missing key; textForKey() "" for a missing key or
    // a value that is not a string.
    Value* get(std::string_view key) const;
    const std::string& textForKey(std::string_view key) const;
    // Replaces any value already under the key; a null value removes the key.
    void set(std::string key, RefPtr<Value> value);
    bool remove(std::string_view key);
    const Entries& entries() const;

    // Deep comparison: same kind, same texts, same elements in order, same keys and values.
    bool equals(const Value& other) const;

private:
    explicit Value(Type type) : type_(type) {}
    static RefPtr<Value> adopt(Value* fresh);

    Type type_;
    std::string text_;
    Elements elements_;
    Entries entries_;
};

} // namespace engine
