/*
 * Drives modes, the player unit and the sound cues as real components in the running test engine.
 * NotedMode writes its tag and the event to one shared log, and the mode-switching test compares
 * that log with the expected sequence. Scene clears the log when it is built and destroys its
 * objects when it goes out of scope, so a test makes its Scene before anything else. The
 * description at the end registers NotedMode as a script class of the test assembly.
 */
#include "Game/Characters/Character.h"
#include "Game/Flow/SaveData.h"
#include "Game/Interface/InventoryPanel.h"
#include "Game/Items/Item.h"
#include "Game/Items/StorageContainer.h"
#include "Game/Player/GameMode.h"
#include "Game/Player/GameSounds.h"
#include "Game/Player/PlayerUnit.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/World/TurnToken.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Audio/Clip/AudioClip.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The player's input modes: the base permissions, and how the player unit switches and feeds them; the
// scene's sound cues.

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

namespace GameModeTests
{
// One log serves all NotedMode instances, so the order between two modes shows, not just the order
// within one. It outlives each test.
std::vector<std::string>& ModeCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

class NotedMode : public M::GameMode
{
    PLIMO_CLASS(NotedMode, M::GameMode)
public:
    void Enter(Ref<M::PlayerUnit> unit) override
    {
        // Enter still runs the base, which stores the unit as the mode's controller; Exit and
        // OnTurn only write to the log.
        M::GameMode::Enter(unit);
        ModeCalls().push_back(Name() + " enter");
    }
    void Exit(Ref<M::PlayerUnit>) override { ModeCalls().push_back(Name() + " exit"); }
    void OnTurn(Ref<M::TurnToken>) override { ModeCalls().push_back(Name() + " turn"); }

    std::string Name() { return std::to_string(tag); }
    // Set after AddComponent returns and before the first mode change, because the log reads it at
    // the time of each call.
    int32_t tag;
};

struct Scene
{
    std::vector<Ref<PE::GameObject>> made;
    Scene() { ModeCalls().clear(); }
    ~Scene()
    {
        // Newest first, the reverse of creation. The immediate form destroys each object here, so
        // its components do not live on into the next test's frames.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            PE::Object::DestroyImmediate(*it);
    }
    Ref<PE::GameObject> Object(const char* name)
    {
        made.push_back(NewObject(name));
        return made.back();
    }
};

TEST(GameMode, TheBaseRefusesTalkingOnlyAndPresentsItemsUsableAtNoCost)
{
    Scene scene;
    Ref<M::GameMode> mode = scene.Object("Mode")->AddComponent<M::GameMode>();
    // The null arguments show that these base answers need no live item, container or character.
    EXPECT_FALSE(mode->CanTalk(nullptr));
    EXPECT_TRUE(mode->BeginItemUse(nullptr));
    EXPECT_TRUE(mode->CanUseItem(nullptr));
    EXPECT_TRUE(mode->CanDiscardItem(nullptr));
    EXPECT_TRUE(mode->OnContainerTapped(nullptr, PE::Vector3::New(1, 0, 1)));
    EXPECT_TRUE(mode->CanShowMarker(nullptr, PE::Vector3::New(0, 0, 0)));
    EXPECT_TRUE(mode->CanHideMarker());

    Ref<M::InventoryPanel> panel = scene.Object("Inventory")->AddComponent<M::InventoryPanel>();
    // Starts from the opposite state, not usable and a cost of 7, so the true and 0 checked below
    // must come from DescribeItem and not from the panel's defaults.
    panel->ShowItemUse(false, 7);
    mode->DescribeItem(panel, nullptr);
    EXPECT_TRUE(panel->itemUsable);
    EXPECT_EQ(panel->itemCost, 0);

    Ref<M::PlayerUnit> unit = scene.Object("Player")->AddComponent<M::PlayerUnit>();
    unit->saveData = scene.Object("Save")->AddComponent<M::SaveData>();
    mode->Enter(unit);
    EXPECT_EQ(mode->controller, unit);
    EXPECT_EQ(mode->get_SaveData(), unit->saveData);
}

TEST(PlayerUnit, TheOldModeExitsBeforeTheNewEntersAndTurnsGoToTheCurrentOne)
{
    Scene scene;
    Ref<PE::GameObject> object = scene.Object("Player");
    Ref<M::PlayerUnit> unit = object->AddComponent<M::PlayerUnit>();
    unit->modes = brenic::NewArrayOf<Ref<M::GameMode>>(3);
    for (int32_t i = 0; i < 3; ++i)
    {
        Ref<NotedMode> mode = object->AddComponent<NotedMode>();
        mode->tag = i;
        (*unit->modes)[i] = mode;
    }
    // Mode 1 enters with nothing to exit, then 2 replaces it and takes the turn. Asking for 2
    // again logs nothing, nor do 3 and -1, which lie outside the array of three. Mode 2 is
    // therefore still current when 0 is asked for, which gives "2 exit" and then "0 enter".
    unit->OnModeChanged(1);
    unit->OnModeChanged(2);
    unit->TakeTurn(nullptr);
    unit->OnModeChanged(2);
    unit->OnModeChanged(3);
    unit->OnModeChanged(-1);
    unit->OnModeChanged(0);
    EXPECT_EQ(ModeCalls(),
              (std::vector<std::string>{"1 enter", "1 exit", "2 enter", "2 turn", "2 exit", "0 enter"}));
    EXPECT_EQ(unit->get_CurrentMode(), (*unit->modes)[0]);
}

// Makes the clip on the native side and returns its managed wrapper, the form the cue fields and
// get_clip use. It has a name but no sample data, since the test only compares which clip a source
// holds.
Ref<PE::AudioClip> CueClip(const char* name)
{
    ::AudioClip& clip = *static_cast<::AudioClip*>(
        Object::CreateObjectOfType(::AudioClip::GetClassTypeRecord(), 0, kMemBaseObject));
    clip.SetName(name);
    return Ref<PE::AudioClip>::FromObject(
        static_cast<System::Object*>(Scripting::GetOrCreateScriptingWrapper(&clip)));
}

TEST(GameSounds, CuesRotateOverTheSourcesAndUnknownCuesOrAnEmptyPoolPlayNothing)
{
    Scene scene;
    Ref<PE::GameObject> object = scene.Object("Sounds");
    Ref<M::GameSounds> sounds = object->AddComponent<M::GameSounds>();
    // Both streams are captured and joined, so the count does not depend on which one the warning
    // goes to.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    sounds->PlayCue(1);
    // An empty pool from scene data must not divide by its size.
    sounds->sources = brenic::NewArrayOf<Ref<PE::AudioSource>>(0);
    sounds->PlayCue(1);
    // One slot with no source put into it: the third way to have nothing to play on, after no
    // array and an empty one.
    sounds->sources = brenic::NewArrayOf<Ref<PE::AudioSource>>(1);
    sounds->PlayCue(1);
    const std::string logged =
        testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    size_t warnings = 0;
    for (size_t at = logged.find(M::GameSounds::kNoSourceWarning); at != std::string::npos;
         at = logged.find(M::GameSounds::kNoSourceWarning, at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 1u) << "one warning, not one a cue:\n" << logged;
    // A cue that finds no source leaves the rotation where it was.
    EXPECT_EQ(sounds->nextSource, 0);

    sounds->sources = brenic::NewArrayOf<Ref<PE::AudioSource>>(2);
    for (int32_t i = 0; i < 2; ++i)
        (*sounds->sources)[i] = scene.Object("Source")->AddComponent<PE::AudioSource>();
    sounds->cue1 = CueClip("turn");
    sounds->cue6 = CueClip("refused");
    sounds->cue7 = CueClip("level");
    EXPECT_EQ(M::GameSounds::get_Instance(), sounds);

    sounds->PlayCue(8);
    sounds->PlayCue(-1);
    EXPECT_EQ(sounds->nextSource, 0) << "cues outside 0 to 7 play nothing";
    EXPECT_FALSE((*sounds->sources)[1]->get_clip());
    // The third cue takes the source of the first again.
    sounds->PlayCue(1);
    sounds->PlayCue(6);
    sounds->PlayCue(7);
    // With two sources and nextSource at 0, the index steps before it is used: cue 1 goes to
    // source 1, cue 6 to source 0, and cue 7 to source 1 again, where it replaces the clip of cue
    // 1.
    EXPECT_EQ((*sounds->sources)[0]->get_clip(), sounds->cue6);
    EXPECT_EQ((*sounds->sources)[1]->get_clip(), sounds->cue7);
}
} // namespace GameModeTests

using GameModeTests::NotedMode;
// Stands outside the namespace, so the using declaration above supplies the short class name,
// while the namespace is passed as text.
PLIMO_DESCRIBE(NotedMode, kGameUnitTestImage, "GameModeTests", "NotedMode")
{
    d.Field("tag", &NotedMode::tag, brenic::kFieldPublic);
}
