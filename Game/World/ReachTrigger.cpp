/*
 * Chains two subscriptions: Start listens for characters attached by the save data, and each of
 * those is then watched through its Moved event. OnPlayerMoved compares the distance on each move
 * and raises Reached, so no per-frame check is needed. Subscribers have to be added before the
 * move that counts, as a raised event isn't kept for later ones.
 */
#include "Game/World/ReachTrigger.h"

#include "Game/Characters/Character.h"
#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/VectorUtil.h"
#include "Game/Flow/SaveData.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void ReachTrigger::Ctor()
{
    // range isn't given a value here and has to come from the scene; at 0 nothing is strictly
    // within it.
    markerColor = PE::Color::get_yellow();
}

void ReachTrigger::add_Reached(Ref<ReachedHandler> handler)
{
    // Handlers gather in one private field, which OnPlayerMoved raises with this trigger and the
    // character.
    AddHandler(Reached, handler);
}

void ReachTrigger::remove_Reached(Ref<ReachedHandler> handler)
{
    RemoveHandler(Reached, handler);
}

void ReachTrigger::Start()
{
    // Without save data no player character is ever restored to watch.
    Ref<SaveData> saveData = SaveData::get_Instance();
    if (PE::Object::op_Equality(saveData, nullptr))
        return;
    saveData->add_CharacterAttached(brenic::NewDelegate<SaveData::CharacterHandler>(
        Ref<System::Object>(this), brenic::FindMethod(brenic::ClassOf<ReachTrigger>(), "OnPlayerRestored", 2)));
}

Ref<Character::CharacterMovedHandler> ReachTrigger::MovedHandler()
{
    // Delegates over one method and target are equal, so the one made to unsubscribe removes the first.
    return brenic::NewDelegate<Character::CharacterMovedHandler>(
        Ref<System::Object>(this), brenic::FindMethod(brenic::ClassOf<ReachTrigger>(), "OnPlayerMoved", 1));
}

void ReachTrigger::OnPlayerRestored(Ref<SaveData>, Ref<Character> character)
{
    // Each restored character gets its own subscription, even if an earlier one has already
    // reached the point, so once applies per restored character and not to the trigger's whole
    // life.
    character->add_Moved(MovedHandler());
}

void ReachTrigger::OnPlayerMoved(Ref<Character> character)
{
    if (!VectorUtil::IsWithinRangeXZ(character->get_Position(), get_Position(), range))
        return;
    // Raised on each move inside the range, not just on entry: without once, a character walking
    // about in there raises it again and again.
    RaiseEvent(Reached, Ref<ReachTrigger>(this), character);
    // Only a move that reached it ends the watch: one before would stop the trigger for good.
    if (once)
        character->remove_Moved(MovedHandler());
}
} // namespace Marrowtide

using Marrowtide::ReachTrigger;
using Marrowtide::ReachTriggerRecord;

PLIMO_DESCRIBE(ReachTriggerRecord, kMarrowtideImage, "", "ReachTriggerRecord")
{
    // The leading d is the description being filled in; the field of that name is a separate
    // thing.
    d.Field("a", &ReachTriggerRecord::a)
        .Field("b", &ReachTriggerRecord::b)
        .Field("c", &ReachTriggerRecord::c)
        .Field("d", &ReachTriggerRecord::d)
        .Field("e", &ReachTriggerRecord::e)
        .Field("f", &ReachTriggerRecord::f);
}

PLIMO_DESCRIBE(ReachTrigger, kMarrowtideImage, "", "ReachTrigger")
{
    d.Field("Reached", &ReachTrigger::Reached)
        .Field("range", &ReachTrigger::range, brenic::kFieldPublic)
        .Field("once", &ReachTrigger::once, brenic::kFieldPublic)
        .Field("markerColor", &ReachTrigger::markerColor, brenic::kFieldPublic);
    d.Method("add_Reached", &ReachTrigger::add_Reached);
    d.Method("remove_Reached", &ReachTrigger::remove_Reached);
    d.Method("Start", &ReachTrigger::Start);
    // This name and OnPlayerMoved are the ones the delegates above look up as text, with 2 and 1
    // arguments.
    d.Method("OnPlayerRestored", &ReachTrigger::OnPlayerRestored);
    d.Method("OnPlayerMoved", &ReachTrigger::OnPlayerMoved);
}
