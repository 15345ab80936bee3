/*
 * Keeps whether a cache was hinted at or taken in the player preferences, puts items into its
 * holder and words the hint towards it. The marker is set from the stored hint flag whenever the
 * cache is filled, checked for its item or hinted at, and goes off once the cache is taken.
 * ItemSpot fills its holder in the same way but stores nothing.
 */
#include "Game/World/ItemCache.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Flow/SaveData.h"
#include "Game/Interface/LocalizedTable.h"
#include "Game/Interface/MeshToggle.h"
#include "Game/Items/Item.h"
#include "Game/World/ItemHolder.h"
#include "Managed/PlimoEngine/Math/Colors.h"
#include "Managed/PlimoEngine/Math/QuaternionAndMatrix.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Managed/PlimoEngine/Rendering/Gizmos.h"
#include "Platform/Brenic/ClassLibrary/Formatting.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
// cos 30°: within this of a direction counts as that direction.
constexpr float kDirectionCone = 0.8660254f;

// Builds a preference key from the current save index and the object's name: index 2 and the name
// Barrel give Save2.CacheHinted.Barrel. Objects of the same name share their state within a save,
// and renaming one leaves its stored state behind.
Ref<System::String> CacheKey(const char* format, Ref<PE::Object> object)
{
    // Read on every call, so the keys follow a change of save. It is boxed below because the
    // formatter takes objects.
    int32_t index = SaveData::get_SaveIndex();
    Ref<brenic::Array<Ref<System::Object>>> args = brenic::NewArrayOf<Ref<System::Object>>(2);
    (*args)[0] = Ref<System::Object>::FromObject(brenic::BoxValue(brenic::ClassOf<int32_t>(), &index));
    (*args)[1] = Ref<System::Object>(object->get_name());
    return brenic::FormatComposite(brenic::Strings::FromUtf8(format), args);
}

void DrawCacheGizmo(PE::Vector3 at)
{
    PE::Gizmos::set_color(PE::Color::get_green());
    PE::Gizmos::DrawSphere(at, 0.25f);
}
} // namespace

// The object's own name, as the game object's: a cache and its game object share their keys.
Ref<System::String> ItemCache::HintedKey(Ref<PE::Object> object)
{
    return CacheKey("Save{0}.CacheHinted.{1}", object);
}

Ref<System::String> ItemCache::TakenKey(Ref<PE::Object> object)
{
    return CacheKey("Save{0}.CacheTaken.{1}", object);
}

void ItemCache::SetHinted(Ref<PE::Object> object, int32_t value)
{
    PE::PlayerPrefs::SetInt(HintedKey(object), value);
}

bool ItemCache::IsHinted(Ref<PE::Object> object)
{
    // A key never written reads as 0, so a new save starts with nothing hinted at.
    return PE::PlayerPrefs::GetInt(HintedKey(object), 0) > 0;
}

void ItemCache::SetTaken(int32_t value)
{
    PE::PlayerPrefs::SetInt(TakenKey(Ref<PE::Object>(this)), value);
}

bool ItemCache::IsTaken()
{
    return PE::PlayerPrefs::GetInt(TakenKey(Ref<PE::Object>(this)), 0) > 0;
}

void ItemCache::SetMarker(bool on)
{
    // The marker is optional; a cache without one still stores its state.
    if (Exists(marker))
        marker->SetState(on);
}

void ItemCache::MarkHinted()
{
    PE::PlayerPrefs::SetInt(HintedKey(Ref<PE::Object>(this)), 1);
    SetMarker(IsHinted(Ref<PE::Object>(this)));
}

void ItemCache::Fill(Ref<Item> item)
{
    // Without an item the marker goes off even if the cache was hinted at, as there is nothing to
    // point to.
    if (Exists(item))
    {
        holder->Add(item);
        SetMarker(IsHinted(Ref<PE::Object>(this)));
    }
    else
        SetMarker(false);
}

// Returns the held item of the prefab's kind, or spawns one and adds it. Repeated calls therefore
// do not pile up copies while the first is still held. The prefab must exist, since it is spawned
// from without a test.
Ref<Item> ItemCache::EnsureItem(Ref<Item> prefab)
{
    SetMarker(IsHinted(Ref<PE::Object>(this)));
    Ref<ItemHolder::ItemList> items = holder->get_Items();
    // The holder may answer no list at all, which counts as holding nothing.
    if (items)
        for (int32_t i = 0; i < items->get_Count(); ++i)
            if (Ref<Item> held = items->get_Item(i); Exists(held) && held->IsSameKind(prefab))
                return held;
    Ref<Item> made = prefab->Spawn();
    holder->Add(made);
    return made;
}

void ItemCache::MarkTaken()
{
    // The hint flag is left as it was; only the marker changes with it here.
    SetTaken(1);
    SetMarker(false);
}

Ref<System::String> ItemCache::HintText(PE::Vector3 playerPosition, PE::Vector3 playerForward)
{
    // Scaled to length one so that the dot products in DirectionWord are cosines, which also needs
    // a forward of length one.
    const PE::Vector3 toCache =
        PE::Vector3::Normalize(PE::Vector3::op_Subtraction(get_Position(), playerPosition));
    Ref<System::String> word = DirectionWord(toCache, playerForward);
    Ref<System::String> format = Exists(textTable) ? textTable->Get(textId, textVariant) : nullptr;
    // A table without the text still tells the way.
    if (!format)
        return word;
    Ref<brenic::Array<Ref<System::Object>>> args = brenic::NewArrayOf<Ref<System::Object>>(1);
    (*args)[0] = Ref<System::Object>(word);
    return brenic::FormatComposite(format, args);
}

// Compares the direction to the cache with the player's forward and right. Two narrow cones are
// tested first, then the signs pick a quarter. At 20 degrees to the right, ahead is 0.94 and the
// word is "ahead"; at 45 both are 0.71, giving "ahead to the right"; at 75 side is 0.97, giving
// "to the right".
Ref<System::String> ItemCache::DirectionWord(PE::Vector3 d, PE::Vector3 f)
{
    const float ahead = PE::Vector3::Dot(f, d);
    if (ahead > kDirectionCone)
        return brenic::Strings::FromUtf8("ahead");
    // A quarter turn of the forward about the vertical axis gives the player's right.
    const PE::Vector3 right = PE::Quaternion::op_Multiply(PE::Quaternion::Euler(0.0f, 90.0f, 0.0f), f);
    const float side = PE::Vector3::Dot(right, d);
    if (side > kDirectionCone)
        return brenic::Strings::FromUtf8("to the right");
    const char* word = side > 0.0f ? (ahead > 0.0f ? "ahead to the right" : "behind to the right")
                                   : (ahead > 0.0f ? "ahead to the left" : "behind to the left");
    return brenic::Strings::FromUtf8(word);
}

void ItemCache::OnDrawGizmos()
{
    DrawCacheGizmo(get_Position());
}

// Puts the item in the holder and sets the marker from showMarker, a setting of the spot, where a
// cache asks its stored hint flag. Without an item the marker goes off whatever the setting.
void ItemSpot::Fill(Ref<Item> item)
{
    if (Exists(item))
    {
        holder->Add(item);
        if (Exists(marker))
            marker->SetState(showMarker);
    }
    else if (Exists(marker))
        marker->SetState(false);
}

void ItemSpot::OnDrawGizmos()
{
    DrawCacheGizmo(get_Position());
}
} // namespace Marrowtide

using Marrowtide::ItemCache;
using Marrowtide::ItemSpot;
PLIMO_DESCRIBE(ItemCache, kMarrowtideImage, "", "ItemCache")
{
    d.Field("textTable", &ItemCache::textTable, brenic::kFieldPublic)
        .Field("textId", &ItemCache::textId, brenic::kFieldPublic)
        .Field("textVariant", &ItemCache::textVariant, brenic::kFieldPublic)
        .Field("holder", &ItemCache::holder, brenic::kFieldPublic)
        .Field("marker", &ItemCache::marker, brenic::kFieldPublic);
    d.Method("MarkHinted", &ItemCache::MarkHinted);
    d.Method("Fill", &ItemCache::Fill);
    d.Method("EnsureItem", &ItemCache::EnsureItem);
    d.Method("MarkTaken", &ItemCache::MarkTaken);
    d.Method("HintText", &ItemCache::HintText);
    d.Method("IsTaken", &ItemCache::IsTaken);
}
PLIMO_DESCRIBE(ItemSpot, kMarrowtideImage, "", "ItemSpot")
{
    d.Field("holder", &ItemSpot::holder, brenic::kFieldPublic)
        .Field("marker", &ItemSpot::marker, brenic::kFieldPublic)
        .Field("showMarker", &ItemSpot::showMarker, brenic::kFieldPublic);
    d.Method("Fill", &ItemSpot::Fill);
}
