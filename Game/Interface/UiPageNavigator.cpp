/*
 * Turns pages by closing the panels the new page lacks and opening those it lists, with a history
 * stack whose top is the current page. Lookups by name or index end in ShowPage, which pushes the
 * page before it touches a panel. Back goes through ShowPage too, after taking pages off the
 * stack. A page's panel indices are positions in the navigator's panel list.
 */
#include "Game/Interface/UiPageNavigator.h"

#include "Game/Core/MarrowtideImage.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
const char* const UiPage::kDefaultName = "Page";

void UiPage::Ctor()
{
    name = brenic::Strings::FromUtf8(kDefaultName);
    panelIndices = brenic::New<System::Collections::Generic::List<int32_t>>();
}

void UiPageNavigator::Ctor()
{
    history = brenic::New<PageStack>();
}

Ref<UiPageNavigator> UiPageNavigator::Find(Ref<System::String> objectName)
{
    Ref<PE::GameObject> found = PE::GameObject::Find(objectName);
    if (!PE::Object::op_Implicit(found))
        return nullptr;
    return found->GetComponent<UiPageNavigator>();
}

void UiPageNavigator::Start()
{
    if (openOnStart)
        ShowStartPage();
}

Ref<UiPage> UiPageNavigator::get_CurrentPage()
{
    return history->get_Count() > 0 ? history->Peek() : nullptr;
}

void UiPageNavigator::ShowStartPage()
{
    // An empty history means no current page, so ShowPage runs its panel pass even if the start
    // page was already showing. A startPage out of range leaves the panels as they are.
    history->Clear();
    ShowPageAt(startPage);
}

void UiPageNavigator::ShowPageNamed(Ref<System::String> pageName)
{
    if (!pages)
        return;
    const int32_t count = pages->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<UiPage> page = pages->get_Item(i);
        // Empty entries are passed over and the first page of that name wins; an unknown name
        // changes nothing.
        if (page && brenic::Strings::Equals(page->name, pageName))
        {
            ShowPage(page);
            return;
        }
    }
}

void UiPageNavigator::ShowPageAt(int32_t index)
{
    // A negative index from scene data is as out of range as one past the end.
    if (pages && index >= 0 && index < pages->get_Count())
        ShowPage(pages->get_Item(index));
}

void UiPageNavigator::ShowPage(Ref<UiPage> page)
{
    if (!page || page == get_CurrentPage())
        return;
    // The push comes before the panel hooks: a UiScreen opened below asks for the page of its own
    // name, and when that is this page the check above ends the call.
    history->Push(page);
    if (!panels)
        return;
    // A page from scene data may come without its list: it shows no panel.
    Ref<System::Collections::Generic::List<int32_t>> shown = page->panelIndices;
    auto onPage = [&](int32_t i) { return shown && shown->Contains(i); };
    const int32_t count = panels->get_Count();
    Ref<PE::Object> self(this);
    // With panels 0 and 1 open and a page listing 1 and 2, this loop closes 0, leaves 1 alone, and
    // the next loop opens 2.
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<UiPanel> panel = panels->get_Item(i);
        if (!onPage(i) && PE::Object::op_Implicit(panel) && panel->IsOpen())
            Close(panel, true);
    }
    for (int32_t j = 0; j < count; ++j)
    {
        Ref<UiPanel> panel = panels->get_Item(j);
        if (onPage(j) && PE::Object::op_Implicit(panel) && !panel->IsOpen())
            OpenBy(self, panel);
    }
}

void UiPageNavigator::Back()
{
    if (history->get_Count() > 0)
        history->Pop();
    if (history->get_Count() == 0)
    {
        ShowPageAt(startPage);
        return;
    }
    // With A below B, the pop above drops B and this one takes A, which ShowPage pushes again.
    // Left on the stack, A would count as current and ShowPage would return without changing the
    // panels.
    ShowPage(history->Pop());
}
} // namespace Marrowtide

using Marrowtide::UiPage;
using Marrowtide::UiPageNavigator;
PLIMO_DESCRIBE(UiPage, kMarrowtideImage, "", "UiPage")
{
    d.Serializable();
    d.Field("name", &UiPage::name, brenic::kFieldPublic)
        .Field("panelIndices", &UiPage::panelIndices, brenic::kFieldPublic);
}

PLIMO_DESCRIBE(UiPageNavigator, kMarrowtideImage, "", "UiPageNavigator")
{
    d.Field("panels", &UiPageNavigator::panels, brenic::kFieldPublic)
        .Field("pages", &UiPageNavigator::pages, brenic::kFieldPublic)
        .Field("openOnStart", &UiPageNavigator::openOnStart, brenic::kFieldPublic)
        .Field("startPage", &UiPageNavigator::startPage, brenic::kFieldPublic)
        .Field("history", &UiPageNavigator::history);
    d.Method("Find", &UiPageNavigator::Find);
    d.Method("get_CurrentPage", &UiPageNavigator::get_CurrentPage);
    d.Method("ShowStartPage", &UiPageNavigator::ShowStartPage);
    d.Method("ShowPageNamed", &UiPageNavigator::ShowPageNamed);
    d.Method("ShowPageAt", &UiPageNavigator::ShowPageAt);
    d.Method("ShowPage", &UiPageNavigator::ShowPage);
    d.Method("Back", &UiPageNavigator::Back);
}
