/*
 * Runs a chest that collects unique items, driven by the player's distance and the world's mode.
 * Initialise sets the lock, subscribes to mode changes and builds stillWanted, which Open and Take
 * rely on. Update calls Open and Close as the player crosses the radius; Open empties the player's
 * unique items into Take, which strikes them off the list, and an empty list can complete the run.
 * The lid moves separately, through lidMotion and lidTimer, which SetLidOpen sets and Update runs
 * down.
 */
#include "Game/Items/CollectionChest.h"

#include "Game/Characters/Character.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Core/VectorUtil.h"
#include "Game/Flow/GameFlow.h"
#include "Game/Flow/SaveData.h"
#include "Game/Interface/HubScreen.h"
#include "Game/Interface/MeshToggle.h"
#include "Game/Items/UniqueItem.h"
#include "Game/Progress/ItemCatalogue.h"
#include "Game/World/EncounterManager.h"
#include "Managed/PlimoEngine/Audio/AudioComponents.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
// The values of lidMotion while the lid moves; 0 means it is at rest.
constexpr int32_t kClosing = 1;
constexpr int32_t kOpening = 2;
} // namespace

void CollectionChest::Initialise()
{
    Register(Ref<System::Object>(this));
    Ref<EncounterManager> world = EncounterManager::get_Instance();
    // Only mode 1 unlocks the chest. Without a manager it starts locked, and no mode event is
    // subscribed that could unlock it.
    locked = !Exists(world) || world->get_Mode() != 1;
    if (Exists(world))
        world->add_ModeChanged(brenic::NewDelegate<EncounterManager::ModeHandler>(
            Ref<System::Object>(this),
            brenic::FindMethod(brenic::ClassOf<CollectionChest>(), "OnWorldModeChanged", 2)));
    // The outstanding items go into a list of their own, without those already taken. wantedItems
    // stays whole, so Open can tell a finished collection from a chest that never wanted anything.
    stillWanted = brenic::New<WantedList>();
    if (wantedItems)
        for (int32_t i = 0; i < wantedItems->get_Count(); ++i)
            if (!UniqueItem::IsTaken(Ref<Item>(wantedItems->get_Item(i))))
                stillWanted->Add(wantedItems->get_Item(i));
    Load();
}

void CollectionChest::OnWorldModeChanged(Ref<EncounterManager>, int32_t mode)
{
    if (mode == 1)
    {
        // Unlocking opens nothing by itself; the next Update does so if the player is within the
        // radius.
        locked = false;
        return;
    }
    locked = true;
    // The list has to be hidden here, because Update skips the distance test while locked and so
    // would not call Close.
    if (!isOpen)
        return;
    isOpen = false;
    if (Ref<HubScreen> hud = HubScreen::get_Instance(); Exists(hud))
        hud->HideWanted();
}

void CollectionChest::Update()
{
    if (!locked && !pinned)
        if (Ref<SaveData> record = get_SaveData(); Exists(record))
        {
            const PE::Vector3 player = record->get_CharacterPosition();
            const PE::Vector3 anchor = panelAnchor->get_position();
            // isOpen makes this react to crossing the radius rather than to being inside it, so a
            // hand-in runs once per approach and not on every frame.
            if (isOpen && VectorUtil::IsOutOfRangeXZ(player, anchor, openRadius))
                Close(record);
            else if (!isOpen && VectorUtil::IsWithinRangeXZ(player, anchor, openRadius))
                Open(record);
        }
    // The lid's motion stands outside the test of locked and pinned. SetLidOpen sets pinned
    // itself, so inside that test its own animation would never run.
    if (lidMotion == 0)
        return;
    if (lidTimer > 0.0f)
    {
        lidTimer -= PE::Time::get_deltaTime();
        // The share of the motion still to go. With lidDuration 2 and lidTimer 0.5 it is 0.25, so
        // a closing lid is a quarter open and an opening one three quarters open.
        const float closed = lidTimer / lidDuration;
        SetLidAngles(lidMotion == kClosing ? closed : 1.0f - closed);
    }
    else
        lidMotion = 0;
}

void CollectionChest::Open(Ref<SaveData> record)
{
    isOpen = true;
    Ref<HubScreen> hud = HubScreen::get_Instance();
    Ref<Character> player = record->get_PlayerCharacter();
    // The unique items are gathered in a separate list first, so that removing them from the
    // player cannot disturb the walk over the inventory.
    Ref<System::Collections::Generic::List<Ref<Item>>> list =
        brenic::New<System::Collections::Generic::List<Ref<Item>>>();
    if (Exists(player))
    {
        Ref<Inventory::ItemList> held = player->GetItems();
        for (int32_t i = 0; i < held->get_Count(); ++i)
            if (Ref<UniqueItem> unique = brenic::As<UniqueItem>(held->get_Item(i)); Exists(unique))
                list->Add(Ref<Item>(unique));
    }
    if (list->get_Count() > 0)
    {
        // The array gets its size before the loop, which shortens the list while i grows. Three
        // items fill slots 0 to 2 in the order the player held them.
        Ref<brenic::Array<Ref<Item>>> handedIn = brenic::NewArrayOf<Ref<Item>>(list->get_Count());
        for (int32_t i = 0; list->get_Count() > 0; ++i)
        {
            Ref<Item> item = list->get_Item(0);
            list->RemoveAt(0);
            // The item leaves the inventory before Take destroys it, so the player is not left
            // holding a destroyed item.
            player->RemoveItem(item);
            Take(item);
            (*handedIn)[i] = item;
        }
        if (Exists(hud))
            hud->ShowHandedIn(handedIn);
        PlayClip(handInClip);
    }
    // Tested after the hand-in, so the last wanted item completes the collection on the same
    // visit. An already empty list shows the completion message on each approach.
    if (stillWanted->get_Count() == 0)
    {
        if (Exists(hud))
            hud->ShowCollectionComplete();
        // A chest that wants nothing has no collection to complete; a completed run is not completed again.
        if (wantedItems && wantedItems->get_Count() > 0 && SaveData::get_State() < 3)
        {
            // The chest has one source: the lid's creak cuts the hand-in's chime short.
            SetLidOpen(true, true);
            if (Ref<GameFlow> flow = GameFlow::get_Instance(); Exists(flow))
                flow->Complete();
        }
    }
    else if (Exists(hud))
        hud->ShowWanted(GetStillWanted(), PE::Vector3::op_Addition(panelAnchor->get_position(), panelOffset));
}

void CollectionChest::Close(Ref<SaveData>)
{
    // Only the flag and the displayed list change; the lid is not moved.
    isOpen = false;
    if (Ref<HubScreen> hud = HubScreen::get_Instance(); Exists(hud))
        hud->HideWanted();
}

void CollectionChest::SetLidAngles(float t)
{
    if (!lids)
        return;
    // Both angle arrays are read at the lid's index, so each needs at least as many entries as
    // lids. A t of 0.5 puts each lid halfway along the turn between its two rotations.
    for (int32_t i = 0; i < lids->GetLength(); ++i)
        (*lids)[i]->set_localRotation(PE::Quaternion::Slerp(PE::Quaternion::Euler((*closedAngles)[i]),
                                                            PE::Quaternion::Euler((*openAngles)[i]), t));
}

void CollectionChest::PlayClip(Ref<PE::AudioClip> clip)
{
    if (!Exists(audioSource))
        return;
    // One source plays all the chest's sounds, so a new clip replaces the one still running.
    audioSource->Stop();
    audioSource->set_clip(clip);
    audioSource->Play();
}

void CollectionChest::PlayOpenClip()
{
    PlayClip(openClip);
}

void CollectionChest::SetLidOpen(bool open, bool animate)
{
    if (animate)
    {
        // Only starts the motion: Update turns the lid over the following frames. Without
        // animation the angles are set at once and no clip plays.
        PlayClip(open ? openClip : closeClip);
        lidMotion = open ? kOpening : kClosing;
        lidTimer = lidDuration;
    }
    else
        SetLidAngles(open ? 1.0f : 0.0f);
    // Set on both paths. From here on Update ignores the player's distance, and nothing in this
    // class clears the flag.
    pinned = true;
}

void CollectionChest::Take(Ref<Item> item)
{
    UniqueItem::MarkTakenAndDestroy(item);
    // The index moves on only when nothing was removed, because RemoveAt shifts the next entry
    // into slot i. With A, A, B wanted and an A handed in, both removals happen at i = 0 and B
    // remains, so one item settles every entry of its kind.
    for (int32_t i = 0; i < stillWanted->get_Count();)
        if (Ref<Item>(stillWanted->get_Item(i))->IsSameKind(item))
            stillWanted->RemoveAt(i);
        else
            ++i;
}

Ref<brenic::Array<Ref<PE::Object>>> CollectionChest::GetStillWanted()
{
    // Each call builds a new array of the items' data objects in list order, so later removals
    // from stillWanted do not alter an array already handed to the HUD. It is empty when nothing
    // is wanted.
    Ref<brenic::Array<Ref<PE::Object>>> data = brenic::NewArrayOf<Ref<PE::Object>>(stillWanted->get_Count());
    for (int32_t i = 0; i < stillWanted->get_Count(); ++i)
        (*data)[i] = stillWanted->get_Item(i)->dataObject;
    return data;
}

bool CollectionChest::Save()
{
    return WriteContents();
}
} // namespace Marrowtide

using Marrowtide::CollectionChest;
PLIMO_DESCRIBE(CollectionChest, kMarrowtideImage, "", "CollectionChest")
{
    d.Field("lids", &CollectionChest::lids, brenic::kFieldPublic)
        .Field("closedAngles", &CollectionChest::closedAngles, brenic::kFieldPublic)
        .Field("openAngles", &CollectionChest::openAngles, brenic::kFieldPublic)
        .Field("lidDuration", &CollectionChest::lidDuration, brenic::kFieldPublic)
        .Field("audioSource", &CollectionChest::audioSource, brenic::kFieldPublic)
        .Field("openClip", &CollectionChest::openClip, brenic::kFieldPublic)
        .Field("closeClip", &CollectionChest::closeClip, brenic::kFieldPublic)
        .Field("handInClip", &CollectionChest::handInClip, brenic::kFieldPublic)
        .Field("wantedItems", &CollectionChest::wantedItems, brenic::kFieldPublic)
        .Field("stillWanted", &CollectionChest::stillWanted)
        .Field("openRadius", &CollectionChest::openRadius, brenic::kFieldPublic)
        .Field("panelAnchor", &CollectionChest::panelAnchor, brenic::kFieldPublic)
        .Field("panelOffset", &CollectionChest::panelOffset, brenic::kFieldPublic)
        .Field("isOpen", &CollectionChest::isOpen)
        .Field("locked", &CollectionChest::locked)
        .Field("pinned", &CollectionChest::pinned)
        .Field("lidMotion", &CollectionChest::lidMotion)
        .Field("lidTimer", &CollectionChest::lidTimer);
    d.Method("Initialise", &CollectionChest::Initialise);
    // The name is the string Initialise passes to FindMethod, so the two have to stay the same.
    d.Method("OnWorldModeChanged", &CollectionChest::OnWorldModeChanged);
    // The class also brings in the base's Open through a using declaration, so the cast picks the
    // version that takes the save record.
    d.Method("Open",
             static_cast<void (CollectionChest::*)(Ref<Marrowtide::SaveData>)>(&CollectionChest::Open));
    d.Method("Close", &CollectionChest::Close);
    d.Method("SetLidAngles", &CollectionChest::SetLidAngles);
    d.Method("PlayClip", &CollectionChest::PlayClip);
    d.Method("PlayOpenClip", &CollectionChest::PlayOpenClip);
    d.Method("SetLidOpen", &CollectionChest::SetLidOpen);
    d.Method("Take", &CollectionChest::Take);
    d.Method("GetStillWanted", &CollectionChest::GetStillWanted);
    d.Method("Save", &CollectionChest::Save);
    // Start and Update are private; the friend declaration in the class lets their addresses be
    // taken here.
    d.Method("Start", &CollectionChest::Start);
    d.Method("Update", &CollectionChest::Update);
}
