/*
 * Plays WeaponRig against a real animator whose controller is built in code, and checks the result
 * through text that the listeners write. Each test makes a Rig, which builds the owner object, the
 * controller and two weapon models and empties the shared list. Select then picks a model, Fire
 * sets the animator's trigger, and BeginFire hands the rig a listener. RunFrames moves time on,
 * and the listener's calls land in the list as lines such as "a shot 0.20" or "a end outside". The
 * list outlives a single Rig, so a new Rig has to exist before anything is expected in it.
 */
#include "Game/Characters/WeaponRig.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Managed/PlimoEngine/Core/SmallUtilities.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Testing/HeldRefs.h"
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The rig shows the selected weapon model and times its shots to the fire state of the animator.

using brenic::Ref;
using Marrowtide::WeaponRig;
namespace PE = PlimoEngine;

namespace GameWeaponRigTests
{
std::vector<std::string>& Heard()
{
    // A function-local static, so listeners with different tags write into one list and their
    // calls can be compared in the order they came.
    static std::vector<std::string> heard;
    return heard;
}

// Writes when each call came, as the fire state's normalized time.
class TimedListener : public System::Object, public Marrowtide::IShotListener
{
    // Declares the class to the managed runtime; its description at the end of the file belongs to
    // it and must name the same interface and field.
    PLIMO_CLASS(TimedListener, System::Object)
public:
    // The position is dropped; these tests check only who was called and when.
    void OnShot(Ref<WeaponRig> rig, PE::Vector3) override { Heard().push_back(Tag() + " shot " + Time(rig)); }
    void OnFireEnd(Ref<WeaponRig> rig) override { Heard().push_back(Tag() + " end " + Time(rig)); }
    std::string Tag() const { return std::string(1, static_cast<char>('a' + tag)); }
    // Looks at layer 0 at the moment of the call. A state other than the fire state gives
    // "outside", so a time is never taken from Idle by mistake; within the fire state 0.2 becomes
    // "0.20".
    static std::string Time(Ref<WeaponRig> rig)
    {
        const PE::AnimatorStateInfo info = rig->animatorComponent->GetCurrentAnimatorStateInfo(0);
        if (!info.IsName(WeaponRig::FireStateName()))
            return "outside";
        char text[16];
        snprintf(text, sizeof text, "%.2f", static_cast<double>(info.get_normalizedTime()));
        return text;
    }
    // The distance from 'a': 0 writes "a", 1 writes "b".
    int32_t tag;
};

// "a", "b", ...
Ref<TimedListener> Listener(char tag)
{
    Ref<TimedListener> listener = brenic::New<TimedListener>();
    listener->tag = tag - 'a';
    return listener;
}

// An idle state and a fire state of one second that the "Fire" trigger enters, so that the fire state's
// normalized time is the time spent in it.
struct Rig
{
    // Members are built in the order they are declared: the rig is a component of owner, so owner
    // has to stand before it, and made is ready before the constructor body adds to it.
    brenic::HeldRefs<PE::Object> made;
    Ref<PE::GameObject> owner = NewObject("Rig");
    Ref<WeaponRig> rig = owner->AddComponent<WeaponRig>();
    // A native object rather than a managed one. It cannot go into made, so the destructor removes
    // it separately.
    AnimatorController& controller = *static_cast<AnimatorController*>(
        Object::CreateObjectOfType(AnimatorController::GetClassTypeRecord(), 0, kMemBaseObject));

    Rig()
    {
        made.push_back(owner);
        controller.AddLayer("Base Layer");
        controller.AddParameter({"Fire", kAnimatorParameterTrigger, 0.0f, 0, false});
        // States are numbered in the order they are added: Idle is 0 and Fire is 1. The transition
        // {0, 1, "Fire"} and the default state 0 rely on this order.
        controller.AddState({"Idle", 1.0f});
        controller.AddState({"Fire", 1.0f});
        controller.AddTransition({0, 1, "Fire"});
        controller.SetDefaultState(0);
        rig->animatorComponent = owner->AddComponent<PE::Animator>();
        // The controller is native, so it is set on the native animator behind the managed
        // component.
        static_cast<::Animator*>(rig->animatorComponent->GetNativeObject())
            ->SetRuntimeAnimatorController(&controller);
        rig->meshFilter = owner->AddComponent<PE::MeshFilter>();
        // Two models make 0 and 1 the valid indices, with -1 and 2 just outside. The first has two
        // shot times and the second has one, which the tests use to tell a burst from a single
        // shot.
        rig->models = brenic::NewArrayOf<Ref<WeaponRig::Model>>(2);
        (*rig->models)[0] = Model({0.2f, 0.6f});
        (*rig->models)[1] = Model({0.5f});
        Heard().clear();
    }
    ~Rig()
    {
        // The owner was added first, so the animator is gone before the controller it uses is
        // destroyed below.
        for (Ref<PE::Object> object : made)
            PE::Object::DestroyImmediate(object);
        DestroyObjectImmediateChecked(&controller, false);
    }

    // Makes a model with its own mesh and the given shot times. The mesh is not part of the owner
    // object, so it goes into made to be destroyed with the rest.
    Ref<WeaponRig::Model> Model(std::initializer_list<float> times)
    {
        Ref<WeaponRig::Model> model = brenic::New<WeaponRig::Model>();
        model->mesh = PE::Mesh::New();
        made.push_back(model->mesh);
        model->muzzleOffset = PE::Vector3::New(0, 0, 1);
        model->times = brenic::NewArrayOf<float>(static_cast<int32_t>(times.size()));
        int32_t i = 0;
        for (float time : times)
            (*model->times)[i++] = time;
        return model;
    }
    void Fire()
    {
        // The trigger is found by the name of the fire state, so the controller's trigger and its
        // fire state must carry that same name.
        rig->animatorComponent->SetTrigger(PE::Animator::StringToHash(WeaponRig::FireStateName()));
    }
};

TEST(WeaponRig, SelectShowsTheModelsMeshAndAnIndexOutsideShowsNone)
{
    Rig rig;
    for (int32_t index : {-1, 2})
    {
        // Selecting a valid model first in each round puts a mesh in the filter, so the empty
        // filter below can only come from the outside index.
        rig.rig->Select(1);
        EXPECT_TRUE(
            PE::Object::op_Equality(rig.rig->meshFilter->get_sharedMesh(), (*rig.rig->models)[1]->mesh));
        rig.rig->Select(index);
        EXPECT_FALSE(rig.rig->get_Current());
        EXPECT_FALSE(PE::Object::op_Implicit(rig.rig->meshFilter->get_sharedMesh())) << index;
    }
    // With no model selected there is no muzzle offset, and the muzzle point is the rig's own
    // position.
    EXPECT_TRUE(PE::Vector3::op_Equality(rig.rig->GetMuzzlePoint(), rig.rig->get_Position()));
    rig.rig->set_Position(PE::Vector3::New(3, 0, 0));
    rig.rig->Select(0);
    // Position (3, 0, 0) plus the model's muzzle offset (0, 0, 1).
    EXPECT_TRUE(PE::Vector3::op_Equality(rig.rig->GetMuzzlePoint(), PE::Vector3::New(3, 0, 1)));
}

TEST(WeaponRig, ShotsLeaveAtTheirNormalizedTimesAndTheEndComesOutsideTheFireState)
{
    Rig rig;
    rig.rig->Select(0);
    rig.Fire();
    rig.rig->BeginFire(Listener('a'));
    EXPECT_EQ(LastAnimatorFloat(rig.rig->animatorComponent, "Burst"), 1.0f) << "two shot times";
    // 70 frames of 0.02 s are 1.4 s, longer than the one-second fire state, so both shots and the
    // end fall within the run.
    RunFrames(70);
    ASSERT_EQ(Heard().size(), 3u);
    // The first firing frame at or past each time; frames are 0.02 s of the one-second state.
    EXPECT_EQ(Heard()[0].substr(0, 7), "a shot ");
    // The text after the seven characters of "a shot " is the time. The first frame at or past 0.2
    // comes less than 0.02 later, so the upper bound of 0.23 leaves room for rounding to two
    // decimals.
    EXPECT_GE(std::stof(Heard()[0].substr(7)), 0.2f);
    EXPECT_LT(std::stof(Heard()[0].substr(7)), 0.23f);
    EXPECT_EQ(Heard()[1].substr(0, 7), "a shot ");
    EXPECT_GE(std::stof(Heard()[1].substr(7)), 0.6f);
    EXPECT_LT(std::stof(Heard()[1].substr(7)), 0.63f);
    EXPECT_EQ(Heard()[2], "a end outside");

    Heard().clear();
    rig.rig->Select(1);
    rig.Fire();
    rig.rig->BeginFire(Listener('b'));
    EXPECT_EQ(LastAnimatorFloat(rig.rig->animatorComponent, "Burst"), 0.0f) << "one shot time";
}

TEST(WeaponRig, SequencesWithoutAFireStateAModelOrTheirFirstListener)
{
    {
        SCOPED_TRACE("the fire state never comes");
        Rig rig;
        rig.rig->Select(0);
        // The trigger is not set, so the animator stays in Idle. The listener must then hear
        // nothing at all, not even an end.
        rig.rig->BeginFire(Listener('a'));
        RunFrames(70);
        EXPECT_TRUE(Heard().empty());
    }
    {
        SCOPED_TRACE("no model: no shot and one end");
        Rig rig;
        rig.rig->Select(-1);
        rig.Fire();
        rig.rig->BeginFire(Listener('a'));
        RunFrames(70);
        EXPECT_EQ(Heard(), std::vector<std::string>({"a end outside"}));
    }
    {
        SCOPED_TRACE("a second BeginFire restarts the sequence for the new listener only");
        Rig rig;
        rig.rig->Select(0);
        rig.Fire();
        rig.rig->BeginFire(Listener('a'));
        // 15 frames are 0.3 s: past the shot at 0.2 and before the one at 0.6, so exactly one call
        // has come.
        RunFrames(15);
        ASSERT_EQ(Heard().size(), 1u);
        // The trigger is not set again, so the fire state runs on from about 0.3. The new listener
        // still gets both shots, although the first time has already passed, and the old one gets
        // neither its second shot nor an end.
        rig.rig->BeginFire(Listener('b'));
        RunFrames(70);
        ASSERT_EQ(Heard().size(), 4u);
        EXPECT_EQ(Heard()[1].substr(0, 7), "b shot ");
        EXPECT_EQ(Heard()[2].substr(0, 7), "b shot ");
        EXPECT_EQ(Heard()[3], "b end outside");
    }
}

TEST(WeaponRig, AnEjectedCopyFliesAwayFromThePointWithTheSelectedMesh)
{
    Rig rig;
    Ref<PE::GameObject> prefab = NewObject("Dropped");
    rig.made.push_back(prefab);
    prefab->AddComponent<PE::MeshFilter>();
    rig.rig->ejectPrefab = prefab->AddComponent<Marrowtide::Debris>();
    // Equal ends leave the random range one possible value, so the velocity below can be compared
    // exactly.
    rig.rig->ejectPrefab->launchSpeed = Marrowtide::FloatRange::New(2, 2);
    rig.rig->EjectWeapon(PE::Vector3::New(0, 0, -2));
    // The prefab is itself in the scene and is found too: 1 means no copy was made, and 2 below
    // means one copy.
    EXPECT_EQ(PE::Object::FindObjectsOfType<Marrowtide::Debris>()->GetLength(), 1)
        << "nothing without a model";

    rig.rig->Select(1);
    rig.rig->EjectWeapon(PE::Vector3::New(0, 0, -2));
    auto found = PE::Object::FindObjectsOfType<Marrowtide::Debris>();
    // Ends the test on any other count, because the loop reads two elements.
    ASSERT_EQ(found->GetLength(), 2);
    for (int32_t i = 0; i < 2; ++i)
    {
        Ref<Marrowtide::Debris> debris = (*found)[i];
        rig.made.push_back(debris->get_gameObject());
        // The search promises no order, so the prefab is recognised by comparison and not by its
        // index.
        if (PE::Object::op_Equality(debris, rig.rig->ejectPrefab))
            continue;
        // The rig stands at the origin and the point at (0, 0, -2), so away from it is +z; at
        // speed 2 that gives (0, 0, 2).
        EXPECT_TRUE(PE::Vector3::op_Equality(debris->get_Velocity(), PE::Vector3::New(0, 0, 2)));
        EXPECT_TRUE(PE::Object::op_Equality(debris->GetComponent<PE::MeshFilter>()->get_sharedMesh(),
                                            (*rig.rig->models)[1]->mesh));
    }
    EXPECT_TRUE(PE::Object::op_Equality(rig.rig->meshFilter->get_sharedMesh(), (*rig.rig->models)[1]->mesh))
        << "the shown model stays";
}
} // namespace GameWeaponRigTests

using GameWeaponRigTests::TimedListener;
PLIMO_DESCRIBE(TimedListener, kGameUnitTestImage, "GameWeaponRigTests", "TimedListener")
{
    // Makes the interface known to the runtime's type data as well as to C++.
    d.Implements<Marrowtide::IShotListener>();
    d.Field("tag", &TimedListener::tag);
}
