/*
 * Runs a gatherer's round as a state machine: choose a spot, walk, gather, then sell, rest or
 * choose again. Attach sets the first state, and Tick drives the rest, with one timer shared by
 * gathering, selling and resting. FinishGathering is the main fork, weighing the goods at hand
 * against a drawn quota and the fatigue. Being selected or spoken to puts the round on hold in
 * kWatching, and Tick later returns to the remembered state. Spots come from the zone; without one
 * he stays in kChoose.
 */
#include "Game/AI/Behaviours/GathererBehaviour.h"

#include "Game/AI/Behaviours/BehaviourSteps.h"
#include "Game/AI/NpcUnit.h"
#include "Game/AI/ZoneMarkers.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Combat/Firearm.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Core/VectorUtil.h"
#include "Game/Items/StackItem.h"
#include "Game/Items/WearArmour.h"
#include "Game/Progress/PersistentFlags.h"
#include "Game/World/NavMover.h"
#include "Game/World/Stash.h"
#include "Game/World/TierLootSource.h"
#include "Managed/PlimoEngine/Math/Random.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;
namespace Steps = Marrowtide::BehaviourSteps;

namespace Marrowtide
{
namespace
{
// Each gathering adds a uniform draw; past this he rests before gathering on.
constexpr float kTiredFatigue = 0.75f;
constexpr float kGathererHealPerSecond = 2.0f;
} // namespace

void GathererBehaviour::Ctor()
{
    minGoods = 1;
    maxGoods = 4;
    carryLimit = 10;
    reputationThreshold = -5;
}

// The base call comes first because unit is used right after it. A hurt gatherer starts with a
// rest if the zone has a spot for it; otherwise the round begins at kChoose.
void GathererBehaviour::Attach(Ref<NpcUnit> unit_)
{
    NpcBehaviour::Attach(unit_);
    Ref<NpcCharacter> self = unit->character;
    self->mover->SetAgentMode(true);
    self->UnequipWeapon();
    Steps::ShowIndicator(self, false);
    Ref<GizmoMarker> rest = Exists(zone) ? zone->NearestSearchSpot(self->get_Position()) : nullptr;
    if (self->GetHealthFraction() < 1.0f && Exists(rest))
    {
        if (IsAt(rest))
            StartResting(rest);
        else
            WalkTo(rest);
        return;
    }
    spot = nullptr;
    state = kChoose;
}

void GathererBehaviour::Detach(Ref<NpcUnit> unit_)
{
    // LeavePose reaches the character through unit, so it runs before the base class detaches.
    LeavePose();
    NpcBehaviour::Detach(unit_);
}

// Each marker brings its own arrival radius, and the height doesn't count.
bool GathererBehaviour::IsAt(Ref<GizmoMarker> target)
{
    return VectorUtil::IsWithinRangeXZ(get_Character()->get_Position(), target->get_Position(), target->gizmoRadius);
}

// Changes the spot and the state only; pose, timer, fatigue and movement stay as they are.
void GathererBehaviour::End()
{
    spot = nullptr;
    state = kChoose;
}

void GathererBehaviour::WalkTo(Ref<GizmoMarker> target)
{
    spot = target;
    state = kWalking;
    get_Character()->mover->MoveTo(target->get_Position());
}

void GathererBehaviour::StartActivity(Ref<GizmoMarker> target)
{
    Ref<Character> self = get_Character();
    self->mover->Stop();
    self->TurnTowards(target->get_Position());
}

// Tick finishes an activity on the step that takes the timer from above 0 to 0 or below, so the
// time range has to draw more than 0.
void GathererBehaviour::StartGathering(Ref<GizmoMarker> target)
{
    StartActivity(target);
    spot = target;
    unit->character->SetShelterPose(true);
    timer = Steps::Draw(gatherTime);
    state = kGathering;
}

// The goods are worked out again on arrival, so whatever changed on the way counts. GetGoods
// returns a list of its own, which lets the loop take items from the character while walking it.
void GathererBehaviour::Sell(Ref<Stash> market)
{
    StartActivity(market);
    Ref<Character> self = get_Character();
    Ref<ItemList> goods = GetGoods();
    for (int32_t i = 0; i < goods->get_Count(); ++i)
        self->RemoveItem(goods->get_Item(i));
    // The sale is booked at once; the timer below only keeps him at the market for a while.
    earnings += market->Deposit(goods, self->get_Position());
    spot = market;
    timer = Steps::Draw(sellTime);
    state = kSelling;
}

void GathererBehaviour::StartResting(Ref<GizmoMarker> target)
{
    StartActivity(target);
    spot = target;
    unit->character->SetActivityPose(true);
    timer = Steps::Draw(restTime);
    state = kResting;
}

// Without a rest spot the round simply goes on, and the fatigue stays, since only a finished rest
// clears it.
void GathererBehaviour::GoToRest()
{
    Ref<GizmoMarker> rest = Exists(zone) ? zone->NearestSearchSpot(get_Character()->get_Position()) : nullptr;
    if (!Exists(rest))
        End();
    else if (IsAt(rest))
        StartResting(rest);
    else
        WalkTo(rest);
}

// Tells the pose by the current state, so it has to run before the state changes; Watch, for one,
// would hide which pose to drop.
void GathererBehaviour::LeavePose()
{
    if (state == kGathering)
        unit->character->SetShelterPose(false);
    else if (state == kResting)
        unit->character->SetActivityPose(false);
}

// Goods are what he can spare: not his weapon or armour, not the best weapon he carries, nothing
// important, and no ammunition for that best weapon.
Ref<NpcBehaviour::ItemList> GathererBehaviour::GetGoods()
{
    Ref<NpcCharacter> self = unit->character;
    Ref<NpcUnit::WeaponList> weapons = brenic::New<NpcUnit::WeaponList>();
    self->GetComponentsInChildren<Weapon>(weapons);
    // Attach put his weapon away, so the one to keep is picked from all he carries.
    Ref<Weapon> armed = unit->ChooseBestWeapon(weapons);
    Ref<Firearm> firearm = brenic::As<Firearm>(armed);
    Ref<ItemList> items = self->GetItems();
    Ref<ItemList> goods = brenic::New<ItemList>();
    for (int32_t i = 0; i < items->get_Count(); ++i)
    {
        Ref<Item> item = items->get_Item(i);
        if (item == Ref<Item>(self->weapon) || item == Ref<Item>(self->armour) || item == Ref<Item>(armed) ||
            item->important)
            continue;
        Ref<StackItem> stack = brenic::As<StackItem>(item);
        // Only a firearm protects a stack, and only one of its own ammunition kind; with any other
        // best weapon all unimportant stacks are goods.
        if (Exists(firearm) && Exists(stack) && stack->stockKind == firearm->ammoKind)
            continue;
        goods->Add(item);
    }
    return goods;
}

void GathererBehaviour::FinishGathering()
{
    Ref<NpcCharacter> self = unit->character;
    self->SetShelterPose(false);
    // He gets a copy, so the source's own item stays where it is. A spot that is no loot source,
    // or a pick that yields nothing, adds no item.
    if (Ref<TierLootSource> source = brenic::As<TierLootSource>(spot); Exists(source))
        if (Ref<Item> found = source->PickReward(); Exists(found))
            self->AddItem(Item::CreateCopy(found, self->get_Position(), PE::Quaternion::get_identity()));
    // Fatigue builds up over several rounds: draws of 0.5 and 0.3 make 0.8, which is past 0.75. It
    // is only looked at when the quota is missed, so a good haul is sold first.
    fatigue += PE::Random::get_value();
    Ref<ItemList> goods = GetGoods();
    // The upper bound is left out, as the index draw further down also relies on: 1 and 4 give a
    // quota of 1, 2 or 3.
    const int32_t quota = PE::Random::Range(minGoods, maxGoods);
    if (goods->get_Count() < quota)
    {
        if (fatigue > kTiredFatigue)
            GoToRest();
        else
            End();
        return;
    }
    // A market without a holder counts as none.
    Ref<Stash> market = Exists(zone) ? brenic::As<Stash>(zone->ChooseSpotB(self->get_Position())) : nullptr;
    if (Exists(market) && Exists(market->holder))
    {
        if (IsAt(market))
            Sell(market);
        else
            WalkTo(market);
        return;
    }
    // No one to sell to: he keeps what he can carry.
    for (int32_t n = self->GetItems()->get_Count() - carryLimit; n > 0 && goods->get_Count() > 0; --n)
    {
        // With 12 items and a limit of 10, two random goods go. Items he needs count towards the
        // limit but are never thrown away, so the loop also ends when the goods run out.
        const int32_t at = PE::Random::Range(0, goods->get_Count());
        Ref<Item> good = goods->get_Item(at);
        self->RemoveItem(good);
        goods->RemoveAt(at);
        good->Discard();
    }
    End();
}

void GathererBehaviour::Tick(float elapsed)
{
    Ref<NpcCharacter> self = unit->character;
    switch (state)
    {
    // When no spot is found the state stays, and the next tick asks again.
    case kChoose:
    {
        Ref<GizmoMarker> next = Exists(zone) ? zone->ChooseSpotA(self->get_Position()) : nullptr;
        if (!Exists(next))
            break;
        // ChooseSpot leaves the winner's counter as it was, so resetting it is up to the caller.
        next->ResetCounter();
        if (IsAt(next))
            StartGathering(next);
        else
            WalkTo(next);
        break;
    }
    // The kind of the spot decides what starts on arrival, so no separate goal is stored. While he
    // is still on the way, a mover whose destination lies outside the spot's radius is sent there
    // again.
    case kWalking:
        if (!Exists(spot))
            End();
        else if (IsAt(spot))
        {
            if (brenic::As<GatherSpot>(spot))
                StartGathering(spot);
            else if (Ref<Stash> market = brenic::As<Stash>(spot); Exists(market))
                Sell(market);
            else if (brenic::As<RestSpot>(spot))
                StartResting(spot);
            else
                End();
        }
        else if (VectorUtil::IsOutOfRangeXZ(self->mover->GetFinalDestination(), spot->get_Position(), spot->gizmoRadius))
            self->mover->MoveTo(spot->get_Position());
        break;
    case kGathering:
        if (timer <= 0.0f)
            break;
        timer -= elapsed;
        if (timer > 0.0f)
            break;
        FinishGathering();
        break;
    case kSelling:
        if (timer > 0.0f)
        {
            timer -= elapsed;
            if (timer <= 0.0f)
                End();
        }
        break;
    case kResting:
        // Kept as the game has it: a living character's health fraction is never below 0.
        if (self->GetHealthFraction() < 0.0f)
            self->Heal(kGathererHealPerSecond * elapsed);
        if (timer <= 0.0f)
            break;
        timer -= elapsed;
        if (timer <= 0.0f)
        {
            // Fatigue goes only at the end, so a rest that is broken off leaves him as tired as
            // before.
            self->SetActivityPose(false);
            fatigue = 0.0f;
            End();
        }
        break;
    // Holds until the player is gone or more than kWatchRelease from where they stood when the
    // watch began, then goes back to the remembered state. The activity timer didn't run
    // meanwhile, so gathering or resting picks up with the time it had left.
    case kWatching:
    {
        Ref<Character> player_ = get_Player();
        if (Exists(player_) &&
            VectorUtil::IsWithinRangeXZ(player_->get_Position(), watchedPoint, Steps::kWatchRelease))
            break;
        // With nothing else remembered there is no state to return to, so the round starts over.
        if (state == previousState)
        {
            state = kChoose;
            break;
        }
        state = previousState;
        if (state != kResting && state != kGathering)
            break;
        if (!Exists(spot))
        {
            End();
            break;
        }
        // LeavePose took the pose off when the watch began; it is put back here, facing the spot
        // again.
        self->TurnTowardsSlowly(spot->get_Position());
        if (state == kResting)
            self->SetActivityPose(true);
        else
            self->SetShelterPose(true);
        break;
    }
    default:
        break;
    }
}

// The standing has to be above the threshold: with -5, a standing of -4 is friendly and -5 isn't.
// Without progress he is unfriendly.
Ref<PE::Object> GathererBehaviour::GetDialogue(Ref<SaveData> progress)
{
    if (Exists(progress) && reputationThreshold < progress->get_Standing())
        return friendlyDialogue;
    return unfriendlyDialogue;
}

// Needs a live player, which both callers check. A second call while watching moves the watched
// point but keeps the first remembered state, because SetState ignores an equal state.
void GathererBehaviour::Watch(Ref<Character> player_)
{
    watchedPoint = player_->get_Position();
    Steps::SetState(state, previousState, kWatching, true);
}

void GathererBehaviour::OnSelected(Ref<Character> player_)
{
    if (!Exists(player_))
        return;
    LeavePose();
    Ref<Character> self = get_Character();
    self->mover->Stop();
    self->TurnTowards(player_->get_Position());
    Watch(player_);
}

void GathererBehaviour::OnDialogueOpened(Ref<Character> player_)
{
    Ref<Character> self = get_Character();
    if (!Steps::WithinReach(self, player_))
        return;
    LeavePose();
    // Read before Watch replaces the state.
    if (state == kWalking)
        self->mover->Stop();
    self->TurnTowardsSlowly(player_->get_Position());
    Steps::PlayCue(self, Steps::kNoticedCue);
    Watch(player_);
}

// The state survives the pause, so the matching pose can be put back afterwards. Clearing
// homeChosen makes the next GetHome draw anew.
void GathererBehaviour::OnPausedChanged(bool paused)
{
    Ref<NpcCharacter> self = unit->character;
    if (paused)
    {
        homeChosen = false;
        if (state == kWalking)
            self->mover->Stop();
        LeavePose();
    }
    else if (state == kResting)
        self->SetActivityPose(true);
    else if (state == kGathering)
        self->SetShelterPose(true);
}

void GathererBehaviour::OnDormantChanged(bool dormant)
{
    if (dormant && state == kWalking)
        get_Character()->mover->Stop();
}

void GathererBehaviour::ResetRoutine()
{
    End();
}

// About half the time he has no home. The flag, not the pointer, marks the draw as done, so an
// answer of null is kept too and not drawn again.
Ref<PersistentFlags> GathererBehaviour::GetHome()
{
    if (homeChosen)
        return home;
    home = nullptr;
    if (PE::Random::get_value() < 0.5f)
        if (Ref<GameFlow> director = get_SceneDirector(); Exists(director))
            home = director->FindNearestFreeEntry(get_Position());
    homeChosen = true;
    return home;
}
} // namespace Marrowtide

using Marrowtide::GathererBehaviour;
// The state and the earnings are registered as public along with the settings; the spot, the
// timer, the fatigue and the watch and home values are not.
PLIMO_DESCRIBE(GathererBehaviour, kMarrowtideImage, "", "GathererBehaviour")
{
    d.Field("state", &GathererBehaviour::state, brenic::kFieldPublic)
        .Field("gatherTime", &GathererBehaviour::gatherTime, brenic::kFieldPublic)
        .Field("sellTime", &GathererBehaviour::sellTime, brenic::kFieldPublic)
        .Field("restTime", &GathererBehaviour::restTime, brenic::kFieldPublic)
        .Field("spot", &GathererBehaviour::spot)
        .Field("minGoods", &GathererBehaviour::minGoods, brenic::kFieldPublic)
        .Field("maxGoods", &GathererBehaviour::maxGoods, brenic::kFieldPublic)
        .Field("carryLimit", &GathererBehaviour::carryLimit, brenic::kFieldPublic)
        .Field("reputationThreshold", &GathererBehaviour::reputationThreshold, brenic::kFieldPublic)
        .Field("earnings", &GathererBehaviour::earnings, brenic::kFieldPublic)
        .Field("friendlyDialogue", &GathererBehaviour::friendlyDialogue, brenic::kFieldPublic)
        .Field("unfriendlyDialogue", &GathererBehaviour::unfriendlyDialogue, brenic::kFieldPublic)
        .Field("zone", &GathererBehaviour::zone)
        .Field("fatigue", &GathererBehaviour::fatigue)
        .Field("timer", &GathererBehaviour::timer)
        .Field("watchedPoint", &GathererBehaviour::watchedPoint)
        .Field("previousState", &GathererBehaviour::previousState)
        .Field("homeChosen", &GathererBehaviour::homeChosen)
        .Field("home", &GathererBehaviour::home);
    d.Method("set_Zone", &GathererBehaviour::set_Zone);
    d.Method("get_State", &GathererBehaviour::get_State);
    d.Method("GetGoods", &GathererBehaviour::GetGoods);
    d.Method("ResetRoutine", &GathererBehaviour::ResetRoutine);
    d.Method("GetHome", &GathererBehaviour::GetHome);
}
