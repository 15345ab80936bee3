/*
 * Takes each button visual through a sequence of state calls and reads the outcome back from its
 * parts: whether they are shown, in what colour and with what text. Every test starts with a Scene
 * that makes the objects, then wires the parts into the visual's fields by hand and only then
 * begins calling. The states add up from call to call on the same visual, so an expectation holds
 * only after the calls above it, in that order. Colours are compared as text, through Rgba.
 */
#include "Game/Interface/BitmapText.h"
#include "Game/Interface/PanelMesh.h"
#include "Game/Interface/SliceMeshFactory.h"
#include "Game/Interface/UiFrameSet.h"
#include "Game/Interface/UiIconCaption.h"
#include "Game/Interface/UiIconVisuals.h"
#include "Game/Interface/UiStateSets.h"
#include "Game/Interface/UiTintVisuals.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The button visuals mapping a button's states onto their parts: shown parts, state colours, the pulse,
// the frames of the icon visuals, the item slot's captions and the state sets.

using brenic::Ref;
using Marrowtide::UiElement;
using Marrowtide::UiVisualLink;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

namespace GameButtonVisualTests
{
// Declared first in each test, so it is destroyed last, after the local references to its objects
// have gone.
struct Scene
{
    std::vector<Ref<PE::GameObject>> made;
    // Runs from the last object made to the first and destroys at once, so no further frame is
    // needed to get rid of them before the next test.
    ~Scene()
    {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            PE::Object::DestroyImmediate(*it);
    }
    // Each call makes a separate game object and returns the component on it; the object stays in
    // made for the destructor. Tinted and Label go through here too, then add their other
    // components to the same object.
    template <typename T>
    Ref<T> New(const char* name)
    {
        made.push_back(NewObject(name));
        return made.back()->AddComponent<T>();
    }
    // A tinted part: a visual link over a quad panel.
    Ref<UiVisualLink> Tinted(const char* name)
    {
        Ref<UiVisualLink> link = New<UiVisualLink>(name);
        Ref<M::PanelMesh> panel = link->get_gameObject()->AddComponent<M::PanelMesh>();
        panel->SetMesh(M::SliceMeshFactory::CreateQuad());
        return link;
    }
    // The mesh filter and the bitmap text are added after the label and on the same object, so the
    // label cannot have met them at the moment it was added itself.
    Ref<M::TextLabel> Label(const char* name)
    {
        Ref<M::TextLabel> label = New<M::TextLabel>(name);
        label->get_gameObject()->AddComponent<PE::MeshFilter>();
        label->get_gameObject()->AddComponent<M::BitmapText>();
        return label;
    }
};

// The array has exactly the length of the list, and a null entry is kept in its place, which lets
// a test put a gap among the parts.
template <typename T>
Ref<brenic::Array<Ref<T>>> ArrayOf(std::initializer_list<Ref<T>> items)
{
    Ref<brenic::Array<Ref<T>>> array = brenic::NewArrayOf<Ref<T>>(static_cast<int32_t>(items.size()));
    int32_t i = 0;
    for (Ref<T> item : items)
        (*array)[i++] = item;
    return array;
}

// Two decimals turn a colour into text that compares without regard to float rounding: a blue of
// 0.016 prints as 0.02. Four such numbers and three spaces take 19 characters, and snprintf cuts
// off a longer text instead of running past the buffer.
std::string Rgba(PE::Color c)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f %.2f", static_cast<double>(c.r),
                  static_cast<double>(c.g), static_cast<double>(c.b), static_cast<double>(c.a));
    return text;
}

// These are written just as Rgba prints them, in the order red, green, blue, alpha; a change to
// its format has to be made here as well.
const std::string kWhite = "1.00 1.00 1.00 1.00";
const std::string kYellow = "1.00 0.92 0.02 1.00";
const std::string kClear = "0.00 0.00 0.00 0.00";

TEST(UiTintButtonVisual, DisabledAndSelectedColoursAndHiding)
{
    Scene scene;
    Ref<M::UiTintButtonVisual> visual = scene.New<M::UiTintButtonVisual>("Visual");
    Ref<UiElement> part = scene.New<UiElement>("Part");
    Ref<UiVisualLink> tint = scene.Tinted("Tint");
    Ref<M::TextLabel> label = scene.Label("Label");
    // The null entry checks that the calls below step over an empty slot in parts.
    visual->parts = ArrayOf<UiElement>({part, nullptr});
    visual->tintParts = ArrayOf<UiVisualLink>({tint});
    visual->labels = ArrayOf<M::TextLabel>({label});
    visual->SetShown(true);
    EXPECT_TRUE(part->IsShown());
    visual->SetSelected(true);
    EXPECT_EQ(Rgba(tint->get_Color()), kYellow);
    EXPECT_EQ(Rgba(label->get_Color()), kYellow);
    // The visual is still selected here, so the clear tint shows that disabled takes precedence
    // over selected.
    visual->SetDisabled(true);
    EXPECT_EQ(Rgba(tint->get_Color()), kClear);
    EXPECT_TRUE(part->IsShown()) << "recoloured, not hidden";
    // Deselected while still disabled, the tints turn white.
    visual->SetSelected(false);
    EXPECT_EQ(Rgba(tint->get_Color()), kWhite);

    // The visual was already disabled when the flag changes, so SetDisabled(true) is called once
    // more before the part is expected to be hidden.
    visual->hideWhenDisabled = true;
    visual->SetDisabled(true);
    EXPECT_FALSE(part->IsShown());
    visual->SetShown(true);
    EXPECT_FALSE(part->IsShown()) << "shown but disabled";
    visual->SetDisabled(false);
    EXPECT_TRUE(part->IsShown());
}

TEST(UiBlinkButtonVisual, PulsesTowardsTheSelectedColourWhileHighlighted)
{
    Scene scene;
    Ref<M::UiBlinkButtonVisual> visual = scene.New<M::UiBlinkButtonVisual>("Visual");
    Ref<UiVisualLink> blink = scene.Tinted("Blink");
    visual->blinkParts = ArrayOf<UiVisualLink>({blink});
    // The period covers one way only, white to yellow; a full pulse there and back takes 1.0 s, or
    // 50 frames.
    visual->blinkPeriod = 0.5f;
    visual->SetShown(true);
    visual->SetHighlighted(true);
    // Frames are 0.02 s: 0.5 s is the selected end, 1.0 s is back at white.
    RunFrames(25);
    EXPECT_EQ(Rgba(blink->get_Color()), kYellow);
    RunFrames(25);
    EXPECT_EQ(Rgba(blink->get_Color()), kWhite);
    // Twelve frames are 0.24 s, a little under half of the way, so the colour lies between the two
    // ends. It is read once and compared with itself later, not spelled out.
    RunFrames(12);
    const std::string midway = Rgba(blink->get_Color());
    EXPECT_NE(midway, kWhite);
    // Selected, the pulse stops where it was until the highlight goes.
    visual->SetSelected(true);
    RunFrames(5);
    EXPECT_EQ(Rgba(blink->get_Color()), midway);
    // The visual is still selected at this point, yet the end of the highlight brings the part
    // back to white, not to yellow.
    visual->SetHighlighted(false);
    EXPECT_EQ(Rgba(blink->get_Color()), kWhite);
}

TEST(UiLabelButtonVisual, PercentTextAndPartsShownWhileEnabled)
{
    Scene scene;
    Ref<M::UiLabelButtonVisual> visual = scene.New<M::UiLabelButtonVisual>("Visual");
    visual->primaryLabel = scene.Label("Primary");
    visual->secondaryLabel = scene.Label("Secondary");
    visual->tintA = scene.Tinted("A");
    // The two middle rows pin down the rounding: 12.5 goes down to 12 and 13.5 goes up to 14, as
    // when halves go to the even number. Rounding halves up would give 13% for the first of them.
    const struct
    {
        float fraction;
        const char* text;
    } percents[] = {{0.5f, "50%"}, {0.125f, "12%"}, {0.135f, "14%"}, {1.0f, "100%"}};
    for (const auto& p : percents)
    {
        visual->SetPercent(p.fraction);
        EXPECT_EQ(brenic::Strings::ToUtf8(visual->secondaryLabel->get_Text()), p.text);
    }
    visual->SetText(brenic::Strings::FromUtf8("Aim"));
    EXPECT_EQ(brenic::Strings::ToUtf8(visual->primaryLabel->get_Text()), "Aim");
    visual->SetShown(true);
    EXPECT_TRUE(visual->tintA->IsShown());
    visual->SetDisabled(true);
    EXPECT_FALSE(visual->primaryLabel->IsShown());
    EXPECT_FALSE(visual->tintA->IsShown());
    // Selecting still recolours the secondary label although the visual is disabled.
    visual->SetSelected(true);
    EXPECT_EQ(Rgba(visual->secondaryLabel->get_Color()), kYellow);
}

TEST(UiIconButtonVisual, FramesFollowPressAndDisable)
{
    Scene scene;
    Ref<M::UiIconButtonVisual> visual = scene.New<M::UiIconButtonVisual>("Visual");
    visual->normalFrame = scene.New<UiElement>("Normal");
    visual->pressedFrame = scene.New<UiElement>("Pressed");
    visual->icon = scene.Tinted("Icon");
    // One letter for each part that is shown, in a fixed order: "PI" is the pressed frame with the
    // icon and without the normal frame.
    auto frames = [&]
    {
        return std::string(visual->normalFrame->IsShown() ? "N" : "") +
               (visual->pressedFrame->IsShown() ? "P" : "") + (visual->icon->IsShown() ? "I" : "");
    };
    visual->SetShown(false);
    visual->SetPressed(true);
    EXPECT_EQ(frames(), "") << "pressed while hidden";
    // The press made while hidden leaves no trace: showing the visual brings up the normal frame,
    // and it takes a new SetPressed to change it.
    visual->SetShown(true);
    EXPECT_EQ(frames(), "NI");
    visual->SetPressed(true);
    EXPECT_EQ(frames(), "PI");
    visual->SetDisabled(true);
    EXPECT_EQ(frames(), "");
    visual->SetDisabled(false);
    visual->SetPressed(false);
    EXPECT_EQ(frames(), "NI");
}

TEST(UiItemSlotVisual, NameCaptionOnlyWithAName)
{
    Scene scene;
    Ref<M::UiItemSlotVisual> visual = scene.New<M::UiItemSlotVisual>("Slot");
    visual->background = scene.Tinted("Background");
    visual->countCaption = scene.New<M::UiIconCaption>("Count");
    visual->countCaption->caption = scene.Label("CountText");
    // No label is assigned to this caption, unlike the count's, so the name set further down is
    // checked by the caption being shown and not by its text.
    visual->nameCaption = scene.New<M::UiIconCaption>("Name");
    visual->frameSet = scene.New<M::UiFrameSet>("Frames");
    visual->frameSet->frames =
        ArrayOf<UiElement>({scene.New<UiElement>("Plain"), scene.New<UiElement>("Flagged")});
    // The content is set before the slot is first shown, and SetShown must respect it. The flag
    // passed as true selects frame 1, which hides frame 0.
    visual->SetContent(3, brenic::Strings::Empty(), true);
    visual->SetShown(true);
    EXPECT_FALSE(visual->nameCaption->IsShown());
    EXPECT_TRUE(visual->countCaption->IsShown());
    EXPECT_EQ(brenic::Strings::ToUtf8(visual->countCaption->caption->get_Text()), "3");
    EXPECT_EQ(visual->frameSet->currentFrame, 1);
    EXPECT_FALSE((*visual->frameSet->frames)[0]->IsShown());
    // The slot is already shown, so a new name has to bring up its caption without another
    // SetShown.
    visual->SetContent(12, brenic::Strings::FromUtf8("Flare"), false);
    EXPECT_TRUE(visual->nameCaption->IsShown());
    visual->set_HideBackground(true);
    visual->SetShown(true);
    EXPECT_FALSE(visual->background->IsShown());
    visual->SetSelected(true);
    EXPECT_EQ(Rgba(visual->countCaption->caption->get_Color()), kYellow);
}

TEST(UiIndicatorSet, TheLastStateCallWins)
{
    Scene scene;
    Ref<M::UiIndicatorSet> set = scene.New<M::UiIndicatorSet>("Indicator");
    // The states array comes with the component and has room for four; the test fills its slots
    // and does not replace it.
    for (int32_t k = 0; k < 4; ++k)
        (*set->states)[k] = scene.New<UiElement>("State");
    (*set->states)[3] = nullptr;
    // Reads the first three slots only, since the fourth is null. A shown state gives its index
    // and a hidden one a dash, so "-1-" means state 1 alone.
    auto shown = [&]
    {
        std::string out;
        for (int32_t k = 0; k < 3; ++k)
            out += (*set->states)[k]->IsShown() ? static_cast<char>('0' + k) : '-';
        return out;
    };
    set->SetShown(true);
    EXPECT_EQ(shown(), "0--");
    set->SetSelected(true);
    EXPECT_EQ(shown(), "-1-");
    set->SetPressed(true);
    EXPECT_EQ(shown(), "--2");
    // Released while still selected: state 0.
    set->SetPressed(false);
    EXPECT_EQ(shown(), "0--");
    // Disabling moves to state 3, whose slot is empty: state 0 must go out even though nothing
    // takes its place.
    set->SetDisabled(true);
    EXPECT_EQ(shown(), "---") << "state 3 has no element";
    // Once hidden, a state call must not light its element, or "-1-" would come back here.
    set->SetShown(false);
    set->SetSelected(true);
    EXPECT_EQ(shown(), "---");
}

TEST(UiTriStateVisual, TheMarkerHidesInState2WhenAsked)
{
    Scene scene;
    Ref<M::UiTriStateLabelVisual> visual = scene.New<M::UiTriStateLabelVisual>("TriState");
    // Asked before any label is assigned, so GetText has to cope with a null marker.
    EXPECT_EQ(brenic::Strings::ToUtf8(visual->GetText()), "") << "no label";
    Ref<M::TextLabel> marker = scene.Label("Marker");
    visual->marker = marker;
    for (int32_t k = 0; k < 3; ++k)
        (*visual->states)[k] = scene.New<UiElement>("State");
    visual->hideMarkerInState2 = true;
    visual->SetShown(true);
    EXPECT_TRUE(marker->IsShown());
    visual->SetPressed(true);
    EXPECT_FALSE(marker->IsShown());
    EXPECT_TRUE((*visual->states)[2]->IsShown());
    // The press was never released, yet the later call decides: state 1 replaces state 2, and the
    // marker returns because the flag concerns state 2 alone.
    visual->SetSelected(true);
    EXPECT_TRUE(marker->IsShown());
    visual->SetText(brenic::Strings::FromUtf8("2/3"));
    EXPECT_EQ(brenic::Strings::ToUtf8(visual->GetText()), "2/3");
    visual->SetShown(false);
    EXPECT_FALSE(marker->IsShown());
    EXPECT_FALSE((*visual->states)[1]->IsShown());
}
} // namespace GameButtonVisualTests
