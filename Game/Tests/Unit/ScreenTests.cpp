/*
 * Checks the item screens and the small widgets around them by building each from parts, tapping
 * its buttons and reading back labels, lists and events. A Kit owns the objects of one case and
 * assembles slots, panes and whole screens; items come from ItemRow tables. Events reach static
 * handlers that write to one shared log, which Take reads and empties. The cases build the parts
 * first, run a frame so that start-up work is done, then show the items and tap. A selected button
 * stands for a disabled one throughout, so many checks read get_Selected.
 */
#include "Game/Core/DistanceComparer.h"
#include "Game/Interface/BitmapText.h"
#include "Game/Interface/FillBarMesh.h"
#include "Game/Interface/MeshToggle.h"
#include "Game/Interface/NineSliceMesh.h"
#include "Game/Interface/PanelMesh.h"
#include "Game/Interface/Screens/ButtonGroup.h"
#include "Game/Interface/Screens/ExchangeScreen.h"
#include "Game/Interface/Screens/InfoLine.h"
#include "Game/Interface/Screens/InventoryScreen.h"
#include "Game/Interface/Screens/InventorySlot.h"
#include "Game/Interface/Screens/ItemDetailsPanel.h"
#include "Game/Interface/Screens/ItemPane.h"
#include "Game/Interface/Screens/PanelAnimator.h"
#include "Game/Interface/Screens/QuantityDialog.h"
#include "Game/Interface/Screens/ScreenTexts.h"
#include "Game/Interface/Screens/TradeScreen.h"
#include "Game/Interface/Screens/TransferScreen.h"
#include "Game/Interface/SliceMeshFactory.h"
#include "Game/Interface/StatsWidget.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/TextPanel.h"
#include "Game/Interface/UiButton.h"
#include "Game/Interface/UiButtonVisual.h"
#include "Game/Interface/UiFrameSet.h"
#include "Game/Interface/UiIconVisuals.h"
#include "Game/Interface/UiPageNavigator.h"
#include "Game/Interface/UiSlider.h"
#include "Game/Interface/UiTouch.h"
#include "Game/Interface/UiVisualLink.h"
#include "Game/Items/Item.h"
#include "Game/Tests/Scripts/ButtonTap.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/Tests/Unit/SceneLines.h"
#include "Managed/PlimoEngine/Animation/AnimationCurve.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"
#include "Managed/PlimoEngine/Rendering/Mesh.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Testing/HeldRefs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The inventory screen's pages, choice and details, the trade screen's taps, split stacks and deal rule,
// and the quantity dialog, on screens put together from their widgets as a scene would hold them.

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;
using MarrowtideTests::TapButtonCentre;
namespace ST = Marrowtide::ScreenTexts;

namespace GameScreenTests
{
using ItemList = System::Collections::Generic::List<Ref<M::Item>>;

// One log for all handlers, kept in a function because the handlers are static. It lives on
// between cases, so the Kit clears it first.
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

// Returns a copy that no longer depends on the converted temporary, so it can be compared or
// stored freely.
std::string Utf8(Ref<System::String> text)
{
    return brenic::Strings::ToUtf8(text).c_str();
}

// Each handler writes one short line with the value that matters, so a case can compare a whole
// sequence of events with a list of strings. The methods must be static, since the listeners are
// made without a target object.
class ScreenEvents : public System::Object
{
    PLIMO_CLASS(ScreenEvents, System::Object)
public:
    // The index counts through the whole item list, not the slots of the page: slot 2 on the
    // second page of four is 6.
    static void OnSelection(Ref<M::InventoryScreen>, int32_t index)
    {
        Heard().push_back("Selected " + std::to_string(index));
    }
    static void OnConfirmed(Ref<M::QuantityDialog>, int32_t value)
    {
        Heard().push_back("Quantity " + std::to_string(value));
    }
    // The flag that comes with the value is dropped, so the log shows that a change was reported
    // and its value.
    static void OnSlider(Ref<M::UiSlider>, int32_t value, bool)
    {
        Heard().push_back("Slider " + std::to_string(value));
    }
    // Reads the count when the event is raised. A unit split off a stack of five is therefore
    // logged as "Shells 1", which tells it from the stack itself.
    static void OnTransfer(Ref<M::TransferScreen>, Ref<M::Item> item)
    {
        Heard().push_back(Utf8(item->get_gameObject()->get_name()) + " " + std::to_string(item->get_Count()));
    }
    static void OnExchange(Ref<M::UiScreen>)
    {
        Heard().push_back("Exchange");
    }
    // The index is the button's place in the row at the time of the tap, and -1 for a button that
    // has left it.
    static void OnGroup(Ref<M::ButtonGroup>, int32_t index)
    {
        Heard().push_back("Group " + std::to_string(index));
    }
};

// Finds the handler by name and parameter count and binds it with no target. The name must be
// listed in the method table at the end of the file, and D must take the same parameters as the
// handler.
template <typename D>
Ref<D> Listener(const char* method, int arguments)
{
    return brenic::NewDelegate<D>(nullptr, brenic::FindMethod(brenic::ClassOf<ScreenEvents>(), method, arguments));
}

// Moves the lines out and leaves the log empty. Some cases call it just to drop events that they
// do not check.
std::vector<std::string> Take()
{
    std::vector<std::string> heard;
    heard.swap(Heard());
    return heard;
}

// One item as a line of a table. The cases fill it by position, as in {"Shells", true, 5, 1, 0.1f,
// 0}, so changing the order of the fields would change what these tables mean.
struct ItemRow
{
    const char* name;
    bool stackable;
    int32_t count;
    int32_t value;
    float weight;
    // Selects the action that the inventory offers: 1 is put on and taken off, 2 is used, and 0
    // has no enabled action.
    int32_t kind;
};

// Objects of one case; destroyed at its end, newest first. Held where the collector looks: a case may
// destroy one of them, and then nothing else keeps its wrapper alive until the check at the end.
struct Kit
{
    brenic::HeldRefs<PE::GameObject> made;
    // Parent of the items that MakeItem creates.
    Ref<PE::GameObject> holder;

    // The log is cleared before anything is built. The holder is the first object made, so it is
    // destroyed last, after the items beneath it.
    Kit()
    {
        Heard().clear();
        holder = Object("Holder");
    }
    ~Kit()
    {
        // The index is unsigned, so it is tested before it is lowered: the body runs for size - 1
        // down to 0, and not at all for an empty list. The conversion to bool is false for an
        // object that the case has already destroyed, which is then skipped.
        for (size_t i = made.size(); i-- > 0;)
            if (PE::Object::op_Implicit(made[i]))
                PE::Object::DestroyImmediate(made[i]);
    }
    // Objects are recorded before components are added to them, so clean-up also covers a case
    // that stops halfway.
    Ref<PE::GameObject> Object(const char* name)
    {
        Ref<PE::GameObject> object = NewObject(name);
        made.push_back(object);
        return object;
    }
    // Text and label are on one object, which lets Details fetch the BitmapText through the
    // label's object.
    Ref<M::TextLabel> Label(const char* name)
    {
        Ref<PE::GameObject> object = Object(name);
        object->AddComponent<M::BitmapText>();
        return object->AddComponent<M::TextLabel>();
    }
    // B may be a type derived from UiButton, which is how slots are made here. The height can be
    // set because the details panel stacks its buttons by it.
    template <typename B = M::UiButton>
    Ref<B> Button(const char* name, float height = 40.0f)
    {
        Ref<B> button = Object(name)->AddComponent<B>();
        button->width = 40.0f;
        button->height = height;
        return button;
    }
    // The visual has to be a UiItemSlotVisual, since showing an item needs one. The marker case
    // makes a slot with another visual on purpose to see that fail.
    Ref<M::InventorySlot> Slot(const char* name)
    {
        Ref<M::InventorySlot> slot = Button<M::InventorySlot>(name);
        slot->visual = slot->get_gameObject()->AddComponent<M::UiItemSlotVisual>();
        return slot;
    }
    // Slots are named by prefix and position, such as Own0 and Own1. The order in the array is the
    // order in which a page fills them.
    Ref<brenic::Array<Ref<M::InventorySlot>>> Slots(int32_t count, const char* prefix)
    {
        Ref<brenic::Array<Ref<M::InventorySlot>>> slots = brenic::NewArrayOf<Ref<M::InventorySlot>>(count);
        for (int32_t i = 0; i < count; ++i)
            (*slots)[i] = Slot((std::string(prefix) + std::to_string(i)).c_str());
        return slots;
    }
    // Name, short name and title are all the row's name, so a case may look for it wherever a
    // screen prints one. The count is written as given and not limited to maxCount, so rows for
    // stacks should stay at 5 or below.
    Ref<M::Item> MakeItem(const ItemRow& row)
    {
        Ref<PE::GameObject> object = Object(row.name);
        // The items share one parent that is no part of a screen.
        object->get_transform()->set_parent(holder->get_transform());
        Ref<M::Item> item = object->AddComponent<M::Item>();
        item->stackable = row.stackable;
        // A stack holds up to 5 units, anything else exactly 1.
        item->maxCount = row.stackable ? 5 : 1;
        item->count = row.count;
        item->unitValue = row.value;
        item->unitWeight = row.weight;
        item->kind = row.kind;
        item->shortName = brenic::Strings::FromUtf8(row.name);
        item->title = brenic::Strings::FromUtf8(row.name);
        item->description = brenic::Strings::FromUtf8("A thing.");
        return item;
    }
    // The list keeps the order of the rows, so a row's position is also the item's index in the
    // checks.
    Ref<ItemList> Items(const std::vector<ItemRow>& rows)
    {
        Ref<ItemList> list = brenic::New<ItemList>();
        for (const ItemRow& row : rows)
            list->Add(MakeItem(row));
        return list;
    }
    // The parentheses matter: they ask for count copies of one row. None of the items stacks, so a
    // count of 10 fills ten slots.
    Ref<ItemList> Plain(int32_t count)
    {
        std::vector<ItemRow> rows(static_cast<size_t>(count), ItemRow{"Plain", false, 1, 1, 1.0f, 0});
        return Items(rows);
    }
    // The height is what the details panel uses to stack the line, so the layout case works with
    // the value passed here.
    Ref<M::InfoLine> Line(const char* name, float height)
    {
        Ref<M::InfoLine> line = Object(name)->AddComponent<M::InfoLine>();
        line->label = Label("LineLabel");
        line->height = height;
        return line;
    }
    // Builds the details panel with round measures, so that the layout case can be worked out by
    // hand: the header at y 100, a stats block of 20, lines of 10, buttons of 30, a spacing of 5
    // and a margin of 10.
    Ref<M::ItemDetailsPanel> Details()
    {
        Ref<PE::GameObject> object = Object("Details");
        Ref<M::ItemDetailsPanel> details = object->AddComponent<M::ItemDetailsPanel>();
        details->anchor = Object("DetailsAnchor")->AddComponent<M::UiElement>();
        // The place the panel returns to when it shows something; clearing it moves the anchor
        // elsewhere, which the layout case checks through x.
        details->restPosition = PE::Vector3::New(7.0f, 8.0f, 0.0f);
        details->titleLabel = Label("Title");
        details->header = Object("Header")->AddComponent<M::UiFrameSet>();
        details->header->SetLocalPosition(0.0f, 100.0f, 0.0f);
        details->stats = Object("Stats")->AddComponent<M::StatsWidget>();
        details->stats->textLabel = Label("StatsText");
        details->stats->numberLabel = Label("StatsNumber");
        details->stats->height = 20.0f;
        Ref<M::TextPanel> text = Object("Description")->AddComponent<M::TextPanel>();
        text->label = Label("DescriptionLabel");
        // The same BitmapText that the label writes to, so the panel measures the text that is
        // shown.
        text->text = text->label->get_gameObject()->GetComponent<M::BitmapText>();
        text->anchor = Object("DescriptionAnchor")->AddComponent<M::UiElement>();
        text->background = Object("DescriptionBack")->AddComponent<M::PanelMesh>();
        text->margin = 30.0f;
        details->description = text;
        details->weightLine = Line("Weight", 10.0f);
        details->extraLine = Line("Extra", 10.0f);
        details->buttons = brenic::NewArrayOf<Ref<M::UiButton>>(2);
        (*details->buttons)[0] = Button("DetailsUse", 30.0f);
        (*details->buttons)[1] = Button("DetailsDrop", 30.0f);
        (*details->buttons)[1]->SetLocalPosition(50.0f, 0.0f, 0.0f);
        Ref<PE::GameObject> back = Object("Background");
        back->AddComponent<PE::MeshFilter>();
        details->background = back->AddComponent<M::NineSliceMesh>();
        // The width is kept by the layout, while the height of 1 is a starting value that it
        // replaces.
        details->background->set_Size(PE::Vector2::New(200.0f, 1.0f));
        details->backgroundAnchor = Object("BackgroundAnchor")->AddComponent<M::UiElement>();
        details->spacing = 5.0f;
        details->margin = 10.0f;
        details->anchorOffsetY = -4.0f;
        details->visible = true;
        return details;
    }
    // Puts a full inventory screen together. The slot count is the page size, so together with the
    // number of items it decides how many pages a case sees.
    Ref<M::InventoryScreen> Inventory(int32_t slotCount)
    {
        Ref<PE::GameObject> object = Object("Inventory");
        Ref<M::InventoryScreen> screen = object->AddComponent<M::InventoryScreen>();
        screen->root = object->AddComponent<M::UiElement>();
        screen->primaryButton = Button("Use");
        screen->secondaryButton = Button("Drop");
        screen->previousButton = Button("Previous");
        screen->nextButton = Button("Next");
        screen->actionLabel = Label("Action");
        screen->pageLabel = Label("Page");
        screen->loadLabel = Label("Load");
        screen->details = Details();
        screen->slots = Slots(slotCount, "Slot");
        // Attached before any items are set, so the first automatic choice is logged as well.
        screen->add_SelectionChanged(Listener<M::InventoryScreen::ItemHandler>("OnSelection", 2));
        return screen;
    }
    // The pane's name is also the prefix of its slots. A pane by itself reports nothing to the
    // log; the screens that hold it decide what a tap means.
    Ref<M::ItemPane> Pane(const char* name, int32_t slotCount)
    {
        Ref<M::ItemPane> pane = Object(name)->AddComponent<M::ItemPane>();
        pane->slots = Slots(slotCount, name);
        pane->previousButton = Button("PanePrevious");
        pane->nextButton = Button("PaneNext");
        pane->pageLabel = Label("PanePage");
        return pane;
    }
    // Four panes of the same size: the party's own items, the trader's wares and the two sides of
    // the deal. A case passes 2 slots when it needs a second page with few items.
    Ref<M::TradeScreen> Trade(int32_t slotCount = 4)
    {
        Ref<PE::GameObject> object = Object("Trade");
        Ref<M::TradeScreen> screen = object->AddComponent<M::TradeScreen>();
        screen->root = object->AddComponent<M::UiElement>();
        screen->confirmButton = Button("Confirm");
        screen->titleLabel = Label("TradeTitle");
        screen->messageLabel = Label("Message");
        screen->loadLabel = Label("TradeLoad");
        // The deal indicator is a fill bar, and its mesh components go on the same object ahead of
        // it.
        Ref<PE::GameObject> deal = Object("Deal");
        deal->AddComponent<PE::MeshFilter>();
        deal->AddComponent<M::FillBarMesh>();
        screen->dealIndicator = deal->AddComponent<M::FillBar>();
        screen->ownPane = Pane("Own", slotCount);
        screen->traderPane = Pane("Wares", slotCount);
        screen->offeredPane = Pane("Offered", slotCount);
        screen->requestedPane = Pane("Asked", slotCount);
        return screen;
    }
};

// Writes the counts in list order with single spaces, so "1 1 2" is three entries of which the
// last is a stack of two.
std::string Counts(Ref<ItemList> list)
{
    std::string line;
    for (int32_t i = 0; i < list->get_Count(); ++i)
        line += (i ? " " : "") + std::to_string(list->get_Item(i)->get_Count());
    return line;
}

// The own pane's view: the stock without the offered items.
std::string OwnView(Ref<M::TradeScreen> trade)
{
    // ItemAt counts k over the items still visible, leaving out the offered ones, and gives null
    // past the last. That null ends the loop, so no separate length is needed.
    std::string line;
    for (int32_t k = 0; Ref<M::Item> item = M::ItemPane::ItemAt(k, trade->ownStock, trade->offered); ++k)
        line += (k ? " " : "") + std::to_string(item->get_Count());
    return line;
}
} // namespace GameScreenTests

using namespace GameScreenTests;

TEST(GameScreens, PagingRuleAndTenths)
{
    struct Case
    {
        int32_t count;
        int32_t pages;
    };
    // Pages are rounded up, and there is at least one: 4 items still fit on one page of 4, 5 need
    // a second, and 0 items show one empty page.
    for (const Case& c : {Case{0, 1}, Case{4, 1}, Case{5, 2}, Case{10, 3}, Case{9, 3}})
        EXPECT_EQ(ST::PageCount(c.count, 4), c.pages) << c.count << " items";
    // The second decimal is cut off, not rounded: 12.37 reads 12.3. A whole number still shows its
    // tenth.
    EXPECT_EQ(Utf8(ST::FormatTenths(12.37f)), "12.3");
    EXPECT_EQ(Utf8(ST::FormatTenths(0.5f)), "0.5");
    EXPECT_EQ(Utf8(ST::FormatTenths(30.0f)), "30.0");
}

// Ten items on four slots: three pages, the page buttons disabled at the ends, slots past the items
// empty, events with the absolute index; new items keep the page while it exists.
TEST(GameScreens, InventoryPagesAndChoosesAcrossPages)
{
    Kit kit;
    Ref<M::InventoryScreen> screen = kit.Inventory(4);
    RunFrames(1);
    Ref<ItemList> items = kit.Plain(10);
    screen->SetItems(items, brenic::New<ItemList>());
    EXPECT_EQ(Utf8(screen->pageLabel->get_Text()), "1/3");
    EXPECT_TRUE(screen->previousButton->get_Selected());
    EXPECT_FALSE(screen->nextButton->get_Selected());
    // The log also shows that setting the items raised one event and not one per slot.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Selected 0"})) << "no choice yet picks the first slot";

    TapButtonCentre(screen->nextButton);
    TapButtonCentre(Ref<M::UiButton>((*screen->slots)[2]));
    // The second page starts at item 4. Turning to it keeps the first slot chosen, which reports
    // 4, and a tap on slot 2 reports 4 + 2 = 6.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Selected 4", "Selected 6"}));
    EXPECT_FALSE(screen->primaryButton->get_Selected());

    // The last page holds items 8 and 9, so slots 0 and 1 are filled and slots 2 and 3 are empty.
    TapButtonCentre(screen->nextButton);
    EXPECT_EQ(Utf8(screen->pageLabel->get_Text()), "3/3");
    EXPECT_TRUE(screen->nextButton->get_Selected());
    EXPECT_FALSE(screen->previousButton->get_Selected());
    EXPECT_FALSE((*screen->slots)[1]->get_Selected());
    EXPECT_TRUE((*screen->slots)[2]->get_Selected()) << "a slot with no item takes no touches";
    // The chosen slot 2 has no item on this page, so the choice has to move; what that reports is
    // not the subject here and is dropped.
    Take();

    // Five items have no third page: the last one stays, and the choice is clamped to its one item.
    screen->Select(1);
    Take();
    // The screen stood on the third page with slot 1 chosen. Five items leave two pages, and the
    // last one holds item 4 alone.
    screen->SetItems(kit.Plain(5), brenic::New<ItemList>());
    EXPECT_EQ(Utf8(screen->pageLabel->get_Text()), "2/2");
    // The screen's own choice is the slot on the page, here 0, while the event carries the index
    // in the list, 1 * 4 + 0 = 4.
    EXPECT_EQ(screen->get_Selected(), 0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Selected 4"}));
}

// With no items nothing is chosen: both actions disabled and the details cleared, where the clamp to the
// empty page would have chosen slot 0.
TEST(GameScreens, EmptyInventoryChoosesNothing)
{
    Kit kit;
    Ref<M::InventoryScreen> screen = kit.Inventory(4);
    RunFrames(1);
    screen->SetItems(kit.Plain(1), brenic::New<ItemList>());
    // Fills the details first; without this the check that they are cleared would pass on a panel
    // that never held anything.
    screen->ShowDetails(screen->items->get_Item(0), true, 0);
    ASSERT_FALSE(screen->details->get_Empty());
    Take();

    screen->SetItems(brenic::New<ItemList>(), brenic::New<ItemList>());
    // -1 stands for no choice, which is different from the first slot, 0.
    EXPECT_EQ(screen->get_Selected(), -1);
    EXPECT_TRUE(screen->primaryButton->get_Selected());
    EXPECT_TRUE(screen->secondaryButton->get_Selected());
    EXPECT_TRUE(screen->details->get_Empty());
    EXPECT_FALSE(screen->details->anchor->IsShown());
    EXPECT_EQ(Utf8(screen->pageLabel->get_Text()), "1/1");
    EXPECT_TRUE(screen->previousButton->get_Selected());
    EXPECT_TRUE(screen->nextButton->get_Selected());
    // Losing the choice raises no event, so a listener never receives -1 here.
    EXPECT_TRUE(Take().empty());
}

// The marker shows only on a filled slot that is marked; emptying the slot hides it.
TEST(GameScreens, SlotMarkerFollowsMarkAndEmptiness)
{
    Kit kit;
    Ref<M::InventorySlot> slot = kit.Slot("Slot");
    Ref<M::UiItemSlotVisual> content = slot->get_Content();
    // The marker and the background are wired by hand, as Slot makes a visual without them.
    content->marker = kit.Object("Marker")->AddComponent<M::UiElement>();
    Ref<PE::GameObject> back = kit.Object("Back");
    back->AddComponent<M::PanelMesh>()->SetMesh(M::SliceMeshFactory::CreateQuad());
    content->background = back->AddComponent<M::UiVisualLink>();
    // The green parts, 0.3 and 0.8, differ clearly, so the check below can tell the normal colour
    // from the selected one by that part alone.
    content->normalColor = PE::Color::New(0.5f, 0.3f, 0.1f, 1.0f);
    content->selectedColor = PE::Color::New(1.0f, 0.8f, 0.0f, 1.0f);
    // The slot has to be shown first, since a hidden one keeps its marker hidden, as the end of
    // the case confirms.
    slot->SetShown(true);
    Ref<ItemList> items = kit.Items({{"Knife", false, 1, 1, 1.0f, 1}, {"Shells", true, 4, 1, 0.1f, 0}});
    slot->ShowItem(items->get_Item(0), true);
    EXPECT_TRUE(content->marker->IsShown());
    slot->SetEmpty(true);
    EXPECT_FALSE(content->marker->IsShown()) << "an empty slot is selected";
    EXPECT_TRUE(slot->get_Selected()) << "and takes no touch";
    // An empty slot is selected to keep touches away, but its background must not take the colour
    // of a chosen one. Exact comparison is fine because the colour is copied from the field.
    EXPECT_EQ(content->background->get_Color().g, 0.3f) << "but it reads as empty, not as the choice";
    slot->SetEmpty(false);
    // The mark set by ShowItem outlasts the empty state: filling the slot again brings the marker
    // back without a new ShowItem.
    EXPECT_TRUE(content->marker->IsShown());
    slot->ShowItem(items->get_Item(1), false);
    EXPECT_FALSE(content->marker->IsShown());
    slot->SetShown(false);
    slot->ShowItem(items->get_Item(0), true);
    EXPECT_FALSE(content->marker->IsShown()) << "a hidden slot shows no marker";
    // A slot whose visual is of another kind cannot show an item.
    Ref<M::InventorySlot> plain = kit.Button<M::InventorySlot>("Plain");
    // ShowItem needs the item visual and casts to it, so a plain button visual raises the cast
    // error instead of drawing nothing.
    plain->visual = plain->get_gameObject()->AddComponent<M::UiButtonVisual>();
    EXPECT_EQ(RaisedName([&] { plain->ShowItem(items->get_Item(0), false); }), "System.InvalidCastException");
}

TEST(GameScreens, DetailsActionByKind)
{
    struct Case
    {
        int32_t kind;
        bool marked;
        bool allowed;
        int32_t bonus;
        const char* action;
        bool disabled;
        const char* extra;
    };
    // The action names and bonus formats are the scene's lines; the table's words stand out from the keys.
    const SceneLines lines({{"Use", "Drink"}, {"Unequip", "Take off"}, {"Equip", "Put on"},
                            {"EquippedBonus", "Bonus +{0}"}, {"WearBonus", "Wear for +{0}"}, {"UseBonus", "Restores {0}"}});
    // The rows pair a kind with mark, permission and bonus. Kind 0 stays disabled and hides even a
    // bonus of 3. A marked kind 1 can be taken off; an unmarked one needs permission to be put on.
    // Kind 2 without permission is disabled yet still tells its bonus. A bonus of 0 gives no extra
    // line, and otherwise the number takes the place of {0}, so 4 reads "Restores 4".
    const Case cases[] = {
        {0, false, true, 3, "Drink", true, ""},
        {1, true, true, 3, "Take off", false, "Bonus +3"},
        {1, false, true, 3, "Put on", false, "Wear for +3"},
        {1, false, false, 0, "Put on", true, ""},
        {2, false, true, 4, "Drink", false, "Restores 4"},
        {2, false, false, 4, "Drink", true, "Restores 4"},
    };
    // One kit and one screen serve all rows, so a label or a button state left over from the row
    // before would show up as a failure.
    Kit kit;
    Ref<M::InventoryScreen> screen = kit.Inventory(2);
    RunFrames(1);
    for (const Case& c : cases)
    {
        Ref<ItemList> items = kit.Items({{"Thing", false, 1, 1, 2.5f, c.kind}});
        Ref<ItemList> marked = brenic::New<ItemList>();
        if (c.marked)
            marked->Add(items->get_Item(0));
        // The item is in both lists when it is marked, as the same object: the marks are a second
        // list, not a field of the item.
        screen->SetItems(items, marked);
        screen->ShowDetails(items->get_Item(0), c.allowed, c.bonus);
        const std::string label = "kind " + std::to_string(c.kind) + (c.marked ? " marked" : "") +
                                  (c.allowed ? " allowed" : "") + " bonus " + std::to_string(c.bonus);
        EXPECT_EQ(Utf8(screen->actionLabel->get_Text()), c.action) << label;
        EXPECT_EQ(screen->primaryButton->get_Selected(), c.disabled) << label;
        // An empty text in the table stands for no extra line; the label is compared only when
        // there is one.
        EXPECT_EQ(screen->details->extraLine->get_Empty(), *c.extra == 0) << label;
        if (*c.extra)
            EXPECT_EQ(Utf8(screen->details->extraLine->label->get_Text()), c.extra) << label;
        EXPECT_EQ(screen->details->header->currentFrame, M::ItemDetailsPanel::kItemForm) << label;
    }
    // An important item cannot be dropped.
    Ref<ItemList> items = kit.Items({{"Key", false, 1, 1, 0.1f, 0}});
    // The flag is set before the items are shown, since the drop button is decided from the item
    // while the details are filled.
    items->get_Item(0)->important = true;
    screen->SetItems(items, brenic::New<ItemList>());
    screen->ShowDetails(items->get_Item(0), true, 0);
    EXPECT_TRUE(screen->secondaryButton->get_Selected());
}

// From the header down: the first block, the weight line, the extra line when there is a bonus, then the
// buttons; the background spans them plus the margin.
TEST(GameScreens, DetailsLayoutStacksDownFromTheHeader)
{
    // Declared ahead of the kit, so the text table outlasts the widgets that read it. The format
    // has two places, one for the whole kilograms and one for the tenth.
    const SceneLines lines({{"Weight", "{0}.{1} kg"}});
    Kit kit;
    Ref<M::ItemDetailsPanel> details = kit.Details();
    details->ShowStats(brenic::Strings::FromUtf8("Rifle"), brenic::Strings::FromUtf8("4-8"), 12,
                       brenic::Strings::FromUtf8("Bonus +2"), 3.46f);
    EXPECT_EQ(details->header->currentFrame, M::ItemDetailsPanel::kStatsForm);
    // 3.46 is split into 3 and 4; the remaining hundredths are dropped.
    EXPECT_EQ(Utf8(details->weightLine->label->get_Text()), "3.4 kg");
    EXPECT_EQ(Utf8(details->stats->numberLabel->get_Text()), "12");
    // The stack starts at the header's y of 100. The stats block takes 20, down to 80, the spacing
    // of 5 leads to 75, and half the line's 10 puts its centre at 70. The extra line's top is at
    // 65 - 5 = 60 and its centre at 55.
    EXPECT_FLOAT_EQ(details->weightLine->GetLocalPosition().y, 70.0f);
    EXPECT_FLOAT_EQ(details->extraLine->GetLocalPosition().y, 55.0f);
    // The extra line ends at 50, the spacing leads to 45, and half of the button's 30 gives 30.
    // Both buttons stand in one row at this height.
    EXPECT_FLOAT_EQ((*details->buttons)[0]->GetLocalPosition().y, 30.0f);
    EXPECT_FLOAT_EQ((*details->buttons)[1]->GetLocalPosition().y, 30.0f);
    EXPECT_FLOAT_EQ((*details->buttons)[1]->GetLocalPosition().x, 50.0f) << "each button keeps its x";
    // From the header at 100 to the lower edge of the buttons at 15 are 85, and the margin of 10
    // makes 95. The width is not touched by the layout.
    EXPECT_FLOAT_EQ(details->background->get_Size().y, 95.0f);
    EXPECT_FLOAT_EQ(details->background->get_Size().x, 200.0f);
    // The anchor is the background's centre: half the height below zero, -47.5, and the offset of
    // -4 on top.
    EXPECT_FLOAT_EQ(details->backgroundAnchor->GetLocalPosition().y, -51.5f);
    EXPECT_FLOAT_EQ(details->anchor->GetLocalPosition().x, 7.0f) << "back at its rest position";
    EXPECT_TRUE(details->anchor->IsShown());

    // No bonus: the extra line leaves the stack and the buttons move up by its place.
    details->ShowStats(brenic::Strings::FromUtf8("Rifle"), brenic::Strings::FromUtf8("4-8"), 12,
                       brenic::Strings::Empty(), 3.46f);
    EXPECT_TRUE(details->extraLine->get_Empty());
    // Without the extra line's 10 and its spacing of 5 the buttons rise by 15, from 30 to 45, and
    // the background shrinks by the same, from 95 to 80.
    EXPECT_FLOAT_EQ((*details->buttons)[0]->GetLocalPosition().y, 45.0f);
    EXPECT_FLOAT_EQ(details->background->get_Size().y, 80.0f);

    details->Clear();
    EXPECT_FALSE(details->anchor->IsShown());
    // Clearing moves the panel off its rest position as well as hiding it; the next call that
    // shows something has to put it back.
    EXPECT_FLOAT_EQ(details->anchor->GetLocalPosition().x, 0.0f);
}

// A stack of 3 offered one tap at a time, and a whole stack in the offer tapped back.
TEST(GameScreens, TradeTapsMoveOneUnitOfAStack)
{
    Kit kit;
    Ref<M::TradeScreen> trade = kit.Trade();
    RunFrames(1);
    Ref<ItemList> own = kit.Items({{"Bandage", true, 3, 4, 0.5f, 2}, {"Knife", false, 1, 6, 1.0f, 1}});
    // Kept to compare by identity later: the case has to tell the original stack from a part split
    // off it, and counts alone cannot do that.
    Ref<M::Item> stack = own->get_Item(0);
    trade->Show(brenic::Strings::FromUtf8("Trader"), own, brenic::New<ItemList>(), brenic::New<ItemList>(), 20.0f);

    struct Step
    {
        const char* own;
        const char* offered;
    };
    // The first two taps split off a unit and gather the units in one offered stack. At the third
    // tap the original holds its last unit, so it takes the split-off part back and moves over
    // whole; the knife then moves up in the own view.
    const Step steps[] = {{"2 1", "1"}, {"1 1", "2"}, {"1", "3"}};
    for (const Step& step : steps)
    {
        // The slot stays the same for all three taps, because the stack keeps the first place as
        // long as a unit of it is left.
        TapButtonCentre(Ref<M::UiButton>((*trade->ownPane->slots)[0]));
        EXPECT_EQ(OwnView(trade), step.own) << "offered " << step.offered;
        EXPECT_EQ(Counts(trade->offered), step.offered);
    }
    EXPECT_EQ(trade->offered->get_Item(0).GetObject(), stack.GetObject()) << "the whole stack itself is offered";
    // No split is open any more, since the offered stack is the original again.
    EXPECT_EQ(trade->splitSources->get_Count(), 0);

    // Back: exactly one unit returns, the rest stays offered as a split-off stack.
    TapButtonCentre(Ref<M::UiButton>((*trade->offeredPane->slots)[0]));
    // The original goes back to the own side with one unit, and the other two are offered as a new
    // stack. The total stays 3.
    EXPECT_EQ(Counts(trade->offered), "2");
    EXPECT_NE(trade->offered->get_Item(0).GetObject(), stack.GetObject());
    EXPECT_EQ(OwnView(trade), "1 1");
    EXPECT_EQ(stack->get_Count(), 1);
    // Again: a unit of the split-off stack goes back to its source.
    TapButtonCentre(Ref<M::UiButton>((*trade->offeredPane->slots)[0]));
    // The unit joins the original, which makes 2 there and 1 offered. The split stays open because
    // a part of the stack is still out.
    EXPECT_EQ(Counts(trade->offered), "1");
    EXPECT_EQ(stack->get_Count(), 2);

    // A non-stackable item moves itself.
    TapButtonCentre(Ref<M::UiButton>((*trade->ownPane->slots)[1]));
    // The own view is "2 1" at this point, so slot 1 holds the knife. An ASSERT, since the next
    // line reads the second entry.
    ASSERT_EQ(trade->offered->get_Count(), 2);
    EXPECT_EQ(trade->offered->get_Item(1).GetObject(), own->get_Item(1).GetObject());
    EXPECT_EQ(OwnView(trade), "2");
}

// Two units offered, then the trade abandoned: the split-off stack merges back into one stack of 3.
TEST(GameScreens, TradeRestoreSplitsMergesTheStacksBack)
{
    Kit kit;
    Ref<M::TradeScreen> trade = kit.Trade();
    RunFrames(1);
    Ref<ItemList> own = kit.Items({{"Bandage", true, 3, 4, 0.5f, 2}});
    trade->Show(brenic::Strings::FromUtf8("Trader"), own, brenic::New<ItemList>(), brenic::New<ItemList>(), 20.0f);
    TapButtonCentre(Ref<M::UiButton>((*trade->ownPane->slots)[0]));
    TapButtonCentre(Ref<M::UiButton>((*trade->ownPane->slots)[0]));
    // Two taps are needed so that the split-off stack holds more than one unit; merging must give
    // back all of them, 1 + 2 = 3.
    ASSERT_EQ(Counts(trade->offered), "2");
    trade->RestoreSplits();
    EXPECT_EQ(own->get_Item(0)->get_Count(), 3);
    // The sources and the split-off stacks are two lists that belong together, so both have to be
    // empty after the merge.
    EXPECT_EQ(trade->splitSources->get_Count(), 0);
    EXPECT_EQ(trade->splitStacks->get_Count(), 0);
}

TEST(GameScreens, TradeConfirmsOnlyAnOfferWorthMore)
{
    struct Case
    {
        int32_t given;
        int32_t received;
        bool enabled;
        bool message;
    };
    // Equal values are refused, so 10 for 10 fails and 11 for 10 passes. Giving 5 for nothing is
    // accepted. With both sides empty the button is disabled as well, but no refusal is shown,
    // since no deal has been proposed.
    const Case cases[] = {{10, 10, false, true}, {11, 10, true, false}, {5, 0, true, false}, {0, 0, false, false}};
    for (const Case& c : cases)
    {
        // A fresh kit per row, because the taps move items into the offer and a second row would
        // start from there.
        Kit kit;
        Ref<M::TradeScreen> trade = kit.Trade();
        RunFrames(1);
        // Single items of weight 0 carry the whole value, so one tap offers exactly the given
        // amount.
        Ref<ItemList> own = kit.Items({{"Coin", false, 1, c.given, 0.0f, 0}});
        Ref<ItemList> wares = kit.Items({{"Gem", false, 1, c.received, 0.0f, 0}});
        trade->Show(brenic::Strings::FromUtf8("Trader"), own, wares, brenic::New<ItemList>(), 20.0f);
        // A value of 0 stands for nothing offered, so the item is left where it is.
        if (c.given > 0)
            TapButtonCentre(Ref<M::UiButton>((*trade->ownPane->slots)[0]));
        if (c.received > 0)
            TapButtonCentre(Ref<M::UiButton>((*trade->traderPane->slots)[0]));
        const std::string label = std::to_string(c.given) + " for " + std::to_string(c.received);
        EXPECT_EQ(!trade->confirmButton->get_Selected(), c.enabled) << label;
        EXPECT_FLOAT_EQ(trade->dealIndicator->get_Value(), c.enabled ? 1.0f : 0.2f) << label;
        // The refusal appears as its key because this case puts no text table in the scene.
        EXPECT_EQ(Utf8(trade->messageLabel->get_Text()), c.message ? "DealRefused" : "") << label;
    }
}

// An offered or requested item destroyed while the screen is up (taken, or a stack merged away) counts
// for nothing in the deal and the load, and the screen goes on.
TEST(GameScreens, TradeCountsAGoneItemAsNothing)
{
    Kit kit;
    Ref<M::TradeScreen> trade = kit.Trade();
    RunFrames(1);
    // Only the gem and the salt weigh anything, so the load shows just what is received.
    Ref<ItemList> own = kit.Items({{"Coin", false, 1, 8, 0.0f, 0}, {"Ring", false, 1, 5, 0.0f, 0}});
    Ref<ItemList> wares = kit.Items({{"Gem", false, 1, 6, 3.0f, 0}, {"Salt", false, 1, 9, 2.0f, 0}});
    trade->Show(brenic::Strings::FromUtf8("Trader"), own, wares, brenic::New<ItemList>(), 20.0f);
    TapButtonCentre(Ref<M::UiButton>((*trade->ownPane->slots)[0]));
    TapButtonCentre(Ref<M::UiButton>((*trade->traderPane->slots)[0]));
    // The same slot again: the gem has left the trader's pane, so the salt has moved up into it.
    TapButtonCentre(Ref<M::UiButton>((*trade->traderPane->slots)[0]));
    ASSERT_EQ(trade->requested->get_Count(), 2);
    EXPECT_TRUE(trade->confirmButton->get_Selected()) << "8 for 15 is refused";
    // The item's object is destroyed, but its entry stays in the requested list, and the deal now
    // has to pass over it.
    PE::Object::DestroyImmediate(trade->requested->get_Item(1)->get_gameObject());
    // No tap has happened since the item went, so the refresh is called by hand.
    trade->Refresh();
    // The salt's 9 no longer counts, which leaves 6 against the 8 offered, and its weight of 2 is
    // gone from the load as well, leaving the gem's 3.
    EXPECT_FALSE(trade->confirmButton->get_Selected()) << "8 for the 6 left is a deal";
    EXPECT_EQ(Utf8(trade->loadLabel->get_Text()), "3.0/20.0");
}

// Offering moves the offered pane to the new last page when the offer grows by one; the load counts
// what stays with the party and what it receives.
TEST(GameScreens, TradeOfferedPageFollowsAndLoadCounts)
{
    Kit kit;
    // Two slots per pane, so that a third offered item opens a second page.
    Ref<M::TradeScreen> trade = kit.Trade(2);
    RunFrames(1);
    Ref<ItemList> own = kit.Items({{"A", false, 1, 1, 1.0f, 0}, {"B", false, 1, 1, 2.0f, 0}, {"C", false, 1, 1, 4.0f, 0}});
    Ref<ItemList> wares = kit.Items({{"W", false, 1, 1, 0.5f, 0}});
    trade->Show(brenic::Strings::FromUtf8("Trader"), own, wares, brenic::New<ItemList>(), 12.5f);
    // Nothing is offered yet, so the load is the party's whole stock, 1 + 2 + 4 = 7.
    EXPECT_EQ(Utf8(trade->loadLabel->get_Text()), "7.0/12.5");
    // Each offered item leaves the own view and the next one moves into slot 0, so tapping there
    // three times offers A, B and C in turn.
    for (int tap = 0; tap < 3; ++tap)
        TapButtonCentre(Ref<M::UiButton>((*trade->ownPane->slots)[0]));
    EXPECT_EQ(trade->offered->get_Count(), 3);
    // Pages count from 0, so this is the second page, which holds the third item.
    EXPECT_EQ(trade->offeredPane->page, 1);
    TapButtonCentre(Ref<M::UiButton>((*trade->traderPane->slots)[0]));
    EXPECT_EQ(trade->requestedPane->page, 0);
    // The whole stock is on offer and no longer counts, so the load is the 0.5 of the ware alone.
    EXPECT_EQ(Utf8(trade->loadLabel->get_Text()), "0.5/12.5");
    // A tap on an own slot with nothing under it changes nothing.
    TapButtonCentre(Ref<M::UiButton>((*trade->ownPane->slots)[1]));
    EXPECT_EQ(trade->offered->get_Count(), 3);
}

// A stack taking the place of its split-off part in the offer does not grow it: the page stays.
TEST(GameScreens, TradeSwapOfASplitKeepsTheOfferedPage)
{
    Kit kit;
    Ref<M::TradeScreen> trade = kit.Trade(2);
    RunFrames(1);
    // The stack stands last, so that the first two taps move single items and the third splits a
    // unit off it.
    Ref<ItemList> own = kit.Items({{"A", false, 1, 1, 1.0f, 0}, {"C", false, 1, 1, 1.0f, 0}, {"B", true, 2, 1, 1.0f, 0}});
    trade->Show(brenic::Strings::FromUtf8("Trader"), own, brenic::New<ItemList>(), brenic::New<ItemList>(), 20.0f);
    for (int tap = 0; tap < 3; ++tap)
        TapButtonCentre(Ref<M::UiButton>((*trade->ownPane->slots)[0]));
    ASSERT_EQ(Counts(trade->offered), "1 1 1");
    EXPECT_EQ(trade->offeredPane->page, 1) << "the split-off unit opened a second page";
    // Goes back by hand, so that a jump to the last page would be noticed after the next tap.
    trade->offeredPane->SetPage(0);
    TapButtonCentre(Ref<M::UiButton>((*trade->ownPane->slots)[0]));
    // A and C have gone, so slot 0 holds what is left of the stack. Its last unit brings the
    // split-off one home, and the original takes the third place with 2 units: three entries
    // before and after.
    EXPECT_EQ(Counts(trade->offered), "1 1 2");
    EXPECT_EQ(trade->offered->get_Item(2).GetObject(), own->get_Item(2).GetObject());
    EXPECT_EQ(trade->offeredPane->page, 0);
}

TEST(GameScreens, QuantityDialogClampsReportsAndStaysOpen)
{
    Kit kit;
    Ref<PE::GameObject> object = kit.Object("Quantity");
    Ref<M::QuantityDialog> dialog = object->AddComponent<M::QuantityDialog>();
    dialog->root = object->AddComponent<M::UiElement>();
    // Hidden at first, so that the later check of IsOpen shows that it was Show which opened the
    // dialog.
    dialog->root->SetShown(false);
    Ref<PE::Camera> camera = kit.Object("HudCamera")->AddComponent<PE::Camera>();
    camera->set_orthographic(true);
    // The size of an orthographic camera is half its height, so the view is 640 high; the width is
    // that times the aspect ratio.
    camera->set_orthographicSize(320.0f);
    dialog->hudCamera = camera;
    dialog->backdrop = kit.Object("Backdrop")->AddComponent<M::PanelMesh>();
    dialog->slider = kit.Object("Slider")->AddComponent<M::UiSlider>();
    dialog->slider->trackLength = 90.0f;
    dialog->slider->knob = kit.Object("Knob")->AddComponent<M::UiElement>();
    // Attached before the first Show, because the log check after it expects the slider's own
    // report.
    dialog->slider->add_ValueChanged(Listener<M::UiSlider::ValueHandler>("OnSlider", 3));
    dialog->titleLabel = kit.Label("QuantityTitle");
    dialog->minLabel = kit.Label("Min");
    dialog->maxLabel = kit.Label("Max");
    dialog->confirmButton = kit.Button("QuantityConfirm");
    dialog->cancelButton = kit.Button("QuantityCancel");
    RunFrames(1);
    // Taken from the running screen, so that the check holds at any window size.
    const float aspect = static_cast<float>(PE::Screen::get_width()) / static_cast<float>(PE::Screen::get_height());
    // The backdrop was given no size here: it is fitted to the camera's view by itself during the
    // frame above.
    EXPECT_FLOAT_EQ(dialog->backdrop->get_Size().y, 640.0f);
    EXPECT_FLOAT_EQ(dialog->backdrop->get_Size().x, aspect * 640.0f);

    // The start value of 25 lies beyond the range of 1 to 10 and is clamped to 10, which the
    // slider then reports.
    dialog->Show(brenic::Strings::FromUtf8("How many?"), 1, 10, 25);
    EXPECT_TRUE(dialog->IsOpen());
    EXPECT_EQ(dialog->slider->get_Value(), 10);
    EXPECT_EQ(Utf8(dialog->minLabel->get_Text()), "1");
    EXPECT_EQ(Utf8(dialog->maxLabel->get_Text()), "10");
    EXPECT_EQ(Take(), (std::vector<std::string>{"Slider 10"}));

    // No listener: the tap does nothing and the dialog stays open.
    TapButtonCentre(dialog->confirmButton);
    EXPECT_TRUE(dialog->IsOpen());
    dialog->add_Confirmed(Listener<M::QuantityDialog::ConfirmHandler>("OnConfirmed", 2));
    TapButtonCentre(dialog->confirmButton);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Quantity 10"}));
    // Confirming reports the value and nothing more. Closing is left to the listener, and the
    // handler used here just logs, so the dialog has to be open still.
    EXPECT_TRUE(dialog->IsOpen()) << "the listener closes it";

    // The same value again: no slider change and the knob stays, though the range moved.
    const float knobX = dialog->slider->knob->GetLocalPosition().x;
    // The slider held 10 and is asked for 10, which also lies within 5 to 20. Because the value
    // does not change, there is no report and the knob is not moved to fit the new range.
    dialog->Show(brenic::Strings::FromUtf8("How many?"), 5, 20, 10);
    EXPECT_TRUE(Take().empty());
    EXPECT_FLOAT_EQ(dialog->slider->knob->GetLocalPosition().x, knobX);
    dialog->Hide();
    EXPECT_FALSE(dialog->IsOpen());
}

// A stack of two or more passes one unit split off it; a single unit or a non-stackable item passes
// itself; with no listener nothing is split.
TEST(GameScreens, TransferTapPassesOneUnitOfAStack)
{
    Kit kit;
    Ref<PE::GameObject> object = kit.Object("Transfer");
    Ref<M::TransferScreen> screen = object->AddComponent<M::TransferScreen>();
    screen->root = object->AddComponent<M::UiElement>();
    screen->titleLabel = kit.Label("TransferTitle");
    screen->loadLabel = kit.Label("TransferLoad");
    screen->containerPane = kit.Pane("Chest", 3);
    screen->ownPane = kit.Pane("Own", 3);
    RunFrames(1);
    Ref<ItemList> chest = kit.Items({{"Shells", true, 5, 1, 0.1f, 0}, {"Salve", true, 1, 1, 0.2f, 2},
                                     {"Axe", false, 1, 1, 2.0f, 1}});
    Ref<ItemList> own = kit.Items({{"Rope", false, 1, 1, 1.5f, 0}});
    screen->Show(brenic::Strings::FromUtf8("Chest"), chest, own, brenic::New<ItemList>(), 8.0f);
    // The load counts what the party carries, the rope's 1.5, and leaves out the contents of the
    // container.
    EXPECT_EQ(Utf8(screen->loadLabel->get_Text()), "1.5/8.0");

    TapButtonCentre(Ref<M::UiButton>((*screen->containerPane->slots)[0]));
    // Splitting waits for a listener: without one the split-off unit would have nowhere to go and
    // the stack would have lost it.
    EXPECT_EQ(chest->get_Item(0)->get_Count(), 5) << "nobody listens: nothing is split";
    // Both sides share one handler, so the log shows the order of the taps across the two panes.
    screen->add_ContainerItemChosen(Listener<M::TransferScreen::ItemHandler>("OnTransfer", 2));
    screen->add_OwnItemChosen(Listener<M::TransferScreen::ItemHandler>("OnTransfer", 2));
    // The handler just logs and moves nothing, so the items keep their slots between the taps.
    for (int32_t i = 0; i < 3; ++i)
        TapButtonCentre(Ref<M::UiButton>((*screen->containerPane->slots)[i]));
    TapButtonCentre(Ref<M::UiButton>((*screen->ownPane->slots)[0]));
    // The shells arrive as a split-off unit that keeps the stack's name. The salve can be stacked,
    // but with a single unit it is passed as it is, like the axe and the rope.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Shells 1", "Salve 1", "Axe 1", "Rope 1"}));
    // One of five units has gone with the split. The tap before the listeners were added took
    // none, or 3 would be left.
    EXPECT_EQ(chest->get_Item(0)->get_Count(), 4);
}

// An item destroyed while the container lists it (merged into a carried stack, used up) leaves no slot
// behind: the live items move up, and the slot past them is empty and gives nothing.
TEST(GameScreens, TransferPassesOverItemsGoneFromTheList)
{
    Kit kit;
    Ref<PE::GameObject> object = kit.Object("Transfer");
    Ref<M::TransferScreen> screen = object->AddComponent<M::TransferScreen>();
    screen->root = object->AddComponent<M::UiElement>();
    screen->titleLabel = kit.Label("TransferTitle");
    screen->loadLabel = kit.Label("TransferLoad");
    screen->containerPane = kit.Pane("Chest", 3);
    screen->ownPane = kit.Pane("Own", 3);
    RunFrames(1);
    Ref<ItemList> chest = kit.Items({{"Rope", false, 1, 1, 1.5f, 0}, {"Coin", true, 1, 1, 0.1f, 0},
                                     {"Axe", false, 1, 1, 2.0f, 1}});
    Ref<ItemList> own = kit.Items({{"Band", true, 2, 1, 0.1f, 2}});
    // Destroying the objects leaves their entries in the list, so the coin is still found at index
    // 1 after the rope has gone.
    PE::Object::DestroyImmediate(chest->get_Item(0)->get_gameObject());
    PE::Object::DestroyImmediate(chest->get_Item(1)->get_gameObject());
    screen->add_ContainerItemChosen(Listener<M::TransferScreen::ItemHandler>("OnTransfer", 2));
    // The helper gives the name of what the call raised, and an empty name means that it ran
    // through.
    EXPECT_EQ(RaisedName([&] {
                  screen->Show(brenic::Strings::FromUtf8("Cover crates"), chest, own, brenic::New<ItemList>(), 8.0f);
              }),
              "");
    // One page is right for the single live item.
    EXPECT_EQ(screen->containerPane->get_PageCount(), 1);
    // All three slots are tapped, including the two past the axe, since a slot drawn empty must
    // also give nothing when it is touched.
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(RaisedName([&] { TapButtonCentre(Ref<M::UiButton>((*screen->containerPane->slots)[i])); }), "");
    EXPECT_EQ(Take(), (std::vector<std::string>{"Axe 1"}));
    EXPECT_TRUE((*screen->containerPane->slots)[1]->get_Selected()) << "drawn empty";
}

TEST(GameScreens, ExchangeShowsWhatIsMissing)
{
    // Made ahead of the kit and so removed after it. The table holds just the one line that this
    // screen prints with the item's name in place of {0}.
    const SceneLines lines({{"MissingItem", "You have too few of {0}."}});
    Kit kit;
    Ref<PE::GameObject> object = kit.Object("Exchange");
    Ref<M::ExchangeScreen> screen = object->AddComponent<M::ExchangeScreen>();
    screen->root = object->AddComponent<M::UiElement>();
    screen->confirmButton = kit.Button("ExchangeConfirm");
    screen->requiredName = kit.Label("RequiredName");
    screen->requiredCounts = kit.Label("RequiredCounts");
    screen->offeredName = kit.Label("OfferedName");
    screen->offeredCountLabel = kit.Label("OfferedCount");
    screen->messageLabel = kit.Label("ExchangeMessage");
    screen->add_Confirmed(Listener<M::UiScreen::ScreenHandler>("OnExchange", 1));
    RunFrames(1);
    Ref<ItemList> items = kit.Items({{"Pelt", true, 1, 1, 1.0f, 0}, {"Map", false, 1, 1, 0.1f, 0}});

    // One pelt is held of three needed, and the last argument says that the exchange is not
    // possible. The offered count of 2 is shown without a total.
    screen->Show(items->get_Item(0), 1, 3, items->get_Item(1), 2, false);
    EXPECT_EQ(Utf8(screen->requiredCounts->get_Text()), "1/3");
    EXPECT_EQ(Utf8(screen->offeredCountLabel->get_Text()), "2");
    EXPECT_EQ(Utf8(screen->messageLabel->get_Text()), "You have too few of Pelt.");
    EXPECT_TRUE(screen->confirmButton->get_Selected());
    // The tap still goes to the button, so this checks that a disabled one stays silent and not
    // merely that it looks disabled.
    TapButtonCentre(screen->confirmButton);
    EXPECT_TRUE(Take().empty()) << "a disabled confirm takes no tap";

    screen->Show(items->get_Item(0), 3, 3, items->get_Item(1), 2, true);
    // The message from the first Show has to be cleared, since the same screen is used again.
    EXPECT_EQ(Utf8(screen->messageLabel->get_Text()), "");
    TapButtonCentre(screen->confirmButton);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Exchange"}));
}

TEST(GameScreens, MeshToggleSwapsMeshAndMarker)
{
    Kit kit;
    Ref<PE::GameObject> object = kit.Object("Toggle");
    Ref<M::MeshToggle> toggle = object->AddComponent<M::MeshToggle>();
    toggle->meshFilter = object->AddComponent<PE::MeshFilter>();
    // Two separate meshes, both empty: the case compares which object is set, so their content
    // does not matter.
    toggle->onMesh = PE::Mesh::New();
    toggle->offMesh = PE::Mesh::New();
    toggle->marker = kit.Object("Marker")->AddComponent<M::UiElement>();
    toggle->On();
    EXPECT_EQ(toggle->meshFilter->get_sharedMesh().GetObject(), toggle->onMesh.GetObject());
    EXPECT_TRUE(toggle->marker->IsShown());
    toggle->Off();
    EXPECT_EQ(toggle->meshFilter->get_sharedMesh().GetObject(), toggle->offMesh.GetObject());
    EXPECT_FALSE(toggle->marker->IsShown());
    // Without its parts the toggle does nothing.
    Ref<M::MeshToggle> bare = kit.Object("Bare")->AddComponent<M::MeshToggle>();
    // The toggle has no mesh filter, meshes or marker, so the call passes if it returns without an
    // error.
    bare->On();
}

TEST(GameScreens, ButtonGroupReportsThePositionInTheRow)
{
    Kit kit;
    // The group is a plain object and no component, so it is made directly and not through the
    // kit.
    Ref<M::ButtonGroup> group = brenic::New<M::ButtonGroup>();
    Ref<M::UiButton> first = kit.Button("First");
    Ref<M::UiButton> second = kit.Button("Second");
    group->buttons->Add(first);
    group->buttons->Add(second);
    group->companion = kit.Object("Companion")->get_transform();
    // Called after both buttons are in the list, so that it finds them to listen to.
    group->Bind();
    group->add_Selected(Listener<M::ButtonGroup::SelectHandler>("OnGroup", 2));
    TapButtonCentre(second);
    // The button leaves the row but stays bound. Its tap still reaches the group, which looks it
    // up, does not find it and reports -1.
    group->buttons->RemoveAt(0);
    TapButtonCentre(first);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Group 1", "Group -1"}));
    group->SetActive(false);
    // Switching the group off reaches the buttons still in the row and the companion, which need
    // not be a button.
    EXPECT_FALSE(second->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(group->companion->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(first->get_gameObject()->get_activeSelf()) << "no longer in the row";
}

// Showing a half-shown panel runs half the duration; hiding ends with the target off.
TEST(GameScreens, PanelAnimatorShowsFromTheCurrentValue)
{
    Kit kit;
    Ref<PE::GameObject> bar = kit.Object("Bar");
    bar->AddComponent<PE::MeshFilter>();
    bar->AddComponent<M::FillBarMesh>();
    Ref<M::FillBar> target = bar->AddComponent<M::FillBar>();
    Ref<M::PanelAnimator> animator = kit.Object("Animator")->AddComponent<M::PanelAnimator>();
    animator->target = target;
    animator->duration = 1.0f;
    Ref<brenic::Array<PE::Keyframe>> keys = brenic::NewArrayOf<PE::Keyframe>(2);
    (*keys)[0].Ctor(0, 0, 1, 1);
    (*keys)[1].Ctor(1, 1, 1, 1);
    // A straight line from 0 to 1, so the value shown equals the share of the duration that has
    // passed.
    animator->curve = PE::AnimationCurve::New(keys);
    target->set_Value(0.5f);
    animator->Show();
    // The timer holds the time left. Half shown leaves half of the duration, 0.5 of 1 second.
    EXPECT_FLOAT_EQ(animator->timer, 0.5f);
    // 20 frames of 0.02 s take 0.4 off the timer. With 0.1 left the curve stands at 0.9.
    RunFrames(20);
    EXPECT_NEAR(target->get_Value(), 0.9f, 1e-4f);
    // 26 frames make 0.52 s, just past the 0.5 that were left, and the value ends exactly at 1
    // without going beyond it.
    RunFrames(6);
    EXPECT_LE(animator->timer, 0.0f);
    EXPECT_FLOAT_EQ(target->get_Value(), 1.0f);
    EXPECT_TRUE(bar->get_activeSelf());

    animator->Hide();
    // Hiding starts from the fully shown value, so it takes the whole second.
    EXPECT_FLOAT_EQ(target->get_Value(), 1.0f);
    // 25 frames are half a second, when the target must still be on; another 26 bring it to 1.02
    // s, and it is switched off.
    RunFrames(25);
    EXPECT_TRUE(bar->get_activeSelf());
    RunFrames(26);
    EXPECT_FALSE(bar->get_activeSelf());
    // Shown again from off: from the curve's start over the whole duration.
    animator->Show();
    EXPECT_TRUE(bar->get_activeSelf());
    EXPECT_FLOAT_EQ(animator->timer, 1.0f);
    // The value starts again at 0 before the first frame, so the target does not flash up at an
    // old value when it is switched on.
    EXPECT_FLOAT_EQ(target->get_Value(), 0.0f);
}

TEST(GameScreens, ComparersSortNearestAndLargestFirstWithTiesEqual)
{
    Kit kit;
    // Places an object on the ground plane; y stays 0, so x and z alone decide the distance.
    auto at = [&](float x, float z)
    {
        Ref<M::GameBehaviour> placed = kit.Object("Placed")->AddComponent<M::GameBehaviour>();
        placed->get_transform()->set_position(PE::Vector3::New(x, 0.0f, z));
        return placed;
    };
    Ref<M::GameBehaviour> near = at(1.0f, 0.0f);
    Ref<M::GameBehaviour> far = at(0.0f, 3.0f);
    Ref<M::GameBehaviour> tie = at(0.0f, -1.0f);
    Ref<M::DistanceComparer> comparer = M::DistanceComparer::New();
    // From the origin the distances are 1, 3 and 1. The nearer object comes first, and the object
    // at (0, 0, -1) is equal to the first one although it lies elsewhere.
    EXPECT_EQ(comparer->Compare(near, far), -1);
    EXPECT_EQ(comparer->Compare(far, near), 1);
    // Equality is checked in both directions, since a sort needs the two answers to agree.
    EXPECT_EQ(comparer->Compare(near, tie), 0);
    EXPECT_EQ(comparer->Compare(tie, near), 0);
    // With the centre on the second object its distance is 0 and the first one's is about 3.16, so
    // the order turns round.
    comparer->centre = PE::Vector3::New(0.0f, 0.0f, 3.0f);
    EXPECT_EQ(comparer->Compare(near, far), 1);
    // A null entry raises an error instead of being sorted to one end, so a list has to be free of
    // them before it is sorted.
    EXPECT_EQ(RaisedName([&] { comparer->Compare(near, nullptr); }), "System.NullReferenceException");

    // The larger number comes first, the opposite of the usual ascending order, so 5 against 2
    // gives -1.
    EXPECT_EQ(M::PriorityComparer::Compare(5, 2), -1);
    EXPECT_EQ(M::PriorityComparer::Compare(2, 5), 1);
    EXPECT_EQ(M::PriorityComparer::Compare(3, 3), 0);
}

// Lists the handlers under the names that Listener looks up. A new handler needs its line here as
// well, or it cannot be found.
PLIMO_DESCRIBE(ScreenEvents, kGameUnitTestImage, "GameScreenTests", "ScreenEvents")
{
    d.Method("OnSelection", &ScreenEvents::OnSelection);
    d.Method("OnConfirmed", &ScreenEvents::OnConfirmed);
    d.Method("OnSlider", &ScreenEvents::OnSlider);
    d.Method("OnTransfer", &ScreenEvents::OnTransfer);
    d.Method("OnExchange", &ScreenEvents::OnExchange);
    d.Method("OnGroup", &ScreenEvents::OnGroup);
}
