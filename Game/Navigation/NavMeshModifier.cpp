/*
 * Keeps two static lists, one of the enabled modifiers and one of the enabled modifier volumes,
 * and tells whether an entry applies to an agent type. Components join their list in OnEnable and
 * leave it in OnDisable. Both classes share the helpers for the lists and the agent type test. A
 * reader takes a list from get_activeModifiers and asks each entry AppliesToAgent.
 */
#include "Game/Navigation/NavMeshModifier.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Metadata.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide::Navigation
{
namespace
{
// -1 counts as "every agent type" only as the first entry.
bool AgentTypesInclude(Ref<AgentTypeList> agentTypes, int32_t agentTypeID)
{
    // An empty list applies to no agent type. With -1 first, as in {-1, 5}, every type matches;
    // {5, -1} matches 5 but not 3.
    if (agentTypes->get_Count() == 0)
        return false;
    if (agentTypes->get_Item(0) == -1)
        return true;
    return agentTypes->IndexOf(agentTypeID) >= 0;
}

// Builds a new list at each call, so components do not share one and can be edited apart.
Ref<AgentTypeList> EveryAgentType()
{
    Ref<AgentTypeList> list = brenic::New<AgentTypeList>();
    list->Add(-1);
    return list;
}

// Keeps an item in the list at most once, which is why RemoveFrom needs to take out only one
// entry.
template <typename List, typename T>
void AddOnce(Ref<List> list, Ref<T> item)
{
    if (list->IndexOf(item) < 0)
        list->Add(item);
}

template <typename List, typename T>
void RemoveFrom(Ref<List> list, Ref<T> item)
{
    // An item that is not listed is left at that, so a removal without an earlier add does no
    // harm.
    const int32_t at = list->IndexOf(item);
    if (at >= 0)
        list->RemoveAt(at);
}
} // namespace

// The two lists have the same name but belong to different classes and hold different types.
Ref<NavMeshModifier::ModifierList> NavMeshModifier::ActiveModifiers;
Ref<NavMeshModifierVolume::VolumeList> NavMeshModifierVolume::ActiveModifiers;

void NavMeshModifier::Ctor()
{
    agentTypes = EveryAgentType();
}

void NavMeshModifier::Cctor()
{
    ActiveModifiers = brenic::New<ModifierList>();
}

Ref<NavMeshModifier::ModifierList> NavMeshModifier::get_activeModifiers()
{
    // The list is made by Cctor, so a caller that comes before any other use of the class would
    // get null without this.
    brenic::EnsureClassInitialized(brenic::ClassOf<NavMeshModifier>());
    return ActiveModifiers;
}

bool NavMeshModifier::AppliesToAgent(int32_t agentTypeID)
{
    return AgentTypesInclude(agentTypes, agentTypeID);
}

void NavMeshModifier::OnEnable()
{
    AddOnce(ActiveModifiers, Ref<NavMeshModifier>(this));
}

void NavMeshModifier::OnDisable()
{
    RemoveFrom(ActiveModifiers, Ref<NavMeshModifier>(this));
}

void NavMeshModifierVolume::Ctor()
{
    // With this size and centre the box reaches from -2 to 2 in x and z and from -0.5 to 2.5 in y.
    boxSize = PE::Vector3::New(4, 3, 4);
    boxCenter = PE::Vector3::New(0, 1, 0);
    agentTypes = EveryAgentType();
}

void NavMeshModifierVolume::Cctor()
{
    ActiveModifiers = brenic::New<VolumeList>();
}

Ref<NavMeshModifierVolume::VolumeList> NavMeshModifierVolume::get_activeModifiers()
{
    brenic::EnsureClassInitialized(brenic::ClassOf<NavMeshModifierVolume>());
    // This is the list itself, not a copy: enabling or disabling a volume during a walk over it
    // changes it.
    return ActiveModifiers;
}

bool NavMeshModifierVolume::AppliesToAgent(int32_t agentTypeID)
{
    return AgentTypesInclude(agentTypes, agentTypeID);
}

void NavMeshModifierVolume::OnEnable()
{
    AddOnce(ActiveModifiers, Ref<NavMeshModifierVolume>(this));
}

void NavMeshModifierVolume::OnDisable()
{
    RemoveFrom(ActiveModifiers, Ref<NavMeshModifierVolume>(this));
}
} // namespace Marrowtide::Navigation

using Marrowtide::Navigation::NavMeshModifier;
using Marrowtide::Navigation::NavMeshModifierVolume;

// Both classes are described under PlimoEngine.AI, not under their C++ namespace, so a lookup by
// name has to use that one.
PLIMO_DESCRIBE(NavMeshModifier, kMarrowtideImage, "PlimoEngine.AI", "NavMeshModifier")
{
    d.Field("replaceArea", &NavMeshModifier::replaceArea, brenic::kFieldPublic)
        .Field("areaType", &NavMeshModifier::areaType, brenic::kFieldPublic)
        .Field("excludeFromBuild", &NavMeshModifier::excludeFromBuild, brenic::kFieldPublic)
        .Field("agentTypes", &NavMeshModifier::agentTypes, brenic::kFieldPublic);
    d.StaticField("ActiveModifiers", &NavMeshModifier::ActiveModifiers);
    d.Method("get_activeModifiers", &NavMeshModifier::get_activeModifiers);
    d.Method("AppliesToAgent", &NavMeshModifier::AppliesToAgent);
}

PLIMO_DESCRIBE(NavMeshModifierVolume, kMarrowtideImage, "PlimoEngine.AI", "NavMeshModifierVolume")
{
    d.Field("boxSize", &NavMeshModifierVolume::boxSize, brenic::kFieldPublic)
        .Field("boxCenter", &NavMeshModifierVolume::boxCenter, brenic::kFieldPublic)
        .Field("areaType", &NavMeshModifierVolume::areaType, brenic::kFieldPublic)
        .Field("agentTypes", &NavMeshModifierVolume::agentTypes, brenic::kFieldPublic);
    d.StaticField("ActiveModifiers", &NavMeshModifierVolume::ActiveModifiers);
    d.Method("get_activeModifiers", &NavMeshModifierVolume::get_activeModifiers);
    d.Method("AppliesToAgent", &NavMeshModifierVolume::AppliesToAgent);
}
