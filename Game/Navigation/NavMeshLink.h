#pragma once

#include "Managed/PlimoEngine/AI/Navigation.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

// Joins two points of the navigation mesh that the mesh itself does not join: while enabled, a link
// between two points of the object's local space is registered, again after every change of a setting
// and, when it follows its transform, after the object has moved. Runs before default-order scripts.

namespace Marrowtide::Navigation
{
class NavMeshLink : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(NavMeshLink, PlimoEngine::MonoBehaviour)
public:
    // May hold one link more than once.
    typedef System::Collections::Generic::List<brenic::Ref<NavMeshLink>> LinkList;

    void Ctor();
    static void Cctor();

    int32_t get_agentTypeID() const { return agentType; }
    void set_agentTypeID(int32_t value);
    PlimoEngine::Vector3 get_startPoint() const { return startLocal; }
    void set_startPoint(PlimoEngine::Vector3 value);
    PlimoEngine::Vector3 get_endPoint() const { return endLocal; }
    void set_endPoint(PlimoEngine::Vector3 value);
    float get_width() const { return linkWidth; }
    void set_width(float value);
    int32_t get_costModifier() const { return costOverride; }
    void set_costModifier(int32_t value);
    bool get_bidirectional() const { return twoWay; }
    void set_bidirectional(bool value);
    bool get_autoUpdate() const { return followTransform; }
    // Whether or not the component is enabled.
    void set_autoUpdate(bool value);
    int32_t get_area() const { return areaType; }
    void set_area(int32_t value);
    PlimoEngine::AI::NavMeshLinkInstance get_handle() const { return linkHandle; }

    // Replaces the registration.
    void Reregister();

    int32_t agentType;
    PlimoEngine::Vector3 startLocal;
    PlimoEngine::Vector3 endLocal;
    float linkWidth;
    int32_t costOverride;
    bool twoWay;
    bool followTransform;
    int32_t areaType;

    static brenic::Ref<LinkList> FollowedLinks;

private:
    void OnEnable();
    void OnDisable();
    void RegisterLink();
    bool HasMoved();
    static void StartFollowing(brenic::Ref<NavMeshLink> link);
    static void StopFollowing(brenic::Ref<NavMeshLink> link);
    static void RefreshMovedLinks();

    PlimoEngine::AI::NavMeshLinkInstance linkHandle;
    PlimoEngine::Vector3 lastPosition;
    PlimoEngine::Quaternion lastRotation;
    friend struct brenic::Describe<NavMeshLink>;
};
} // namespace Marrowtide::Navigation
