/*
 * Shows help texts either as numbered pages or as one single text, through the same buttons and
 * labels. ShowPages fills a flat list of alternating titles and texts, and SetPage then brings the
 * page number, labels and button states in line; OnNext and OnPrevious turn pages through it too.
 * ShowText empties that list, and an empty list is what makes OnNext close the screen. Ctor has to
 * run before any of these, because it makes the list.
 */
#include "Game/Interface/Screens/PagedTextScreen.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/Screens/ScreenTexts.h"
#include "Game/Interface/Screens/ScreenWiring.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/UiPageNavigator.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"

using brenic::Ref;

namespace Marrowtide
{
void PagedTextScreen::Ctor()
{
    pages = brenic::New<StringList>();
}

void PagedTextScreen::Start()
{
    Ref<PagedTextScreen> self(this);
    WireClick(skipButton, self, "OnSkip");
    WireClick(nextButton, self, "OnNext");
    WireClick(previousButton, self, "OnPrevious");
}

// The strings go into the screen's own list, so the caller may change its list afterwards. A page
// needs a complete pair: 5 entries give 2 pages and the fifth is left out. The page number is not
// reset, so the screen resumes at the page last set, clamped to the new count.
void PagedTextScreen::ShowPages(Ref<StringList> titlesAndTexts)
{
    skipButton->set_Selected(false);
    pages->Clear();
    for (int32_t i = 0; i + 1 < titlesAndTexts->get_Count(); i += 2)
    {
        pages->Add(titlesAndTexts->get_Item(i));
        pages->Add(titlesAndTexts->get_Item(i + 1));
    }
    SetPage(page);
    NotifyOpened();
}

void PagedTextScreen::ShowText(Ref<System::String> title, Ref<System::String> text)
{
    pages->Clear();
    skipButton->set_Selected(true);
    previousButton->set_Selected(true);
    nextButton->set_Selected(false);
    pageLabel->set_Text(brenic::Strings::Empty());
    titleLabel->set_Text(ScreenTexts::Format(ScreenTexts::kTitleFormat, title));
    textLabel->set_Text(text);
    NotifyOpened();
}

// Accepts a number outside the range and clamps it: with 3 pages, p = 3 becomes 2, the label reads
// 3/3 and entries 4 and 5 are shown. Without pages the label reads 1/1 and the title and text stay
// as they were.
void PagedTextScreen::SetPage(int32_t p)
{
    const int32_t count = get_PageCount();
    const int32_t shown = count > 1 ? count : 1;
    page = ScreenTexts::ClampPage(p, shown);
    pageLabel->set_Text(ScreenTexts::Pair(page + 1, shown));
    previousButton->set_Selected(page == 0);
    nextButton->set_Selected(page + 1 == shown);
    if (count == 0)
        return;
    titleLabel->set_Text(ScreenTexts::Format(ScreenTexts::kTitleFormat, pages->get_Item(2 * page)));
    textLabel->set_Text(pages->get_Item(2 * page + 1));
}

void PagedTextScreen::OnSkip(Ref<System::Object>)
{
    NotifyClosed();
}

void PagedTextScreen::OnNext(Ref<System::Object>)
{
    // On the last page the clamp in SetPage keeps the page where it is, so next closes only a
    // screen without pages.
    if (get_PageCount() > 0)
        SetPage(page + 1);
    else
        NotifyClosed();
}

void PagedTextScreen::OnPrevious(Ref<System::Object>)
{
    SetPage(page - 1);
}
} // namespace Marrowtide

using Marrowtide::PagedTextScreen;
PLIMO_DESCRIBE(PagedTextScreen, kMarrowtideImage, "", "PagedTextScreen")
{
    d.Field("pages", &PagedTextScreen::pages)
        .Field("skipButton", &PagedTextScreen::skipButton, brenic::kFieldPublic)
        .Field("nextButton", &PagedTextScreen::nextButton, brenic::kFieldPublic)
        .Field("previousButton", &PagedTextScreen::previousButton, brenic::kFieldPublic)
        .Field("titleLabel", &PagedTextScreen::titleLabel, brenic::kFieldPublic)
        .Field("textLabel", &PagedTextScreen::textLabel, brenic::kFieldPublic)
        .Field("pageLabel", &PagedTextScreen::pageLabel, brenic::kFieldPublic)
        .Field("page", &PagedTextScreen::page);
    d.Method("ShowPages", &PagedTextScreen::ShowPages);
    d.Method("ShowText", &PagedTextScreen::ShowText);
    d.Method("SetPage", &PagedTextScreen::SetPage);
    d.Method("Start", &PagedTextScreen::Start);
    d.Method("OnSkip", &PagedTextScreen::OnSkip);
    d.Method("OnNext", &PagedTextScreen::OnNext);
    d.Method("OnPrevious", &PagedTextScreen::OnPrevious);
}
