/*
 * Checks how menus share touches with other layers and how items run their callbacks. Touches go
 * to the lower priority number first, so a menu at -129 is asked before the modal layer at -128,
 * and one at -127 after it; whoever claims a touch keeps it from those behind. The fixture records
 * the tag of each activated item and the modal layer counts the touches that reach it, so together
 * they show who got each tap. The last tests call activate directly, without touches.
 */
#include "engine/scene/Menu.h"

#include "../EngineTest.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/MenuItemSprite.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace engine {
namespace {

// A modal screen: takes every touch at -128 and swallows it.
class ModalLayer : public Layer {
public:
    static ModalLayer* create() {
        auto* layer = new ModalLayer();
        // finishCreate gets the result of init along with the layer, so both outcomes are dealt
        // with in one place.
        return finishCreate(layer, layer->init());
    }
    bool init() override {
        if (!Layer::init()) return false;
        setTouchPriority(-128);
        setTouchEnabled(true);
        return true;
    }
    bool ccTouchBegan(Touch*, Event*) override {
        // Counts only touches that got this far; returning true claims them, which keeps them from
        // a menu with a higher number.
        ++touches;
        return true;
    }
    int touches = 0;
};

// An empty node with a size is enough, since these tests look at the area and the visibility of a
// picture, not at what it draws.
Node* picture(float w, float h) {
    Node* n = Node::create();
    n->setContentSize({w, h});
    return n;
}

class MenuTest : public enginetest::EngineTest {
protected:
    // A 100 x 50 item at the menu's origin: the window centre (540, 960).
    Menu* addMenu(int priority) {
        item = MenuItemSprite::create(picture(100, 50), picture(100, 50), nullptr,
                                      [this](MenuItem* sender) { activated.push_back(sender->getTag()); });
        // The callback above records this tag, so a 7 in activated stands for one activation of
        // this item.
        item->setTag(7);
        Menu* menu = Menu::createWithItem(item);
        menu->setTouchPriority(priority);
        scene->addChild(menu);
        return menu;
    }
    void tap(Point p) {
        TouchDispatcher* touches = director->getTouchDispatcher();
        touches->touchBegan(1, p);
        // Lets a frame pass while the touch is down, as it would with a real finger.
        frames(1);
        touches->touchEnded(1, p);
    }

    MenuItemSprite* item = nullptr;
    std::vector<int> activated;
};

TEST_F(MenuTest, MenuAboveAModalLayerIsServedFirstAndSwallows) {
    ModalLayer* modal = ModalLayer::create();
    scene->addChild(modal);
    Menu* menu = addMenu(-129);
    EXPECT_EQ(menu->getPosition(), Point(540, 960));
    EXPECT_EQ(menu->getChildByTag(7), item);

    tap({540, 960});
    EXPECT_EQ(activated, std::vector<int>{7});
    EXPECT_EQ(modal->touches, 0);

    // 700 is 160 from the menu's origin, more than the item's whole width of 100.
    tap({700, 960}); // beside the item: the menu declines, the modal layer takes it
    EXPECT_EQ(activated, std::vector<int>{7});
    EXPECT_EQ(modal->touches, 1);
}

TEST_F(MenuTest, ModalLayerAboveTheMenuBlocksIt) {
    // The menu is added first here and the layer second, but it is -128 against -127 that puts the
    // layer ahead.
    addMenu(-127);
    ModalLayer* modal = ModalLayer::create();
    scene->addChild(modal);
    tap({540, 960});
    EXPECT_TRUE(activated.empty());
    EXPECT_EQ(modal->touches, 1);
}

TEST_F(MenuTest, DisabledHiddenOrReleasedElsewhereDoesNotActivate) {
    ModalLayer* modal = ModalLayer::create();
    scene->addChild(modal);
    Menu* menu = addMenu(-129);

    item->setEnabled(false);
    tap({540, 960});
    item->setEnabled(true);
    menu->setVisible(false);
    tap({540, 960});
    menu->setVisible(true);
    EXPECT_TRUE(activated.empty());
    // One tap while the item was disabled and one while the menu was hidden.
    EXPECT_EQ(modal->touches, 2); // not claimed by the menu, so the layer below saw them

    TouchDispatcher* touches = director->getTouchDispatcher();
    touches->touchBegan(1, {540, 960});
    EXPECT_TRUE(item->isSelected());
    EXPECT_TRUE(item->getSelectedImage()->isVisible());
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    // Sliding off the item deselects it but does not hand the touch on: it stays with the menu
    // until it ends, so the modal count below is still 2.
    touches->touchMoved(1, {800, 960});
    EXPECT_FALSE(item->isSelected());
    touches->touchEnded(1, {800, 960});
    EXPECT_TRUE(activated.empty());
    EXPECT_EQ(modal->touches, 2); // the menu had claimed and swallowed it
}

TEST_F(MenuTest, CallbackMayRemoveTheMenu) {
    Menu* menu = addMenu(-129);
    // The menu is taken off the scene from inside its own item's callback, while the touch is
    // still being handled, so both must last until that call returns. The frames afterwards check
    // that nothing still refers to them.
    item->setCallback([menu](MenuItem*) { menu->removeFromParent(); });
    tap({540, 960});
    frames(2);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

// The callback runs to its end with what it holds even when it replaces itself; the item keeps it
// for the next tap unless it was replaced, by another one or by none.
TEST_F(MenuTest, CallbackMayReplaceItself) {
    std::vector<std::string> calls;
    MenuItem* plain = MenuItem::create();
    const std::string first = "first, a text too long to be kept inside the callback's own storage";
    plain->setCallback([&calls, first](MenuItem* sender) {
        sender->setCallback([&calls](MenuItem*) { calls.emplace_back("second"); });
        // Reads the captured string after the callback has been replaced. If replacing it
        // destroyed the running one, this would read freed memory.
        calls.push_back(first);
    });
    plain->activate();
    plain->activate();
    plain->activate();
    // The first activation logs its own text and installs the second callback, which then serves
    // the other two.
    EXPECT_EQ(calls, (std::vector<std::string>{first, "second", "second"}));

    calls.clear();
    plain->setCallback([&calls](MenuItem* sender) {
        calls.emplace_back("once");
        // Clearing must last: if the item put the running callback back when it returned, the
        // second activate would log "once" again.
        sender->setCallback(nullptr);
    });
    plain->activate();
    plain->activate();
    EXPECT_EQ(calls, std::vector<std::string>{"once"});
}

TEST_F(MenuTest, TargetHandlerReceivesTheItemAsItsSenderType) {
    struct Screen {
        Node* last = nullptr;
        // Takes a Node although the sender is a MenuItem, so setTarget has to accept a handler for
        // a base type. Screen itself is a plain struct.
        void doMenu(Node* sender) { last = sender; }
    } screen;
    MenuItem* plain = MenuItem::create();
    plain->setTarget(&screen, &Screen::doMenu);
    plain->activate();
    EXPECT_EQ(screen.last, plain);
    plain->setEnabled(false);
    // Cleared first, so that a call from the disabled item would show.
    screen.last = nullptr;
    plain->activate();
    EXPECT_EQ(screen.last, nullptr);
}

} // namespace
} // namespace engine
