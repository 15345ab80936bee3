/*
 * Opens and closes panels by way of stacks, page navigators and the screens themselves, and checks
 * the exact order of what they report. Panel hooks and screen events all write lines into one
 * shared list; a test acts, takes the lines out with Take and compares them, so each comparison
 * covers just the steps since the last one. Scene builds the panels, screens, navigators and pages
 * and empties the list at the start. The descriptions at the end make the test classes known to
 * the runtime, which the event handlers need to be found by name.
 */
#include "Game/Interface/BitmapText.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/UiContainer.h"
#include "Game/Interface/UiPageNavigator.h"
#include "Game/Interface/UiPanel.h"
#include "Game/Interface/UiScreen.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Managed/PlimoEngine/Rendering/Mesh.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Panels opened and closed by stacks and page navigators (hook order, owners, pages kept open, the
// history), screens' events, containers passing show and hide down, and the statistics row.

using brenic::Ref;
using Marrowtide::UiElement;
using Marrowtide::UiPage;
using Marrowtide::UiPageNavigator;
using Marrowtide::UiPanel;
using Marrowtide::UiPanelStack;
using Marrowtide::UiScreen;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

namespace GameHudPanelTests
{
// One list for all tests, created on first use. Whatever a test leaves in it stays until Take or
// the next Scene empties it.
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

// The returned std::string is a copy, made before the temporary conversion result is gone.
std::string Utf8(Ref<System::String> text)
{
    return brenic::Strings::ToUtf8(text).c_str();
}

std::string NameOf(Ref<PE::Object> object)
{
    return Utf8(object->get_name());
}

// Writes each hook as "<name> <hook>".
class HookedPanel : public UiPanel
{
    PLIMO_CLASS(HookedPanel, UiPanel)
public:
    // The name comes from the game object, so several panels of this class can be told apart in
    // one list.
    void OnOpening() override { Heard().push_back(NameOf(get_gameObject()) + " opening"); }
    void OnOpened() override { Heard().push_back(NameOf(get_gameObject()) + " opened"); }
    void OnClosing() override { Heard().push_back(NameOf(get_gameObject()) + " closing"); }
    void OnClosed() override { Heard().push_back(NameOf(get_gameObject()) + " closed"); }
};

// Listens to the events of a UiScreen. The handlers are static, so their delegates need no target
// object and one class can serve every screen.
class ScreenLog : public System::Object
{
    PLIMO_CLASS(ScreenLog, System::Object)
public:
    static void OnOpened(Ref<UiScreen> screen)
    {
        Heard().push_back("Opened " + NameOf(screen->get_gameObject()));
    }
    static void OnClosed(Ref<UiScreen> screen)
    {
        Heard().push_back("Closed " + NameOf(screen->get_gameObject()));
    }
};

// Swapping with an empty list hands over the lines and clears the shared list in one step.
std::vector<std::string> Take()
{
    std::vector<std::string> heard;
    heard.swap(Heard());
    return heard;
}

using Lines = std::vector<std::string>;

// Creates the objects of a test and destroys them at its end. Panels start closed, so the first
// opening of each is a real change.
struct Scene
{
    std::vector<Ref<PE::GameObject>> made;
    // Drops lines that an earlier test left behind, which would otherwise turn up in this test's
    // first Take.
    Scene() { Heard().clear(); }
    ~Scene()
    {
        // A child is made after its parent, so going backwards destroys Leaf before Inner and
        // Inner before Outer.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            PE::Object::DestroyImmediate(*it);
    }
    Ref<PE::GameObject> Object(const char* name, Ref<PE::GameObject> parent = nullptr)
    {
        Ref<PE::GameObject> object = NewObject(name);
        if (parent)
            object->get_transform()->set_parent(parent->get_transform());
        made.push_back(object);
        return object;
    }
    // A closed panel whose root is its own element.
    template <typename T = HookedPanel>
    Ref<T> Panel(const char* name, bool withRoot = true)
    {
        // Without a root the panel has nothing to show and IsOpen() stays false, a case that two
        // of the tests ask for.
        Ref<PE::GameObject> object = Object(name);
        Ref<T> panel = object->AddComponent<T>();
        if (withRoot)
        {
            panel->root = object->AddComponent<UiElement>();
            panel->root->SetShown(false);
        }
        return panel;
    }
    Ref<UiScreen> Screen(const char* name)
    {
        // The handlers are looked up by name, so the strings here must match those in the
        // ScreenLog description at the end. A screen is named after its object, which is also how
        // a navigator's page is matched to it.
        Ref<UiScreen> screen = Panel<UiScreen>(name);
        screen->add_Opened(brenic::NewDelegate<UiScreen::ScreenHandler>(
            nullptr, brenic::FindMethod(brenic::ClassOf<ScreenLog>(), "OnOpened", 1)));
        screen->add_Closed(brenic::NewDelegate<UiScreen::ScreenHandler>(
            nullptr, brenic::FindMethod(brenic::ClassOf<ScreenLog>(), "OnClosed", 1)));
        return screen;
    }
    // The order of the panels matters: pages refer to them by their index in this list.
    Ref<UiPageNavigator> Navigator(const char* name, std::initializer_list<Ref<UiPanel>> panels)
    {
        Ref<UiPageNavigator> navigator = Object(name)->AddComponent<UiPageNavigator>();
        navigator->panels = brenic::New<UiPageNavigator::PanelList>();
        navigator->pages = brenic::New<UiPageNavigator::PageList>();
        for (Ref<UiPanel> panel : panels)
            navigator->panels->Add(panel);
        return navigator;
    }
    // Adds the page at the end, so the order of these calls gives the index that ShowPageAt and
    // startPage use. Two pages may have the same name.
    static Ref<UiPage> AddPage(Ref<UiPageNavigator> navigator, const char* name,
                               std::initializer_list<int32_t> indices)
    {
        Ref<UiPage> page = brenic::New<UiPage>();
        page->name = brenic::Strings::FromUtf8(name);
        for (int32_t i : indices)
            page->panelIndices->Add(i);
        navigator->pages->Add(page);
        return page;
    }
};

// Gives a readable text even when no page is open, so a failed comparison does not end in a null
// read.
std::string Current(Ref<UiPageNavigator> navigator)
{
    Ref<UiPage> page = navigator->get_CurrentPage();
    return page ? Utf8(page->name) : "(none)";
}

// The panel on top is the open one. Push closes the old top before it opens the new one, and Pop
// closes the top before it opens the one below again, so two panels of a stack are not open
// together.
TEST(UiPanelStack, PushCoversTheTopAndPopUncoversIt)
{
    Scene scene;
    Ref<UiPanelStack> stack = scene.Object("Stack")->AddComponent<UiPanelStack>();
    Ref<HookedPanel> a = scene.Panel("A");
    Ref<HookedPanel> b = scene.Panel("B");
    stack->Push(a);
    EXPECT_EQ(Take(), (Lines{"A opening", "A opened"})) << "nothing to close on an empty stack";
    EXPECT_TRUE(a->IsOpen());
    // Opening by a stack makes the stack the owner; being covered takes the owner away again.
    EXPECT_TRUE(a->owner == Ref<PE::Object>(stack));
    stack->Push(b);
    EXPECT_EQ(Take(), (Lines{"A closing", "A closed", "B opening", "B opened"}));
    EXPECT_FALSE(a->IsOpen());
    EXPECT_FALSE(a->owner) << "a stack close lets the owner go";
    EXPECT_TRUE(stack->Peek() == Ref<UiPanel>(b));
    stack->Pop();
    EXPECT_EQ(Take(), (Lines{"B closing", "B closed", "A opening", "A opened"}));
    EXPECT_TRUE(a->IsOpen());
    EXPECT_FALSE(b->IsOpen());
    stack->Pop();
    EXPECT_EQ(Take(), (Lines{"A closing", "A closed"})) << "popping the last opens nothing";
    stack->Pop();
    EXPECT_TRUE(Take().empty()) << "popping an empty stack does nothing";
}

// SetOpen(true) has no root to show here and must get by without one.
TEST(UiPanel, WithoutARootItIsNeverOpen)
{
    Scene scene;
    Ref<HookedPanel> panel = scene.Panel("Rootless", false);
    panel->SetOpen(true);
    EXPECT_FALSE(panel->IsOpen());
}

// Changing page compares the two sets of panels. From {0, 1, 3} to {0, 2, 3}, Left (1) closes,
// Right (2) opens and Shared (0) is left as it is. Closings come before openings.
TEST(UiPageNavigator, PagesOpenAndCloseOnlyWhatChanges)
{
    Scene scene;
    Ref<HookedPanel> shared = scene.Panel("Shared");
    Ref<HookedPanel> left = scene.Panel("Left");
    Ref<HookedPanel> right = scene.Panel("Right");
    Ref<HookedPanel> rootless = scene.Panel("Rootless", false);
    Ref<UiPageNavigator> navigator = scene.Navigator("Navigator", {shared, left, right, rootless});
    Scene::AddPage(navigator, "One", {0, 1, 3});
    Ref<UiPage> two = Scene::AddPage(navigator, "Two", {0, 2, 3});
    // A second page of the same name with different panels: if the lookup picked this one, Left
    // would be open instead of Right.
    Scene::AddPage(navigator, "Two", {1});

    navigator->ShowPageAt(0);
    EXPECT_EQ(Take(), (Lines{"Shared opening", "Shared opened", "Left opening", "Left opened",
                             "Rootless opening", "Rootless opened"}));
    navigator->ShowPageNamed(brenic::Strings::FromUtf8("Two"));
    // The shared panel stays without hooks; the rootless one is never open, so it opens again.
    EXPECT_EQ(Take(), (Lines{"Left closing", "Left closed", "Right opening", "Right opened",
                             "Rootless opening", "Rootless opened"}));
    EXPECT_TRUE(navigator->get_CurrentPage() == two) << "two pages of one name: the first";
    EXPECT_TRUE(left->owner == Ref<PE::Object>(navigator)) << "a navigator close keeps the owner";
    EXPECT_TRUE(shared->IsOpen() && right->IsOpen() && !left->IsOpen());

    navigator->ShowPage(two);
    EXPECT_TRUE(Take().empty()) << "the current page again: no hooks";
    // An unknown name, the index one past the three pages and a negative index must all be
    // ignored: no hooks, and the current page stays.
    navigator->ShowPageNamed(brenic::Strings::FromUtf8("Missing"));
    navigator->ShowPageAt(3);
    navigator->ShowPageAt(-1);
    EXPECT_TRUE(Take().empty());
    // The entries are One and the first Two. Showing the current page again has added none either.
    EXPECT_EQ(navigator->history->get_Count(), 2) << "neither adds history";
}

// The history starts with PageB and grows to PageB, PageA, Both. Back drops the last entry and
// shows the one before it, but does not go below a single entry.
TEST(UiPageNavigator, BackReturnsThroughTheHistoryToTheStartPage)
{
    Scene scene;
    Ref<HookedPanel> a = scene.Panel("A");
    Ref<HookedPanel> b = scene.Panel("B");
    Ref<UiPageNavigator> navigator = scene.Navigator("Navigator", {a, b});
    Scene::AddPage(navigator, "PageA", {0});
    Scene::AddPage(navigator, "PageB", {1});
    Scene::AddPage(navigator, "Both", {0, 1});
    navigator->startPage = 1;
    navigator->openOnStart = true;
    // One frame lets the navigator's own start-up run, which opens the page at startPage.
    RunFrames(1);
    EXPECT_EQ(Current(navigator), "PageB") << "opened on start";
    navigator->ShowPageAt(0);
    navigator->ShowPageAt(2);
    EXPECT_EQ(navigator->history->get_Count(), 3);
    // Throws away the hooks of the three page changes so far, so the next check sees those of Back
    // alone.
    Take();
    navigator->Back();
    EXPECT_EQ(Current(navigator), "PageA");
    // Both and PageA share panel A, so leaving Both closes B and A gets no hooks.
    EXPECT_EQ(Take(), (Lines{"B closing", "B closed"}));
    EXPECT_EQ(navigator->history->get_Count(), 2);
    navigator->Back();
    EXPECT_EQ(Current(navigator), "PageB");
    navigator->Back();
    EXPECT_EQ(Current(navigator), "PageB") << "one page left: the start page";
    EXPECT_EQ(navigator->history->get_Count(), 1);
    // Brings the history back to two entries, so that the count of one below shows that
    // ShowStartPage cleared it.
    navigator->ShowPageAt(0);
    navigator->ShowStartPage();
    EXPECT_EQ(navigator->history->get_Count(), 1) << "the start page clears the history";

    // Navigators are found by the name of their game object, and an unknown name gives null.
    EXPECT_TRUE(UiPageNavigator::Find(brenic::Strings::FromUtf8("Navigator")) == navigator);
    EXPECT_FALSE(UiPageNavigator::Find(brenic::Strings::FromUtf8("Nowhere")));
}

// The pages carry the names of the screens' objects. That is how a screen that opens can turn a
// navigator to the page that belongs to it.
TEST(UiScreen, OpenedTurnsTheOwningOrNamedNavigatorToItsPage)
{
    Scene scene;
    Ref<UiScreen> menu = scene.Screen("Menu");
    Ref<UiScreen> options = scene.Screen("Options");
    Ref<UiPageNavigator> navigator = scene.Navigator("Navigator", {menu, options});
    Scene::AddPage(navigator, "Menu", {0});
    Scene::AddPage(navigator, "Options", {1});
    navigator->ShowPageAt(0);
    EXPECT_EQ(Take(), (Lines{"Opened Menu"}));
    navigator->ShowPageAt(1);
    EXPECT_EQ(Take(), (Lines{"Closed Menu", "Opened Options"}));

    // Opened by a stack, the screen asks the navigator it names.
    Ref<UiPanelStack> stack = scene.Object("Stack")->AddComponent<UiPanelStack>();
    // Not set until now, because the page changes above were made by the navigator itself. The
    // stack knows nothing of pages, so the screen needs this reference to get its page shown.
    menu->navigator = navigator;
    stack->Push(menu);
    EXPECT_EQ(Current(navigator), "Menu");
    // Opening Menu turns the navigator, which closes Options. Menu is already being opened by the
    // stack and must not raise its event a second time.
    EXPECT_EQ(Take(), (Lines{"Closed Options", "Opened Menu"}));
    EXPECT_TRUE(menu->owner == Ref<PE::Object>(stack));
}

// A screen's own show and close go through its navigator, which turns its layer and raises each event
// once (a listener counting closes would otherwise hear two); without a navigator, or with none of its
// pages named for the screen, only the event comes and the layer stays.
TEST(UiScreen, ShowAndCloseThroughTheNavigatorRaiseEachEventOnce)
{
    // Four situations: Hub has a page but is not among the navigator's panels, Chest has both,
    // Unpaged is a panel without a page, and Alone has no navigator at all.
    Scene scene;
    Ref<UiScreen> hub = scene.Screen("Hub");
    Ref<UiScreen> chest = scene.Screen("Chest");
    Ref<UiScreen> unpaged = scene.Screen("Unpaged");
    Ref<UiScreen> alone = scene.Screen("Alone");
    Ref<UiPageNavigator> navigator = scene.Navigator("Navigator", {chest, unpaged});
    // The Hub page holds no panels, so going back to it adds no lines, and those read after a
    // close belong to the screen that was closed.
    Scene::AddPage(navigator, "Hub", {});
    Scene::AddPage(navigator, "Chest", {0});
    navigator->ShowStartPage();
    // Alone is left out on purpose and keeps a null navigator.
    for (Ref<UiScreen> screen : {hub, chest, unpaged})
        screen->navigator = navigator;
    Take();

    chest->ShowThroughNavigator();
    EXPECT_TRUE(chest->IsOpen());
    EXPECT_EQ(Current(navigator), "Chest");
    EXPECT_EQ(Take(), (Lines{"Opened Chest"}));
    // Shown again while open: the event again, the page stays.
    chest->ShowThroughNavigator();
    EXPECT_EQ(Take(), (Lines{"Opened Chest"}));
    // Turns the navigator back to Hub, and the change of page is what closes Chest. The event
    // comes from that closing and must not be raised again by the call itself.
    chest->CloseThroughNavigator();
    EXPECT_FALSE(chest->IsOpen());
    EXPECT_EQ(Current(navigator), "Hub");
    EXPECT_EQ(Take(), (Lines{"Closed Chest"}));
    // Closed when it is not open: only the event.
    chest->CloseThroughNavigator();
    EXPECT_EQ(Current(navigator), "Hub");
    EXPECT_EQ(Take(), (Lines{"Closed Chest"}));

    // Neither screen can be matched to a page, so IsOpen() stays false although the Opened event
    // is raised, and the navigator remains on Hub.
    for (Ref<UiScreen> screen : {unpaged, alone})
    {
        screen->ShowThroughNavigator();
        EXPECT_FALSE(screen->IsOpen()) << NameOf(screen->get_gameObject());
        screen->CloseThroughNavigator();
        EXPECT_EQ(Take(), (Lines{"Opened " + NameOf(screen->get_gameObject()), "Closed " + NameOf(screen->get_gameObject())}));
    }
    EXPECT_EQ(Current(navigator), "Hub");
}

// Leaf sits two levels below the container that is switched, so the call has to pass through Inner
// to reach it. Plain has no UiElement and keeps layer 0.
TEST(UiContainer, ShowAndHideReachNestedChildren)
{
    Scene scene;
    Ref<PE::GameObject> outer = scene.Object("Outer");
    Ref<M::UiContainer> container = outer->AddComponent<M::UiContainer>();
    Ref<PE::GameObject> inner = scene.Object("Inner", outer);
    inner->AddComponent<M::UiContainer>();
    Ref<PE::GameObject> leaf = scene.Object("Leaf", inner);
    leaf->AddComponent<UiElement>();
    Ref<PE::GameObject> plain = scene.Object("Plain", outer);
    container->SetShown(false);
    EXPECT_EQ(outer->get_layer(), UiElement::kHiddenLayer);
    EXPECT_EQ(inner->get_layer(), UiElement::kHiddenLayer);
    EXPECT_EQ(leaf->get_layer(), UiElement::kHiddenLayer);
    EXPECT_EQ(plain->get_layer(), 0) << "a child without an element is left alone";
    container->SetShown(true);
    EXPECT_EQ(leaf->get_layer(), UiElement::kShownLayer);
    EXPECT_TRUE(container->IsShown());
}

// The first three fractions are exact in binary and give real ties: 12.5 goes to 12, 37.5 to 38
// and 62.5 to 62, the even neighbour each time. Rounding halves up would print 13% and 63%.
TEST(UiStatRow, ValuesAndAPercentageRoundedToEven)
{
    Scene scene;
    Ref<M::UiStatRow> row = scene.Object("Row")->AddComponent<M::UiStatRow>();
    // The label shares its object with the mesh filter and the bitmap text, which are added before
    // it.
    auto label = [&](const char* name)
    {
        Ref<PE::GameObject> object = scene.Object(name);
        object->AddComponent<PE::MeshFilter>();
        object->AddComponent<M::BitmapText>();
        return object->AddComponent<M::TextLabel>();
    };
    row->nameLabel = label("Name");
    row->valueLabel = label("Value");
    row->percentLabel = label("Percent");
    row->extraLabel = label("Extra");
    row->orderSource = scene.Object("Order")->AddComponent<UiElement>();
    // The row has no order set on it here; it has to report the one of its orderSource.
    row->orderSource->SetOrder(7);
    EXPECT_EQ(row->GetOrder(), row->orderSource->GetOrder());
    struct Case
    {
        float fraction;
        const char* percent;
    };
    for (const Case c : {Case{0.125f, "12%"}, Case{0.375f, "38%"}, Case{0.625f, "62%"}, Case{0.0f, "0%"}})
    {
        // The 12 ends up in the value label and the -3, sign included, in the extra label.
        row->SetValues(brenic::Strings::FromUtf8("Hits"), 12, -3, c.fraction);
        EXPECT_EQ(Utf8(row->percentLabel->get_Text()), c.percent) << c.fraction;
    }
    EXPECT_EQ(Utf8(row->nameLabel->get_Text()), "Hits");
    EXPECT_EQ(Utf8(row->valueLabel->get_Text()), "12");
    EXPECT_EQ(Utf8(row->extraLabel->get_Text()), "-3");
}
} // namespace GameHudPanelTests

using GameHudPanelTests::HookedPanel;
using GameHudPanelTests::ScreenLog;
PLIMO_DESCRIBE(HookedPanel, kGameUnitTestImage, "GameHudPanelTests", "HookedPanel")
{
    d.Method("OnOpening", &HookedPanel::OnOpening);
}

// The delegates in Scene::Screen find their handlers through these entries. Renaming one here
// without changing the string there would leave the lookup without a match.
PLIMO_DESCRIBE(ScreenLog, kGameUnitTestImage, "GameHudPanelTests", "ScreenLog")
{
    d.Method("OnOpened", &ScreenLog::OnOpened);
    d.Method("OnClosed", &ScreenLog::OnClosed);
}
