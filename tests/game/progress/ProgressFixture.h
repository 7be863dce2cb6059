#pragma once

#include "../ScreenTestFixture.h"
#include "engine/scene/LabelBMFont.h"
#include "game/app/SettingsKeys.h"
#include "game/app/UserDefault.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace progresstest {

// The screens' fixture with what the challenge and rating tests look at: stored values, the texts of a
// screen, taps at design points.
class ProgressTest : public screentest::ScreenTest {
protected:
    static int storedInt(const char* key) { return game::UserDefault::getIntCfgByKey(key, -1); }
    static bool storedBool(const std::string& key) {
        return game::UserDefault::getBoolCfgByKey(key.c_str(), false);
    }

    void tapAt(engine::Point at) {
        engine::TouchDispatcher* touches = director->getTouchDispatcher();
        touches->touchBegan(1, at);
        frames(1);
        touches->touchEnded(1, at);
    }
    int posted(const std::string& name) const {
        int n = 0;
        for (const std::string& p : recorder->posted)
            n += p == name ? 1 : 0;
        return n;
    }

    // The texts of every label under node, depth first.
    static std::vector<std::string> texts(const engine::Node* node) {
        std::vector<std::string> out;
        std::function<void(const engine::Node*)> walk = [&](const engine::Node* at) {
            if (auto* label = dynamic_cast<const engine::LabelBMFont*>(at)) out.push_back(label->getString());
            for (const engine::Node* child : at->getChildren())
                walk(child);
        };
        walk(node);
        return out;
    }
    static const engine::LabelBMFont* findLabel(const engine::Node* node, const std::string& text) {
        if (auto* label = dynamic_cast<const engine::LabelBMFont*>(node); label && label->getString() == text)
            return label;
        for (const engine::Node* child : node->getChildren())
            if (const engine::LabelBMFont* found = findLabel(child, text)) return found;
        return nullptr;
    }
    // A text's box within its parent: no wider than the parent, its top at least headerGap below the
    // lowest sibling above its centre (the caption) and its bottom above every sibling below its centre.
    static void expectWithinRoom(const engine::LabelBMFont* text, float headerGap) {
        const engine::Node* parent = text->getParent();
        const engine::Rect box = text->boundingBox();
        EXPECT_LE(box.size.width, parent->getContentSize().width);
        float ceiling = parent->getContentSize().height;
        float floor = 0;
        for (const engine::Node* sibling : parent->getChildren()) {
            if (sibling == text) continue;
            const engine::Rect other = sibling->boundingBox();
            if (other.getMinY() > text->getPositionY())
                ceiling = std::min(ceiling, other.getMinY());
            else
                floor = std::max(floor, other.getMaxY());
        }
        EXPECT_LE(box.getMaxY(), ceiling - headerGap + 0.01f);
        EXPECT_GE(box.getMinY(), floor);
    }
    template <typename T> static std::vector<T*> childrenOf(const engine::Node* parent) {
        std::vector<T*> out;
        for (engine::Node* child : parent->getChildren())
            if (auto* typed = dynamic_cast<T*>(child)) out.push_back(typed);
        return out;
    }
};

} // namespace progresstest
