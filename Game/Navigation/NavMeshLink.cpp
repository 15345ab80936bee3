/*
 * Keeps a link between two local points registered with the navigation mesh. RegisterLink builds
 * the link from the fields, places it by the transform and remembers that pose. Setters replace
 * the registration through Reregister. Links that follow their transform stand in the static
 * FollowedLinks list, and one pre-update handler walks it and registers the moved ones again. That
 * handler is subscribed when the list gets its first entry and dropped when the list is empty.
 */
#include "Game/Navigation/NavMeshLink.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Navigation/PreUpdateHandlers.h"
#include "Managed/PlimoEngine/Core/ScriptingAttributes.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;
namespace AI = PlimoEngine::AI;

namespace Marrowtide::Navigation
{
Ref<NavMeshLink::LinkList> NavMeshLink::FollowedLinks;

void NavMeshLink::Ctor()
{
    // The default link is 5 units long, along the local z axis and centred on the object.
    startLocal = PE::Vector3::New(0, 0, -2.5f);
    endLocal = PE::Vector3::New(0, 0, 2.5f);
    costOverride = -1;
    twoWay = true;
    lastRotation = PE::Quaternion::get_identity();
}

// The follow functions use the list without a null check, so it has to be made here first.
void NavMeshLink::Cctor()
{
    FollowedLinks = brenic::New<LinkList>();
}

// Like the other setters, stores the value and registers again. Writing the public field directly
// does not, and then Reregister has to be called.
void NavMeshLink::set_agentTypeID(int32_t value)
{
    agentType = value;
    Reregister();
}

void NavMeshLink::set_startPoint(PE::Vector3 value)
{
    startLocal = value;
    Reregister();
}

void NavMeshLink::set_endPoint(PE::Vector3 value)
{
    endLocal = value;
    Reregister();
}

void NavMeshLink::set_width(float value)
{
    linkWidth = value;
    Reregister();
}

void NavMeshLink::set_costModifier(int32_t value)
{
    costOverride = value;
    Reregister();
}

void NavMeshLink::set_bidirectional(bool value)
{
    twoWay = value;
    Reregister();
}

void NavMeshLink::set_area(int32_t value)
{
    areaType = value;
    Reregister();
}

void NavMeshLink::set_autoUpdate(bool value)
{
    // Setting the same value again must not list the link a second time.
    if (followTransform == value)
        return;
    followTransform = value;
    if (value)
        StartFollowing(this);
    else
        StopFollowing(this);
}

void NavMeshLink::Reregister()
{
    // The old link goes first, because RegisterLink overwrites the handle and the old link could
    // no longer be removed through it.
    linkHandle.Remove();
    RegisterLink();
}

void NavMeshLink::OnEnable()
{
    RegisterLink();
    // A link the mesh did not accept is not followed.
    if (followTransform && linkHandle.get_valid())
        StartFollowing(this);
}

void NavMeshLink::OnDisable()
{
    // Does nothing for a link that is not listed.
    StopFollowing(this);
    linkHandle.Remove();
}

void NavMeshLink::RegisterLink()
{
    AI::NavMeshLinkData link{};
    link.set_startPosition(startLocal);
    link.set_endPosition(endLocal);
    link.set_width(linkWidth);
    link.set_costModifier(float(costOverride));
    link.set_bidirectional(twoWay);
    link.set_area(areaType);
    link.set_agentTypeID(agentType);
    Ref<PE::Transform> transform = get_transform();
    // Read once, so the pose the link is placed with is the one HasMoved later compares against.
    const PE::Vector3 position = transform->get_position();
    const PE::Quaternion rotation = transform->get_rotation();
    // The points are local and the pose places them: a start of (0, 0, -2.5) on an unrotated
    // object at (10, 0, 0) lies at (10, 0, -2.5). The object's scale is not passed on.
    linkHandle = AI::NavMesh::AddLink(link, position, rotation);
    if (linkHandle.get_valid())
        linkHandle.set_owner(Ref<PE::Object>(this));
    // Kept even when the link was refused, so a followed link is tried again only after its next
    // move, not on every frame.
    lastPosition = position;
    lastRotation = rotation;
}

bool NavMeshLink::HasMoved()
{
    Ref<PE::Transform> transform = get_transform();
    return PE::Vector3::op_Inequality(lastPosition, transform->get_position()) ||
           PE::Quaternion::op_Inequality(lastRotation, transform->get_rotation());
}

void NavMeshLink::StartFollowing(Ref<NavMeshLink> link)
{
    // Tested before the link is added, so only the first entry subscribes the shared handler.
    if (FollowedLinks->get_Count() == 0)
        SubscribePreUpdate(brenic::ClassOf<NavMeshLink>(), "RefreshMovedLinks");
    FollowedLinks->Add(link);
}

void NavMeshLink::StopFollowing(Ref<NavMeshLink> link)
{
    const int32_t at = FollowedLinks->IndexOf(link);
    if (at < 0)
        return;
    // Takes out one entry, the first found.
    FollowedLinks->RemoveAt(at);
    if (FollowedLinks->get_Count() == 0)
        UnsubscribePreUpdate(brenic::ClassOf<NavMeshLink>(), "RefreshMovedLinks");
}

void NavMeshLink::RefreshMovedLinks()
{
    // A link set to follow while disabled, or appended twice, may have been destroyed while listed: such
    // entries go, so that no destroyed object is touched on later frames.
    for (int32_t i = 0; i < FollowedLinks->get_Count();)
    {
        Ref<NavMeshLink> link = FollowedLinks->get_Item(i);
        if (PE::Object::op_Equality(link, nullptr))
        {
            FollowedLinks->RemoveAt(i);
            // The next entry has moved into place i, so the index stays.
            continue;
        }
        if (link->HasMoved())
        {
            link->linkHandle.Remove();
            link->RegisterLink();
        }
        ++i;
    }
    // The loop may have removed the last entry. If the handler stayed on, the next StartFollowing
    // would find an empty list and subscribe it a second time.
    if (FollowedLinks->get_Count() == 0)
        UnsubscribePreUpdate(brenic::ClassOf<NavMeshLink>(), "RefreshMovedLinks");
}
} // namespace Marrowtide::Navigation

using Marrowtide::Navigation::NavMeshLink;

PLIMO_DESCRIBE(NavMeshLink, kMarrowtideImage, "PlimoEngine.AI", "NavMeshLink")
{
    d.ClassAttr<PE::DefaultExecutionOrder>([](PE::DefaultExecutionOrder* a) { a->CtorOrder(-101); });
    d.Field("agentType", &NavMeshLink::agentType, brenic::kFieldPublic)
        .Field("startLocal", &NavMeshLink::startLocal, brenic::kFieldPublic)
        .Field("endLocal", &NavMeshLink::endLocal, brenic::kFieldPublic)
        .Field("linkWidth", &NavMeshLink::linkWidth, brenic::kFieldPublic)
        .Field("costOverride", &NavMeshLink::costOverride, brenic::kFieldPublic)
        .Field("twoWay", &NavMeshLink::twoWay, brenic::kFieldPublic)
        .Field("followTransform", &NavMeshLink::followTransform, brenic::kFieldPublic)
        .Field("areaType", &NavMeshLink::areaType, brenic::kFieldPublic)
        .Field("linkHandle", &NavMeshLink::linkHandle)
        .Field("lastPosition", &NavMeshLink::lastPosition)
        .Field("lastRotation", &NavMeshLink::lastRotation);
    d.StaticField("FollowedLinks", &NavMeshLink::FollowedLinks);
    // Described under the name that the subscribe and unsubscribe calls pass.
    d.Method("RefreshMovedLinks", &NavMeshLink::RefreshMovedLinks);
    d.Method("Reregister", &NavMeshLink::Reregister);
    d.Method("set_autoUpdate", &NavMeshLink::set_autoUpdate);
}
