/*
 * Tests how the action panel picks, fills, places and hides its pages of zone buttons, and how the
 * cover popup reuses one label. Each test builds a PanelScene, adds pages, runs a frame through
 * Start and then opens the panel on a ZonedTarget, whose zone count and chances are set by simple
 * rules. Taps travel from HandleTouch through the panel's ZoneChosen event to ZoneLog, which
 * writes into the list behind Chosen. That list outlives a test, so the PanelScene constructor
 * empties it.
 */
#include "Game/Characters/Combatant.h"
#include "Game/Characters/HitZone.h"
#include "Game/Interface/ActionPage.h"
#include "Game/Interface/BitmapText.h"
#include "Game/Interface/FloatingLabel.h"
#include "Game/Interface/PercentPopup.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/UiButton.h"
#include "Game/Interface/UiTintVisuals.h"
#include "Game/Interface/UnitActionPanel.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/World/CoverZone.h"
#include "Game/World/ObjectPool.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"
#include "Managed/PlimoEngine/Rendering/Mesh.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The panel of hit-zone buttons over a tapped enemy and the cover popup.

using brenic::Ref;
using Marrowtide::UiElement;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

namespace GameActionPanelTests
{
// The handler is static and has no object to keep results in, so they go into this function-local
// list, made on first use.
std::vector<int32_t>& Chosen()
{
    static std::vector<int32_t> chosen;
    return chosen;
}

// Zone j scales the chance by 2j + 1: zone 0 keeps it, zone 1 triples it.
class ZonedTarget : public M::Combatant
{
    PLIMO_CLASS(ZonedTarget, M::Combatant)
public:
    Ref<brenic::Array<Ref<M::HitZone>>> GetHitZones() override
    {
        // The tests set just the array's length; its entries are not filled in.
        return brenic::NewArrayOf<Ref<M::HitZone>>(zoneCount);
    }
    float GetZoneHitChance(int32_t zone, float chance) override
    {
        return chance * static_cast<float>(zone * 2 + 1);
    }
    // The placement test expects the panel at exactly this x and y.
    PE::Vector3 GetAimPoint() override { return PE::Vector3::New(3.0f, 4.0f, 0.0f); }

    int32_t zoneCount;
};

class ZoneLog : public System::Object
{
    PLIMO_CLASS(ZoneLog, System::Object)
public:
    static void OnZone(Ref<M::UnitActionPanel>, int32_t zone) { Chosen().push_back(zone); }
};

M::UiTouch TouchAt(int32_t phase, float x, float y)
{
    // The ray starts in front of the buttons, at z -5, and points along z, so it meets the plane z
    // = 0 at the given x and y.
    return M::UiTouch::New(0, PE::Ray::New(PE::Vector3::New(x, y, -5.0f), PE::Vector3::New(0, 0, 1)), phase,
                           PE::Vector2::New(x, y), PE::Vector2::New(0, 0), 0.0f);
}

std::string Utf8(Ref<System::String> text)
{
    // A null string becomes an empty one, so a label that was not filled can be compared with "".
    // The returned string copies the characters before the converted temporary goes away.
    return text ? brenic::Strings::ToUtf8(text).c_str() : "";
}

struct PanelScene
{
    std::vector<Ref<PE::GameObject>> made;
    Ref<M::UnitActionPanel> panel;
    Ref<PE::Camera> camera;
    PanelScene()
    {
        // The list is shared by the whole test program; without this, zones chosen in an earlier
        // test would show up here.
        Chosen().clear();
        Ref<PE::GameObject> eye = Object("Eye");
        camera = eye->AddComponent<PE::Camera>();
        camera->set_orthographic(true);
        camera->set_orthographicSize(10.0f);
        eye->get_transform()->set_position(PE::Vector3::New(0, 0, -10));
        panel = Object("ActionPanel")->AddComponent<M::UnitActionPanel>();
        panel->hudCamera = camera;
        panel->linkedElement = Object("Linked")->AddComponent<UiElement>();
        // Shown from the start, so that a test can see Close hide it.
        panel->linkedElement->SetShown(true);
        panel->pages = brenic::New<M::UnitActionPanel::PageList>();
        // There is no target object because OnZone is static; the 2 counts its parameters, the
        // panel and the zone.
        panel->add_ZoneChosen(brenic::NewDelegate<M::UnitActionPanel::ZoneHandler>(
            nullptr, brenic::FindMethod(brenic::ClassOf<ZoneLog>(), "OnZone", 2)));
    }
    ~PanelScene()
    {
        // Newest first, so objects go before those made earlier. Immediate destruction leaves none
        // of them for the next test.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            PE::Object::DestroyImmediate(*it);
    }
    // Everything made here is recorded for the destructor; an object created in another way has to
    // be added to made by hand.
    Ref<PE::GameObject> Object(const char* name)
    {
        made.push_back(NewObject(name));
        return made.back();
    }
    Ref<M::TextLabel> Label(const char* name)
    {
        Ref<PE::GameObject> object = Object(name);
        object->AddComponent<PE::MeshFilter>();
        object->AddComponent<M::BitmapText>();
        return object->AddComponent<M::TextLabel>();
    }
    // A page of buttons 20 apart along x, each 10 square, with label visuals unless told otherwise.
    Ref<M::ActionPage> Page(int count, bool labelVisuals = true)
    {
        Ref<M::ActionPage> page = brenic::New<M::ActionPage>();
        page->buttons = brenic::New<M::ActionPage::ButtonList>();
        page->frame = Object("Frame")->AddComponent<UiElement>();
        for (int i = 0; i < count; ++i)
        {
            Ref<PE::GameObject> object = Object("Zone");
            // Buttons stand at x 0, 20, 40 and so on; being 10 wide they leave gaps of 10, so a
            // touch at one button's position cannot hit its neighbour.
            object->get_transform()->set_position(PE::Vector3::New(static_cast<float>(20 * i), 0, 0));
            Ref<M::UiButton> button = object->AddComponent<M::UiButton>();
            button->width = 10.0f;
            button->height = 10.0f;
            if (labelVisuals)
            {
                Ref<M::UiLabelButtonVisual> visual = object->AddComponent<M::UiLabelButtonVisual>();
                visual->secondaryLabel = Label("Chance");
                button->visual = visual;
            }
            page->buttons->Add(button);
        }
        // Pages start hidden, and the order of Page calls is the order in which they stand in the
        // panel's list, which the choice between two pages of equal size depends on.
        page->SetVisible(false);
        panel->pages->Add(page);
        return page;
    }
    Ref<ZonedTarget> Target(int32_t zones)
    {
        Ref<ZonedTarget> target = Object("Enemy")->AddComponent<ZonedTarget>();
        target->zoneCount = zones;
        return target;
    }
    void Start()
    {
        RunFrames(1);
        // Set after the frame has run, so it replaces whatever the panel held by then. With one
        // camera serving as both main and HUD camera, projecting the aim point to the screen and
        // back gives the same x and y.
        panel->mainCamera = camera;
    }
};

bool Visible(Ref<M::ActionPage> page)
{
    bool any = false;
    for (int32_t i = 0; i < page->buttons->get_Count(); ++i)
        any = any || page->buttons->get_Item(i)->IsShown();
    // Checked on each call, so any test that asks about a page also proves that its frame does not
    // stay behind without buttons, or the reverse.
    EXPECT_EQ(any, page->frame->IsShown()) << "frame and buttons together";
    return any;
}

std::string Chance(Ref<M::ActionPage> page, int32_t button)
{
    // Works for pages made with label visuals; the cast result is used unchecked.
    return Utf8(brenic::As<M::UiLabelButtonVisual>(page->buttons->get_Item(button)->visual)
                    ->secondaryLabel->get_Text());
}

// The buttons of a page that are shown, in order.
std::vector<bool> Shown(Ref<M::ActionPage> page)
{
    std::vector<bool> shown;
    for (int32_t i = 0; i < page->buttons->get_Count(); ++i)
        shown.push_back(page->buttons->get_Item(i)->IsShown());
    return shown;
}

TEST(UnitActionPanel, ThePageIsTheFirstWithTheTargetsZoneCountOrTheSmallestLargerOne)
{
    PanelScene scene;
    Ref<M::ActionPage> two = scene.Page(2);
    Ref<M::ActionPage> four = scene.Page(4);
    Ref<M::ActionPage> twoAgain = scene.Page(2);
    scene.Start();
    scene.panel->SetShown(true);
    struct Case
    {
        int32_t zones;
        Ref<M::ActionPage> page;
        std::vector<bool> shown;
    };
    // Three zones take the four-button page without its last button; one zone the first page of two;
    // five (more than any page) and none leave the page of the case before as it was.
    for (const Case& c : {Case{4, four, {true, true, true, true}}, Case{3, four, {true, true, true, false}},
                          Case{2, two, {true, true}}, Case{5, two, {true, true}}, Case{0, two, {true, true}},
                          Case{1, two, {true, false}}})
    {
        // The cases share one panel and depend on their order: 5 and 0 zones expect page two
        // because the case of 2 zones chose it just before.
        scene.panel->Open(scene.Target(c.zones), 0.5f);
        EXPECT_EQ(scene.panel->currentPage, c.page) << c.zones;
        EXPECT_EQ(Shown(c.page), c.shown) << c.zones;
        EXPECT_FALSE(Visible(c.page == two ? four : two)) << c.zones << ": the page left is hidden";
    }
    EXPECT_FALSE(Visible(twoAgain)) << "the later page of two is never taken";
    // Its label is still empty, so the page was not even filled. On the chosen page, zone 0 keeps
    // the chance of 0.5 and reads 50%.
    EXPECT_EQ(Chance(twoAgain, 0), "");
    EXPECT_EQ(Chance(two, 0), "50%");

    // The HUD showing the panel again shows only the buttons in use.
    scene.panel->SetShown(false);
    EXPECT_FALSE(Visible(two));
    scene.panel->SetShown(true);
    // The last case had one zone, so the second button has to stay hidden when the panel returns.
    EXPECT_EQ(Shown(two), (std::vector<bool>{true, false}));
}

TEST(UnitActionPanel, ChancesRoundToEvenAndTheHudDecidesWhenThePageShows)
{
    PanelScene scene;
    Ref<M::ActionPage> page = scene.Page(2);
    scene.Start();
    scene.panel->SetShown(false);
    Ref<ZonedTarget> target = scene.Target(2);
    scene.panel->Open(target, 0.125f);
    // Zone 0 gives 12.5, which rounds down to the even 12; zone 1 gives 0.125 * 3 = 37.5, which
    // rounds up to the even 38. Both values are exact in binary, so they are true ties.
    EXPECT_EQ(Chance(page, 0), "12%");
    EXPECT_EQ(Chance(page, 1), "38%");
    EXPECT_FALSE(Visible(page)) << "filled while hidden";
    EXPECT_EQ(scene.panel->GetPosition().x, 0.0f) << "placed only while shown";
    scene.panel->SetShown(true);
    EXPECT_TRUE(Visible(page));
    EXPECT_EQ(scene.panel->get_Target(), Ref<M::Combatant>(target));

    // Opened a second time because the first Open came while the panel was hidden and left its
    // position alone.
    scene.panel->Open(target, 0.125f);
    EXPECT_NEAR(scene.panel->GetPosition().x, 3.0f, 1e-4f) << "over the aim point";
    EXPECT_NEAR(scene.panel->GetPosition().y, 4.0f, 1e-4f);

    scene.panel->Close();
    EXPECT_FALSE(Visible(page));
    EXPECT_FALSE(scene.panel->linkedElement->IsShown());
    EXPECT_FALSE(scene.panel->get_Target());
    // The panel itself may be shown again after Close, but without a target no page comes with it.
    scene.panel->SetShown(true);
    EXPECT_TRUE(scene.panel->IsShown());
    EXPECT_FALSE(Visible(page)) << "no target after Close";
}

TEST(UnitActionPanel, ATappedButtonReportsItsZoneAndCloseBeforeOpenIsSound)
{
    PanelScene scene;
    scene.Page(2);
    Ref<M::ActionPage> four = scene.Page(4);
    scene.Start();
    // Close is called before any Open, when there is no current page to hide; the linked element
    // must still be hidden.
    scene.panel->linkedElement->SetShown(true);
    scene.panel->Close();
    EXPECT_FALSE(scene.panel->linkedElement->IsShown()) << "no page chosen yet";
    EXPECT_FALSE(scene.panel->currentPage);

    scene.panel->SetShown(true);
    scene.panel->Open(scene.Target(4), 0.5f);
    Ref<M::UiButton> third = four->buttons->get_Item(2);
    const PE::Vector3 at = third->GetPosition();
    // A press and a release at the same point make one tap. The whole list is compared, so a
    // second report for the same tap would fail; the third button stands for zone index 2.
    third->HandleTouch(TouchAt(M::UiTouch::kBegan, at.x, at.y));
    third->HandleTouch(TouchAt(M::UiTouch::kEnded, at.x, at.y));
    EXPECT_EQ(Chosen(), (std::vector<int32_t>{2}));
}

TEST(UnitActionPanel, AButtonWithoutALabelVisualIsSkipped)
{
    PanelScene scene;
    Ref<M::ActionPage> page = scene.Page(2, false);
    scene.Start();
    scene.panel->SetShown(true);
    // The second Open runs with the warning already given and has to leave the page usable just
    // the same.
    scene.panel->Open(scene.Target(2), 0.5f);
    scene.panel->Open(scene.Target(2), 0.5f);
    EXPECT_EQ(scene.panel->currentPage, page);
    EXPECT_TRUE(Visible(page));
    EXPECT_TRUE(scene.panel->warnedVisual);
}

TEST(PercentPopup, OneLabelMovesBetweenBlockersAndHideIsIdempotent)
{
    PanelScene scene;
    // Made before the popup and the label, and therefore destroyed after them.
    scene.Object("Pool")->AddComponent<M::ObjectPool>();
    Ref<PE::GameObject> prefabObject = scene.Object("Cover percent");
    Ref<M::FloatingLabel> prefab = prefabObject->AddComponent<M::FloatingLabel>();
    prefabObject->AddComponent<PE::MeshFilter>();
    prefabObject->AddComponent<M::BitmapText>();
    prefab->text = prefabObject->AddComponent<M::TextLabel>();
    // The prefab is switched off, so the label the test sees active is the one the popup shows.
    prefabObject->SetActive(false);
    Ref<M::PercentPopup> popup = scene.Object("Popup")->AddComponent<M::PercentPopup>();
    popup->labelPrefab = prefab;

    struct Case
    {
        float x, cover;
        const char* text;
    };
    Ref<M::FloatingLabel> first = nullptr;
    // The covers 0.125 and 0.375 are ties at 12.5 and 37.5 and go to the even 12 and 38. The new x
    // of 5 shows that the same label has moved to the second wall.
    for (const Case c : {Case{1, 0.125f, "12%"}, Case{5, 0.375f, "38%"}})
    {
        Ref<PE::GameObject> wall = scene.Object("Wall");
        wall->get_transform()->set_position(PE::Vector3::New(c.x, 2, 0));
        Ref<M::CoverZone> blocker = wall->AddComponent<M::CoverZone>();
        blocker->coverValue = c.cover;
        popup->Show(blocker);
        if (!first)
        {
            first = popup->label;
            // The popup made this object, not the scene, so it is handed over here, once, to be
            // destroyed with the rest.
            scene.made.push_back(first->get_gameObject());
        }
        EXPECT_EQ(popup->label, first) << "no second label";
        EXPECT_TRUE(first->get_Active());
        EXPECT_EQ(first->get_Position().x, c.x);
        // The wall stands at y 2, so the label belongs at 3.
        EXPECT_EQ(first->get_Position().y, 3.0f) << "one unit above";
        EXPECT_EQ(Utf8(first->text->get_Text()), c.text);
        popup->Hide();
        EXPECT_FALSE(first->get_Active());
        // A second Hide on a label already hidden must change nothing, and the next Show still has
        // to bring the same label back.
        popup->Hide();
        EXPECT_FALSE(first->get_Active());
    }
}
} // namespace GameActionPanelTests

using GameActionPanelTests::ZonedTarget;
using GameActionPanelTests::ZoneLog;
PLIMO_DESCRIBE(ZonedTarget, kGameUnitTestImage, "GameActionPanelTests", "ZonedTarget")
{
    d.Field("zoneCount", &ZonedTarget::zoneCount, brenic::kFieldPublic);
}

PLIMO_DESCRIBE(ZoneLog, kGameUnitTestImage, "GameActionPanelTests", "ZoneLog")
{
    // The PanelScene constructor finds the handler through this entry, so both strings have to
    // agree.
    d.Method("OnZone", &ZoneLog::OnZone);
}
