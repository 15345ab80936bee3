#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

// Build modifiers of the navigation surface: a modifier changes how its object's geometry enters a build
// (another area, or left out); a volume marks a box with an area. Each type keeps the list of its enabled
// instances, which the surface reads when it gathers its sources. Both can be limited to agent types.

namespace Marrowtide::Navigation
{
typedef System::Collections::Generic::List<int32_t> AgentTypeList;

class NavMeshModifier : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(NavMeshModifier, PlimoEngine::MonoBehaviour)
public:
    typedef System::Collections::Generic::List<brenic::Ref<NavMeshModifier>> ModifierList;

    void Ctor();
    static void Cctor();
    // The list itself, not a copy.
    // Reading the list runs the class constructor, as a managed static read would.
    static brenic::Ref<ModifierList> get_activeModifiers();

    bool get_overrideArea() const { return replaceArea; }
    void set_overrideArea(bool value) { replaceArea = value; }
    int32_t get_area() const { return areaType; }
    void set_area(int32_t value) { areaType = value; }
    bool get_ignoreFromBuild() const { return excludeFromBuild; }
    void set_ignoreFromBuild(bool value) { excludeFromBuild = value; }

    // False for an empty list; true for a first entry of -1; otherwise whether the ID is listed.
    bool AppliesToAgent(int32_t agentTypeID);

    bool replaceArea;
    int32_t areaType;
    bool excludeFromBuild;
    brenic::Ref<AgentTypeList> agentTypes;

    static brenic::Ref<ModifierList> ActiveModifiers;

private:
    void OnEnable();
    void OnDisable();
    friend struct brenic::Describe<NavMeshModifier>;
};

class NavMeshModifierVolume : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(NavMeshModifierVolume, PlimoEngine::MonoBehaviour)
public:
    typedef System::Collections::Generic::List<brenic::Ref<NavMeshModifierVolume>> VolumeList;

    void Ctor();
    static void Cctor();
    static brenic::Ref<VolumeList> get_activeModifiers();

    PlimoEngine::Vector3 get_size() const { return boxSize; }
    void set_size(PlimoEngine::Vector3 value) { boxSize = value; }
    PlimoEngine::Vector3 get_center() const { return boxCenter; }
    void set_center(PlimoEngine::Vector3 value) { boxCenter = value; }
    int32_t get_area() const { return areaType; }
    void set_area(int32_t value) { areaType = value; }

    bool AppliesToAgent(int32_t agentTypeID);

    PlimoEngine::Vector3 boxSize;
    PlimoEngine::Vector3 boxCenter;
    int32_t areaType;
    brenic::Ref<AgentTypeList> agentTypes;

    static brenic::Ref<VolumeList> ActiveModifiers;

private:
    void OnEnable();
    void OnDisable();
    friend struct brenic::Describe<NavMeshModifierVolume>;
};
} // namespace Marrowtide::Navigation
