/*
 * Checks which calls change the colour a status marker shows, that the marker holds its rotation,
 * and when a character's sound set takes a footstep and with which clip. Colours go from the
 * indicator's event through the static ColorLog handler into the list behind Heard, which outlives
 * a test and has to be cleared by the one that reads it. The sound tests compare the step index
 * before and after a call instead.
 */
#include "Game/Characters/CharacterSoundSet.h"
#include "Game/Characters/StatusIndicator.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Testing/HeldRefs.h"
#include "Runtime/Core/Math/Random.h"

#include <gtest/gtest.h>

#include <vector>

// The friend-or-foe marker and the character's footsteps and cues.

using brenic::Ref;
using Marrowtide::CharacterSoundSet;
using Marrowtide::ColorMarker;
using Marrowtide::StatusIndicator;
namespace PE = PlimoEngine;

namespace GameCharacterPresentationTests
{
std::vector<PE::Color>& Heard()
{
    static std::vector<PE::Color> heard;
    return heard;
}

// The handler is static because the delegate is made without a target object; that is also why it
// writes to a shared list and not to a member.
class ColorLog : public System::Object
{
    PLIMO_CLASS(ColorLog, System::Object)
public:
    static void OnColor(Ref<StatusIndicator>, PE::Color color) { Heard().push_back(color); }
};

// Destroying the object takes its components and child objects along, so tests hang everything on
// it and clean up nothing else.
struct Owner
{
    Ref<PE::GameObject> owner = NewObject("Character");
    ~Owner() { PE::Object::DestroyImmediate(owner); }
};

TEST(StatusIndicator, OnlySetColorReachesTheMarker)
{
    Owner character;
    Ref<StatusIndicator> indicator = character.owner->AddComponent<StatusIndicator>();
    indicator->target = character.owner->AddComponent<ColorMarker>();
    indicator->normalColor = PE::Color::get_green();
    indicator->alertColor = PE::Color::get_red();
    indicator->applyOnStart = true;
    indicator->add_ColorChanged(brenic::NewDelegate<StatusIndicator::ColorHandler>(
        nullptr, brenic::FindMethod(brenic::ClassOf<ColorLog>(), "OnColor", 2)));
    Heard().clear();
    RunFrames(1);
    EXPECT_TRUE(PE::Color::op_Equality(indicator->target->get_Shown(), PE::Color::get_green())) << "at start";
    // Setting the property leaves the marker green; ShowAlert below changes both the marker and
    // the property.
    indicator->set_color(PE::Color::get_blue());
    EXPECT_TRUE(PE::Color::op_Equality(indicator->target->get_Shown(), PE::Color::get_green()));
    indicator->ShowAlert();
    EXPECT_TRUE(PE::Color::op_Equality(indicator->target->get_Shown(), PE::Color::get_red()));
    EXPECT_TRUE(PE::Color::op_Equality(indicator->get_color(), PE::Color::get_red()));
    indicator->ShowNormal();
    // Four changes, three colours heard: the start and set_color together account for one entry,
    // the alert and the return to normal for the other two.
    ASSERT_EQ(Heard().size(), 3u);
    EXPECT_TRUE(PE::Color::op_Equality(Heard()[1], PE::Color::get_red()));
    EXPECT_TRUE(PE::Color::op_Equality(Heard()[2], PE::Color::get_green()));
}

TEST(StatusIndicator, KeepsItsWorldRotationUnderATurningParent)
{
    Owner character;
    Ref<PE::GameObject> marker = NewObject("Marker");
    marker->get_transform()->set_parent(character.owner->get_transform());
    Ref<StatusIndicator> indicator = marker->AddComponent<StatusIndicator>();
    indicator->target = marker->AddComponent<ColorMarker>();
    indicator->fixedEuler = PE::Vector3::New(90, 0, 0);
    indicator->fixRotationOnStart = true;
    indicator->keepRotation = true;
    const PE::Quaternion fixed = PE::Quaternion::Euler(90, 0, 0);
    for (int frame = 1; frame <= 5; ++frame)
    {
        // The parent turns before the frame runs, so each frame has a new 30 degrees to undo, 150
        // in all by the fifth. A dot product above 0.99999 allows about half a degree of error.
        character.owner->get_transform()->Rotate(PE::Vector3::New(0, 30, 0), PE::Space::World);
        RunFrames(1);
        EXPECT_GT(PE::Quaternion::Dot(marker->get_transform()->get_rotation(), fixed), 0.99999f) << frame;
    }
}

struct Voices
{
    Owner character;
    Ref<CharacterSoundSet> sounds = character.owner->AddComponent<CharacterSoundSet>();

    explicit Voices(int32_t stepClips)
    {
        // Both sources have to be on the object before SetupAudioSources runs. The clip array gets
        // a length but no clips, as the tests look at the index alone, and the fixed seed makes
        // the random choice repeat from run to run.
        character.owner->AddComponent<PE::AudioSource>();
        character.owner->AddComponent<PE::AudioSource>();
        sounds->SetupAudioSources();
        sounds->stepClips = brenic::NewArrayOf<Ref<PE::AudioClip>>(stepClips);
        GetGlobalRandom().Seed(7);
    }
};

TEST(CharacterSoundSet, AFootstepWheneverTheStepPhaseTurns)
{
    struct Case
    {
        const char* name;
        std::vector<float> phases;
        std::vector<int> steps;
    };
    // Steps are call numbers counted from 1. The first call always steps, later ones only when the
    // sign differs from the call before: 0.2 to -0.1 steps at call 3, and -0.4 to 0.0 at call 5,
    // since zero counts as positive.
    const Case cases[] = {
        {"+, +, -, -, +", {0.3f, 0.2f, -0.1f, -0.4f, 0.0f}, {1, 3, 5}},
        {"always positive", {0.1f, 0.5f, 0.9f, 0.2f}, {1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Three clips: every footstep moves to another one.
        Voices voices(3);
        std::vector<int> steps;
        int32_t index = voices.sounds->get_StepIndex();
        for (size_t call = 0; call < c.phases.size(); ++call)
        {
            voices.sounds->OnStepPhase(c.phases[call]);
            if (voices.sounds->get_StepIndex() != index)
                steps.push_back(static_cast<int>(call + 1));
            index = voices.sounds->get_StepIndex();
        }
        EXPECT_EQ(steps, c.steps);
    }
}

TEST(CharacterSoundSet, StepClipChoice)
{
    {
        Voices one(1);
        for (int i = 0; i < 5; ++i)
        {
            one.sounds->Play(CharacterSoundSet::kStep);
            EXPECT_EQ(one.sounds->get_StepIndex(), 0);
        }
    }
    // With two clips an advance of 2 wraps from 0 to 0 and an advance of 1 goes to the other clip,
    // so thirty plays should show both outcomes.
    Voices two(2);
    bool repeated = false;
    bool changed = false;
    for (int i = 0; i < 30; ++i)
    {
        const int32_t before = two.sounds->get_StepIndex();
        two.sounds->Play(CharacterSoundSet::kStep);
        (two.sounds->get_StepIndex() == before ? repeated : changed) = true;
    }
    EXPECT_TRUE(repeated) << "a step of 2 over two clips";
    EXPECT_TRUE(changed);
    // No clips for the cue, or no such cue: nothing, and nothing raised.
    Voices none(0);
    for (int32_t cue : {-1, 0, 1, 3, 7})
        EXPECT_EQ(RaisedName([&] { none.sounds->Play(cue); }), "") << cue;
    // The loop above ran with hurtClips never assigned by the fixture; this is the other way to
    // have no clips, an empty array.
    none.sounds->hurtClips = brenic::NewArrayOf<Ref<PE::AudioClip>>(0);
    EXPECT_EQ(RaisedName([&] { none.sounds->Play(CharacterSoundSet::kHurt); }), "");
}
} // namespace GameCharacterPresentationTests

using GameCharacterPresentationTests::ColorLog;
// FindMethod looks the handler up by the name and argument count registered here, so the string
// has to match the one in the test.
PLIMO_DESCRIBE(ColorLog, kGameUnitTestImage, "GameCharacterPresentationTests", "ColorLog")
{
    d.Method("OnColor", &ColorLog::OnColor);
}
