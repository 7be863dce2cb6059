/*
 * Exercises Value, the tree node for strings, arrays and dictionaries: reading numbers from text,
 * calls made on the wrong kind of node, replacing and removing entries, reference counts and deep
 * comparison. The make functions are held in smart pointers here, whereas createDictionary returns
 * a raw pointer that belongs to the current autorelease pool.
 */
#include "engine/data/Value.h"

#include "engine/base/AutoreleasePool.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

using engine::Value;

TEST(ValueTest, NumbersFromText) {
    struct Row {
        const char* text;
        int integer;
        double number;
    };
    // Parsing skips leading blanks and stops at the first character that doesn't fit, so "  -7
    // apples" gives -7 and text without a number gives 0. "1e3" differs by type: the integer stops
    // at the "e" and gives 1, while the double reads the exponent and gives 1000. Integers out of
    // range stop at INT_MAX or INT_MIN.
    const Row rows[] = {
        {"120", 120, 120.0},
        {"  -7 apples", -7, -7.0},
        {"+3", 3, 3.0},
        {"0.75", 0, 0.75},
        {"abc", 0, 0.0},
        {"", 0, 0.0},
        {"99999999999", INT_MAX, 99999999999.0},
        {"-99999999999", INT_MIN, -99999999999.0},
        {"1e3", 1, 1000.0},
    };
    for (const Row& row : rows) {
        auto value = Value::makeString(row.text);
        EXPECT_EQ(value->intValue(), row.integer) << row.text;
        EXPECT_DOUBLE_EQ(value->doubleValue(), row.number) << row.text;
    }
}

TEST(ValueTest, AccessOfTheWrongKindAnswersEmptyAndChangesNothing) {
    auto text = Value::makeString("x");
    auto array = Value::makeArray();
    auto dict = Value::makeDictionary();
    // Calls on the wrong kind are ignored without an error, so callers may walk data of an
    // unexpected shape.
    text->append(Value::makeString("a"));
    text->set("k", Value::makeString("v"));
    array->set("k", Value::makeString("v"));
    dict->append(Value::makeString("a"));
    EXPECT_EQ(text->size(), 0u);
    EXPECT_EQ(array->size(), 0u);
    EXPECT_EQ(dict->size(), 0u);
    EXPECT_EQ(array->text(), "");
    EXPECT_EQ(array->intValue(), 0);
    EXPECT_EQ(text->get("k"), nullptr);
    EXPECT_EQ(dict->at(0), nullptr);
    EXPECT_EQ(dict->textForKey("missing"), "");
}

TEST(ValueTest, DictionaryReplacesAndRemoves) {
    auto dict = Value::makeDictionary();
    dict->set("a", Value::makeString("1"));
    dict->set("a", Value::makeString("2"));
    dict->set("b", Value::makeArray());
    EXPECT_EQ(dict->size(), 2u);
    EXPECT_EQ(dict->textForKey("a"), "2");
    EXPECT_EQ(dict->textForKey("b"), ""); // not a string
    // Setting null removes the entry rather than storing a null child.
    dict->set("a", nullptr);
    EXPECT_EQ(dict->get("a"), nullptr);
    EXPECT_TRUE(dict->remove("b"));
    EXPECT_FALSE(dict->remove("b"));
    EXPECT_EQ(dict->size(), 0u);
}

TEST(ValueTest, ChildOutlivesItsContainerWhileHeld) {
    auto dict = Value::makeDictionary();
    auto child = Value::makeString("kept");
    dict->set("c", child);
    // One reference is held by the local variable and one by the dictionary.
    EXPECT_EQ(child->getReferenceCount(), 2u);
    // Dropping the last reference destroys the dictionary, which releases its hold on the child.
    dict = nullptr;
    EXPECT_EQ(child->getReferenceCount(), 1u);
    EXPECT_EQ(child->text(), "kept");
}

TEST(ValueTest, CreateHandsTheObjectToThePool) {
    engine::AutoreleasePool pool;
    Value* value = Value::createDictionary();
    EXPECT_TRUE(pool.contains(value));
    // The single reference is the pool's, so a caller that wants to keep the object past the pool
    // has to retain it.
    EXPECT_EQ(value->getReferenceCount(), 1u);
}

TEST(ValueTest, DeepEquality) {
    auto build = [](const char* leaf) {
        auto dict = Value::makeDictionary();
        auto array = Value::makeArray();
        array->append(Value::makeString("x"));
        array->append(Value::makeString(leaf));
        dict->set("list", array);
        return dict;
    };
    // The two trees share no nodes, so equality must come from comparing contents; "y" against "z"
    // differs only in a leaf inside the nested array.
    EXPECT_TRUE(build("y")->equals(*build("y")));
    EXPECT_FALSE(build("y")->equals(*build("z")));
    // Both are empty, but a difference in kind alone makes them unequal.
    EXPECT_FALSE(Value::makeArray()->equals(*Value::makeDictionary()));
}

} // namespace
