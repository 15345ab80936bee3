#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// The attributes script classes and their members carry, which the engine reads when it loads a script.

namespace PlimoEngine
{
class ContextMenu : public System::Attribute
{
    PLIMO_CLASS(ContextMenu, System::Attribute)
public:
    static constexpr int32_t kDefaultPriority = 1000000;
    void CtorPath(brenic::Ref<System::String> itemName) { CtorValidate(itemName, false); }
    void CtorValidate(brenic::Ref<System::String> itemName, bool isValidateFunction)
    {
        CtorAll(itemName, isValidateFunction, kDefaultPriority);
    }
    void CtorAll(brenic::Ref<System::String> itemName, bool isValidateFunction, int32_t priority)
    {
        itemPath = itemName;
        isValidation = isValidateFunction;
        menuPriority = priority;
    }

    brenic::Ref<System::String> itemPath;
    bool isValidation;
    int32_t menuPriority;
};

class DefaultExecutionOrder : public System::Attribute
{
    PLIMO_CLASS(DefaultExecutionOrder, System::Attribute)
public:
    void CtorOrder(int32_t order) { executionOrder = order; }
    int32_t get_executionOrder() { return executionOrder; }

    int32_t executionOrder;
};

#define PLIMO_MARKER_ATTRIBUTE(Class)                                                                        \
    class Class : public System::Attribute                                                                   \
    {                                                                                                        \
        PLIMO_CLASS(Class, System::Attribute)                                                                \
    };

PLIMO_MARKER_ATTRIBUTE(SerializeField)
PLIMO_MARKER_ATTRIBUTE(SerializePrivateVariables)
PLIMO_MARKER_ATTRIBUTE(RPC)
PLIMO_MARKER_ATTRIBUTE(AssemblyIsEditorAssembly)

namespace Scripting
{
PLIMO_MARKER_ATTRIBUTE(NativeCodeUse)
PLIMO_MARKER_ATTRIBUTE(KeepMember)
PLIMO_MARKER_ATTRIBUTE(BindingsGenerated)
PLIMO_MARKER_ATTRIBUTE(WritableMarker)

class TypeRelocatedAttribute : public System::Attribute
{
    PLIMO_CLASS(TypeRelocatedAttribute, System::Attribute)
public:
    void CtorNamespace(brenic::Ref<System::String> ns) { CtorBoth(ns, false); }
    void CtorBoth(brenic::Ref<System::String> ns, bool differentAssembly)
    {
        sourceNamespace = ns;
        isInDifferentAssembly = differentAssembly;
    }
    void set_sourceNamespace(brenic::Ref<System::String> value) { sourceNamespace = value; }
    void set_isInDifferentAssembly(bool value) { isInDifferentAssembly = value; }

    brenic::Ref<System::String> sourceNamespace;
    bool isInDifferentAssembly;
};
} // namespace Scripting

namespace Serialization
{
class FormerlySerializedAsAttribute : public System::Attribute
{
    PLIMO_CLASS(FormerlySerializedAsAttribute, System::Attribute)
public:
    void CtorName(brenic::Ref<System::String> oldName) { previousName = oldName; }
    brenic::Ref<System::String> get_previousName() { return previousName; }

    brenic::Ref<System::String> previousName;
};
} // namespace Serialization
} // namespace PlimoEngine

namespace PlimoEngineInternal
{
class InferenceRuleAttribute : public System::Attribute
{
    PLIMO_CLASS(InferenceRuleAttribute, System::Attribute)
public:
    void CtorRule(brenic::Ref<System::String> text) { rule = text; }
    brenic::Ref<System::String> ToString() { return rule; }

    brenic::Ref<System::String> rule;
};
} // namespace PlimoEngineInternal
