/*
 * Builds a page out of a title, a column of paragraphs and one close button. The rating and about
 * variants differ only in the texts they fetch from HostTexts; both go through create, whose
 * initInfo result decides what finishCreate is told. The layout runs downwards from a fixed top,
 * while the button stays at a fixed height whatever the paragraphs need.
 */
#include "desktop/InfoPage.h"

#include "desktop/HostTexts.h"
#include "engine/scene/LabelTTF.h"

namespace desktop {

namespace {
constexpr float kFirstTop = InfoPage::kHeight - 190.0f;
constexpr float kParagraphGap = 36.0f;
constexpr float kTextSize = 40.0f;
constexpr float kCloseWidth = 420.0f;
constexpr float kCloseY = 120.0f;
} // namespace

InfoPage* InfoPage::create(const std::string& title, const std::vector<std::string>& paragraphs,
                           const std::string& closeText) {
    auto* page = new InfoPage();
    return finishCreate(page, page->initInfo(title, paragraphs, closeText));
}

InfoPage* InfoPage::createRating() {
    using Key = HostTexts::Key;
    return create(HostTexts::get(Key::RateTitle),
                  {HostTexts::get(Key::RateThanks), HostTexts::get(Key::RateWhere)},
                  HostTexts::get(Key::Close));
}

InfoPage* InfoPage::createAbout() {
    using Key = HostTexts::Key;
    return create(HostTexts::get(Key::AboutTitle),
                  {HostTexts::get(Key::AboutGame), HostTexts::get(Key::AboutCredits),
                   HostTexts::get(Key::AboutAddress)},
                  HostTexts::get(Key::Close));
}

bool InfoPage::initInfo(const std::string& title, const std::vector<std::string>& paragraphs,
                        const std::string& closeText) {
    if (!initPage(title, kHeight)) return false;
    float top = kFirstTop;
    for (const std::string& paragraph : paragraphs) {
        // The label hangs from its top edge, so top can move down by its measured height plus the
        // gap. The first top is 1000 - 190 = 810; a paragraph 100 high puts the next one at 810 -
        // 100 - 36 = 674.
        engine::LabelTTF* label = addText(paragraph, kTextSize, kPanelWidth / 2, top);
        label->setAnchorPoint({0.5f, 1.0f});
        top -= label->getContentSize().height + kParagraphGap;
    }
    addButton(closeText, kPanelWidth / 2, kCloseY, kCloseWidth, kCloseTag, [this] { close(); },
              {96, 100, 112});
    return true;
}

} // namespace desktop
