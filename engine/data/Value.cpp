/*
 * Implements three kinds of node in one class, where type_ decides which of text_, elements_ and
 * entries_ is in use. Accessors check the kind first and answer with a shared empty object, null
 * or zero when it does not match. A new object starts with one reference, which the make functions
 * pass to a RefPtr and the create functions to autorelease(). append() and set() keep null
 * children out, which equals() relies on when it recurses.
 */
#include "engine/data/Value.h"

#include <climits>
#include <cstdlib>

namespace engine {

namespace {
// Callers get a reference, so the empty string has to outlive the call; the local static is built
// once, on first use, even when several threads arrive together.
const std::string& emptyText() {
    static const std::string empty;
    return empty;
}
const Value::Elements& noElements() {
    static const Value::Elements none;
    return none;
}
const Value::Entries& noEntries() {
    static const Value::Entries none;
    return none;
}
} // namespace

RefPtr<Value> Value::adopt(Value* fresh) {
    // The holder takes its own reference before the original one is released, so the count goes
    // from 1 to 2 and back to 1. Releasing first would destroy the object.
    RefPtr<Value> held(fresh);
    fresh->release(); // the holder keeps the one reference the object was born with
    return held;
}

RefPtr<Value> Value::makeString(std::string text) {
    RefPtr<Value> value = adopt(new Value(Type::String));
    value->text_ = std::move(text);
    return value;
}

RefPtr<Value> Value::makeArray() {
    return adopt(new Value(Type::Array));
}

RefPtr<Value> Value::makeDictionary() {
    return adopt(new Value(Type::Dictionary));
}

Value* Value::createString(std::string text) {
    auto* value = new Value(Type::String);
    value->text_ = std::move(text);
    // The pool now owns the first reference, so a caller that keeps the pointer must take one of
    // its own.
    value->autorelease();
    return value;
}

Value* Value::createArray() {
    auto* value = new Value(Type::Array);
    value->autorelease();
    return value;
}

Value* Value::createDictionary() {
    auto* value = new Value(Type::Dictionary);
    value->autorelease();
    return value;
}

const std::string& Value::text() const {
    return isString() ? text_ : emptyText();
}

int Value::intValue() const {
    return isString() ? intOf(text_) : 0;
}

int Value::intOf(const std::string& text) {
    // Text too large even for long long comes back as the nearest long long limit, so the clamping
    // below still holds. "12abc" gives 12, "3.9" gives 3, "abc" gives 0 and "99999999999" gives
    // INT_MAX.
    long long parsed = std::strtoll(text.c_str(), nullptr, 10);
    if (parsed > INT_MAX) return INT_MAX;
    if (parsed < INT_MIN) return INT_MIN;
    return static_cast<int>(parsed);
}

double Value::doubleValue() const {
    if (!isString()) return 0.0;
    return std::strtod(text_.c_str(), nullptr);
}

std::size_t Value::size() const {
    switch (type_) {
    case Type::Array:
        return elements_.size();
    case Type::Dictionary:
        return entries_.size();
    case Type::String:
        break;
    }
    return 0;
}

Value* Value::at(std::size_t index) const {
    if (!isArray() || index >= elements_.size()) return nullptr;
    // The pointer is borrowed: it stays valid only while the array or another holder keeps the
    // element.
    return elements_[index].get();
}

void Value::append(RefPtr<Value> element) {
    if (!isArray() || !element) return;
    elements_.push_back(std::move(element));
}

const Value::Elements& Value::elements() const {
    return isArray() ? elements_ : noElements();
}

Value* Value::get(std::string_view key) const {
    if (!isDictionary()) return nullptr;
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : it->second.get();
}

const std::string& Value::textForKey(std::string_view key) const {
    const Value* value = get(key);
    return value ? value->text() : emptyText();
}

void Value::set(std::string key, RefPtr<Value> value) {
    if (!isDictionary()) return;
    if (!value) {
        remove(key);
        return;
    }
    // Unlike insert, which would leave an existing entry alone, this replaces the value under a
    // key already present.
    entries_.insert_or_assign(std::move(key), std::move(value));
}

bool Value::remove(std::string_view key) {
    if (!isDictionary()) return false;
    auto it = entries_.find(key);
    if (it == entries_.end()) return false;
    entries_.erase(it);
    return true;
}

const Value::Entries& Value::entries() const {
    return isDictionary() ? entries_ : noEntries();
}

bool Value::equals(const Value& other) const {
    if (type_ != other.type_) return false;
    switch (type_) {
    case Type::String:
        return text_ == other.text_;
    case Type::Array:
        if (elements_.size() != other.elements_.size()) return false;
        for (std::size_t i = 0; i < elements_.size(); ++i) {
            if (!elements_[i]->equals(*other.elements_[i])) return false;
        }
        return true;
    case Type::Dictionary:
        if (entries_.size() != other.entries_.size()) return false;
        // Both maps are sorted by key and equally long, so walking them in step pairs up equal
        // keys and b cannot pass its end. Keys {a, b} and {a, c} differ at the second pair.
        for (auto a = entries_.begin(), b = other.entries_.begin(); a != entries_.end(); ++a, ++b) {
            if (a->first != b->first || !a->second->equals(*b->second)) return false;
        }
        return true;
    }
    return false;
}

} // namespace engine
