/*
 * Applies status effects to a character and checks how long they last, what they change and how
 * they end. Scene supplies a manager in exploration mode, the character and templates of the
 * effects; Apply puts a copy of a template on the character, and the cases then look at that copy
 * through Running. Ticks come from three places: a direct call to Tick, the character's
 * TickEffects, and frames that let the effect's own timer run. Events raised by a character land
 * in one shared log, which each new Scene empties.
 */
#include "Game/Characters/NpcCharacter.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Effects/DamageOverTimeEffect.h"
#include "Game/Effects/RootEffect.h"
#include "Game/Effects/StatusIcon.h"
#include "Game/Interface/BitmapText.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/World/EncounterManager.h"
#include "Game/Effects/FloatingTextQueue.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Testing/HeldRefs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Status effects: the base's kind test, manager and icon, rooting for a number of turns and damage over
// time in exploration.

using brenic::Ref;
using Marrowtide::DamageOverTimeEffect;
using Marrowtide::RootEffect;
using Marrowtide::StatusEffect;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

namespace GameStatusEffectTests
{
using Log = std::vector<std::string>;

// One log for the whole program, because the handlers are static and have no object to keep it in.
// Entries stay until the next Scene is built, so a case must create its scene before it raises
// events.
Log& Heard()
{
    static Log heard;
    return heard;
}

class EffectLog : public System::Object
{
    PLIMO_CLASS(EffectLog, System::Object)
public:
    // The fraction is written with the six decimals of std::to_string, so 0.4 has to be expected
    // as 0.400000.
    static void OnHealthChanged(Ref<M::Combatant>, float fraction)
    {
        Heard().push_back("HealthChanged " + std::to_string(fraction));
    }
    static void OnDied(Ref<M::Combatant>) { Heard().push_back("Died"); }
    static void OnEffectRemoved(Ref<M::Character>, Ref<StatusEffect>) { Heard().push_back("EffectRemoved"); }
};

// Builds a delegate from a method of EffectLog, found by its name and number of arguments. The
// target is null because the methods are static. The name must be one that is described at the end
// of the file.
template <typename D>
Ref<D> Handler(const char* method, int32_t arguments)
{
    return brenic::NewDelegate<D>(nullptr,
                                  brenic::FindMethod(brenic::ClassOf<EffectLog>(), method, arguments));
}

std::string Text(Ref<System::String> text)
{
    // A null string becomes a visible marker, so a failed comparison can be told from an empty
    // text. The result is copied before the temporary from ToUtf8 goes away.
    return text ? brenic::Strings::ToUtf8(text).c_str() : "(null)";
}

// A scene in exploration with a non-player character of 10 health, and what each case makes.
struct Scene
{
    // Declared ahead of the manager and the character, since New appends to it while they are
    // being built.
    brenic::HeldRefs<PE::Object> made;
    Ref<M::EncounterManager> manager = New<M::EncounterManager>("Manager");
    Ref<M::NpcCharacter> character = New<M::NpcCharacter>("Walker");

    Scene()
    {
        // Mode 1 is exploration, the mode in which damage over time runs by its own timer.
        manager->SetMode(1);
        character->maxHealth = 10;
        Ref<PE::GameObject> above = NewObject("Status text");
        made.push_back(above);
        character->statusText = AddHeldTextQueue(above);
        // Drops what an earlier scene has logged, also when one case builds several scenes.
        Heard().clear();
    }
    ~Scene()
    {
        // The character's effects first: copies are no made objects.
        while (character->get_Effects()->get_Count() > 0)
        {
            // Takes the effect off the list before destroying its object, so the list holds no
            // destroyed effect and gets shorter with each round until the loop ends.
            Ref<StatusEffect> effect = character->get_Effects()->get_Item(0);
            character->get_Effects()->RemoveAt(0);
            PE::Object::DestroyImmediate(effect->get_gameObject());
        }
        for (size_t i = made.size(); i-- > 0;)
            if (PE::Object::op_Implicit(made[i]))
                PE::Object::DestroyImmediate(made[i]);
    }
    // Puts the component on an object of its own with the given name. For effects the name
    // matters, because it decides which of them are of one kind.
    template <typename T>
    Ref<T> New(const char* name)
    {
        Ref<PE::GameObject> object = NewObject(name);
        made.push_back(object);
        return object->AddComponent<T>();
    }
    // Serves as the template: Apply leaves it as it is and puts a copy on the character.
    Ref<RootEffect> Snare(int32_t ticks)
    {
        Ref<RootEffect> snare = New<RootEffect>("Snare");
        snare->durationTicks = ticks;
        return snare;
    }
    // The sign of the amount decides what a tick does: negative amounts hurt, positive ones heal.
    // The interval is in seconds and matters only when frames are run.
    Ref<DamageOverTimeEffect> Bleeding(float amount, int32_t ticks, float interval)
    {
        Ref<DamageOverTimeEffect> bleeding = New<DamageOverTimeEffect>("Bleeding");
        bleeding->amountPerTick = amount;
        bleeding->tickCount = ticks;
        bleeding->tickInterval = interval;
        return bleeding;
    }
    template <typename T>
    Ref<T> Running()
    {
        // Reads entry 0, so an effect must have been applied before. This gives the copy on the
        // character and not the template.
        return brenic::As<T>(character->get_Effects()->get_Item(0));
    }
    Ref<M::StatusIcon> Icon()
    {
        Ref<M::StatusIcon> icon = New<M::StatusIcon>("Icon");
        icon->caption = New<M::TextLabel>("Caption");
        // The caption gets its text component here, while the picture is left unset for the icon
        // case to try out.
        icon->caption->get_gameObject()->AddComponent<M::BitmapText>();
        return icon;
    }
};

TEST(StatusEffect, SameNamedEffectsAreOfOneKindAndTheManagerIsFoundAgain)
{
    Scene scene;
    Ref<StatusEffect> first = scene.New<StatusEffect>("Stun");
    Ref<StatusEffect> second = scene.New<StatusEffect>("Stun");
    EXPECT_TRUE(first->IsSameKind(second));
    // Only the name of the object changes, and the two are no longer of one kind, so neither the
    // type nor the fields are what is compared.
    second->get_gameObject()->set_name(brenic::Strings::FromUtf8("Stun (renamed)"));
    EXPECT_FALSE(first->IsSameKind(second));
    EXPECT_EQ(RaisedName([&] { first->IsSameKind(nullptr); }), "System.NullReferenceException");

    EXPECT_EQ(first->get_WorldState(), scene.manager);
    // The effect has already found this manager. Once it is destroyed the effect must look again
    // and answer the new one, not hold on to the old reference.
    PE::Object::DestroyImmediate(scene.manager->get_gameObject());
    Ref<M::EncounterManager> next = scene.New<M::EncounterManager>("Next manager");
    EXPECT_EQ(first->get_WorldState(), next);
    EXPECT_TRUE(first->Tick(scene.character)) << "the base goes on";
}

TEST(StatusEffect, TheIconShowsAPictureOnlyWithARendererAndItsCaption)
{
    Scene scene;
    Ref<M::StatusIcon> icon = scene.Icon();
    Ref<PE::Texture> picture = PE::Texture2D::New(2, 2);
    // An empty name means that nothing was raised: a missing picture, and below a picture without
    // a renderer, are both passed over quietly.
    EXPECT_EQ(RaisedName([&] { icon->SetPicture(picture); }), "") << "no picture";
    icon->picture = scene.New<M::TextLabel>("No renderer");
    EXPECT_EQ(RaisedName([&] { icon->SetPicture(picture); }), "") << "a picture without a renderer";
    icon->SetCaption(brenic::Strings::FromUtf8("3"));
    EXPECT_EQ(Text(icon->caption->get_Text()), "3");
}

TEST(RootEffect, LastsAsManyTicksAsItsDuration)
{
    struct Case
    {
        int32_t duration;
        std::vector<bool> answers;
    };
    // The tick that uses up the duration already answers false, so a duration of 2 gives true and
    // then false. A duration of 0 behaves like 1: the first tick ends it.
    for (const Case& c :
         {Case{2, {true, false}}, Case{1, {false}}, Case{0, {false}}, Case{3, {true, true, false}}})
    {
        Scene scene;
        Ref<RootEffect> snare = scene.Snare(c.duration);
        std::vector<bool> answers;
        for (size_t i = 0; i < c.answers.size(); ++i)
            answers.push_back(snare->Tick(scene.character));
        EXPECT_EQ(answers, c.answers) << c.duration;
    }
}

TEST(RootEffect, RootsTheCharacterOnceAndAppliedAgainStartsCountingAnew)
{
    Scene scene;
    Ref<RootEffect> snare = scene.Snare(2);
    EXPECT_TRUE(RootEffect::Apply(snare, scene.character));
    // Applying again also answers true, but it restarts the running copy instead of adding a
    // second one.
    EXPECT_TRUE(RootEffect::Apply(snare, scene.character));
    ASSERT_EQ(scene.character->get_Effects()->get_Count(), 1) << "not stacked";
    Ref<RootEffect> running = scene.Running<RootEffect>();
    EXPECT_NE(running, snare) << "a copy of the prefab";
    EXPECT_EQ(Text(running->get_name()), "Snare");
    EXPECT_EQ(running->get_Target(), Ref<M::Character>(scene.character));
    EXPECT_TRUE(scene.character->get_ConditionB());
    EXPECT_EQ(scene.character->get_Mode(), 2);

    // One of two ticks is done when the snare is applied again, which sets the count back to 0.
    // Without that reset the first of the two ticks below would already end it.
    scene.character->TickEffects();
    EXPECT_EQ(running->get_TicksDone(), 1);
    EXPECT_TRUE(RootEffect::Apply(snare, scene.character));
    EXPECT_EQ(running->get_TicksDone(), 0);

    scene.character->TickEffects();
    scene.character->TickEffects();
    EXPECT_EQ(scene.character->get_Effects()->get_Count(), 0) << "two ticks, then it ends";
    // Ending undoes what applying did: the condition is cleared and the mode goes from 2 back to
    // 1.
    EXPECT_FALSE(scene.character->get_ConditionB());
    EXPECT_EQ(scene.character->get_Mode(), 1);
}

TEST(RootEffect, ATargetWithoutACharacterIsLeftAlone)
{
    Scene scene;
    Ref<RootEffect> snare = scene.Snare(2);
    // Something with no character on its object. It and a null target both make Apply answer
    // false, and the template keeps its name and gets no target.
    Ref<M::FloatingTextQueue> crate = scene.New<M::FloatingTextQueue>("Crate");
    EXPECT_FALSE(RootEffect::Apply(snare, crate));
    EXPECT_FALSE(RootEffect::Apply(snare, nullptr));
    EXPECT_EQ(Text(snare->get_name()), "Snare");
    EXPECT_FALSE(snare->get_Target());
}

TEST(RootEffect, EndsWhenItsCharacterLeavesPlay)
{
    Scene scene;
    // Five ticks long and never ticked, so it can only be the character's departure that ends it.
    RootEffect::Apply(scene.Snare(5), scene.character);
    Ref<RootEffect> running = scene.Running<RootEffect>();
    scene.character->RaiseDestroyed();
    EXPECT_EQ(scene.character->get_Effects()->get_Count(), 0);
    EXPECT_FALSE(scene.character->get_ConditionB());
    // The effect leaves the list at once, but its object is destroyed only when the frame ends, so
    // one frame has to pass before the check.
    RunFrames(1);
    EXPECT_FALSE(PE::Object::op_Implicit(running)) << "its object went at the end of the frame";
}

TEST(DamageOverTimeEffect, AppliedAgainItStartsOverInsteadOfStacking)
{
    Scene scene;
    // An interval of 10 seconds keeps the two frames below from causing a tick, so the only tick
    // counted is the one called directly.
    Ref<DamageOverTimeEffect> bleeding = scene.Bleeding(-1, 4, 10);
    DamageOverTimeEffect::Apply(bleeding, scene.character);
    Ref<DamageOverTimeEffect> running = scene.Running<DamageOverTimeEffect>();
    Ref<M::StatusIcon> icon = scene.Icon();
    running->SetIcon(icon);
    EXPECT_EQ(Text(icon->caption->get_Text()), "4");
    EXPECT_TRUE(running->Tick(scene.character));
    EXPECT_EQ(Text(icon->caption->get_Text()), "3");
    // Lets some time collect in the timer, so that the reset to 0 after applying again can be
    // seen.
    RunFrames(2);
    EXPECT_GT(running->get_Timer(), 0.0f);

    DamageOverTimeEffect::Apply(bleeding, scene.character);
    EXPECT_EQ(scene.character->get_Effects()->get_Count(), 1);
    EXPECT_EQ(running->get_TicksDone(), 0);
    EXPECT_EQ(running->get_Timer(), 0.0f);
    EXPECT_EQ(Text(icon->caption->get_Text()), "4") << "the full count again";
}

// Frames of 0.08 s against an interval of 0.2 s, the proportions of 0.4 s against 1 s within the time
// manager's longest step: the timer passes the interval on the third frame and starts again at 0.
TEST(DamageOverTimeEffect, TicksOnlyInExplorationOnceTheTimerPassesTheInterval)
{
    Scene scene;
    DamageOverTimeEffect::Apply(scene.Bleeding(-1, 4, 0.2f), scene.character);
    Ref<DamageOverTimeEffect> running = scene.Running<DamageOverTimeEffect>();
    // 80000000 is in nanoseconds, 0.08 s. The timer stands at 0.08, 0.16 and then 0.24, which
    // passes 0.2; the 0.04 left over is dropped and not carried into the next interval.
    RunFrameOf(80000000);
    RunFrameOf(80000000);
    EXPECT_EQ(running->get_TicksDone(), 0);
    RunFrameOf(80000000);
    EXPECT_EQ(running->get_TicksDone(), 1);
    EXPECT_EQ(running->get_Timer(), 0.0f);

    scene.manager->SetMode(2);
    // Five frames are 0.4 s, twice the interval. Not only do no ticks come, the timer stays at 0
    // as well, so no time is saved up for when the battle is over.
    for (int i = 0; i < 5; ++i)
        RunFrameOf(80000000);
    EXPECT_EQ(running->get_TicksDone(), 1) << "no ticks in battle";
    EXPECT_EQ(running->get_Timer(), 0.0f);
    scene.manager->SetMode(1);
    RunFrameOf(80000000);
    EXPECT_GT(running->get_Timer(), 0.0f);
}

// A heal shows its whole amount; one that rounds to 0 shows nothing but counts. Damage goes through the
// hit, so that the tick that uses up the health kills.
TEST(DamageOverTimeEffect, GainsShowAsTextAndDamageKillsThroughTheHit)
{
    struct Case
    {
        float amount;
        std::vector<std::string> shown;
    };
    for (const Case& c : {Case{0.4f, {}}, Case{2.6f, {"+3"}}})
    {
        Scene scene;
        // Half of the 10 health is gone, so there is room for the heal. 2.6 is shown rounded as
        // +3, while 0.4 rounds to 0 and leaves the text queue empty.
        scene.character->damage = 5;
        DamageOverTimeEffect::Apply(scene.Bleeding(c.amount, 3, 10), scene.character);
        Ref<DamageOverTimeEffect> running = scene.Running<DamageOverTimeEffect>();
        EXPECT_TRUE(running->Tick(scene.character));
        EXPECT_EQ(running->get_TicksDone(), 1);
        EXPECT_EQ(QueuedTexts(scene.character->statusText), c.shown) << c.amount;
    }

    Scene scene;
    scene.character->add_HealthChanged(Handler<M::Combatant::HealthHandler>("OnHealthChanged", 2));
    scene.character->add_Died(Handler<M::Combatant::CombatantHandler>("OnDied", 1));
    // The first tick takes 6 of 10 health and reports 0.4. The second uses up the remaining 4 and
    // is logged as a death without a health change. The third is the last of the three ticks and
    // answers false.
    DamageOverTimeEffect::Apply(scene.Bleeding(-6, 3, 10), scene.character);
    Ref<DamageOverTimeEffect> running = scene.Running<DamageOverTimeEffect>();
    EXPECT_TRUE(running->Tick(scene.character));
    EXPECT_TRUE(running->Tick(scene.character));
    EXPECT_FALSE(running->Tick(scene.character));
    EXPECT_EQ(Heard(), (Log{"HealthChanged 0.400000", "Died"}));
    EXPECT_TRUE(QueuedTexts(scene.character->statusText).empty()) << "damage shows no gain";
}

// The player's character clears its effects when it dies: the tick that killed it ends nothing twice.
TEST(DamageOverTimeEffect, TheTickThatKillsAPlayerCharacterEndsTheEffectOnce)
{
    Scene scene;
    Ref<M::PlayerCharacter> player = scene.New<M::PlayerCharacter>("Player");
    player->mover = player->get_gameObject()->AddComponent<M::NavMover>();
    player->maxHealth = 3;
    player->add_Died(Handler<M::Combatant::CombatantHandler>("OnDied", 1));
    player->add_EffectRemoved(Handler<M::Character::EffectHandler>("OnEffectRemoved", 2));
    // One tick of 5 against 3 health, so the effect runs out in the same tick that kills. Both are
    // reasons to end it, and a second removal would show up in the log as another entry.
    DamageOverTimeEffect::Apply(scene.Bleeding(-5, 1, 0.01f), player);
    RunFrames(2);
    EXPECT_EQ(Heard(), (Log{"EffectRemoved", "Died"})) << "cleared as it died, and only then";
    EXPECT_EQ(player->get_Effects()->get_Count(), 0);
}

TEST(DamageOverTimeEffect, EndsWhenItsCharacterLeavesPlay)
{
    Scene scene;
    // No frame is run before the character leaves, so the effect ends with all of its four ticks
    // still to come.
    DamageOverTimeEffect::Apply(scene.Bleeding(-1, 4, 0.2f), scene.character);
    Ref<DamageOverTimeEffect> running = scene.Running<DamageOverTimeEffect>();
    scene.character->RaiseDestroyed();
    EXPECT_EQ(scene.character->get_Effects()->get_Count(), 0);
    RunFrames(1);
    EXPECT_FALSE(PE::Object::op_Implicit(running)) << "its object went at the end of the frame";
}
} // namespace GameStatusEffectTests

using GameStatusEffectTests::EffectLog;
// Makes the handlers known by name. Handler looks them up with these strings, so a renamed method
// must be changed here and where it is asked for.
PLIMO_DESCRIBE(EffectLog, kGameUnitTestImage, "GameStatusEffectTests", "EffectLog")
{
    d.Method("OnHealthChanged", &EffectLog::OnHealthChanged);
    d.Method("OnDied", &EffectLog::OnDied);
    d.Method("OnEffectRemoved", &EffectLog::OnEffectRemoved);
}
