#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/SceneGraph/Tags/NamedObject.h"

#include <cstdint>

enum AnimatorControllerParameterType : int32_t
{
    kAnimatorParameterFloat = 1,
    kAnimatorParameterInt = 3,
    kAnimatorParameterBool = 4,
    kAnimatorParameterTrigger = 9,
};

// A controller's parameter as authored: its name, type and defaults.
struct AnimatorControllerParameterDescription
{
    core::string name;
    AnimatorControllerParameterType type;
    float defaultFloat;
    int32_t defaultInt;
    bool defaultBool;
};

// What an animator plays: its layers and parameters.
class RuntimeAnimatorController : public NamedObject
{
    PLIMO_DECLARE_OBJECT_CLASS(RuntimeAnimatorController, NamedObject)
public:
    RuntimeAnimatorController(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}
};

class AnimatorController : public RuntimeAnimatorController
{
    PLIMO_DECLARE_OBJECT_CLASS(AnimatorController, RuntimeAnimatorController)
public:
    AnimatorController(MemLabelIdentifier label, ObjectCreationMode mode);
    ~AnimatorController() override;

    const dynamic_array<core::string>& GetLayerNames() const { return m_LayerNames; }
    const dynamic_array<AnimatorControllerParameterDescription>& GetParameters() const
    {
        return m_Parameters;
    }
    void AddLayer(const core::string& name) { m_LayerNames.push_back(name); }
    void AddParameter(const AnimatorControllerParameterDescription& parameter)
    {
        m_Parameters.push_back(parameter);
    }

private:
    dynamic_array<core::string> m_LayerNames;
    dynamic_array<AnimatorControllerParameterDescription> m_Parameters;
};
