/*
 * Tests world components by wiring them by hand in small scenes that live as long as a Made
 * object. Made empties the shared list when it is built and destroys its game objects when it
 * goes. Reach events arrive through a delegate bound to ReachLog, which adds the character's name
 * to that list. Step moves a character and raises its move handler directly, without running a
 * frame, while the Character test runs a real frame to check the wiring from the mover. The
 * registry and the scene reference are found without being passed in, so objects must not leak
 * from one test into the next.
 */
#include "Game/Characters/Character.h"
#include "Game/Characters/Interactable.h"
#include "Game/Flow/SaveData.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/World/AnchoredMarker.h"
#include "Game/World/NavMover.h"
#include "Game/World/ReachTrigger.h"
#include "Game/World/SceneReference.h"
#include "Game/World/TargetRegistry.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Invoke.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Registration as a touch target, the reach trigger on the player's character, the scene's one reference
// and the marker shown at a target.

using brenic::Ref;
using Marrowtide::Character;
using Marrowtide::Interactable;
using Marrowtide::ReachTrigger;
namespace PE = PlimoEngine;

namespace GameWorldComponentTests
{
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

class ReachLog : public System::Object
{
    PLIMO_CLASS(ReachLog, System::Object)
public:
    // Static and with two parameters, because the tests look it up by name and parameter count and
    // bind the delegate with a null target.
    static void OnReached(Ref<ReachTrigger>, Ref<Character> character)
    {
        Heard().push_back(brenic::Strings::ToUtf8(character->get_gameObject()->get_name()).c_str());
    }
};

struct Made
{
    std::vector<Ref<PE::GameObject>> objects;
    Made() { Heard().clear(); }
    ~Made()
    {
        // Newest first, so an object is destroyed before the ones it was made after.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            PE::Object::DestroyImmediate(*it);
    }
    Ref<PE::GameObject> Object(const char* name, PE::Vector3 at = PE::Vector3::New(0, 0, 0))
    {
        objects.push_back(NewObject(name));
        objects.back()->get_transform()->set_position(at);
        return objects.back();
    }
};

// Steps the character to (x, y, z) as its mover would tell it.
void Step(Ref<Character> character, float x, float y, float z)
{
    // The position is set first, because the call below passes on the position read back from the
    // character. The sender is null, so handlers reached from here have no mover to ask.
    character->set_Position(PE::Vector3::New(x, y, z));
    character->OnMoverMoved(nullptr, character->get_Position());
}

TEST(Interactable, RegisterWithoutARegistryDoesNothingAndWithOneListsOnlyPickableObjects)
{
    Made made;
    Ref<Interactable> early = made.Object("Early")->AddComponent<Interactable>();
    // With no registry in the scene both calls must pass quietly. The count of 0 below shows that
    // the early registration is not kept and added later.
    Interactable::Register(early);
    Interactable::Unregister(early);
    Ref<Marrowtide::TargetRegistry> registry = made.Object("Registry")->AddComponent<Marrowtide::TargetRegistry>();
    EXPECT_EQ(registry->targets->get_Count(), 0);
    Interactable::Register(early);
    Interactable::Register(early);
    Interactable::Register(made.Object("Plain"));
    EXPECT_EQ(registry->targets->get_Count(), 2) << "duplicates stay, plain objects are not listed";
    // Removes one entry and not every duplicate: two entries for the same object leave one.
    Interactable::Unregister(early);
    EXPECT_EQ(registry->targets->get_Count(), 1);
}

TEST(ReachTrigger, RaisesStrictlyWithinRangeOnEveryMoveOrOnceAndWatchesEveryRestoredCharacter)
{
    for (bool once : {false, true})
    {
        // Made inside the loop, so each round starts with an empty list and a fresh trigger.
        Made made;
        Ref<ReachTrigger> trigger = made.Object("Trigger", PE::Vector3::New(10, 0, 10))->AddComponent<ReachTrigger>();
        trigger->range = 2;
        trigger->once = once;
        trigger->add_Reached(brenic::NewDelegate<ReachTrigger::ReachedHandler>(
            nullptr, brenic::FindMethod(brenic::ClassOf<ReachLog>(), "OnReached", 2)));
        Ref<Character> first = made.Object("First")->AddComponent<Character>();
        trigger->OnPlayerRestored(nullptr, first);
        // Exactly 2 from the trigger at (10, 0, 10), which is not strictly within the range of 2,
        // so nothing is raised.
        Step(first, 12, 0, 10);
        // 1.9 away on the ground, but about 5.3 with the height of 5 counted. It raises, so only x
        // and z can matter.
        Step(first, 11.9f, 5, 10);
        Step(first, 11, 0, 10.5f);
        Ref<Character> second = made.Object("Second")->AddComponent<Character>();
        trigger->OnPlayerRestored(nullptr, second);
        // With once set, the raise for First has not used up the one for Second.
        Step(second, 10, 0, 10);
        // First is still watched after Second was restored, so it raises again here, unless once
        // is set and it has already had its raise.
        Step(first, 10, 0, 10);
        const std::vector<std::string> expected =
            once ? std::vector<std::string>{"First", "Second"}
                 : std::vector<std::string>{"First", "First", "Second", "First"};
        EXPECT_EQ(Heard(), expected) << "once " << once << ": exactly at range is outside, height does not count";
        EXPECT_EQ(trigger->markerColor.g, PE::Color::get_yellow().g);
    }
}

// The character's own event follows its mover, wired when the character wakes with its mover set, as a
// scene sets it.
TEST(Character, TellsEveryMoveOfItsMover)
{
    Made made;
    Ref<PE::GameObject> object = made.Object("Walker");
    // Switched off so that adding Character does not wake it before its mover is set. Switching
    // the object on again wakes it with the mover in place, which is when it subscribes.
    object->SetActive(false);
    Ref<Character> walker = object->AddComponent<Character>();
    walker->mover = object->AddComponent<Marrowtide::NavMover>();
    object->SetActive(true);
    Ref<ReachTrigger> trigger = made.Object("Trigger")->AddComponent<ReachTrigger>();
    // Walker and trigger both stand at the origin, so the first placement is within any positive
    // range.
    trigger->range = 5;
    trigger->add_Reached(brenic::NewDelegate<ReachTrigger::ReachedHandler>(
        nullptr, brenic::FindMethod(brenic::ClassOf<ReachLog>(), "OnReached", 2)));
    trigger->OnPlayerRestored(nullptr, walker);
    RunFrames(1);
    EXPECT_EQ(Heard(), std::vector<std::string>{"Walker"}) << "the mover's first placement";
}

TEST(AnchoredMarker, ShowAtMovesToTheInteractionPointAndANullTargetChangesNothing)
{
    Made made;
    Ref<Marrowtide::AnchoredMarker> marker = made.Object("Marker")->AddComponent<Marrowtide::AnchoredMarker>();
    marker->Hide();
    EXPECT_FALSE(marker->get_gameObject()->get_activeSelf());
    // The exception has to come before anything is changed: the marker stays hidden and where it
    // was.
    EXPECT_EQ(RaisedName([&] { marker->ShowAt(nullptr); }), "System.NullReferenceException");
    EXPECT_FALSE(marker->get_gameObject()->get_activeSelf());
    EXPECT_EQ(marker->get_Position().x, 0.0f);
    Ref<Interactable> target = made.Object("Target", PE::Vector3::New(3, 1, 2))->AddComponent<Interactable>();
    marker->ShowAt(target);
    EXPECT_TRUE(marker->get_gameObject()->get_activeSelf());
    EXPECT_EQ(marker->get_Position().x, 3.0f);
    EXPECT_EQ(marker->get_Position().z, 2.0f);
}

TEST(SceneReference, InstanceIsLookedUpAgainOnceDestroyed)
{
    {
        Made made;
        Ref<Marrowtide::SceneReference> held = made.Object("Held")->AddComponent<Marrowtide::SceneReference>();
        held->value = made.Object("Value");
        EXPECT_EQ(Marrowtide::SceneReference::get_Instance(), held);
        EXPECT_EQ(Marrowtide::SceneReference::get_Instance()->get_Value(), held->value);
    }
    // The inner scope has destroyed the holder. A remembered reference to it must not come back as
    // a live object, which op_Implicit tests.
    EXPECT_FALSE(PE::Object::op_Implicit(Marrowtide::SceneReference::get_Instance()));
}
} // namespace GameWorldComponentTests

using GameWorldComponentTests::ReachLog;
PLIMO_DESCRIBE(ReachLog, kGameUnitTestImage, "GameWorldComponentTests", "ReachLog")
{
    // The name must match the string given to FindMethod, which finds the handler through this
    // description.
    d.Method("OnReached", &ReachLog::OnReached);
}
