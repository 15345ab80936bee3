/*
 * Shows or hides a renderer according to the player's standing and the names flagged in the save
 * record. Start draws the first state and then subscribes to three events of the record; their
 * handlers all lead back to RefreshMarker, which works the state out anew. OnDestroy undoes the
 * subscriptions on the same record. The area methods are independent of this and work from the
 * object's current position.
 */
#include "Game/World/StandingMarker.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Flow/SaveData.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Rendering/Gizmos.h"
#include "Managed/PlimoEngine/Rendering/Renderer.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
// Builds a new delegate on each call, so adding and removing use different objects. Removal
// therefore relies on delegates being matched by target and method.
Ref<SaveData::ChangeHandler> MarkerStandingHandler(Ref<StandingMarker> self)
{
    // The method is looked up by its described name and its parameter count, 2. A change to either
    // in OnStandingChanged has to be made here as well.
    return brenic::NewDelegate<SaveData::ChangeHandler>(
        Ref<System::Object>(self), brenic::FindMethod(brenic::ClassOf<StandingMarker>(), "OnStandingChanged", 2));
}

Ref<SaveData::NameHandler> MarkerNameHandler(Ref<StandingMarker> self)
{
    return brenic::NewDelegate<SaveData::NameHandler>(
        Ref<System::Object>(self), brenic::FindMethod(brenic::ClassOf<StandingMarker>(), "OnNameChanged", 2));
}
} // namespace

void StandingMarker::Start()
{
    Ref<SaveData> record = SaveData::get_Instance();
    // Without a renderer or a record nothing is subscribed, and subscribed stays unset, so
    // OnDestroy has nothing to undo.
    if (!Exists(renderer) || !Exists(record))
        return;
    // The events report only later changes, so the present state is applied once by hand.
    RefreshMarker(record);
    // The record is remembered because the current instance may be another one by the time
    // OnDestroy runs.
    subscribed = record;
    record->add_StandingChanged(MarkerStandingHandler(this));
    record->add_NameFlagged(MarkerNameHandler(this));
    record->add_NameUnflagged(MarkerNameHandler(this));
}

void StandingMarker::OnDestroy()
{
    // The record may outlive the marker; it must not call a destroyed one.
    if (!Exists(subscribed))
        return;
    subscribed->remove_StandingChanged(MarkerStandingHandler(this));
    subscribed->remove_NameFlagged(MarkerNameHandler(this));
    subscribed->remove_NameUnflagged(MarkerNameHandler(this));
    subscribed = nullptr;
}

void StandingMarker::RefreshMarker(Ref<SaveData> record)
{
    // With a threshold of 10, a standing of 9 shows the marker and 10 hides it. A flagged name
    // hides it at any standing. The game object's name is the key, so renaming the object changes
    // which flag counts.
    renderer->set_enabled(record->get_Standing() < threshold && !record->IsFlagged(get_gameObject()->get_name()));
}

void StandingMarker::OnStandingChanged(Ref<SaveData> record, int32_t)
{
    // The amount of the change is not needed, since the standing is read again from the record.
    RefreshMarker(record);
}

// Runs for flagging and unflagging of any name; RefreshMarker looks up this object's own.
void StandingMarker::OnNameChanged(Ref<SaveData> record, Ref<System::String>)
{
    RefreshMarker(record);
}

PE::Rect StandingMarker::get_Area()
{
    const PE::Vector3 at = get_Position();
    // The rectangle's y axis holds world z. At x 10, z 5 with width 4 and depth 2 it spans x from
    // 8 to 12 and z from 4 to 6.
    return PE::Rect::New(at.x - width / 2.0f, at.z - depth / 2.0f, width, depth);
}

bool StandingMarker::Contains(float x, float z)
{
    const PE::Rect area = get_Area();
    // In that example x 8 is inside and x 12 is outside, so two markers laid edge to edge never
    // both claim a point on their shared border.
    return x >= area.get_xMin() && x < area.get_xMax() && z >= area.get_yMin() && z < area.get_yMax();
}

void StandingMarker::OnDrawGizmos()
{
    PE::Gizmos::set_color(PE::Color::get_green());
    PE::Gizmos::DrawWireCube(get_Position(), PE::Vector3{width, 0.0f, depth});
}
} // namespace Marrowtide

using Marrowtide::StandingMarker;
PLIMO_DESCRIBE(StandingMarker, kMarrowtideImage, "", "StandingMarker")
{
    d.Field("threshold", &StandingMarker::threshold, brenic::kFieldPublic)
        .Field("width", &StandingMarker::width, brenic::kFieldPublic)
        .Field("depth", &StandingMarker::depth, brenic::kFieldPublic)
        .Field("renderer", &StandingMarker::renderer, brenic::kFieldPublic)
        .Field("subscribed", &StandingMarker::subscribed);
    d.Method("Start", &StandingMarker::Start);
    d.Method("OnDestroy", &StandingMarker::OnDestroy);
    d.Method("RefreshMarker", &StandingMarker::RefreshMarker);
    d.Method("get_Area", &StandingMarker::get_Area);
    d.Method("Contains", &StandingMarker::Contains);
    // This name and the next are the ones the handler builders look up.
    d.Method("OnStandingChanged", &StandingMarker::OnStandingChanged);
    d.Method("OnNameChanged", &StandingMarker::OnNameChanged);
    d.Method("OnDrawGizmos", &StandingMarker::OnDrawGizmos);
}
