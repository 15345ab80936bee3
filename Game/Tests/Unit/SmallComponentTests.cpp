/*
 * Builds each component in code, sets its fields and checks what it changes on transforms, saved
 * preferences or the animator. Made owns the game objects of a test, and Preview adds to it a
 * character with an animator controller and the references its component reads. A preview test
 * constructs the figure, activates its owner and then steps frames, in that order, because the
 * fields have to be set before the component starts. Player preferences and animator records live
 * outside these objects, so they are cleared separately.
 */
#include "Game/Characters/CharacterAnimator.h"
#include "Game/Characters/CharacterPreview.h"
#include "Game/Characters/WeaponRig.h"
#include "Game/Combat/Weapon.h"
#include "Game/Core/BezierCurve.h"
#include "Game/Effects/PooledEffect.h"
#include "Game/Flow/SaveData.h"
#include "Game/Progress/OneTimeReward.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/World/MarkerSpawner.h"
#include "Game/World/SmallComponents.h"
#include "Managed/PlimoEngine/Math/QuaternionAndMatrix.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// The small scene components: the thrown-object curve's length, the quality by device, the one-time
// standing reward, the spawner's rotations, and the posed character's one action and shadow.

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace GameSmallComponentTests
{
// Owner of a test's objects. Whatever is in the list when the test ends, even through a failed
// assertion, is destroyed by the destructor.
struct Made
{
    std::vector<Ref<PE::GameObject>> objects;
    ~Made()
    {
        // Newest first, so a spawned child goes before the marker it hangs under. In the other
        // order the parent would take its children along, and later entries would refer to objects
        // already destroyed.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            PE::Object::DestroyImmediate(*it);
    }
    Ref<PE::GameObject> Object(const char* name)
    {
        objects.push_back(NewObject(name));
        return objects.back();
    }
};

// Euler angles in 0..360 back to -180..180.
float Signed(float degrees)
{
    // An angle a hair below zero reads as nearly 360, for example 359.999; here it becomes -0.001,
    // so comparisons close to zero hold. Exactly 180 stays 180.
    return degrees > 180.0f ? degrees - 360.0f : degrees;
}

TEST(BezierCurve, TheLengthIsTheControlPolygonsAndMayBeOverwritten)
{
    // The two legs measure 5, from (3, 4, 0), and 12, along z, which add up to 17. The straight
    // line between the end points would be 13.
    Ref<M::BezierCurve> curve =
        M::BezierCurve::New(Vector3::New(0, 0, 0), Vector3::New(3, 4, 0), Vector3::New(3, 4, 12));
    EXPECT_EQ(curve->get_Length(), 17.0f);
    // The setter writes the stored length that the getter returns and leaves the points alone, so
    // after this the length no longer has to agree with the curve.
    curve->set_Length(2.5f);
    EXPECT_EQ(curve->get_Length(), 2.5f);
    EXPECT_EQ(curve->length, 2.5f);
    EXPECT_EQ(curve->Evaluate(1.0f).z, 12.0f) << "the points stay";
}

TEST(DeviceQualitySelector, OlderAndSmallerGenerationsGetTheLowLevel)
{
    Made made;
    Ref<M::DeviceQualitySelector> selector = made.Object("Quality")->AddComponent<M::DeviceQualitySelector>();
    EXPECT_EQ(selector->lowQuality, 6);
    EXPECT_EQ(selector->highQuality, 7);
    // Set to values other than the defaults checked above, so the table shows that LevelFor reads
    // the fields.
    selector->lowQuality = 2;
    selector->highQuality = 5;
    // The low level goes to 1, 2, 4 and 9 while 3 between them gets the high one, so a single
    // threshold cannot replace the choice. Zero, a negative and a very large generation get the
    // high level too.
    const struct
    {
        int32_t generation;
        int32_t level;
    } cases[] = {{0, 5}, {1, 2}, {2, 2}, {3, 5}, {4, 2}, {9, 2}, {10, 5}, {10001, 5}, {-1, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(selector->LevelFor(c.generation), c.level) << "generation " << c.generation;
}

TEST(OneTimeReward, GrantChangesTheStandingByItsAmountAndAlwaysMarksItsKey)
{
    Made made;
    // Preferences outlast the objects in Made, so a key marked by an earlier run would make
    // SecondFlagClear fail below.
    PE::PlayerPrefs::DeleteAll();
    Ref<PE::GameObject> holder = made.Object("Record");
    holder->SetActive(false);
    Ref<M::SaveData> save = holder->AddComponent<M::SaveData>();
    save->set_Standing(2);
    // The rows run in order on one save: 2 + 0 = 2, then 2 - 3 = -1. The standing may drop below
    // zero.
    const struct
    {
        int32_t amount;
        int32_t standing;
    } cases[] = {{0, 2}, {-3, -1}};
    for (const auto& c : cases)
    {
        Ref<M::OneTimeReward> reward = made.Object("Reward")->AddComponent<M::OneTimeReward>();
        // The first pass leaves its key marked, so the second reward needs its own id to find its
        // flag clear.
        reward->id = brenic::Strings::FromUtf8(c.amount == 0 ? "nothing" : "fine");
        reward->amount = c.amount;
        ASSERT_TRUE(reward->SecondFlagClear());
        reward->Grant(save);
        EXPECT_EQ(save->get_Standing(), c.standing) << c.amount;
        // A reward of 0 marks its key as well, although the standing did not move.
        EXPECT_EQ(PE::PlayerPrefs::GetInt(reward->SecondFlagKey(), 0), 1) << c.amount;
        EXPECT_FALSE(reward->FirstFlag()) << c.amount;
    }
    PE::PlayerPrefs::DeleteAll();
}

TEST(MarkerSpawner, RandomRotationScalesAllAnglesByOneFractionAndTheSpawnKeepsItsWorldPose)
{
    Made made;
    Ref<PE::GameObject> parent = made.Object("Parent");
    parent->get_transform()->set_position(Vector3::New(10, 0, 0));
    Ref<PE::GameObject> marker = made.Object("Marker");
    marker->get_transform()->set_parent(parent->get_transform());
    // Set after the parent, this is a world position: under a parent at x = 10 the marker's local
    // x is -9. A spawn that mixed up local and world values would miss x = 1 below.
    marker->get_transform()->set_position(Vector3::New(1, 2, 3));
    marker->get_transform()->set_rotation(PE::Quaternion::Euler(0, 90, 0));
    Ref<M::MarkerSpawner> spawner = marker->AddComponent<M::MarkerSpawner>();
    EXPECT_EQ(spawner->gizmoColors->GetLength(), 2);
    Ref<PE::GameObject> prefab = made.Object("Prefab");

    Ref<PE::GameObject> plain = spawner->Spawn(prefab);
    // Spawn creates the object itself, so it is added to the list by hand to be destroyed with the
    // rest.
    made.objects.push_back(plain);
    EXPECT_EQ(plain->get_transform()->get_parent(), marker->get_transform());
    EXPECT_NEAR(plain->get_transform()->get_position().x, 1.0f, 1e-5f) << "world position kept";
    EXPECT_NEAR(plain->get_transform()->get_position().z, 3.0f, 1e-5f);
    EXPECT_NEAR(plain->get_transform()->get_rotation().get_eulerAngles().y, 90.0f, 1e-3f);

    spawner->randomRotation = true;
    // One fraction f gives angles (10f, 20f, 0): f = 0.25 turns 2.5 degrees in pitch and 5 in yaw.
    // The marker's own 90 degrees do not enter, since the yaw has to stay within 0 to 20.
    spawner->maxAngles = Vector3::New(10, 20, 0);
    bool varied = false;
    // Negative means no yaw has been stored yet; Euler angles from the engine lie in 0..360, so a
    // real one is not mistaken for it.
    float firstYaw = -1.0f;
    for (int i = 0; i < 8; ++i)
    {
        Ref<PE::GameObject> spawned = spawner->Spawn(prefab);
        made.objects.push_back(spawned);
        const Vector3 euler = spawned->get_transform()->get_rotation().get_eulerAngles();
        EXPECT_NEAR(Signed(euler.x), Signed(euler.y) / 2.0f, 1e-2f) << "the pitch is half the yaw";
        EXPECT_NEAR(Signed(euler.z), 0.0f, 1e-2f);
        EXPECT_GE(Signed(euler.y), -1e-3f);
        EXPECT_LE(Signed(euler.y), 20.0f + 1e-3f);
        // Compared before the first yaw is stored, so the first spawn is not measured against
        // itself.
        varied = varied || (firstYaw >= 0.0f && std::fabs(euler.y - firstYaw) > 1e-3f);
        if (firstYaw < 0.0f)
            firstYaw = euler.y;
    }
    EXPECT_TRUE(varied) << "one random fraction per spawn";
}

struct Preview
{
    Made made;
    Ref<PE::GameObject> owner = made.Object("Preview");
    Ref<M::CharacterPreview> preview;
    AnimatorController& controller = *static_cast<AnimatorController*>(
        Object::CreateObjectOfType(AnimatorController::GetClassTypeRecord(), 0, kMemBaseObject));

    explicit Preview(int32_t action)
    {
        ClearAnimatorRecords();
        // Inactive until a test activates it, so the component does not start before the animator,
        // rig, shadow, action and delay below are set.
        owner->SetActive(false);
        preview = owner->AddComponent<M::CharacterPreview>();
        controller.AddLayer("Base Layer");
        // The step phase is the only parameter added to the controller. The triggers and flags
        // that actions set are read by Changes from the recorded calls instead.
        controller.AddParameter({M::CharacterAnimator::kStepPhaseName, kAnimatorParameterFloat, 0.0f, 0, false});
        controller.AddState({"Idle", 1.0f});
        controller.SetDefaultState(0);
        preview->animatorComponent = owner->AddComponent<PE::Animator>();
        static_cast<::Animator*>(preview->animatorComponent->GetNativeObject())->SetRuntimeAnimatorController(&controller);
        preview->weaponRig = owner->AddComponent<M::WeaponRig>();
        preview->weaponRig->animatorComponent = preview->animatorComponent;
        preview->shadow = made.Object("Shadow")->get_transform();
        preview->action = action;
        preview->delay = 0.1f;
    }
    // The controller is not a game object, so Made does not hold it. This body runs before the
    // members are destroyed, so the controller goes first.
    ~Preview() { DestroyObjectImmediateChecked(&controller, false); }

    // Whatever the action may have set on the animator.
    std::vector<float> Changes()
    {
        Ref<PE::Animator> animator = preview->animatorComponent;
        // The order is three trigger counts, the aim value, then two flags. An aim that was not
        // set reads NaN and a flag reads -1, which keeps them apart from a value of 0 or false.
        std::vector<float> seen;
        for (const char* trigger : {"Fire", M::CharacterAnimator::kHurtName, M::CharacterAnimator::kDeathName})
            seen.push_back(float(AnimatorTriggerCount(animator, trigger)));
        seen.push_back(LastAnimatorFloat(animator, M::CharacterAnimator::kAimName));
        for (const char* flag : {M::CharacterAnimator::kActivityPoseName, M::CharacterAnimator::kShelterPoseName})
            seen.push_back(float(LastAnimatorBool(animator, flag)));
        return seen;
    }
};

// Each action sets its one parameter once the delay has passed; 0 and 7 set none, though the delayed call
// still runs.
TEST(CharacterPreview, EachActionSetsItsParameterAfterTheDelay)
{
    // NaN differs from itself, so the loop below tests such entries with isnan instead of
    // comparing them.
    const float n = NAN;
    const struct
    {
        int32_t action;
        std::vector<float> changes;
    } cases[] = {
        {0, {0, 0, 0, n, -1, -1}}, {7, {0, 0, 0, n, -1, -1}}, {1, {1, 0, 0, n, -1, -1}},
        {2, {0, 1, 0, n, -1, -1}}, {4, {0, 0, 0, 1, -1, -1}}, {5, {0, 0, 0, n, 1, -1}},
        {6, {0, 0, 0, n, -1, 1}},
    };
    for (const auto& c : cases)
    {
        Preview figure(c.action);
        figure.owner->SetActive(true);
        // At 0.02 s a frame, two frames make 0.04 s, short of the 0.1 s delay; the five that
        // follow bring it to 0.14 s.
        RunFrames(2);
        const std::vector<float> before = figure.Changes();
        // Only the trigger counts are summed; an unset aim is NaN and would turn the whole sum
        // into NaN.
        EXPECT_EQ(before[0] + before[1] + before[2], 0.0f) << "action " << c.action << " before its delay";
        RunFrames(5);
        const std::vector<float> after = figure.Changes();
        ASSERT_EQ(after.size(), c.changes.size());
        for (size_t i = 0; i < after.size(); ++i)
        {
            if (std::isnan(c.changes[i]))
                EXPECT_TRUE(std::isnan(after[i])) << "action " << c.action << " entry " << i;
            else
                EXPECT_EQ(after[i], c.changes[i]) << "action " << c.action << " entry " << i;
        }
    }
}

TEST(CharacterPreview, AShotOfANonFirearmShowsNoMuzzleEffectAndNoModelFiresNoShot)
{
    Preview figure(1);
    Ref<M::Weapon> club = figure.made.Object("Club")->AddComponent<M::Weapon>();
    figure.preview->weapon = club;
    figure.owner->SetActive(true);
    RunFrames(8);
    // The missing firearm does not hold back the pose: eight frames, 0.16 s, pass the delay and
    // the trigger is set once.
    EXPECT_EQ(AnimatorTriggerCount(figure.preview->animatorComponent, "Fire"), 1);
    EXPECT_EQ(RaisedName([&] { figure.preview->OnShot(figure.preview->weaponRig, Vector3::New(0, 1, 0)); }), "");
    EXPECT_FALSE(PE::Object::op_Implicit(PE::Object::FindObjectOfType<M::PooledEffect>()));
}

TEST(CharacterPreview, TheShadowTurnsAndStretchesWithTheStepPhase)
{
    Preview figure(0);
    figure.owner->SetActive(true);
    RunFrames(1);
    // Set after the first frame, which lets the component start; the next frame carries the phase
    // over to the shadow.
    figure.preview->animatorComponent->SetFloat(
        PE::Animator::StringToHash(brenic::Strings::FromUtf8(M::CharacterAnimator::kStepPhaseName)), -0.5f);
    RunFrames(1);
    Ref<PE::Transform> shadow = figure.preview->shadow;
    // The engine reports this yaw as 330, which Signed brings back to -30. The stretch is in x and
    // z alone; y keeps its 1.
    EXPECT_NEAR(Signed(shadow->get_localRotation().get_eulerAngles().y), -30.0f, 1e-3f);
    const Vector3 scale = shadow->get_localScale();
    EXPECT_NEAR(scale.x, 1.125f, 1e-5f);
    EXPECT_NEAR(scale.y, 1.0f, 1e-5f);
    EXPECT_NEAR(scale.z, 1.125f, 1e-5f);
}
} // namespace GameSmallComponentTests
