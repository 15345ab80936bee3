/*
 * Checks the scripted steps against an actor that obeys nothing and only logs what it is told. A
 * case builds its objects through Scene, wires a step or a sequence, begins it with the
 * LoggingActor, then moves the actor by hand and runs frames. After each move, Take empties the
 * shared log, so an expectation covers just the calls made since the last look. Objects that the
 * steps create themselves have to be added to the scene's list by the case. The last test is apart
 * from this and checks the soft cursor's rectangle.
 */
#include "Game/AI/IActor.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Interface/SoftCursor.h"
#include "Game/Items/Inventory.h"
#include "Game/Items/Item.h"
#include "Game/Items/StorageContainer.h"
#include "Game/Tutorial/ScriptSteps.h"
#include "Game/Tutorial/StepSequence.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/World/SpawnService.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Testing/HeldRefs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace GameTutorialStepTests
{
std::string Name(Ref<PE::Object> object)
{
    // A missing object gives "null", so a lost argument shows up in the log instead of stopping
    // the case. The returned string copies the characters before the converted text is destroyed.
    return object ? brenic::Strings::ToUtf8(object->get_name()).c_str() : "null";
}

// Managed objects keep no std:: members, so the actor's calls are written down here.
std::vector<std::string>& ActorCalls()
{
    // One log serves every actor in the process, so entries left by one case would reach the next
    // if Scene did not clear it.
    static std::vector<std::string> calls;
    return calls;
}

// Writes down every call the steps make and stands wherever the case puts it.
class LoggingActor : public System::Object, public M::IActor
{
    PLIMO_CLASS(LoggingActor, System::Object)
public:
    // The point itself is not logged; the entry only tells a walk to a point from a walk to an
    // object.
    void GoTo(Vector3) override { ActorCalls().push_back("GoTo point"); }
    void GoTo(Ref<PE::Object> target) override { ActorCalls().push_back("GoTo " + Name(target)); }
    void Interact(Ref<PE::Object> target) override { ActorCalls().push_back("Interact " + Name(target)); }
    void Interact(Ref<PE::Object> target, Ref<PE::Object> a, Ref<PE::Object> b) override
    {
        ActorCalls().push_back("Interact " + Name(target) + " " + Name(a) + " " + Name(b));
    }
    // No GoTo changes this, so an arrival happens exactly when the case writes a new position.
    Vector3 Position() override { return at; }

    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        // The swap hands over the entries and leaves the log empty, which lets a later Calls{}
        // mean that nothing new was called.
        taken.swap(ActorCalls());
        return taken;
    }

    Vector3 at;
};

using Calls = std::vector<std::string>;

struct Scene
{
    brenic::HeldRefs<PE::GameObject> made;
    Ref<LoggingActor> actor = brenic::New<LoggingActor>();

    Scene() { ActorCalls().clear(); }
    ~Scene()
    {
        // An object may already be gone, having been destroyed earlier or listed twice, hence the
        // check before each destruction.
        for (Ref<PE::GameObject> object : made)
            if (M::Exists(object))
                PE::Object::DestroyImmediate(object);
    }
    Ref<PE::GameObject> Object(const char* name, Vector3 at = Vector3::New(0, 0, 0))
    {
        // Listing the object before it is handed out means that a case which stops early at an
        // ASSERT still has it cleared.
        made.push_back(NewObject(name));
        made.back()->get_transform()->set_position(at);
        return made.back();
    }
    // A plain step whose completion the case calls, as the interaction after arrival would.
    Ref<M::ScriptStep> Step(const char* name) { return Object(name)->AddComponent<M::ScriptStep>(); }
    Ref<M::StepSequence> Sequence(std::initializer_list<Ref<M::ScriptStep>> steps)
    {
        Ref<M::StepSequence> sequence = Object("Sequence")->AddComponent<M::StepSequence>();
        sequence->steps = brenic::New<M::StepSequence::StepList>();
        for (Ref<M::ScriptStep> step : steps)
            sequence->steps->Add(step);
        return sequence;
    }
    Ref<M::Item> Prefab(const char* name)
    {
        Ref<M::Item> item = Object(name)->AddComponent<M::Item>();
        item->maxCount = 1;
        return item;
    }
};

TEST(StepSequence, HandsTheActorToEachStepInTurnAndEndsEmpty)
{
    Scene scene;
    {
        SCOPED_TRACE("an empty sequence keeps the actor and does nothing else");
        Ref<M::StepSequence> empty = scene.Sequence({});
        // With no step to start, the sequence still takes the actor, and its current step is null
        // rather than an error.
        empty->Run(Ref<M::IActor>(scene.actor));
        EXPECT_EQ(empty->actor, Ref<M::IActor>(scene.actor));
        EXPECT_EQ(empty->get_Current(), nullptr);
    }
    Ref<M::ScriptStep> first = scene.Step("First");
    Ref<M::ScriptStep> second = scene.Step("Second");
    Ref<M::StepSequence> sequence = scene.Sequence({first, second});
    sequence->Run(Ref<M::IActor>(scene.actor));
    EXPECT_TRUE(first->started);
    EXPECT_EQ(first->actor, Ref<M::IActor>(scene.actor));
    EXPECT_FALSE(second->started) << "one step at a time";
    EXPECT_EQ(sequence->get_Current(), first);

    // Completion moves the sequence on within the call: the second step has started and holds the
    // same actor without a frame being run.
    first->Complete();
    EXPECT_TRUE(first->completed);
    EXPECT_EQ(sequence->get_Current(), second);
    EXPECT_TRUE(second->started);
    EXPECT_EQ(second->actor, Ref<M::IActor>(scene.actor));

    second->Complete();
    EXPECT_EQ(sequence->steps->get_Count(), 0);
    EXPECT_EQ(sequence->get_Current(), nullptr);
    // Completing the first step again, after the list has emptied, must not make the sequence
    // advance a second time.
    first->Complete();
    EXPECT_EQ(sequence->steps->get_Count(), 0) << "a finished step is no longer listened to";
}

// The goal is stocked with a copy of each of its items at start; the actor, sent to it when the step
// begins, uses it the first frame it stands strictly inside the reach on the ground, and only once.
TEST(MoveToStep, StocksTheGoalAndHasTheActorUseItOnceOnArrival)
{
    Scene scene;
    Ref<M::StorageContainer> crate = scene.Object("Crate", Vector3::New(10, 0, 0))->AddComponent<M::StorageContainer>();
    crate->reachRadius = 2.0f;
    Ref<M::MoveToStep> step = scene.Object("To the crate")->AddComponent<M::MoveToStep>();
    step->goal = crate;
    step->goalItems = brenic::NewArrayOf<Ref<M::Item>>(2);
    (*step->goalItems)[0] = scene.Prefab("Bandage");
    (*step->goalItems)[1] = scene.Prefab("Knife");
    scene.actor->at = Vector3::New(0, 0, 0);
    // The stocking happens in this frame, before Begin and with the actor still 10 away.
    RunFrames(1);
    ASSERT_EQ(crate->get_Count(), 2);
    EXPECT_EQ(Name(crate->GetAt(0)->get_gameObject()), "Bandage");
    EXPECT_EQ(Name(crate->GetAt(1)->get_gameObject()), "Knife");
    // The stocked items are copies made by the step, so the scene does not know them until they
    // are added here; otherwise they would outlive the case.
    for (int32_t i = 0; i < crate->get_Count(); ++i)
        scene.made.push_back(crate->GetAt(i)->get_gameObject());

    // The actor stands right on the crate, so only the missing Begin can explain the empty log.
    scene.actor->at = Vector3::New(10, 0, 0);
    RunFrames(1);
    EXPECT_EQ(scene.actor->Take(), Calls{}) << "not begun, so nothing is tested";

    step->Begin(Ref<M::IActor>(scene.actor));
    EXPECT_EQ(scene.actor->Take(), Calls{"GoTo Crate"});
    // The distance is 12 - 10 = 2, equal to the reach, and the comparison is strict.
    scene.actor->at = Vector3::New(12, 0, 0);
    RunFrames(1);
    EXPECT_EQ(scene.actor->Take(), Calls{}) << "exactly at the reach is not there";
    // On the ground the distance is 1.9, inside the reach of 2; counting the height of 5 it would
    // be about 5.3 and outside. The second frame shows that the use is not repeated.
    scene.actor->at = Vector3::New(11.9f, 5, 0);
    RunFrames(2);
    EXPECT_EQ(scene.actor->Take(), Calls{"Interact Crate"}) << "the height does not count";
    // The logging actor completes nothing, so the step has marked itself completed.
    EXPECT_TRUE(step->completed);
}

// The spawn service's prefab named after the step becomes a character at the step's pose holding the
// step's items; the actor walks to it and deals with it and the step's two objects.
TEST(SpawnStep, BringsTheCharacterWithItsItemsAndHasTheActorDealWithIt)
{
    Scene scene;
    Ref<M::SpawnService> service = scene.Object("Spawns")->AddComponent<M::SpawnService>();
    // The prefab and the step's own object below share the name "Trader", which is what the lookup
    // goes by.
    Ref<PE::GameObject> prefab = scene.Object("Trader");
    prefab->AddComponent<M::Inventory>();
    prefab->AddComponent<M::NpcCharacter>()->reachRadius = 1.5f;
    prefab->SetActive(false);
    service->prefabs = brenic::New<M::SpawnService::PrefabList>();
    service->prefabs->Add(prefab);

    Ref<PE::GameObject> place = scene.Object("Trader", Vector3::New(0, 0, 6));
    // The object stays inactive until its fields are set, so the step cannot start without its
    // service and items.
    place->SetActive(false);
    Ref<M::SpawnStep> step = place->AddComponent<M::SpawnStep>();
    step->spawner = service;
    step->spawnItems = brenic::New<M::SpawnStep::ItemList>();
    step->spawnItems->Add(scene.Prefab("Rope"));
    step->interactArgA = scene.Object("Offer");
    step->interactArgB = scene.Object("Wish");
    place->SetActive(true);
    RunFrames(1);
    ASSERT_TRUE(M::Exists(step->spawned));
    scene.made.push_back(step->spawned->get_gameObject());
    EXPECT_EQ(Name(step->spawned->get_gameObject()), "Trader");
    // The prefab stands at the origin, so a z of 6 can only come from the step's object.
    EXPECT_FLOAT_EQ(step->spawned->get_Position().z, 6.0f);
    Ref<M::Inventory> inventory = step->spawned->GetComponent<M::Inventory>();
    ASSERT_EQ(inventory->get_Count(), 1);
    EXPECT_EQ(Name(inventory->GetAt(0)->get_gameObject()), "Rope");
    scene.made.push_back(inventory->GetAt(0)->get_gameObject());

    scene.actor->at = Vector3::New(0, 0, 0);
    step->Begin(Ref<M::IActor>(scene.actor));
    EXPECT_EQ(scene.actor->Take(), Calls{"GoTo Trader"});
    RunFrames(1);
    EXPECT_EQ(scene.actor->Take(), Calls{});
    // The actor is now 1 from the character, inside the prefab's reach of 1.5; from the origin it
    // was 6 away and the frame logged nothing.
    scene.actor->at = Vector3::New(0, 0, 5);
    RunFrames(2);
    EXPECT_EQ(scene.actor->Take(), Calls{"Interact Trader Offer Wish"});
}

TEST(SoftCursor, TheTextureIsCentredOnThePointerInWholePixels)
{
    Scene scene;
    Ref<M::SoftCursor> cursor = scene.Object("Cursor")->AddComponent<M::SoftCursor>();
    // Half the size is taken in whole numbers: 33 / 2 = 16 gives 84, where a fractional half would
    // give 83.5. A width of 1 and a height of 0 both have a half of 0 and leave the pointer's
    // position as it is.
    struct Case
    {
        int32_t width, height;
        float x, y;
    } cases[] = {{33, 33, 84, 84}, {32, 20, 84, 90}, {1, 0, 100, 100}};
    for (const Case& c : cases)
    {
        cursor->width = c.width;
        cursor->height = c.height;
        const PE::Rect rect = cursor->CursorRect(PE::Vector2::New(100, 100));
        EXPECT_FLOAT_EQ(rect.x, c.x) << c.width << " x " << c.height;
        EXPECT_FLOAT_EQ(rect.y, c.y) << c.width << " x " << c.height;
        EXPECT_FLOAT_EQ(rect.width, static_cast<float>(c.width));
        EXPECT_FLOAT_EQ(rect.height, static_cast<float>(c.height));
    }
}
} // namespace GameTutorialStepTests

using GameTutorialStepTests::LoggingActor;
PLIMO_DESCRIBE(LoggingActor, kGameUnitTestImage, "GameTutorialStepTests", "LoggingActor")
{
    d.Implements<Marrowtide::IActor>();
    d.Field("at", &LoggingActor::at);
}
