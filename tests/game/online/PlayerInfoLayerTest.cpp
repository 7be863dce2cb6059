/*
 * Tests the profile screen: the rules for cutting and judging a name, the stored values and layout
 * it shows, and the path of a name change. That path runs from the change button through the
 * keyboard and the return key to a request to the filter server, whose reply decides what is
 * stored under KEY_NAME. The fixture points both servers at a loopback port that refuses
 * connections, so a sent name ends in a network error unless a test uses the stub or hands in a
 * reply itself. Requests and replies are recognised by their log lines, which a sink collects.
 */
#include "game/online/PlayerInfoLayer.h"

#include "../ScreenTestFixture.h"
#include "engine/base/Log.h"
#include "engine/base/Utf8.h"
#include "engine/io/HttpResponse.h"
#include "engine/runtime/KeypadDispatcher.h"
#include "engine/runtime/TextInputDispatcher.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "game/app/NotificationNames.h"
#include "game/app/SettingsKeys.h"
#include "game/app/UserDefault.h"
#include "game/online/OnlineConfig.h"
#include "game/online/ServerUrls.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using game::PlayerInfoLayer;
using game::UserDefault;
using Keys = game::SettingsKeys;

// Three-, two- and four-byte characters.
const std::string kHan = "\xE5\x90\x8D";       // 名
const std::string kAcute = "\xC3\xA9";         // é
const std::string kEmoji = "\xF0\x9F\x98\x80"; // 😀

std::string times(const std::string& piece, int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += piece;
    return out;
}

// The rows fix the weights: an ordinary ASCII byte counts 1, a two-, three- or four-byte character
// its length, and a byte 127 or a stray continuation byte 3. The cut comes before the first
// character that would pass 12: "a" and two emoji make 9, a third would make 13. Nothing after
// that point is taken either, so the "x" behind eleven letters and a dropped character goes too,
// though it would fit by itself.
TEST(PlayerInfoLayerNameRules, CutKeepsAWeightOfTwelveAndWholeCharacters) {
    const struct {
        const char* what;
        std::string typed, kept;
    } cases[] = {
        {"twelve letters stay", "abcdefghijkl", "abcdefghijkl"},
        {"thirteen letters", "abcdefghijklm", "abcdefghijkl"},
        {"five three-byte characters keep four", times(kHan, 5), times(kHan, 4)},
        {"a letter and four keep the letter and three", "a" + times(kHan, 4), "a" + times(kHan, 3)},
        {"twelve bytes of two-byte characters are not cut", times(kAcute, 6), times(kAcute, 6)},
        {"seven two-byte characters: six stay, none split", times(kAcute, 7), times(kAcute, 6)},
        // The game server keeps 12 bytes of a name: four emoji would be cut there to three.
        {"four emoji weigh 16: three stay whole", times(kEmoji, 4), times(kEmoji, 3)},
        {"a letter and four emoji keep two emoji whole", "a" + times(kEmoji, 4), "a" + times(kEmoji, 2)},
        {"letters up to eleven leave no room for a character", "abcdefghijk" + kHan + "x", "abcdefghijk"},
        {"spaces only are cut like letters", std::string(14, ' '), std::string(12, ' ')},
        {"a byte 127 weighs three", std::string(13, '\x7F'), std::string(4, '\x7F')},
        {"stray continuation bytes weigh three each", std::string(13, '\x80'), std::string(4, '\x80')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string kept = PlayerInfoLayer::cutName(c.typed);
        EXPECT_EQ(kept, c.kept);
        // Text that survives decoding and encoding unchanged is valid UTF-8. Input that does not
        // survive it is not held to the check, since cutting cannot repair it.
        if (engine::Utf8::encode(engine::Utf8::decode(c.typed)) == c.typed) {
            EXPECT_EQ(engine::Utf8::encode(engine::Utf8::decode(kept)), kept) << "valid text stays valid";
        }
    }
}

// Only the byte 0x20 counts as blank, so a tab and the three bytes of the ideographic space U+3000
// both give true.
TEST(PlayerInfoLayerNameRules, IsKongWantsAByteOtherThanTheSpace) {
    const struct {
        const char* text;
        bool kong;
    } cases[] = {{"", false},     {" ", false}, {"            ", false}, {"a", true},
                 {"  a  ", true}, {"\t", true}, {"\xE3\x80\x80", true},  {"_ ", true}};
    for (const auto& c : cases)
        EXPECT_EQ(PlayerInfoLayer::isKong(c.text), c.kong) << '"' << c.text << '"';
}

class PlayerInfoLayerTest : public screentest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // A known name in the store lets a test tell "kept" from "replaced" after a change.
        UserDefault::saveDataByKeyValue(Keys::KEY_NAME, "Old Name");
        recorder->listen({game::notify::kExitInfo});
        previousSink = engine::Log::setSink([this](std::string_view line) {
            std::lock_guard<std::mutex> lock(logMutex);
            log.emplace_back(line);
        });
        // A port bound but not listening: a request to it is refused at once, and nothing else can take it.
        refuser = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so the port is 0 and bind lets the system choose a free one. getsockname then
        // reads the choice back in network byte order, hence the ntohs.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(refuser, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        socklen_t length = sizeof address;
        ::getsockname(refuser, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        game::OnlineConfig::set(filterBase(), filterBase());
    }
    void TearDown() override {
        // The order matters: awaitReplies counts lines that arrive through this fixture's sink,
        // and the sink refers to the fixture, so it has to be taken out before the fixture is
        // destroyed. The refusing socket is held until no reply is awaited, as closing it would
        // free the port.
        awaitReplies();
        engine::Log::setSink(previousSink);
        ::close(refuser);
        ScreenTest::TearDown();
    }
    std::string filterBase() const { return "http://127.0.0.1:" + std::to_string(port); }
    // The caller does not own the returned pointer. The scene holds the layer, and once the pool
    // has been cleared, closing the screen destroys it.
    PlayerInfoLayer* open() {
        PlayerInfoLayer* layer = PlayerInfoLayer::create();
        scene->addChild(layer, 1000);
        frames(1);
        return layer;
    }
    static engine::Node* panel(const PlayerInfoLayer* layer) {
        return layer->getChildByTag(PlayerInfoLayer::kBackgroundTag);
    }
    static engine::Node* button(const PlayerInfoLayer* layer, int tag) {
        return panel(layer)->getChildByTag(PlayerInfoLayer::kMenuTag)->getChildByTag(tag);
    }
    // Presses a button and lets its darkening and action run.
    void press(const PlayerInfoLayer* layer, int tag) {
        tap(button(layer, tag));
        seconds(0.25f);
    }
    // Compares whole lines, so "----response 2" and "----response suc" do not add to the count of
    // "----response".
    int logCount(const std::string& line) {
        std::lock_guard<std::mutex> lock(logMutex);
        return static_cast<int>(std::count(log.begin(), log.end(), line));
    }
    bool logged(const std::string& line) { return logCount(line) > 0; }
    // Runs frames until every filter request sent so far has had its reply handled (the refused port
    // answers at once), so no reply reaches a later test.
    void awaitReplies() {
        // A generous bound in time, not in frames: a loaded machine may take seconds to answer.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // With no request sent both counts are 0 and the loop ends at once, which is why TearDown
        // can call this after every test.
        while (logCount("----response") < logCount("------ filterName") &&
               std::chrono::steady_clock::now() < deadline) {
            // Replies are handed over while frames run, so sleeping alone would only use up the
            // deadline.
            frames(1);
            usleep(1000);
        }
        EXPECT_GE(logCount("----response"), logCount("------ filterName"));
    }
    // Call it only when no request is outstanding. A reply that came in after the clearing would
    // be counted against the next request, and awaitReplies would return too early.
    void clearLog() {
        std::lock_guard<std::mutex> lock(logMutex);
        log.clear();
    }
    static engine::HttpResponse reply(bool ok, int status, std::string body) {
        return {ok, status, std::move(body), ok ? "" : "Couldn't connect to server"};
    }
    // The state after a change has been settled: the name is both text and placeholder, the box is
    // locked and the change button is back. A freshly opened screen differs, as its text is empty
    // and only the placeholder carries the name.
    void expectViewing(const PlayerInfoLayer* layer, const std::string& name) {
        EXPECT_EQ(layer->getEditBox()->getText(), name);
        EXPECT_EQ(layer->getEditBox()->getPlaceHolder(), name);
        EXPECT_FALSE(layer->getEditBox()->isEnabled());
        EXPECT_TRUE(button(layer, PlayerInfoLayer::kChangeTag)->isVisible());
        EXPECT_FALSE(button(layer, PlayerInfoLayer::kConfirmTag)->isVisible());
    }

    engine::Log::Sink previousSink;
    std::mutex logMutex; // the HTTP worker may log too
    std::vector<std::string> log;
    int refuser = -1;
    int port = 0;
};

TEST_F(PlayerInfoLayerTest, ShowsTheStoredValues) {
    UserDefault::saveIntCf(Keys::USERDATA_BIAONUM, 345);
    UserDefault::saveIntCf(Keys::KEY_HERO_LV, 7);
    UserDefault::saveIntCf(Keys::KEY_HERO_EXP, 4);
    PlayerInfoLayer* layer = open();
    std::vector<std::string> texts;
    std::vector<const engine::Node*> cells;
    // Walks the whole tree with a stack of its own, so the test does not depend on how deep the
    // labels and cells hang.
    std::vector<const engine::Node*> stack{layer};
    while (!stack.empty()) {
        const engine::Node* node = stack.back();
        stack.pop_back();
        if (auto* label = dynamic_cast<const engine::LabelBMFont*>(node)) texts.push_back(label->getString());
        // A cell is recognised by the picture of its empty state; a lit one has a child on top of
        // it.
        if (auto* sprite = dynamic_cast<const engine::Sprite*>(node);
            sprite != nullptr && sprite->getFrameName() == "playerInfo/exp_null.png")
            cells.push_back(sprite);
        for (const engine::Node* child : node->getChildren())
            stack.push_back(child);
    }
    for (const char* text : {"345", "Lv.7", "Player", "Nickname", "Change", "OK"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
    ASSERT_EQ(cells.size(), 10u);
    int full = 0;
    for (const engine::Node* cell : cells) {
        const bool lit = !cell->getChildren().empty();
        // With an experience of 4, the cells tagged 0 to 3 are lit and the other six are not. The
        // total checked afterwards rules out tags that agree with this rule without four of them
        // being below 4.
        EXPECT_EQ(lit, cell->getTag() < 4) << "cell " << cell->getTag();
        full += lit ? 1 : 0;
    }
    EXPECT_EQ(full, 4);
    engine::EditBox* box = layer->getEditBox();
    EXPECT_EQ(box->getText(), "");
    EXPECT_EQ(box->getPlaceHolder(), "Old Name");
    EXPECT_FALSE(box->isEnabled());
    EXPECT_TRUE(button(layer, PlayerInfoLayer::kChangeTag)->isVisible());
    EXPECT_FALSE(button(layer, PlayerInfoLayer::kConfirmTag)->isVisible());
}

TEST_F(PlayerInfoLayerTest, NothingStoredShowsZeros) {
    PlayerInfoLayer* layer = open();
    std::vector<std::string> texts;
    // Looks exactly two levels below the panel, so the number and the level must be labels placed
    // directly in one of its parts.
    for (engine::Node* part : panel(layer)->getChildren()) {
        for (engine::Node* inner : part->getChildren()) {
            if (auto* label = dynamic_cast<const engine::LabelBMFont*>(inner))
                texts.push_back(label->getString());
        }
    }
    EXPECT_NE(std::find(texts.begin(), texts.end(), "0"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Lv.0"), texts.end());
}

TEST_F(PlayerInfoLayerTest, PartsStayInsideThePanelAndApart) {
    PlayerInfoLayer* layer = open();
    const engine::Rect box = panel(layer)->boundingBox();
    EXPECT_FLOAT_EQ(box.getMidX(), 540.0f);
    EXPECT_FLOAT_EQ(box.getMidY(), 960.0f);
    // The change button and the edit box lie in the name frame; the player must reach both.
    const auto world = [](const engine::Node* node) {
        // Two opposite corners are converted to world space, so nodes with different parents can
        // be compared, with the positions and scales of those parents included.
        const engine::Size size = node->getContentSize();
        const engine::Point a = node->convertToWorldSpace({0, 0});
        const engine::Point b = node->convertToWorldSpace({size.width, size.height});
        return engine::Rect(a.x, a.y, b.x - a.x, b.y - a.y);
    };
    const engine::Rect edit = world(layer->getEditBox());
    const engine::Rect change = world(button(layer, PlayerInfoLayer::kChangeTag));
    const engine::Rect close = world(button(layer, PlayerInfoLayer::kCloseTag));
    // The change button must end below the point where the edit box begins; an overlap could let
    // one take touches meant for the other.
    EXPECT_LE(change.getMaxY(), edit.getMinY());
    for (const engine::Rect& part : {edit, change}) {
        EXPECT_GE(part.getMinX(), box.getMinX());
        EXPECT_LE(part.getMaxX(), box.getMaxX());
        EXPECT_GE(part.getMinY(), box.getMinY());
    }
    // The button's centre lies 0.4 of its size inside the corner. Half its size reaches outwards
    // from there, so a tenth of it stands out over the panel's top and right edges.
    EXPECT_FLOAT_EQ(close.getMidX(), box.getMaxX() - 0.4f * close.size.width);
    EXPECT_FLOAT_EQ(close.getMidY(), box.getMaxY() - 0.4f * close.size.height);
}

TEST_F(PlayerInfoLayerTest, OpensAsAModalScreenAndClosesByButtonOrBackKey) {
    for (const bool byButton : {true, false}) {
        SCOPED_TRACE(byButton ? "close button" : "back key");
        // The recorder lives through both rounds, so without this the second would also see the
        // first one's notification.
        recorder->posted.clear();
        PlayerInfoLayer* layer = open();
        EXPECT_TRUE(state->bInInfo);
        EXPECT_FALSE(state->bInMain);
        pool.clear(); // the scene holds the only reference, as in the game
        if (byButton) {
            press(layer, PlayerInfoLayer::kCloseTag);
        } else {
            director->getKeypadDispatcher()->dispatchBackClicked();
        }
        // The layer went with its last reference, so from here on the checks read the scene, the
        // state and the recorder, and not the pointer.
        EXPECT_EQ(scene->getChildrenCount(), 0u);
        EXPECT_FALSE(state->bInInfo);
        EXPECT_TRUE(state->bInMain);
        EXPECT_EQ(recorder->posted, (std::vector<std::string>{"msg_exit_info"}));
    }
}

TEST_F(PlayerInfoLayerTest, ChangeOpensTheKeyboardAndTheConfirmButton) {
    PlayerInfoLayer* layer = open();
    press(layer, PlayerInfoLayer::kChangeTag);
    engine::EditBox* box = layer->getEditBox();
    EXPECT_TRUE(box->isEnabled());
    EXPECT_TRUE(box->isEditing());
    // The old name was showing as the placeholder until now; it has to go, or it would stand in
    // the box that the player is about to fill.
    EXPECT_EQ(box->getPlaceHolder(), "");
    EXPECT_FALSE(button(layer, PlayerInfoLayer::kChangeTag)->isVisible());
    EXPECT_TRUE(button(layer, PlayerInfoLayer::kConfirmTag)->isVisible());
}

TEST_F(PlayerInfoLayerTest, TypingWarnsFromTwelveBytesAndReturnCutsByWeight) {
    const std::string toast = "doReactiveToast A nickname holds at most 12 letters";
    // The warning comes with every insert that leaves 12 bytes or more. Five three-byte characters
    // pass through 3, 6, 9, 12 and 15 bytes and warn twice; "a" and four of them end at 13 and
    // warn once. Twelve letters warn although they are kept whole. The text is shortened only on
    // return.
    const struct {
        const char* what;
        std::vector<std::string> keys;
        int toasts;
        std::string kept;
    } cases[] = {
        {"eleven letters", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"}, 0, "abcdefghijk"},
        {"the twelfth letter warns", {"abcdefghijk", "l"}, 1, "abcdefghijkl"},
        {"five three-byte characters", {kHan, kHan, kHan, kHan, kHan}, 2, times(kHan, 4)},
        {"a letter and four", {"a", kHan, kHan, kHan, kHan}, 1, "a" + times(kHan, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.calls.clear();
        PlayerInfoLayer* layer = open();
        press(layer, PlayerInfoLayer::kChangeTag);
        for (const std::string& key : c.keys)
            engine::TextInputDispatcher::getInstance().insertText(key);
        EXPECT_EQ(count(toast), c.toasts);
        engine::TextInputDispatcher::getInstance().returnPressed();
        EXPECT_EQ(layer->getEditBox()->getText(), c.kept);
        EXPECT_EQ(UserDefault::getStrCfgByKey(Keys::KEY_NAME), "Old Name") << "nothing stored on return";
        // Closes this row's screen, so the next one opens alone and typing reaches its box.
        layer->removeFromParentAndCleanup(true);
    }
}

TEST_F(PlayerInfoLayerTest, ReturnWithNothingUsableTakesTheStoredName) {
    for (const std::string& typed : {std::string(), std::string("   ")}) {
        SCOPED_TRACE('"' + typed + '"');
        PlayerInfoLayer* layer = open();
        press(layer, PlayerInfoLayer::kChangeTag);
        // The empty case inserts nothing at all, so return is pressed on an untouched box. Spaces
        // reach the box but count as no name, and both cases end with the stored one.
        if (!typed.empty()) engine::TextInputDispatcher::getInstance().insertText(typed);
        engine::TextInputDispatcher::getInstance().returnPressed();
        EXPECT_EQ(layer->getEditBox()->getText(), "Old Name");
        layer->removeFromParentAndCleanup(true);
    }
}

TEST_F(PlayerInfoLayerTest, ConfirmEndsTheTypingSoTheReturnRulesApplyToWhatIsSent) {
    PlayerInfoLayer* layer = open();
    press(layer, PlayerInfoLayer::kChangeTag);
    // Five of them weigh 15, and the cut on return leaves four, which weigh 12. The address logged
    // below must carry those four, which shows that the typing was ended before the request was
    // built.
    engine::TextInputDispatcher::getInstance().insertText(times(kHan, 5));
    // The press's action itself, so no frame passes (and no reply can arrive) before the checks.
    engine::Node* confirm = button(layer, PlayerInfoLayer::kConfirmTag);
    layer->menuCallback(confirm);
    EXPECT_FALSE(layer->getEditBox()->isEditing());
    EXPECT_EQ(logCount("------ filterName"), 1);
    EXPECT_TRUE(logged("  -- url " + filterBase() +
                       "/service/filtername.php?name=" + game::ServerUrls::encode(times(kHan, 4))));
    // Waiting: the box is locked and the confirm button stays until the reply.
    EXPECT_FALSE(layer->getEditBox()->isEnabled());
    EXPECT_TRUE(confirm->isVisible());
    EXPECT_FALSE(button(layer, PlayerInfoLayer::kChangeTag)->isVisible());
    // A second confirm while the first is in flight sends again; each reply is handled.
    layer->menuCallback(confirm);
    EXPECT_EQ(logCount("------ filterName"), 2);
    // Two requests are out, but no frame has run since the first, so neither reply can have been
    // handled.
    EXPECT_EQ(logCount("----response"), 0);
    awaitReplies();
    // The port refuses both, and each failure writes its own line; a second request that replaced
    // the first would leave only one.
    EXPECT_EQ(logCount("----response 2"), 2);
}

TEST_F(PlayerInfoLayerTest, AnUnreachableFilterKeepsTheOldName) {
    PlayerInfoLayer* layer = open();
    press(layer, PlayerInfoLayer::kChangeTag);
    engine::TextInputDispatcher::getInstance().insertText("New");
    press(layer, PlayerInfoLayer::kConfirmTag);
    // The press already runs frames for a quarter of a second, so the reply may have been handled
    // by now; in that case this returns at once.
    awaitReplies();
    EXPECT_TRUE(logged("----response 2"));
    EXPECT_EQ(count("doReactiveToast The network is unavailable.\nTry again?"), 1);
    EXPECT_EQ(UserDefault::getStrCfgByKey(Keys::KEY_NAME), "Old Name");
    expectViewing(layer, "Old Name");
}

TEST_F(PlayerInfoLayerTest, AReplyToAClosedProfileChangesNothing) {
    // One round gets a usable answer from the stub, the other a refused connection. They would end
    // in a stored name and in a toast if the screen were still open.
    for (const bool reachable : {true, false}) {
        SCOPED_TRACE(reachable ? "filtered" : "unreachable");
        host.calls.clear();
        clearLog();
        const std::string base = reachable ? server.base() : filterBase();
        game::OnlineConfig::set(base, base);
        // A name that passes all the rules, so that nothing but the closing can keep it from being
        // stored.
        server.answer("/service/filtername.php", 200, R"({"data":{"name":"Late"}})");
        PlayerInfoLayer* layer = open();
        // Drops the pool's reference, so the test itself does not keep the layer alive past its
        // closing.
        pool.clear();
        press(layer, PlayerInfoLayer::kChangeTag);
        engine::TextInputDispatcher::getInstance().insertText("New");
        // The profile closes in the frame that sends the request: a refused connection answers at once,
        // and on a loaded machine its reply came within the rest of a press's frames.
        tap(button(layer, PlayerInfoLayer::kConfirmTag));
        // The action follows the button's darkening, so the request goes out some frames after the
        // tap. Stopping at the frame that logs it leaves no further frame to deliver the reply
        // before the screen closes; 60 frames bound the wait if nothing is sent.
        for (int frame = 0; frame < 60 && !logged("------ filterName"); ++frame) {
            frames(1);
        }
        layer->keyBackClicked();
        awaitReplies();
        // Proves that a reply did come in. Had no request been sent, the two checks after this
        // would pass without testing anything.
        EXPECT_TRUE(logged("----response"));
        EXPECT_EQ(count("doReactiveToast The network is unavailable.\nTry again?"), 0);
        EXPECT_EQ(UserDefault::getStrCfgByKey(Keys::KEY_NAME), "Old Name");
    }
}

TEST_F(PlayerInfoLayerTest, ConfirmingWithoutTypingSendsNothing) {
    // The filter is unreachable here: sending would cost the player a network error for nothing.
    const struct {
        const char* what;
        bool named;
        bool returnKey;   // the keyboard closed by its return key before the confirm
        bool changeTwice; // a second change after a first confirm
    } cases[] = {
        {"change, confirm", true, false, false},
        {"change, return key, confirm", true, true, false},
        {"no stored name", false, false, false},
        {"change, confirm, change, confirm", true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.calls.clear();
        clearLog();
        // SetUp has stored a name, so the key must be removed to get the case without one. Text,
        // placeholder and setting are then all expected to be empty.
        engine::SettingsStore::getInstance().remove(Keys::KEY_NAME);
        if (c.named) UserDefault::saveDataByKeyValue(Keys::KEY_NAME, "Old Name");
        PlayerInfoLayer* layer = open();
        // After the first confirm the box holds the old name as its text, not only as a
        // placeholder. The second round shows that this text is not taken for something the player
        // typed.
        for (int round = 0; round < (c.changeTwice ? 2 : 1); ++round) {
            press(layer, PlayerInfoLayer::kChangeTag);
            if (c.returnKey) engine::TextInputDispatcher::getInstance().returnPressed();
            press(layer, PlayerInfoLayer::kConfirmTag);
        }
        // Returns at once if nothing was sent. If a request did go out, its reply is handled
        // within this row and cannot disturb the next.
        awaitReplies();
        EXPECT_FALSE(logged("------ filterName"));
        EXPECT_EQ(count("doReactiveToast The network is unavailable.\nTry again?"), 0);
        expectViewing(layer, c.named ? "Old Name" : "");
        EXPECT_EQ(UserDefault::getStrCfgByKey(Keys::KEY_NAME), c.named ? "Old Name" : "");
        layer->removeFromParentAndCleanup(true);
    }
}

TEST_F(PlayerInfoLayerTest, TheFilterAnswerDecidesWhatIsStored) {
    // A name is stored only from a successful reply whose data.name holds more than spaces.
    // Neither the case of the keys nor the retcode matters: with a retcode of 1 "Upper" is still
    // stored. A successful reply without a usable name keeps the old one silently, while a failed
    // request keeps it with a toast, even when the body of a status 500 carries a name.
    const struct {
        const char* what;
        engine::HttpResponse response;
        const char* stored;
        bool toast;
    } cases[] = {
        {"cleaned name", reply(true, 200, R"({"retcode":0,"data":{"name":"Fine ***"}})"), "Fine ***", false},
        {"keys in any case", reply(true, 200, R"({"RetCode":1,"DATA":{"Name":"Upper"}})"), "Upper", false},
        {"spaces only keep the old name", reply(true, 200, R"({"data":{"name":"   "}})"), "Old Name", false},
        {"no data keeps the old name", reply(true, 200, R"({"retcode":0})"), "Old Name", false},
        {"not JSON keeps the old name", reply(true, 200, "<html>"), "Old Name", false},
        {"a long name is cut as a typed one", reply(true, 200, R"({"data":{"name":"abcdefghijklmnop"}})"),
         "abcdefghijkl", false},
        {"four emoji keep three",
         reply(true, 200, R"({"data":{"name":"\ud83d\ude00\ud83d\ude00\ud83d\ude00\ud83d\ude00"}})"),
         "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80", false},
        {"no connection", reply(false, 0, ""), "Old Name", true},
        {"status 500", reply(false, 500, R"({"data":{"name":"Bad"}})"), "Old Name", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An earlier row may have stored its own name, and the rows that keep the old one need it
        // back.
        UserDefault::saveDataByKeyValue(Keys::KEY_NAME, "Old Name");
        host.calls.clear();
        clearLog();
        PlayerInfoLayer* layer = open();
        press(layer, PlayerInfoLayer::kChangeTag);
        // No row expects this text, so a reply that fell back on what was typed, in the box or in
        // the store, would show.
        engine::TextInputDispatcher::getInstance().insertText("Typed");
        // Locks the box as a confirm would, but without a request; the reply is then handed
        // straight to the callback.
        layer->getEditBox()->setEnabled(false);
        layer->onFilterNameCallback(c.response);
        EXPECT_EQ(UserDefault::getStrCfgByKey(Keys::KEY_NAME), c.stored);
        expectViewing(layer, c.stored);
        EXPECT_EQ(count("doReactiveToast The network is unavailable.\nTry again?"), c.toast ? 1 : 0);
        EXPECT_TRUE(logged("----response"));
        // Besides the common line a reply writes one of two others, chosen by whether the request
        // succeeded and not by whether its name was usable: a body that is not JSON still logs
        // "suc".
        EXPECT_EQ(logged("----response suc"), !c.toast);
        EXPECT_EQ(logged("----response 2"), c.toast);
        layer->removeFromParentAndCleanup(true);
    }
}

} // namespace
