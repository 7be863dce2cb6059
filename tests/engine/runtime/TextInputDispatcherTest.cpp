/*
 * Checks that text, delete and return go to the one delegate that holds the focus, and that a
 * listener is told when the keyboard should open or close. Attaching a delegate takes the focus
 * from the one before, which is told first. With nobody attached, input is dropped.
 */
#include "engine/runtime/TextInputDispatcher.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace {

struct Recorder : TextInputDelegate {
    std::string name;
    std::vector<std::string>* log;
    Recorder(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
    void insertText(std::string_view utf8) override { log->push_back(name + " text " + std::string(utf8)); }
    void deleteBackward() override { log->push_back(name + " delete"); }
    void returnPressed() override { log->push_back(name + " return"); }
    void focusLost() override { log->push_back(name + " lost"); }
};

TEST(TextInputDispatcherTest, OnlyTheFocusedDelegateReceivesInput) {
    TextInputDispatcher& d = TextInputDispatcher::getInstance();
    std::vector<std::string> log;
    std::vector<bool> keyboard;
    d.setKeyboardListener([&](bool open) { keyboard.push_back(open); });
    d.insertText("dropped");
    auto a = std::make_unique<Recorder>("a", &log);
    Recorder b("b", &log);
    d.attach(a.get());
    d.insertText("hi");
    // Empty text is not passed on, so it leaves no entry in the log.
    d.insertText("");
    d.attach(&b);
    d.deleteBackward();
    d.returnPressed();
    d.attach(a.get());
    // No second "a lost" is logged: the delegate is already being destroyed. The keyboard listener
    // still hears the close.
    a.reset(); // a destroyed while focused gives the focus up
    EXPECT_EQ(d.getFocused(), nullptr);
    d.insertText("nobody");
    EXPECT_EQ(log, (std::vector<std::string>{"a text hi", "a lost", "b delete", "b return", "b lost"}));
    // Each of the three attaches reports open, with no close between them when the focus moves
    // directly.
    EXPECT_EQ(keyboard, (std::vector<bool>{true, true, true, false}));
    // The dispatcher is a singleton and the listener refers to a local vector, so it must be
    // cleared before the test returns.
    d.setKeyboardListener(nullptr);
}

} // namespace
} // namespace engine
