/*
 * Builds small sets of HUD objects, drives them through their public calls and checks what ends up
 * visible. Visibility is judged by the layer a game object sits on, because an element can report
 * itself shown while its visuals are hidden. Each test keeps its objects in a Scene, which
 * destroys them when the test ends; the row and frame tests use derived scenes that come ready
 * wired. Tests that depend on time step the engine with RunFrames, the others call the components
 * directly.
 */
#include "Game/Interface/NineSliceMesh.h"
#include "Game/Interface/PanelMesh.h"
#include "Game/Interface/UiFrameAnimator.h"
#include "Game/Interface/UiFrameSet.h"
#include "Game/Interface/UiIconRow.h"
#include "Game/Interface/UiInfoPanel.h"
#include "Game/Interface/UiPooledRow.h"
#include "Game/Interface/UiScreenFitter.h"
#include "Game/Interface/UiStateIcon.h"
#include "Game/Interface/UiWorldMarker.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"
#include "Managed/PlimoEngine/Rendering/Mesh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The HUD's display pieces: state icons and the rows made of them, the pooled row, the information panel,
// the world marker, frame flipping and the full-view panel.

using brenic::Ref;
using Marrowtide::UiElement;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

namespace GameHudDisplayTests
{
// Owns whatever a test creates through Object, so nothing stays behind for the next test, even
// when an ASSERT leaves the test early.
struct Scene
{
    std::vector<Ref<PE::GameObject>> made;
    ~Scene()
    {
        // Newest first: an icon's three visuals, made after the icon, go before the icon that
        // refers to them.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            PE::Object::DestroyImmediate(*it);
    }
    Ref<PE::GameObject> Object(const char* name)
    {
        Ref<PE::GameObject> object = NewObject(name);
        made.push_back(object);
        return object;
    }
    Ref<UiElement> Element(const char* name) { return Object(name)->AddComponent<UiElement>(); }
    // Each visual gets a game object of its own, since the layer belongs to the game object and
    // the three must be able to differ.
    Ref<M::UiStateIcon> Icon()
    {
        Ref<M::UiStateIcon> icon = Object("Icon")->AddComponent<M::UiStateIcon>();
        icon->normalVisual = Element("Normal");
        icon->markAVisual = Element("MarkA");
        icon->markBVisual = Element("MarkB");
        return icon;
    }
};

// Reads the layer and not IsShown(), which stays true for an icon hidden by SetHidden or a
// collapsed row.
bool Shown(Ref<UiElement> element)
{
    return element->get_gameObject()->get_layer() == UiElement::kShownLayer;
}

// Which of normal, A and B are on the shown layer, as "NAB" with '-' for a hidden one.
std::string Looks(Ref<M::UiStateIcon> icon)
{
    return std::string(Shown(icon->normalVisual) ? "N" : "-") + (Shown(icon->markAVisual) ? "A" : "-") +
           (Shown(icon->markBVisual) ? "B" : "-");
}

// Two separate switches are tested: SetShown(false) takes the icon itself off the shown layer,
// while SetHidden(true) hides its visuals and leaves IsShown() true. The marks have to survive
// both.
TEST(UiStateIcon, MarkBWinsHidingTheElementHidesAllAndHiddenKeepsTheLayer)
{
    Scene scene;
    Ref<M::UiStateIcon> icon = scene.Icon();
    struct Case
    {
        bool markA, markB;
        const char* looks;
    };
    // With both marks set only B's visual shows, so the last two cases look the same.
    for (const Case c : {Case{false, false, "N--"}, Case{true, false, "-A-"}, Case{false, true, "--B"},
                         Case{true, true, "--B"}})
    {
        // Both marks are set in every round, so nothing carries over from the case before.
        icon->SetShown(true);
        icon->SetMarkA(c.markA);
        icon->SetMarkB(c.markB);
        EXPECT_EQ(Looks(icon), c.looks) << c.markA << c.markB;
        icon->SetShown(false);
        EXPECT_EQ(Looks(icon), "---") << c.markA << c.markB;
        EXPECT_FALSE(icon->IsShown());
        icon->SetShown(true);
        EXPECT_EQ(Looks(icon), c.looks) << "restored " << c.markA << c.markB;
    }
    // The loop ended with the case that has both marks set, so the icon goes into this part
    // looking like "--B".
    icon->SetHidden(true);
    EXPECT_EQ(Looks(icon), "---");
    EXPECT_TRUE(icon->IsShown()) << "a hidden icon stays on the shown layer";
    // Clearing A must not redraw the hidden icon. B is still set, which is why unhiding brings
    // back "--B" and not "N--".
    icon->SetMarkA(false);
    EXPECT_EQ(Looks(icon), "---") << "marks change nothing while hidden";
    icon->SetHidden(false);
    EXPECT_EQ(Looks(icon), "--B");
}

// A row of count icons with a background element and a sized panel, already shown when the
// constructor returns.
struct RowScene : Scene
{
    Ref<M::UiIconRow> row;
    std::vector<Ref<M::UiStateIcon>> icons;
    explicit RowScene(int count)
    {
        Ref<PE::GameObject> object = Object("Row");
        row = object->AddComponent<M::UiIconRow>();
        row->items = brenic::New<M::UiIconRow::IconList>();
        for (int i = 0; i < count; ++i)
        {
            icons.push_back(Icon());
            row->items->Add(icons.back());
        }
        row->background = Element("Background");
        Ref<PE::GameObject> panel = Object("Panel");
        // The panel mesh shares its object with a mesh filter, which is added first.
        panel->AddComponent<PE::MeshFilter>();
        row->backgroundPanel = panel->AddComponent<M::PanelMesh>();
        // The height of 40 is what the ShowCount test expects to find unchanged; the width gets
        // replaced there.
        row->backgroundPanel->set_Size(PE::Vector2::New(10.0f, 40.0f));
        // Shown last, once the icons and the background are assigned, so that the call can reach
        // them.
        row->SetShown(true);
    }
};

// Icons stand 32 apart around zero: icon i of n is at (i - (n - 1) / 2) * 32, so four icons start
// at -1.5 * 32 = -48. The background is n * 32 + 24 wide, which makes 120 for three icons and 24
// for none.
TEST(UiIconRow, ShowCountCentresTheFirstIconsAndSizesTheBackground)
{
    RowScene scene(5);
    struct Case
    {
        int32_t count;
        std::vector<float> xs;
    };
    // The counts go up, down to zero and up again, so icons are hidden and brought back within the
    // same row.
    for (const Case& c : {Case{3, {-32, 0, 32}}, Case{4, {-48, -16, 16, 48}}, Case{0, {}}, Case{1, {0}}})
    {
        scene.row->ShowCount(c.count);
        for (size_t i = 0; i < scene.icons.size(); ++i)
        {
            // Icons past the count must be hidden; their positions are not checked.
            EXPECT_EQ(scene.icons[i]->hidden, i >= c.xs.size()) << c.count << " icon " << i;
            if (i < c.xs.size())
                EXPECT_EQ(scene.icons[i]->GetLocalPosition().x, c.xs[i]) << c.count << " icon " << i;
        }
        const PE::Vector2 size = scene.row->backgroundPanel->get_Size();
        EXPECT_EQ(size.x, static_cast<float>(c.count) * 32.0f + 24.0f) << c.count;
        EXPECT_EQ(size.y, 40.0f) << "the height stays";
    }
}

// MarkRangeA(2, 4) takes in icons 2, 3 and 4, and MarkRangeB(4, 6) icons 4 and 5. Index 6 lies one
// past the last icon and must do no harm. Icon 4 carries both marks and shows B.
TEST(UiIconRow, RangesAreInclusiveAndMarkBCoversMarkA)
{
    RowScene scene(6);
    scene.row->ShowCount(6);
    // Four points left of six: two highlighted, the spent ones marked B over a highlight reaching them.
    scene.row->MarkRangeA(2, 4);
    scene.row->MarkRangeB(4, 6);
    std::string looks;
    for (Ref<M::UiStateIcon> icon : scene.icons)
        looks += Looks(icon) + " ";
    EXPECT_EQ(looks, "N-- N-- -A- -A- --B --B ");
    // No icon has index -1, so this range clears the marks set before: a call also unmarks the
    // icons outside its range.
    scene.row->MarkRangeA(-1, -1);
    scene.row->MarkRangeB(-1, -1);
    for (Ref<M::UiStateIcon> icon : scene.icons)
        EXPECT_EQ(Looks(icon), "N--");
}

// Collapsing and showing are independent states, and the parts are visible only when the row is
// shown and not collapsed. Either call must therefore take the other state into account.
TEST(UiIconRow, CollapsingHidesIconsAndBackgroundWhileTheRowStaysShown)
{
    RowScene scene(2);
    scene.row->SetCollapsed(true);
    EXPECT_TRUE(scene.row->IsShown());
    EXPECT_FALSE(Shown(scene.row->background));
    EXPECT_EQ(Looks(scene.icons[0]), "---");
    scene.row->SetShown(true);
    EXPECT_EQ(Looks(scene.icons[0]), "---") << "showing a collapsed row keeps its parts hidden";
    scene.row->SetCollapsed(false);
    EXPECT_TRUE(Shown(scene.row->background));
    EXPECT_EQ(Looks(scene.icons[1]), "N--");
    scene.row->SetShown(false);
    scene.row->SetCollapsed(false);
    EXPECT_FALSE(Shown(scene.row->background)) << "uncollapsing a hidden row shows nothing";
}

// Items are lent from the end of the pool and lined up 64 apart in the order they were taken: the
// third one taken stands at 2 * 64 = 128.
TEST(UiPooledRow, TakesUntilEmptyAndAReturnedItemClosesItsGap)
{
    Scene scene;
    Ref<M::UiPooledRow> row = scene.Object("Pooled")->AddComponent<M::UiPooledRow>();
    row->allItems = brenic::New<M::UiPooledRow::ItemList>();
    for (const char* name : {"One", "Two", "Three"})
        row->allItems->Add(scene.Element(name));
    row->SetShown(true);
    // Fills the pool from allItems and hides the items, so TakeItem has something to lend.
    row->ResetPool();
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_FALSE(Shown(row->allItems->get_Item(i)));

    Ref<UiElement> first = row->TakeItem();
    Ref<UiElement> second = row->TakeItem();
    Ref<UiElement> third = row->TakeItem();
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(first, row->allItems->get_Item(2)) << "the last pushed comes first";
    EXPECT_TRUE(Shown(first));
    EXPECT_FALSE(row->TakeItem()) << "an empty pool lends nothing";
    EXPECT_EQ(third->GetLocalPosition().x, 128.0f);

    // The first in line goes back, so the other two each move up one place, from 64 to 0 and from
    // 128 to 64. Taken again, it joins at the end.
    row->ReturnItem(first);
    EXPECT_FALSE(Shown(first));
    EXPECT_EQ(second->GetLocalPosition().x, 0.0f);
    EXPECT_EQ(third->GetLocalPosition().x, 64.0f);
    EXPECT_EQ(row->TakeItem(), first) << "the returned item is lent again";
    EXPECT_EQ(first->GetLocalPosition().x, 128.0f);

    // All three items are out at this point, so the next take returns null because the pool is
    // empty, not because the row is hidden. After one item is returned the hidden row does lend
    // it, but leaves it off the shown layer.
    row->SetShown(false);
    Ref<UiElement> none = row->TakeItem();
    EXPECT_FALSE(none);
    row->ReturnItem(second);
    EXPECT_FALSE(Shown(row->TakeItem())) << "taken while the row is hidden";
}

// Open and shown are remembered separately, and the content needs both. Opening a hidden panel
// takes effect at the next SetShown(true); after Close the same call reveals nothing.
TEST(UiInfoPanel, ContentShowsOnlyWhileOpenAndShown)
{
    Scene scene;
    Ref<M::UiInfoPanel> panel = scene.Object("Info")->AddComponent<M::UiInfoPanel>();
    panel->content = scene.Element("Content");
    panel->SetShown(false);
    panel->Open(nullptr, nullptr, nullptr);
    EXPECT_FALSE(Shown(panel->content)) << "opened while hidden, without icon or labels";
    panel->SetShown(true);
    EXPECT_TRUE(Shown(panel->content));
    panel->Close();
    EXPECT_FALSE(Shown(panel->content));
    panel->SetShown(true);
    EXPECT_FALSE(Shown(panel->content)) << "closed stays closed";
}

// One camera serves as main and HUD camera, so a world point and its HUD position coincide and the
// limits can be worked out directly from the view size.
TEST(UiWorldMarker, AnyCrossingOfTheHudEdgeHidesTheRoot)
{
    Scene scene;
    Ref<PE::GameObject> eye = scene.Object("Eye");
    Ref<PE::Camera> camera = eye->AddComponent<PE::Camera>();
    camera->set_orthographic(true);
    camera->set_orthographicSize(100.0f);
    eye->get_transform()->set_position(PE::Vector3::New(0, 0, -10));
    Ref<M::UiWorldMarker> marker = scene.Object("Marker")->AddComponent<M::UiWorldMarker>();
    marker->mainCamera = camera;
    marker->hudCamera = camera;
    marker->root = scene.Element("Root");
    marker->body = scene.Element("Body");
    Ref<PE::GameObject> panel = scene.Object("Back");
    panel->AddComponent<PE::MeshFilter>();
    marker->backgroundPanel = panel->AddComponent<M::NineSliceMesh>();
    // The height starts at zero because ShowAt works it out from the number of texts.
    marker->backgroundPanel->set_Size(PE::Vector2::New(40.0f, 0.0f));
    marker->backgroundPanel->set_Border(PE::Vector2::New(4.0f, 4.0f));
    marker->baseHeight = 10.0f;
    marker->lineHeight = 5.0f;
    marker->anchorY = 30.0f;
    marker->SetShown(true);

    // Half the view's width: the orthographic size of 100 is half the height, multiplied by the
    // aspect ratio. Taking it from Screen keeps the cases right for any window size.
    const float a =
        100.0f * static_cast<float>(PE::Screen::get_width()) / static_cast<float>(PE::Screen::get_height());
    // The two entries are left unassigned; they still count as lines and give a height of 10 + 2 *
    // 5 = 20.
    Ref<brenic::Array<Ref<System::String>>> texts = brenic::NewArrayOf<Ref<System::String>>(2);
    // Panel 40 x 20: inside until its edge reaches the view's edge.
    struct Case
    {
        float x, y;
        bool shown;
    };
    // Half the panel is 20 wide and 10 high. At x = a - 21 its edge is at a - 1, inside; at a -
    // 19.5 it is at a + 0.5, outside. Vertically 89 + 10 = 99 fits below 100 and 90.5 + 10 = 100.5
    // does not.
    for (const Case c :
         {Case{0, 0, true}, Case{a - 21, 0, true}, Case{a - 19.5f, 0, false}, Case{-(a - 19.5f), 0, false},
          Case{0, 89, true}, Case{0, 90.5f, false}, Case{0, -90.5f, false}})
    {
        marker->ShowAt(texts, c.x, c.y, 0);
        EXPECT_EQ(Shown(marker->root), c.shown) << c.x << " " << c.y;
    }
    EXPECT_EQ(marker->backgroundPanel->get_Size().y, 20.0f);
    EXPECT_EQ(marker->body->GetLocalPosition().y, 20.0f);
    EXPECT_EQ(marker->root->GetLocalPosition().y, -20.0f);
    // Two borders of 16 need 32, more than the 20 the lines ask for, so the borders decide.
    marker->backgroundPanel->set_Border(PE::Vector2::New(4.0f, 16.0f));
    marker->ShowAt(texts, 0, 0, 0);
    EXPECT_EQ(marker->backgroundPanel->get_Size().y, 32.0f) << "never lower than both borders";
    marker->HideMarker();
    marker->SetShown(true);
    EXPECT_FALSE(Shown(marker->root)) << "no point to show";
}

// Four frames and an animator on one object. The set starts on frame 3, the last one, so the first
// step has to wrap round to 0.
struct FramesScene : Scene
{
    Ref<M::UiFrameSet> frames;
    Ref<M::UiFrameAnimator> animator;
    FramesScene()
    {
        Ref<PE::GameObject> object = Object("Frames");
        frames = object->AddComponent<M::UiFrameSet>();
        frames->frames = brenic::NewArrayOf<Ref<UiElement>>(4);
        for (int32_t i = 0; i < 4; ++i)
            (*frames->frames)[i] = Element("Frame");
        animator = object->AddComponent<M::UiFrameAnimator>();
        animator->frameSet = frames;
        frames->SetShown(true);
        frames->SetFrame(3);
    }
};

// 48 updates at eight per frame make six steps, from frame 3 on to 0, 1, 2, 3, 0 and 1.
TEST(UiFrameAnimator, EachFrameLastsEightUpdatesAndTheSetCycles)
{
    FramesScene scene;
    std::vector<int32_t> seen;
    for (int call = 0; call < 48; ++call)
    {
        const int32_t before = scene.frames->currentFrame;
        RunFrames(1);
        // Records every eighth update even if the frame stood still, so a missed step shows up as
        // a repeated number in the list; a change at another time fails the check below.
        if (scene.frames->currentFrame != before || (call + 1) % 8 == 0)
        {
            seen.push_back(scene.frames->currentFrame);
            EXPECT_EQ((call + 1) % 8, 0) << "changed at update " << call + 1;
        }
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2, 3, 0, 1}));
    EXPECT_TRUE(Shown((*scene.frames->frames)[1]));
    EXPECT_FALSE(Shown((*scene.frames->frames)[0]));
    // Sixteen updates would be two more steps if the set were still shown.
    scene.frames->SetShown(false);
    RunFrames(16);
    EXPECT_EQ(scene.frames->currentFrame, 1) << "a hidden set stands still";
}

// With a count of zero the update has no frame to go to; the counter must not move either, so
// nothing builds up over the 20 updates.
TEST(UiFrameAnimator, AZeroFrameCountFromSceneDataDoesNothing)
{
    FramesScene scene;
    scene.animator->frameCount = 0;
    RunFrames(20);
    EXPECT_EQ(scene.frames->currentFrame, 3);
    EXPECT_EQ(scene.animator->counter, 0);
}

// An orthographic size of 320 is half the view's height, so the panel has to become 640 high and
// 640 times the aspect ratio wide.
TEST(UiScreenFitter, ThePanelCoversTheHudView)
{
    Scene scene;
    Ref<PE::Camera> camera = scene.Object("Hud")->AddComponent<PE::Camera>();
    camera->set_orthographic(true);
    camera->set_orthographicSize(320.0f);
    Ref<PE::GameObject> object = scene.Object("Cover");
    object->AddComponent<PE::MeshFilter>();
    Ref<M::PanelMesh> panel = object->AddComponent<M::PanelMesh>();
    // The fitter's panel is not assigned here. It has to find the PanelMesh on its own object,
    // which the last check confirms.
    Ref<M::UiScreenFitter> fitter = object->AddComponent<M::UiScreenFitter>();
    fitter->hudCamera = camera;
    fitter->Fit();
    EXPECT_EQ(panel->get_Size().x, 0.0f) << "off until enabled";
    fitter->fitEnabled = true;
    // No direct Fit() this time: one engine frame must be enough for the enabled fitter to size
    // the panel.
    RunFrames(1);
    const float aspect =
        static_cast<float>(PE::Screen::get_width()) / static_cast<float>(PE::Screen::get_height());
    EXPECT_EQ(panel->get_Size().y, 640.0f);
    EXPECT_EQ(panel->get_Size().x, aspect * 640.0f);
    EXPECT_EQ(fitter->panel, panel);
}
} // namespace GameHudDisplayTests
