/*
 * Fetches the message list when the page is built and shows it in sheets of five rows. The reply
 * goes through showMessages, which stores the list and opens sheet 0; the paging buttons call
 * showSheet again with a neighbouring number. Labels of a sheet hang under rows_, while its
 * buttons are found by tag in the menu, so both have to be cleared before a sheet is drawn.
 * chosen_ carries the way the page was left over to onClosed.
 */
#include "desktop/MessagePage.h"

#include "desktop/HostTexts.h"
#include "engine/base/Log.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "game/api/HostEntries.h"

#include <ctime>

namespace desktop {

namespace {
constexpr float kStatusY = 1330.0f;
constexpr float kFirstRowTop = 1340.0f;
// Row 4 has its top at 1340 - 4 * 200 = 540 and its lowest text at 540 - 148 = 392, which leaves
// room for the paging buttons at 250. More rows per sheet or a taller row would run into them.
constexpr float kRowHeight = 200.0f;
constexpr float kLeft = 50.0f;
constexpr float kButtonX = 740.0f;
constexpr float kRevengeWidth = 280.0f;
constexpr float kPagingY = 250.0f;
constexpr float kPagingWidth = 300.0f;
constexpr engine::Color3B kGrey{170, 178, 196};
constexpr engine::Color3B kPaging{80, 88, 110};
} // namespace

MessagePage* MessagePage::create(HostServerLink* link, Choose choose) {
    auto* page = new MessagePage();
    return finishCreate(page, page->initMessages(link, std::move(choose)));
}

bool MessagePage::initMessages(HostServerLink* link, Choose choose) {
    choose_ = std::move(choose);
    if (!initPage(HostTexts::get(HostTexts::Key::MessagesTitle), kHeight)) return false;
    addText(HostTexts::get(HostTexts::Key::Loading), 44.0f, kPanelWidth / 2, kStatusY)->setTag(kStatusTag);
    rows_ = engine::Node::create();
    panel()->addChild(rows_, 0, kRowsTag);
    addButton(HostTexts::get(HostTexts::Key::Close), kPanelWidth / 2, 100.0f, 420.0f, kCloseTag,
              [this] { close(); }, {96, 100, 112});
    // Comes last because showMessages uses the status label and rows_; a reply delivered during
    // this very call already finds both.
    link->fetchMessages(this, [this](std::optional<std::vector<HostServerLink::Message>> messages) {
        showMessages(std::move(messages));
    });
    return true;
}

std::string MessagePage::when(long long unixSeconds) {
    const std::time_t time = static_cast<std::time_t>(unixSeconds);
    // localtime_r gives null for a time it cannot convert, and the text then stays empty. The
    // format yields 16 characters for a four-digit year, well within the buffer.
    std::tm local{};
    char text[32] = "";
    if (localtime_r(&time, &local)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

// An empty text hides the label, which is how the loading line goes away once there are rows to
// show.
void MessagePage::setStatus(const std::string& text) {
    if (auto* status = dynamic_cast<engine::LabelTTF*>(panel()->getChildByTag(kStatusTag))) {
        status->setString(text);
        status->setVisible(!text.empty());
    }
}

// No value means the server could not be asked, which differs from an empty list: the first
// returns early and leaves messages_ and the rows as they were, the second replaces them and still
// runs showSheet, which then draws nothing.
void MessagePage::showMessages(std::optional<std::vector<HostServerLink::Message>> messages) {
    if (!messages) {
        setStatus(HostTexts::get(HostTexts::Key::ServerDown));
        return;
    }
    messages_ = std::move(*messages);
    setStatus(messages_.empty() ? HostTexts::get(HostTexts::Key::NoMessages) : "");
    showSheet(0);
}

void MessagePage::showSheet(int sheet) {
    sheet_ = sheet;
    rows_->removeAllChildren();
    // The paging and revenge buttons are not children of rows_. Left in the menu, those of the
    // previous sheet would stay clickable and hand over the wrong record.
    for (int tag : {kNewerTag, kOlderTag})
        menu()->removeChildByTag(tag);
    for (int row = 0; row < kRowsPerSheet; ++row)
        menu()->removeChildByTag(kFirstRevengeTag + row);

    // Index of the sheet's first message: sheet 2 starts at 2 * 5 = 10. With 12 messages the loop
    // then draws indices 10 and 11 and stops.
    const std::size_t first = static_cast<std::size_t>(sheet) * kRowsPerSheet;
    for (int row = 0; row < kRowsPerSheet && first + static_cast<std::size_t>(row) < messages_.size();
         ++row) {
        const HostServerLink::Message& message = messages_[first + static_cast<std::size_t>(row)];
        const float top = kFirstRowTop - static_cast<float>(row) * kRowHeight;
        auto text = [this](const std::string& content, float size, float y, engine::Color3B colour) {
            engine::LabelTTF* label = engine::LabelTTF::create(content, "", size);
            label->setAnchorPoint({0.0f, 0.5f});
            label->setPosition(kLeft, y);
            label->setColor(colour);
            rows_->addChild(label);
        };
        // An empty record marks a report instead of a candidate, so this branch ends with continue
        // and never reaches the revenge button, which would have no record to hand over.
        if (message.record.empty()) {
            // A revenge taken on the player's record: news, nothing to play.
            text(HostTexts::get(HostTexts::Key::RevengeTaken, {message.name}), 46.0f, top - 45.0f,
                 {255, 255, 255});
            text(HostTexts::get(HostTexts::Key::ReportLine,
                                {std::to_string(message.course), std::to_string(message.score)}),
                 36.0f, top - 100.0f, {220, 226, 240});
            text(when(message.time), 30.0f, top - 148.0f, kGrey);
            // 1 is a win and 2 a draw for the other player; any other value is told as a loss.
            const HostTexts::Key outcome = message.outcome == 1   ? HostTexts::Key::TheyWon
                                           : message.outcome == 2 ? HostTexts::Key::TheyDrew
                                                                  : HostTexts::Key::TheyLost;
            engine::LabelTTF* told = engine::LabelTTF::create(HostTexts::get(outcome), "", 38.0f);
            told->setPosition(kButtonX, top - 95.0f);
            told->setColor(kGrey);
            rows_->addChild(told);
            continue;
        }
        text(message.name, 46.0f, top - 45.0f, {255, 255, 255});
        text(HostTexts::get(HostTexts::Key::MessageLine,
                            {std::to_string(message.course), std::to_string(message.score)}),
             36.0f, top - 100.0f, {220, 226, 240});
        text(when(message.time), 30.0f, top - 148.0f, kGrey);
        if (message.avenged) {
            engine::LabelTTF* done =
                engine::LabelTTF::create(HostTexts::get(HostTexts::Key::Avenged), "", 38.0f);
            done->setPosition(kButtonX, top - 95.0f);
            done->setColor(kGrey);
            rows_->addChild(done);
        } else {
            // The handler keeps its own copy of the record, as messages_ is replaced when another
            // list is shown.
            const std::string record = message.record;
            addButton(HostTexts::get(HostTexts::Key::Revenge), kButtonX, top - 95.0f, kRevengeWidth,
                      kFirstRevengeTag + row,
                      [this, record] {
                          // chosen_ is set before close so that onClosed can see it, and the
                          // callback is copied out first so that choose_ is not read from a page
                          // already closed.
                          chosen_ = true;
                          Choose choose = choose_;
                          close();
                          choose(record);
                      },
                      {200, 64, 64});
        }
    }
    if (sheet > 0)
        addButton(
            HostTexts::get(HostTexts::Key::Newer), kPanelWidth / 4, kPagingY, kPagingWidth, kNewerTag,
            [this] { showSheet(sheet_ - 1); }, kPaging);
    // Strictly less, so a full last sheet gets no button: with 10 messages sheet 1 tests 5 + 5 <
    // 10 and stops there, with 11 it offers one more.
    if (first + kRowsPerSheet < messages_.size())
        addButton(
            HostTexts::get(HostTexts::Key::Older), kPanelWidth * 3 / 4, kPagingY, kPagingWidth, kOlderTag,
            [this] { showSheet(sheet_ + 1); }, kPaging);
}

void MessagePage::onClosed() {
    // After a revenge the game has been given a record to play, so the badge poll is left out.
    if (!chosen_) game::HostEntries::updateMessageTag();
}

} // namespace desktop
