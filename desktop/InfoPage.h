#pragma once

#include "desktop/HostPage.h"

#include <string>
#include <vector>

namespace desktop {

// A host page that only tells: a title, a few paragraphs and a close button; the button and the back key
// close it. The desktop's answer to the buttons a phone's host answers with a page of its own: the result
// screen's rating star (the thank-you and where the game is rated) and the main menu's extra button (the
// game's about page).
class InfoPage : public HostPage {
public:
    static constexpr int kCloseTag = 21;
    static constexpr float kHeight = 1000.0f;

    static InfoPage* create(const std::string& title, const std::vector<std::string>& paragraphs,
                            const std::string& closeText);
    // The rating page and the about page, in the game's language.
    static InfoPage* createRating();
    static InfoPage* createAbout();

protected:
    InfoPage() = default;

private:
    bool initInfo(const std::string& title, const std::vector<std::string>& paragraphs,
                  const std::string& closeText);
};

} // namespace desktop
