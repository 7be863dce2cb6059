#pragma once

#include "engine/base/Color3B.h"
#include "engine/scene/Layer.h"

#include <functional>
#include <string>

namespace engine {
class LabelTTF;
class LayerColor;
class MenuItem;
class Menu;
} // namespace engine

namespace desktop {

// A page of the desktop host, drawn over the game as a phone's host draws its pages over the game's view:
// the window dimmed, a panel in its middle with a title, texts and buttons. One page at a time stands on
// the running scene (tag kTag), over every screen of the game and under the host's toast. It takes every
// touch before the game's screens do; the back key reaches it through the host (closeCurrent), never the
// game. Main thread only.
class HostPage : public engine::Layer {
public:
    static constexpr int kTag = 0x4850;
    static constexpr int kZOrder = 90000;
    static constexpr int kTouchPriority = -300; // before the game's modal screens (-128, -129)
    static constexpr int kPanelTag = 1;
    static constexpr int kMenuTag = 2;
    static constexpr float kPanelWidth = 920.0f;
    static constexpr float kButtonHeight = 120.0f;

    // The page on the running scene, if any.
    static HostPage* current();
    // Puts page on the running scene in place of the one there; false (and nothing shown) without one.
    static bool show(HostPage* page);
    // Closes the current page as its back key would; false when no page is up.
    static bool closeCurrent();

    // Removes the page; onClosed runs first.
    void close();
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;

protected:
    HostPage() = default;
    // The dimmed window and a panel of panelHeight centred in it, the title at its top.
    bool initPage(const std::string& title, float panelHeight);
    // What closing by the back key or a close button means for the game; nothing by default.
    virtual void onClosed() {}

    engine::LayerColor* panel() const { return panel_; }
    engine::Menu* menu() const { return menu_; }
    // A text on the panel, its anchor at (x, y) of the panel; anchorX 0 left-aligns it, 0.5 centres it.
    // It breaks into lines that fit the panel.
    engine::LabelTTF* addText(const std::string& text, float size, float x, float y, float anchorX = 0.5f,
                              engine::Color3B color = {255, 255, 255});
    // A button on the panel, centred at (x, y), with its text; the action runs when it is released on it.
    engine::MenuItem* addButton(const std::string& text, float x, float y, float width, int tag,
                                std::function<void()> action, engine::Color3B fill = {52, 120, 206});

private:
    engine::LayerColor* panel_ = nullptr; // children
    engine::Menu* menu_ = nullptr;
};

} // namespace desktop
