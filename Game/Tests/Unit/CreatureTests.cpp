/*
 * Drives a wired creature frame by frame, or calls its animation callbacks by hand, and checks
 * what reaches the listeners. Recorders and hooks append short texts to one shared log, whose
 * order is what several tests compare; a Beast empties it when it is made and when it goes. Strike
 * outcomes go to separate static lists that the Strike rig empties. RunFrames advances 0.02 s a
 * frame, which is 0.04 of the half-second attack state, and most frame counts below follow from
 * that. Tests that depend on random draws seed the global generator first.
 */
#include "Game/AI/DistanceDespawner.h"
#include "Game/Characters/CharacterBody.h"
#include "Game/Characters/Creature.h"
#include "Game/Characters/DetachableParts.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Flow/SaveData.h"
#include "Game/Tests/Unit/CreatureFixture.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/World/TargetRegistry.h"
#include "Managed/PlimoEngine/Audio/AudioComponents.h"
#include "Managed/PlimoEngine/Math/Random.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Testing/HeldRefs.h"
#include "Runtime/Audio/Clip/AudioClip.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// A creature's body and its strikes: the attack events timed to the attack state, footsteps, the hurt and
// death it plays, the parts it lets go of, and the outcome of every strike.

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;
using Marrowtide::Exists;
using PE::Vector3;

namespace GameCreatureTests
{
// One log for all recorders, so the order of calls made on different objects can be compared as
// one list. It outlives a test, hence the clearing in Beast.
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

// Two decimals keep small float errors out of the compared texts: 0.7 is written as 0.70.
std::string Fixed(float value)
{
    char text[32];
    snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
    return text;
}

// Writes each event with the attack state's normalized time at that moment.
class EventRecorder : public System::Object, public M::IAnimationEventListener
{
    PLIMO_CLASS(EventRecorder, System::Object)
public:
    void OnAnimationEvent(Ref<M::CharacterBody> body) override { Heard().push_back("event " + Time(body)); }
    void OnAnimationFinished(Ref<M::CharacterBody> body) override
    {
        Heard().push_back("finished " + Time(body));
    }
    // Reads layer 0 at the moment of the call. In any state but the attack the normalized time
    // would say nothing about the attack, so the answer is a word instead of a number.
    static std::string Time(Ref<M::CharacterBody> body)
    {
        const PE::AnimatorStateInfo info = body->animator->GetCurrentAnimatorStateInfo(0);
        if (!info.IsName(brenic::Strings::FromUtf8(M::CharacterBody::kAttackStateName)))
            return "outside";
        return Fixed(info.get_normalizedTime());
    }
};

// Keeps the outcome and amount of each strike in static lists, so tests can read them without the
// instance; two recorders would write to the same lists. The end of the attack goes to the shared
// log instead.
class OutcomeRecorder : public System::Object, public M::IAttackListener
{
    PLIMO_CLASS(OutcomeRecorder, System::Object)
public:
    void OnAttackResolved(int32_t outcome, Ref<M::Combatant>, const M::DamageRecord& record) override
    {
        Outcomes().push_back(outcome);
        Amounts().push_back(record.amount);
        Last() = record;
    }
    void OnAttackFinished(Ref<M::Combatant> target) override
    {
        Heard().push_back(std::string("finished ") + (target ? "with target" : "without"));
    }
    static std::vector<int32_t>& Outcomes()
    {
        static std::vector<int32_t> outcomes;
        return outcomes;
    }
    static std::vector<float>& Amounts()
    {
        static std::vector<float> amounts;
        return amounts;
    }
    // Holds the latest record only, overwritten by each strike and not reset between tests, so it
    // is read right after a strike.
    static M::DamageRecord& Last()
    {
        static M::DamageRecord last;
        return last;
    }
};

// Subscribed to the Died event through a delegate that finds OnDied by name and argument count, so
// the name here and in the description at the foot of the file must agree.
class DeathWatcher : public System::Object
{
    PLIMO_CLASS(DeathWatcher, System::Object)
public:
    void OnDied(Ref<M::Combatant>) { Heard().push_back("Died"); }
};

// Hears its own after-death hook.
class HookedCreature : public M::Creature
{
    PLIMO_CLASS(HookedCreature, M::Creature)
public:
    void OnDied() override { Heard().push_back("OnDied"); }
};

// Creates the engine's clip and returns its scripting wrapper. The clip is given nothing but a
// name: the tests only ask which clip a source was handed.
Ref<PE::AudioClip> NewClip(const char* name)
{
    ::AudioClip& clip = *static_cast<::AudioClip*>(
        Object::CreateObjectOfType(::AudioClip::GetClassTypeRecord(), 0, kMemBaseObject));
    clip.SetName(name);
    return Ref<PE::AudioClip>::FromObject(
        static_cast<System::Object*>(Scripting::GetOrCreateScriptingWrapper(&clip)));
}

// The shared rig over the creature that hears its own death hook.
struct Beast : CreatureRig<HookedCreature>
{
    explicit Beast(const char* name = "Beast", Vector3 at = Vector3::New(0, 0, 0)) : CreatureRig(name, at)
    {
        // Runs after the rig is built, so nothing logged during the wiring counts. In a Strike
        // both beasts are built before the first strike, and the second one's clearing loses
        // nothing.
        Heard().clear();
    }
    ~Beast() { Heard().clear(); }
};

// Does not check which state is playing, so the result is the attack's time only once the attack
// state has been entered.
float AttackTime(Beast& beast)
{
    return beast.Animator()->GetCurrentAnimatorStateInfo(0).get_normalizedTime();
}

TEST(CharacterBody, AJumpPastTwoEventTimesFiresOneEventAFrameAndTheFinishOnceTheStateIsLeft)
{
    Beast beast;
    beast.body->eventTimes = brenic::NewArrayOf<float>(2);
    (*beast.body->eventTimes)[0] = 0.3f;
    (*beast.body->eventTimes)[1] = 0.6f;
    beast.body->StartAttack(brenic::New<EventRecorder>());
    EXPECT_EQ(AnimatorTriggerCount(beast.Animator(), M::CharacterBody::kAttackName), 1);
    // The trigger needs some frames to take the animator into the attack state. Phase 2 tells that
    // the body has seen it, and the timing below starts from there.
    for (int frame = 0; frame < 5 && beast.body->get_AttackPhase() != 2; ++frame)
        RunFrames(1);
    ASSERT_EQ(beast.body->get_AttackPhase(), 2) << "the attack state was reached";
    // To 0.2 of the half-second state, then a quarter second to 0.7: the body reads the state the animator
    // left at the end of the frame before, so it sees the jump on the frame after.
    RunFrameOf(static_cast<uint64_t>((0.2f - AttackTime(beast)) * 0.5f * 1e9f));
    // A quarter second is half of the half-second state: 0.2 + 0.5 = 0.7, past both 0.3 and 0.6 in
    // one step.
    RunFrameOf(250000000);
    ASSERT_NEAR(AttackTime(beast), 0.7f, 1e-4f);
    // The front of the log is read only if the expectation fails, and then the log is not empty.
    EXPECT_TRUE(Heard().empty()) << Heard().front();
    RunFrames(1);
    ASSERT_EQ(Heard().size(), 1u);
    EXPECT_EQ(Heard()[0], "event 0.70") << "both times were passed by then";
    // The second event waits for the next frame although its time had passed too. By then the
    // state has moved on by 0.02 / 0.5 = 0.04, hence 0.74.
    RunFrames(1);
    ASSERT_EQ(Heard().size(), 2u);
    EXPECT_EQ(Heard()[1], "event 0.74");
    RunFrames(20);
    ASSERT_EQ(Heard().size(), 3u);
    EXPECT_EQ(Heard()[2], "finished outside");
    EXPECT_EQ(beast.body->get_AttackPhase(), 0);
}

TEST(CharacterBody, AnAttackWithoutEventTimesOrListenerOnlyEndsAndARestartForgetsTheFirstListener)
{
    Beast beast;
    beast.body->StartAttack(nullptr);
    // Forty frames are 0.8 s, enough for the whole half-second state and the way into it.
    RunFrames(40);
    EXPECT_EQ(beast.body->get_AttackPhase(), 0) << "no listener, no events, and still the sequence ends";

    beast.body->eventTimes = brenic::NewArrayOf<float>(1);
    (*beast.body->eventTimes)[0] = 0.5f;
    beast.body->StartAttack(brenic::New<EventRecorder>());
    // Five frames are 0.1 s, well before the event at 0.25 s, so the first listener has heard
    // nothing when the restart replaces it.
    RunFrames(5);
    Ref<EventRecorder> second = brenic::New<EventRecorder>();
    beast.body->StartAttack(second);
    RunFrames(40);
    // One event and one end: the first listener heard nothing of the restarted sequence.
    ASSERT_EQ(Heard().size(), 2u);
    // Only the start of the text is compared, as the exact time depends on the frame in which the
    // state was entered.
    EXPECT_EQ(Heard()[0].substr(0, 6), "event ");
    EXPECT_EQ(Heard()[1], "finished outside");
}

// A creature's turn waits on the end of its attack: a body hidden in the fog still strikes and ends it.
TEST(CharacterBody, AHiddenBodysAttackStillStrikesAndEnds)
{
    Beast beast;
    beast.body->renderers = brenic::NewArrayOf<Ref<PE::Renderer>>(0);
    beast.body->SetVisible(false);
    beast.body->eventTimes = brenic::NewArrayOf<float>(1);
    (*beast.body->eventTimes)[0] = 0.5f;
    beast.body->StartAttack(brenic::New<EventRecorder>());
    RunFrames(60);
    ASSERT_EQ(Heard().size(), 2u);
    EXPECT_EQ(Heard()[0].substr(0, 6), "event ");
    EXPECT_EQ(Heard()[1], "finished outside");
    EXPECT_EQ(beast.body->get_AttackPhase(), 0);
}

TEST(CharacterBody, AFootstepOnTheFirstCurveValueAndOnEverySignChangeAfterIt)
{
    struct Case
    {
        const char* name;
        std::vector<float> curve;
        // Positions in the curve at which a step is expected. In the second case -0.2 steps as the
        // first value, -0.5 keeps the sign, 0.1 changes it at 2 and -0.1 again at 4. A zero after
        // positive values is no change, as the first case shows.
        std::vector<int> stepsAt;
    } cases[] = {
        {"stays positive", {0.4f, 0.3f, 0.9f, 0.0f}, {0}},
        {"starts negative", {-0.2f, -0.5f, 0.1f, 0.2f, -0.1f}, {0, 2, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new body for each case, since the first value counts as a step only on a body that has
        // seen none before.
        Beast beast;
        beast.body->stepClips = brenic::NewArrayOf<Ref<PE::AudioClip>>(1);
        (*beast.body->stepClips)[0] = NewClip("step");
        std::vector<int> steps;
        for (size_t i = 0; i < c.curve.size(); ++i)
        {
            // Emptied before each value, so a clip found afterwards can only come from this one.
            beast.body->steps->set_clip(nullptr);
            beast.body->OnStepCurve(c.curve[i]);
            if (beast.body->steps->get_clip())
                steps.push_back(static_cast<int>(i));
        }
        EXPECT_EQ(steps, c.stepsAt);
    }
}

TEST(CharacterBody, TwoStepClipsAlternateOnAStepOfOneAndRepeatOnAStepOfTwo)
{
    Beast beast;
    beast.body->stepClips = brenic::NewArrayOf<Ref<PE::AudioClip>>(2);
    (*beast.body->stepClips)[0] = NewClip("left");
    (*beast.body->stepClips)[1] = NewClip("right");
    // A dry run of the draws PlayStep will make. Seeding again with 11 below replays them, so a
    // further draw from the global generator inside PlayStep would shift the sequence and fail the
    // test.
    GetGlobalRandom().Seed(11);
    std::vector<int32_t> draws;
    for (int i = 0; i < 12; ++i)
        draws.push_back(PE::Random::Range(1, 3));
    ASSERT_NE(std::count(draws.begin(), draws.end(), 1), 0);
    ASSERT_NE(std::count(draws.begin(), draws.end(), 2), 0) << "the seed gives both steps";
    GetGlobalRandom().Seed(11);
    int32_t expected = beast.body->get_StepIndex();
    for (int32_t draw : draws)
    {
        beast.body->PlayStep();
        // With two clips a draw of 1 switches to the other one, and a draw of 2 comes back to the
        // same: from 1, (1 + 2) % 2 = 1.
        expected = (expected + draw) % 2;
        ASSERT_EQ(beast.body->get_StepIndex(), expected);
        EXPECT_EQ(beast.body->steps->get_clip(), (*beast.body->stepClips)[expected]);
    }
    // Without clips a step is silent rather than a division by zero.
    beast.body->stepClips = brenic::NewArrayOf<Ref<PE::AudioClip>>(0);
    // Nothing is checked after this: returning at all is the result.
    beast.body->PlayStep();
}

TEST(CharacterBody, AHiddenBodyLeavesTheAnimatorAloneAndHidesItsRenderersAndParts)
{
    Beast beast;
    // With the mover off, the fraction set by hand is still 0.75 when the body comes to read it.
    beast.creature->mover->set_enabled(false);
    beast.creature->mover->set_SpeedFraction(0.75f);
    Ref<M::DetachableParts> parts =
        beast.Object("Parts", Vector3::New(0, 2, 0))->AddComponent<M::DetachableParts>();
    beast.body->parts = parts;
    beast.body->renderers = brenic::NewArrayOf<Ref<PE::Renderer>>(0);
    beast.body->SetVisible(false);
    EXPECT_FALSE(parts->shown);
    RunFrames(2);
    // NaN stands for a parameter that was never written. The records were cleared when the rig was
    // built, so a single write while hidden would show here.
    EXPECT_TRUE(std::isnan(LastAnimatorFloat(beast.Animator(), M::CharacterBody::kSpeedName)));
    // Shown through the creature this time, which has to reach the body and its parts as well as
    // the creature's own hidden flag.
    beast.creature->SetVisible(true);
    EXPECT_TRUE(parts->shown);
    EXPECT_FALSE(beast.creature->hidden);
    RunFrames(1);
    EXPECT_EQ(LastAnimatorFloat(beast.Animator(), M::CharacterBody::kSpeedName), 0.75f);
    beast.creature->SetVisible(false);
    EXPECT_TRUE(beast.creature->hidden) << "a hidden creature is not picked";
    EXPECT_FALSE(beast.creature->get_Visible());
}

TEST(DetachableParts, PiecesFollowTheirAnchorsUntilReleasedThenSlideToTheirTargetsAndStop)
{
    Beast beast;
    Ref<M::DetachableParts> parts =
        beast.Object("Parts", Vector3::New(0, 2, 0))->AddComponent<M::DetachableParts>();
    Ref<PE::GameObject> piece = beast.Object("Horn", Vector3::New(0, 0, 0));
    Ref<PE::GameObject> anchor = beast.Object("Anchor", Vector3::New(1, 5, 3));
    parts->pieces = brenic::NewArrayOf<Ref<PE::Transform>>(1);
    (*parts->pieces)[0] = piece->get_transform();
    parts->anchors = brenic::NewArrayOf<Ref<PE::Transform>>(1);
    (*parts->anchors)[0] = anchor->get_transform();
    parts->targetPositions = brenic::NewArrayOf<Vector3>(1);
    (*parts->targetPositions)[0] = Vector3::New(0, 0, 2);
    parts->moveDuration = 0.2f;
    // Places the pieces at once, before any frame has run.
    parts->SetShown(true);
    EXPECT_TRUE(Vector3::op_Equality(piece->get_transform()->get_position(), Vector3::New(1, 2, 3)))
        << "the anchor's ground point at the parts' height";
    anchor->get_transform()->set_position(Vector3::New(4, 0, 0));
    RunFrames(1);
    EXPECT_TRUE(Vector3::op_Equality(piece->get_transform()->get_position(), Vector3::New(4, 2, 0)));

    // The target positions are local to the parts, so the piece is made their child before the
    // slide begins.
    piece->get_transform()->set_parent(parts->get_transform());
    beast.body->parts = parts;
    // Ten is the rig's full health, so this one hit kills, and the death is what releases the
    // parts.
    beast.creature->TakeHit(M::DamageRecord::New(10, 0, Vector3::New(0, 0, 0), 0));
    ASSERT_TRUE(parts->released);
    EXPECT_TRUE(PE::Object::op_Equality(parts->get_transform()->get_parent(), beast.owner->get_transform()));
    const Vector3 start = (*parts->startPositions)[0];
    // Five frames are 0.1 s, half of the 0.2 s slide, so the piece should be midway between its
    // start and its target.
    RunFrames(5);
    const Vector3 halfway = piece->get_transform()->get_localPosition();
    EXPECT_NEAR(halfway.z, start.z + (2 - start.z) * 0.5f, 0.02f);
    EXPECT_TRUE(parts->get_enabled());
    // Eleven frames in all make 0.22 s, just past the duration. The piece then sits exactly on its
    // target and the component has switched itself off.
    RunFrames(6);
    EXPECT_TRUE(Vector3::op_Equality(piece->get_transform()->get_localPosition(), Vector3::New(0, 0, 2)));
    EXPECT_FALSE(parts->get_enabled());
}

// Two beasts: the first strikes the second, whose hurt trigger shows every hit it took.
struct Strike
{
    Beast striker{"Striker"};
    // Building a rig clears the recorded animator triggers, so both beasts have to exist before
    // any trigger is counted.
    Beast target{"Target", Vector3::New(1, 0, 0)};
    Ref<OutcomeRecorder> listener = brenic::New<OutcomeRecorder>();

    Strike()
    {
        // Eight criticals of 12 make 96 at most, far more than the rig's health of 10. A target
        // that died would ignore the later hits and upset the counts.
        target.creature->maxHealth = 1000;
        striker.creature->minDamage = 2;
        striker.creature->maxDamage = 6;
        striker.creature->sourceType = 4;
        GetGlobalRandom().Seed(5);
        OutcomeRecorder::Outcomes().clear();
        OutcomeRecorder::Amounts().clear();
    }
    // Starts one attack, which sets the target and the listener, and then calls the animation
    // event directly, one strike a call, without running frames. A count of 0 only starts the
    // attack.
    void Strikes(int count, Ref<M::IAttackListener> heard)
    {
        striker.creature->StartAttack(target.creature, heard);
        for (int i = 0; i < count; ++i)
            striker.creature->OnAnimationEvent(striker.body);
    }
};

TEST(Creature, StrikesHitStrictlyBelowTheChanceAndACriticalDoublesAnUnroundedDraw)
{
    struct Case
    {
        const char* name;
        float hitChance, critChance, minDamage, maxDamage;
        // 0 is a miss, 1 a hit and 2 a critical. The first case has a certain critical and still
        // expects 0, because the hit is decided before the critical.
        int32_t outcome;
        // Bounds of the amount after doubling: for certain criticals, draws from 2 to 6 become 4
        // to 12.
        float low, high;
    } cases[] = {
        {"no chance: misses of nothing", 0, 1, 2, 6, 0, 0, 0},
        {"certain criticals", 1, 1, 2, 6, 2, 4, 12},
        {"equal ends", 1, 0, 3.5f, 3.5f, 1, 3.5f, 3.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Strike strike;
        strike.striker.creature->hitChance = c.hitChance;
        strike.striker.creature->critChance = c.critChance;
        strike.striker.creature->minDamage = c.minDamage;
        strike.striker.creature->maxDamage = c.maxDamage;
        strike.Strikes(8, strike.listener);
        ASSERT_EQ(OutcomeRecorder::Outcomes().size(), 8u);
        // Set once any of the eight amounts has a fraction. It is checked only where the ends
        // differ, as equal ends make no real draw.
        bool unrounded = false;
        for (size_t i = 0; i < 8; ++i)
        {
            EXPECT_EQ(OutcomeRecorder::Outcomes()[i], c.outcome);
            EXPECT_GE(OutcomeRecorder::Amounts()[i], c.low);
            EXPECT_LE(OutcomeRecorder::Amounts()[i], c.high);
            unrounded |= OutcomeRecorder::Amounts()[i] !=
                         static_cast<float>(static_cast<int>(OutcomeRecorder::Amounts()[i]));
        }
        if (c.low < c.high)
            EXPECT_TRUE(unrounded) << "the draw is not rounded";
        // Every strike reached the target, a miss too: its hurt trigger fired each time.
        EXPECT_EQ(AnimatorTriggerCount(strike.target.Animator(), M::CharacterBody::kHurtName), 8);
        // Added up in the order the target took the hits, so both sums round alike.
        float dealt = 0;
        for (float amount : OutcomeRecorder::Amounts())
            dealt += amount;
        EXPECT_FLOAT_EQ(strike.target.creature->damage, dealt);
    }
}

TEST(Creature, ADrawEqualToTheHitChanceMisses)
{
    Strike strike;
    GetGlobalRandom().Seed(9);
    const float draw = PE::Random::get_value();
    // The same draw is met twice: a chance equal to it misses, and the next larger float hits, so
    // the comparison is strictly below.
    for (const float chance : {draw, std::nextafter(draw, 1.0f)})
    {
        // The attack's voice draws its pitch: the strike's own draw comes after it.
        strike.Strikes(0, strike.listener);
        GetGlobalRandom().Seed(9);
        strike.striker.creature->hitChance = chance;
        strike.striker.creature->OnAnimationEvent(strike.striker.body);
    }
    EXPECT_EQ(OutcomeRecorder::Outcomes(), (std::vector<int32_t>{0, 1}));
}

TEST(Creature, WithoutAListenerAStrikeStillDamagesAndTheEndGoesToTheListener)
{
    Strike strike;
    strike.striker.creature->hitChance = 1;
    strike.Strikes(1, nullptr);
    // The smallest damage is 2, so anything less would mean that the strike was lost along with
    // its listener.
    EXPECT_GE(strike.target.creature->damage, 2);
    strike.striker.creature->OnAnimationFinished(strike.striker.body);
    EXPECT_TRUE(Heard().empty());

    // A count of 0 starts the attack without a strike, which leaves the end as the only thing to
    // be heard.
    strike.Strikes(0, strike.listener);
    strike.striker.creature->OnAnimationFinished(strike.striker.body);
    EXPECT_EQ(Heard(), std::vector<std::string>{"finished with target"});
    // The record carries the creature's source code and its position, and kind 0.
    Ref<M::Creature> target = strike.target.creature;
    // The target already carries the damage of the first strike, so only the difference belongs to
    // this one.
    const float before = target->damage;
    strike.Strikes(1, strike.listener);
    const M::DamageRecord& record = OutcomeRecorder::Last();
    EXPECT_FLOAT_EQ(target->damage - before, record.amount);
    EXPECT_EQ(record.attackType, 4);
    EXPECT_TRUE(Vector3::op_Equality(record.point, strike.striker.creature->get_Position()));
    EXPECT_EQ(record.damageType, 0);
}

TEST(Creature, AimsHalfAMetreUpAndItsTwoZonesScaleChanceAndDamage)
{
    Beast beast("Beast", Vector3::New(2, 1, 3));
    EXPECT_TRUE(Vector3::op_Equality(beast.creature->GetAimPoint(), Vector3::New(2, 1.5f, 3)));
    EXPECT_TRUE(Vector3::op_Equality(beast.creature->get_InteractionPoint(), Vector3::New(2, 1.5f, 3)));
    beast.creature->hitZones->first->hitChanceFactor = 2;
    beast.creature->hitZones->second->damageFactor = 3;
    EXPECT_EQ(beast.creature->GetHitZones()->GetLength(), 2);
    // 0.6 * 2 = 1.2 is held at 0.95, so a zone never makes a hit certain.
    EXPECT_FLOAT_EQ(beast.creature->GetZoneHitChance(0, 0.6f), 0.95f);
    EXPECT_FLOAT_EQ(beast.creature->GetZoneDamage(1, 2), 6);
    // Zones 2 and -1 lie outside the two there are, and the value passed in comes back unchanged.
    EXPECT_FLOAT_EQ(beast.creature->GetZoneHitChance(2, 0.6f), 0.6f);
    EXPECT_FLOAT_EQ(beast.creature->GetZoneDamage(-1, 2), 2);
}

TEST(Creature, AControllerReachesTheMoverAndTheRegistryAndTurnsGoThroughTheBodysTurner)
{
    Beast beast;
    // The registry is there before the controller is set, since setting the controller is what
    // enters the creature in it.
    Ref<M::TargetRegistry> registry =
        beast.Object("Registry", Vector3::New(0, 0, 0))->AddComponent<M::TargetRegistry>();
    Ref<System::Object> controller = brenic::New<System::Object>();
    beast.creature->SetController(controller);
    EXPECT_EQ(beast.creature->mover->avoidanceKey, controller);
    EXPECT_EQ(beast.creature->get_Controller(), controller);
    // The entry is a HookedCreature, found here by its base class.
    EXPECT_EQ(registry->GetAll<M::Creature>()->get_Count(), 1);

    // A quarter turn takes an eighth of a second at the fast speed, three eighths at the slow one.
    beast.creature->TurnTowards(Vector3::New(5, 0, 0));
    // Eight frames are 0.16 s, past the eighth of a second the fast turn needs.
    RunFrames(8);
    EXPECT_NEAR(beast.creature->get_Forward().x, 1.0f, 1e-3f);
    beast.creature->TurnTowardsSlowly(Vector3::New(0, 0, 5));
    // The same 0.16 s is less than half of the slow turn's 0.375 s. The fourteen frames after it
    // bring the total to 0.44 s and finish the turn.
    RunFrames(8);
    EXPECT_GT(beast.creature->get_Forward().x, 0.1f) << "still turning";
    RunFrames(14);
    EXPECT_NEAR(beast.creature->get_Forward().z, 1.0f, 1e-3f);
}

TEST(Creature, DeathRaisesDiedThenTheHookReleasesThePartsArmsTheRemoverAndDropsTheTurner)
{
    Beast beast;
    beast.Object("Save", Vector3::New(10, 0, 0))->AddComponent<M::SaveData>();
    // The save data stands ten metres away, so the creature is beyond this distance from the start
    // and only the disabled remover keeps it.
    beast.creature->bodyRemover->despawnDistance = 5;
    Ref<M::DetachableParts> parts =
        beast.Object("Parts", Vector3::New(0, 0, 0))->AddComponent<M::DetachableParts>();
    beast.body->parts = parts;
    Ref<DeathWatcher> watcher = brenic::New<DeathWatcher>();
    beast.creature->add_Died(brenic::NewDelegate<M::Combatant::CombatantHandler>(
        Ref<System::Object>(watcher), brenic::FindMethod(brenic::ClassOf<DeathWatcher>(), "OnDied", 1)));
    RunFrames(30);
    EXPECT_TRUE(Exists(beast.owner)) << "the remover waits for the death";

    // Four of ten health leaves the creature alive and plays the hurt. The six that follow bring
    // the damage to exactly the maximum, which already kills.
    beast.creature->TakeHit(M::DamageRecord::New(4, 0, Vector3::New(0, 0, 0), 0));
    EXPECT_EQ(AnimatorTriggerCount(beast.Animator(), M::CharacterBody::kHurtName), 1);
    beast.creature->TakeHit(M::DamageRecord::New(6, 0, Vector3::New(0, 0, 0), 0));
    // The event comes before the creature's own hook, so subscribers hear of the death first.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"Died", "OnDied"}));
    EXPECT_EQ(AnimatorTriggerCount(beast.Animator(), M::CharacterBody::kHurtName), 1) << "no hurt at death";
    EXPECT_EQ(AnimatorTriggerCount(beast.Animator(), M::CharacterBody::kDeathName), 1);
    EXPECT_TRUE(parts->released);
    EXPECT_TRUE(beast.creature->bodyRemover->get_enabled());
    beast.creature->TakeHit(M::DamageRecord::New(6, 0, Vector3::New(0, 0, 0), 0));
    EXPECT_EQ(Heard().size(), 2u) << "a dead creature ignores hits";
    // The turner and the body are gone only once a frame has run after the death, so what is read
    // through the body is checked above.
    RunFrames(1);
    EXPECT_FALSE(Exists(beast.turner));
    EXPECT_FALSE(Exists(beast.body));
    // The save data, ten metres off, is beyond the distance: the body goes at the next check.
    RunFrames(25);
    // Twenty-five frames are half a second, enough for the remover's next check. The rig's
    // destructor then finds the owner gone and skips it.
    EXPECT_FALSE(Exists(beast.owner));
}
} // namespace GameCreatureTests

using namespace GameCreatureTests;
// The description lists the interface for the runtime, beside the C++ base class, so that the
// recorder can be handled as a listener there too.
PLIMO_DESCRIBE(EventRecorder, kGameUnitTestImage, "GameCreatureTests", "EventRecorder")
{
    d.Implements<Marrowtide::IAnimationEventListener>();
}
PLIMO_DESCRIBE(OutcomeRecorder, kGameUnitTestImage, "GameCreatureTests", "OutcomeRecorder")
{
    d.Implements<Marrowtide::IAttackListener>();
}
PLIMO_DESCRIBE(DeathWatcher, kGameUnitTestImage, "GameCreatureTests", "DeathWatcher")
{
    // Makes OnDied known under the name that the death test looks up with one argument.
    d.Method("OnDied", &DeathWatcher::OnDied);
}
PLIMO_DESCRIBE(HookedCreature, kGameUnitTestImage, "GameCreatureTests", "HookedCreature")
{
}
