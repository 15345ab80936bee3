#pragma once

#include "Game/Interface/UiScreen.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// Help texts, one page at a time: a title and a text per page, skip, next and previous. A single text has
// no pages, and its next button closes the screen.

namespace Marrowtide
{
class TextLabel;
class UiButton;

class PagedTextScreen : public UiScreen
{
    PLIMO_CLASS(PagedTextScreen, UiScreen)
public:
    using StringList = System::Collections::Generic::List<brenic::Ref<System::String>>;

    void Ctor();
    // Titles and texts in turn: title of page 0, text of page 0, title of page 1, ...
    void ShowPages(brenic::Ref<StringList> titlesAndTexts);
    void ShowText(brenic::Ref<System::String> title, brenic::Ref<System::String> text);
    void SetPage(int32_t p);
    int32_t get_PageCount() { return pages->get_Count() / 2; }
    int32_t get_Page() { return page; }

    brenic::Ref<StringList> pages;
    brenic::Ref<UiButton> skipButton;
    brenic::Ref<UiButton> nextButton;
    brenic::Ref<UiButton> previousButton;
    brenic::Ref<TextLabel> titleLabel;
    brenic::Ref<TextLabel> textLabel;
    brenic::Ref<TextLabel> pageLabel;
    int32_t page;

private:
    void Start();
    void OnSkip(brenic::Ref<System::Object> button);
    void OnNext(brenic::Ref<System::Object> button);
    void OnPrevious(brenic::Ref<System::Object> button);

    friend struct brenic::Describe<PagedTextScreen>;
};
} // namespace Marrowtide
