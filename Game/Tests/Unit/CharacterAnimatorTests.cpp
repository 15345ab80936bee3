/*
 * Puts a character through being hidden and shown, acting, being hurt, dying and walking into
 * shadow, and reads the results from the engine side: animator parameters, trigger counts, the
 * clips on the audio sources and the colour of the body's material. Body adds sounds and a fixed
 * speed to the shared fixture, and ShadowedBody extends it with a shadow map, a light and a
 * renderer to fade. Action calls are checked right after the call, whereas speed, footsteps and
 * fading need frames to run first. A parameter that was never written reads as NaN, which sets it
 * apart from one written as 0.
 */
#include "Game/Characters/CharacterAnimator.h"
#include "Game/Tests/Unit/CharacterBody.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/World/ShadowMap.h"
#include "Managed/PlimoEngine/Audio/AudioComponents.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Testing/HeldRefs.h"
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Audio/Clip/AudioClip.h"
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// The character's presentation: the animator parameters it drives from movement and actions, hurt and
// death, and the body's fade in baked shadow.

using brenic::Ref;
using Marrowtide::CharacterAnimator;
using Marrowtide::CharacterSoundSet;
namespace M = Marrowtide;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace GameCharacterAnimatorTests
{
// Gives the managed side of a native object, creating it if there is none yet. The native pointer
// carries no static type to check T against, so the caller must name the matching class.
template <typename T>
Ref<T> Wrapped(::Object* native)
{
    return Ref<T>::FromObject(static_cast<System::Object*>(Scripting::GetOrCreateScriptingWrapper(native)));
}

// Only the name is set, no sound data: the cases look at which clip a source holds, not at what is
// heard.
Ref<PE::AudioClip> NewClip(const char* name)
{
    ::AudioClip& clip = *static_cast<::AudioClip*>(
        Object::CreateObjectOfType(::AudioClip::GetClassTypeRecord(), 0, kMemBaseObject));
    clip.SetName(name);
    return Wrapped<PE::AudioClip>(&clip);
}

// A new material on the default one's shader, so that a change of colour does not reach the
// default material that others use.
Ref<PE::Material> NewMaterial()
{
    return Wrapped<PE::Material>(
        ::Material::CreateMaterial(::Material::GetDefaultMaterial()->GetShader(), 0));
}

// The shared body of a plain character, with the sounds and the held speed these cases use.
struct Body : CharacterBody<M::Character>
{
    // The mover's own frames would overwrite a speed fraction set by hand.
    void HoldSpeedFraction(float value)
    {
        // Disabling has to come with the write: the next frame of an enabled mover would replace
        // the value before the animator read it.
        character->mover->set_enabled(false);
        character->mover->set_SpeedFraction(value);
    }
    // Call this before the action under test. Each list gets a single clip, so whichever way a
    // clip is picked the outcome is known.
    Ref<CharacterSoundSet> AddSounds()
    {
        Ref<CharacterSoundSet> sounds = owner->AddComponent<CharacterSoundSet>();
        // Both sources have to exist before SetupAudioSources runs; the cases later read them as
        // voiceSource and stepSource.
        owner->AddComponent<PE::AudioSource>();
        owner->AddComponent<PE::AudioSource>();
        sounds->SetupAudioSources();
        sounds->hurtClips = brenic::NewArrayOf<Ref<PE::AudioClip>>(1);
        (*sounds->hurtClips)[0] = NewClip("hurt");
        sounds->deathClips = brenic::NewArrayOf<Ref<PE::AudioClip>>(1);
        (*sounds->deathClips)[0] = NewClip("death");
        animator->sounds = sounds;
        return sounds;
    }
};

// Counts how often an attack reports its end and ignores the individual hits.
class AttackEnd : public System::Object, public M::IAttackListener
{
    PLIMO_CLASS(AttackEnd, System::Object)
public:
    void OnAttackResolved(int32_t, Ref<M::Combatant>, const M::DamageRecord&) override {}
    void OnAttackFinished(Ref<M::Combatant>) override { ++finished; }
    int finished = 0;
};

TEST(CharacterAnimator, AHiddenCharacterDrivesNoParameters)
{
    Body body;
    // The speed is already there while the character is hidden, so NaN after three frames means
    // the animator withheld it, not that it had nothing to write.
    body.HoldSpeedFraction(0.5f);
    RunFrames(3);
    EXPECT_TRUE(std::isnan(LastAnimatorFloat(body.Animator(), CharacterAnimator::kSpeedName)));
    EXPECT_TRUE(std::isnan(LastAnimatorFloat(body.Animator(), CharacterAnimator::kTurnName)));
    EXPECT_TRUE(std::isnan(LastAnimatorSpeed(body.Animator())));
    body.animator->SetVisible(true);
    RunFrames(1);
    EXPECT_EQ(LastAnimatorFloat(body.Animator(), CharacterAnimator::kSpeedName), 0.5f);
    EXPECT_EQ(LastAnimatorFloat(body.Animator(), CharacterAnimator::kTurnName), 0.0f);
    body.animator->SetVisible(false);
    // A different value than before, so that a write while hidden would show as 0.25 in place of
    // the 0.5 kept.
    body.HoldSpeedFraction(0.25f);
    RunFrames(2);
    EXPECT_EQ(LastAnimatorFloat(body.Animator(), CharacterAnimator::kSpeedName), 0.5f)
        << "the last value kept";
}

TEST(CharacterAnimator, SpeedFractionDrivesTheSpeedParameterAndPlaybackAtLeastOne)
{
    struct Case
    {
        float fraction, parameter, playback;
    };
    // Playback is the larger of 1 and the fraction: 0.5 still plays at 1, and 2 plays at 2. The
    // parameter itself takes the fraction unchanged.
    const Case cases[] = {{0, 0, 1}, {0.5f, 0.5f, 1}, {1, 1, 1}, {2, 2, 2}};
    for (const Case& c : cases)
    {
        // A fresh body for each case, so a value left over from the one before cannot satisfy the
        // check.
        Body body;
        body.animator->SetVisible(true);
        body.HoldSpeedFraction(c.fraction);
        RunFrames(2);
        EXPECT_EQ(LastAnimatorFloat(body.Animator(), CharacterAnimator::kSpeedName), c.parameter)
            << c.fraction;
        EXPECT_EQ(LastAnimatorSpeed(body.Animator()), c.playback) << c.fraction;
    }
}

TEST(CharacterAnimator, HurtSideAndSound)
{
    struct Case
    {
        const char* name;
        Vector3 origin;
        bool withSound;
        bool hasSounds;
        float side;
        bool soundPlayed;
    };
    // The body faces +z from the origin.
    const Case cases[] = {
        {"in front", Vector3::New(0.3f, 0, 2), true, true, 1, true},
        {"behind", Vector3::New(-0.3f, 0, -2), true, true, -1, true},
        {"exactly beside", Vector3::New(3, 0, 0), true, true, 1, true},
        {"a miss", Vector3::New(0, 0, -1), false, true, -1, false},
        {"no sound set", Vector3::New(0, 0, 1), true, false, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Body body;
        // Without a sound set the animator's sounds are left alone, and PlayHurt must still set
        // the side and the trigger.
        Ref<CharacterSoundSet> sounds = c.hasSounds ? body.AddSounds() : nullptr;
        body.animator->PlayHurt(c.withSound, c.origin);
        EXPECT_EQ(LastAnimatorFloat(body.Animator(), CharacterAnimator::kHurtSideName), c.side);
        EXPECT_EQ(AnimatorTriggerCount(body.Animator(), CharacterAnimator::kHurtName), 1);
        // The clip on the voice source tells whether a sound was started; a miss sets the
        // parameters like a hit but leaves the source empty.
        if (sounds)
            EXPECT_EQ(static_cast<bool>(sounds->voiceSource->get_clip()), c.soundPlayed);
    }
}

TEST(CharacterAnimator, ActionsSetTheirParameters)
{
    Body body;
    // Three models, each with its slot number as index, so the current one can be recognised.
    // Their times are empty arrays, not null.
    body.animator->weaponRig->models = brenic::NewArrayOf<Ref<M::WeaponRig::Model>>(3);
    for (int32_t i = 0; i < 3; ++i)
    {
        (*body.animator->weaponRig->models)[i] = brenic::New<M::WeaponRig::Model>();
        (*body.animator->weaponRig->models)[i]->index = i;
        (*body.animator->weaponRig->models)[i]->times = brenic::NewArrayOf<float>(0);
    }
    Ref<M::Weapon> weapon = body.Made(NewObject("Rifle"))->AddComponent<M::Weapon>();
    // The animation set and the model index differ on purpose of the check: 3 has to arrive in the
    // weapon type parameter and 2 in the rig, and a mix-up would show.
    weapon->animationSet = 3;
    weapon->modelIndex = 2;
    body.animator->ShowWeapon(weapon);
    EXPECT_EQ(LastAnimatorFloat(body.Animator(), CharacterAnimator::kWeaponTypeName), 3.0f);
    EXPECT_EQ(body.animator->weaponRig->get_Current()->index, 2);
    // Any item shows through the same body.
    Ref<M::Item> lamp = body.Made(NewObject("Lamp"))->AddComponent<M::Item>();
    lamp->animationSet = 1;
    lamp->modelIndex = 0;
    body.animator->ShowItem(lamp);
    EXPECT_EQ(LastAnimatorFloat(body.Animator(), CharacterAnimator::kWeaponTypeName), 1.0f);
    EXPECT_EQ(body.animator->weaponRig->get_Current()->index, 0);

    body.animator->SetAim(1.0f);
    EXPECT_EQ(LastAnimatorFloat(body.Animator(), CharacterAnimator::kAimName), 1.0f);
    // The two poses get opposite values, so writing one into the other's parameter would fail.
    body.animator->SetShelterPose(true);
    body.animator->SetActivityPose(false);
    EXPECT_EQ(LastAnimatorBool(body.Animator(), CharacterAnimator::kShelterPoseName), 1);
    EXPECT_EQ(LastAnimatorBool(body.Animator(), CharacterAnimator::kActivityPoseName), 0);
    // The lamp was shown last, but the attack follows the weapon that is passed in.
    body.animator->PlayAttack(weapon);
    EXPECT_EQ(AnimatorTriggerCount(body.Animator(), "Fire"), 1);
}

// A damaged bundle can lose the body's weapon rig: the body still takes the weapon's pose, and an
// attack plays its clip and ends at once, as no rig will time its shots.
TEST(CharacterAnimator, ABodyWithoutItsWeaponRigTakesTheWeaponsPoseAndEndsItsAttack)
{
    Body body;
    body.animator->weaponRig = nullptr;
    Ref<M::Weapon> weapon = body.Made(NewObject("Rifle"))->AddComponent<M::Weapon>();
    // The model index is left alone, as there is no rig to pick a model from; the pose must come
    // from the animation set by itself.
    weapon->animationSet = 3;
    body.animator->ShowWeapon(weapon);
    EXPECT_EQ(LastAnimatorFloat(body.Animator(), CharacterAnimator::kWeaponTypeName), 3.0f);
    // A close-combat swing, missed, waits for the fire end to tell its listener.
    weapon->melee = true;
    Ref<AttackEnd> end = brenic::New<AttackEnd>();
    // The attack has to begin first, since this is where the weapon learns of the listener. The
    // count stays at 0 until PlayAttack brings the end.
    weapon->Attack(body.character, end, 0, 0, Vector3::get_zero(), 0.0f, 0.0f);
    EXPECT_EQ(end->finished, 0);
    body.animator->PlayAttack(weapon);
    EXPECT_EQ(AnimatorTriggerCount(body.Animator(), "Fire"), 1);
    EXPECT_EQ(end->finished, 1);
}

TEST(CharacterAnimator, DieTriggersTheDeathClipAndRemovesTheTurnerWithOrWithoutEffectAndSounds)
{
    for (bool extras : {false, true})
    {
        SCOPED_TRACE(extras ? "with effect and sounds" : "bare");
        Body body;
        // The owner hangs under a holder so that Die has a parent to detach it from.
        Ref<PE::GameObject> holder = body.Made(NewObject("Holder"));
        body.owner->get_transform()->set_parent(holder->get_transform());
        Ref<CharacterSoundSet> sounds;
        if (extras)
        {
            sounds = body.AddSounds();
            Ref<PE::GameObject> effect = body.Made(NewObject("Death Effect"));
            body.animator->deathEffect = effect->AddComponent<M::FlipbookEffect>();
            body.animator->deathEffect->sheetRenderer = effect->AddComponent<PE::MeshRenderer>();
            // One column and one row make the sheet a single picture.
            body.animator->deathEffect->columns = body.animator->deathEffect->rows = 1;
        }
        // Kept in a local because the animator that refers to it is itself destroyed by the death.
        Ref<M::SmoothTurn> turner = body.animator->turner;
        body.animator->Die();
        EXPECT_EQ(AnimatorTriggerCount(body.Animator(), CharacterAnimator::kDeathName), 1);
        EXPECT_FALSE(PE::Object::op_Implicit(body.owner->get_transform()->get_parent()));
        // The removals take effect with the frame, so the turner and the animator are checked only
        // after it.
        RunFrames(1);
        EXPECT_FALSE(PE::Object::op_Implicit(turner));
        EXPECT_FALSE(PE::Object::op_Implicit(body.animator));
        // The effect was made as a separate object; a child count of 1 shows that dying attached
        // it to the owner, and the bare body has none.
        EXPECT_EQ(body.owner->get_transform()->get_childCount(), extras ? 1 : 0);
        if (extras)
            EXPECT_EQ(brenic::Strings::ToUtf8(sounds->voiceSource->get_clip()->get_name()), "death");
    }
}

// The engine's animator keeps no float parameters yet, so the step phase reads 0 here: the wobble's
// extent waits for it, its frame and the removal do not.
TEST(CharacterAnimator, TheBlobShadowFollowsTheStepUntilRemovedAndTheStepReachesTheSounds)
{
    Body body;
    Ref<CharacterSoundSet> sounds = body.AddSounds();
    sounds->stepClips = brenic::NewArrayOf<Ref<PE::AudioClip>>(1);
    (*sounds->stepClips)[0] = NewClip("step");
    Ref<PE::GameObject> blob = body.Made(NewObject("Blob"));
    blob->get_transform()->set_parent(body.owner->get_transform());
    // Three is a scale the step would not produce at phase 0, so finding 1 afterwards proves that
    // the frame wrote it.
    blob->get_transform()->set_localScale(Vector3::New(3, 3, 3));
    body.animator->shadow = blob->get_transform();
    body.animator->hasShadow = true;
    body.HoldSpeedFraction(1.0f);
    body.animator->SetVisible(true);
    RunFrames(1);
    EXPECT_TRUE(Vector3::op_Equality(blob->get_transform()->get_localScale(), Vector3::get_one()));
    EXPECT_TRUE(static_cast<bool>(sounds->stepSource->get_clip())) << "the first step phase plays a step";
    body.animator->RemoveShadow();
    // Two frames run with the shadow removed, to check that the animator no longer reaches for the
    // destroyed transform.
    RunFrames(2);
    EXPECT_FALSE(PE::Object::op_Implicit(blob));
    EXPECT_EQ(LastAnimatorFloat(body.Animator(), CharacterAnimator::kSpeedName), 1.0f) << "frames go on";
    EXPECT_EQ(RaisedName([&] { body.animator->RemoveShadow(); }), "") << "nothing left to remove";
}

// A row of eight cells of 0.5 along x from the origin, shadowed from the given cell on (x = 1.75), under a
// light.
struct ShadowedBody : Body
{
    Ref<M::ShadowMap> map;
    // Kept to compare with: Grey expects the renderer to hold a different material, so that fading
    // one body leaves this one untouched.
    Ref<PE::Material> original = NewMaterial();

    explicit ShadowedBody(int32_t firstShadowed = 4)
    {
        Ref<PE::GameObject> light = Made(NewObject("Light"));
        map = light->AddComponent<M::ShadowMap>();
        map->width = 8;
        map->height = 1;
        map->cells = brenic::NewArrayOf<int32_t>(8);
        // A 1 marks a cell in shadow, and the rest keep their 0 for lit. A cell reaches 0.25 to
        // either side of its multiple of 0.5, so cell 4 starts at 1.75 and cell 1 at 0.25.
        for (int32_t x = firstShadowed; x < 8; ++x)
            (*map->cells)[x] = 1;
        light->AddComponent<M::ShadowLight>()->shadowMap = map;
        ::GameObject& native = *static_cast<::GameObject*>(owner->GetNativeObject());
        // The renderer is added natively and wrapped, then handed to the animator together with
        // the switch that turns fading on.
        Ref<PE::Renderer> renderer =
            Wrapped<PE::Renderer>(AddComponent(native, ::MeshRenderer::GetClassTypeRecord()));
        renderer->set_material(original);
        animator->fadeRenderer = renderer;
        animator->shadowFade = true;
    }
    // The faded material's grey level.
    float Grey()
    {
        Ref<PE::Material> faded = (*animator->fadeRenderer->get_sharedMaterials())[0];
        EXPECT_FALSE(faded == original) << "a private copy";
        const int32_t id = PE::Shader::PropertyToID(brenic::Strings::FromUtf8(PE::Material::kMainColorName));
        // The fade changes the colour channels alike, so red stands for the grey level: 1 is lit
        // and 0.5 is full shadow.
        return static_cast<::Material*>(faded->GetNativeObject())->GetColor(id).r;
    }
    // Walks to x, recording the grey level of every frame of 0.05 s after the first.
    std::vector<float> WalkTo(float x)
    {
        auto path = brenic::New<M::NavMover::PointList>();
        path->Add(Vector3::New(x, 0, 0));
        // The mover must stay enabled here, so HoldSpeedFraction does not go together with a walk.
        EXPECT_TRUE(character->mover->FollowPath(path));
        std::vector<float> greys;
        // Twelve frames are 0.6 s, enough for a fade of 0.2 s to finish and for the level to be
        // seen holding afterwards.
        for (int frame = 0; frame < 12; ++frame)
        {
            RunFrameOf(50000000);
            greys.push_back(Grey());
        }
        return greys;
    }
};

// Where the grey starts to move off from, and how many frames it takes to get to the far end.
int FadeFrames(const std::vector<float>& greys, float from, float to)
{
    // The count includes both the first changed frame and the one that reaches the end. For 1, 1,
    // 0.875, 0.75, 0.625, 0.5, 0.5 the first is at 2 and the last at 5, which gives 4. The
    // comparison is exact, so a fade has to land on its end value, not near it.
    size_t first = 0;
    while (first < greys.size() && greys[first] == from)
        ++first;
    size_t last = first;
    while (last < greys.size() && greys[last] != to)
        ++last;
    for (size_t i = last; i < greys.size(); ++i)
        EXPECT_EQ(greys[i], to) << "stays at " << to;
    // Without a change, or without reaching the far end, the answer is -1, which matches no
    // expected count.
    return first < greys.size() && last < greys.size() ? static_cast<int>(last - first + 1) : -1;
}

TEST(CharacterAnimator, ShadowFadesTheBodyInAFifthOfASecondEachWay)
{
    ShadowedBody body;
    RunFrames(1);
    body.animator->SetVisible(true);
    EXPECT_EQ(body.Grey(), 1.0f);
    // Sampled at 1.0 (lit) and 2.0 (shadowed) on the way: one more sample only every 0.71 units.
    EXPECT_EQ(FadeFrames(body.WalkTo(3.0f), 1.0f, 0.5f), 4) << "four frames of 0.05 s";
    // The same body walks back, so the second fade starts from the full shadow where the first one
    // ended.
    EXPECT_EQ(FadeFrames(body.WalkTo(0.0f), 0.5f, 1.0f), 4);
}

TEST(CharacterAnimator, TheShadowIsSampledAgainOnlyPastTheRootOfAHalf)
{
    struct Case
    {
        float speed;
        float grey;
    };
    // One frame's move (the mover reports no move on arriving): 0.70 and 0.72 from the last sample.
    for (const Case& c : {Case{14.0f, 1.0f}, Case{14.4f, 0.5f}})
    {
        // Shadowed from x = 0.25.
        ShadowedBody body(1);
        // One frame is 0.05 s: a speed of 14 covers 0.70 and 14.4 covers 0.72, on either side of
        // 0.7071, the root of a half.
        body.character->mover->speed = c.speed;
        RunFrames(1);
        body.animator->SetVisible(true);
        // The last of twelve frames, when a fade would long be over. At speed 14 the body stands
        // in shadow at 0.75 and still stays at 1, because no new sample was taken.
        EXPECT_EQ(body.WalkTo(0.75f).back(), c.grey) << c.speed;
    }
}

TEST(CharacterAnimator, TurningVisibleSamplesTheShadowAtOnce)
{
    struct Case
    {
        float x;
        bool beforeFirstFrame;
        float grey;
    };
    // With shadow from 1.75 on, 0.5 is lit and 2.5 is dark; the last row turns visible before a
    // frame has run.
    const Case cases[] = {{0.5f, false, 1.0f}, {2.5f, false, 0.5f}, {2.5f, true, 0.5f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.beforeFirstFrame ? "before the first frame" : "after it");
        ShadowedBody body;
        body.animator->bodyRenderers = brenic::NewArrayOf<Ref<PE::Renderer>>(1);
        (*body.animator->bodyRenderers)[0] = body.animator->fadeRenderer;
        // Switched off first, so that the check after SetVisible proves the body's renderers were
        // turned on.
        body.animator->fadeRenderer->set_enabled(false);
        body.owner->get_transform()->set_position(Vector3::New(c.x, 0, 0));
        if (!c.beforeFirstFrame)
            RunFrames(1);
        body.animator->SetVisible(true);
        EXPECT_TRUE(body.animator->fadeRenderer->get_enabled());
        // Before the first frame the level is not asked for yet; that case is checked only after
        // the frame below.
        if (!c.beforeFirstFrame)
            EXPECT_EQ(body.Grey(), c.grey) << c.x;
        RunFrames(1);
        // A fade takes several frames, so the full 0.5 after a single one means the level was set
        // outright.
        EXPECT_EQ(body.Grey(), c.grey) << "no fade-in at " << c.x;
    }
}
} // namespace GameCharacterAnimatorTests

// The listener interface is declared here as well as in the C++ base list, so the managed
// description of the class agrees with how the weapon uses it.
PLIMO_DESCRIBE(GameCharacterAnimatorTests::AttackEnd, kGameUnitTestImage, "GameCharacterAnimatorTests", "AttackEnd")
{
    d.Implements<Marrowtide::IAttackListener>();
    d.Field("finished", &GameCharacterAnimatorTests::AttackEnd::finished);
}
