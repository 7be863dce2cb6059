#pragma once

#include "desktop/HostPage.h"
#include "desktop/HostServerLink.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Node;
}

namespace desktop {

// The host's message page: the players who played against this player's recorded results, the revenge
// candidates, and the revenges others took on this player's records, newest first, as the game server
// lists them (opponent, course, score, when, and for a revenge taken how it went), kRowsPerSheet at a
// time with buttons to the newer and older ones. Each candidate not yet avenged has a revenge button: it
// closes the page and hands its record to the game (choose). While the list loads the page says so; an
// empty list and a server that cannot be asked say so too. Closing it otherwise (close button, back key)
// tells the game to poll its message badge again, since the server counts an opened list as read.
class MessagePage : public HostPage {
public:
    using Choose = std::function<void(const std::string& record)>;

    static constexpr int kCloseTag = 20;
    static constexpr int kNewerTag = 21;
    static constexpr int kOlderTag = 22;
    static constexpr int kFirstRevengeTag = 100; // + the row on the sheet
    static constexpr int kStatusTag = 30;        // the loading / empty / failure text
    static constexpr int kRowsTag = 31;          // the rows of the sheet shown
    static constexpr int kRowsPerSheet = 5;
    static constexpr float kHeight = 1560.0f;

    // Asks link for the list at once.
    static MessagePage* create(HostServerLink* link, Choose choose);

    // What the page shows for a list, or for none (the server could not be asked); public for the tests
    // and the loading reply.
    void showMessages(std::optional<std::vector<HostServerLink::Message>> messages);
    void showSheet(int sheet);
    // "5 min ago" style is avoided: the absolute local time reads the same in a picture taken later.
    static std::string when(long long unixSeconds);

protected:
    MessagePage() = default;
    void onClosed() override;

private:
    bool initMessages(HostServerLink* link, Choose choose);
    void setStatus(const std::string& text);

    Choose choose_;
    std::vector<HostServerLink::Message> messages_;
    engine::Node* rows_ = nullptr; // child of the panel
    int sheet_ = 0;
    bool chosen_ = false;
};

} // namespace desktop
