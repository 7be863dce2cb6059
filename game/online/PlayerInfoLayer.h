#pragma once

#include "engine/scene/EditBox.h"
#include "engine/scene/Layer.h"

#include <cstddef>
#include <string>

namespace engine {
class Node;
struct HttpResponse;
} // namespace engine

namespace game {

// The player profile, opened by the main menu's info button over the menu (on the game scene, z 1000):
// coins, level, the ten experience cells and the player's name in an edit box. A new name is not taken
// as typed: the name filter answers with the name to use, and only that answer is stored under
// "key_name"; an unreachable filter keeps the old name, and confirming the stored name unchanged sends
// nothing. The close button and the back key remove it and
// post "msg_exit_info", after which the menu accepts presses again.
//
// Modal: it swallows every touch at priority -128; its menu (-129) and the edit box (-128, registered
// after the layer) are served first. The app state's bInInfo is set while it is on the stage and bInMain
// cleared. Filter replies arrive on the main thread; the layer is kept alive until each one is handled,
// but one that finds it closed changes nothing. Main thread only.
class PlayerInfoLayer : public engine::Layer, public engine::EditBoxDelegate {
public:
    static constexpr int kBackgroundTag = 1;
    static constexpr int kCloseTag = 200;
    static constexpr int kChangeTag = 201;
    static constexpr int kConfirmTag = 202;
    static constexpr int kMenuTag = 203;
    static constexpr int kMenuZ = 100;
    static constexpr int kEditBoxZ = 100;
    static constexpr int kExpCells = 10;
    // Characters the edit box takes; bytes from which the toast warns and above which the return key cuts;
    // the weight the cut keeps.
    static constexpr int kNameMaxChars = 12;
    static constexpr std::size_t kNameBytes = 12;
    static constexpr int kNameWeight = 12;

    static PlayerInfoLayer* create();
    bool init() override;
    void initSprite();

    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void keyBackClicked() override;

    void doMenu(engine::Node* item);
    void menuCallback(engine::Node* item);

    void editBoxTextChanged(engine::EditBox* box, const std::string& text) override;
    void editBoxReturn(engine::EditBox* box) override;

    // True when the text holds a byte other than the space.
    static bool isKong(const char* text);
    // The name as the return key leaves it, and as a filtered name is stored: a text of more than 12 bytes
    // is cut from the start to a weight of 12, an ASCII byte from 1 to 126 weighing 1, any other whole
    // UTF-8 character its byte length, and any other byte 3; a character is kept whole or not at all, so
    // valid UTF-8 stays valid and no kept name is longer than the 12 bytes the game server keeps.
    static std::string cutName(const std::string& text);

    // Sends the name to the filter; the buttons change when the reply comes.
    void filterName(const char* name);
    void onFilterNameCallback(const engine::HttpResponse& response);

    engine::EditBox* getEditBox() const { return pEditBox; }

protected:
    PlayerInfoLayer() = default;

private:
    // The box holds name as text and placeholder; back to viewing (201 shown, 202 hidden).
    void showName(const std::string& name);
    void close();

    engine::EditBox* pEditBox = nullptr; // child of the name frame
    engine::Node* pChangeButton = nullptr;
    engine::Node* pConfirmButton = nullptr;
};

} // namespace game
