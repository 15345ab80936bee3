#include "Managed/PlimoEngine/Core/ScriptingAttributes.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

using namespace PlimoEngine;

PLIMO_DESCRIBE(ContextMenu, kPlimoEngineImage, "PlimoEngine", "ContextMenu")
{
    d.Field("itemPath", &ContextMenu::itemPath, brenic::kFieldPublic);
    d.Field("isValidation", &ContextMenu::isValidation, brenic::kFieldPublic);
    d.Field("menuPriority", &ContextMenu::menuPriority, brenic::kFieldPublic);
    d.Method(".ctor", &ContextMenu::CtorPath);
    d.Method(".ctor", &ContextMenu::CtorValidate);
    d.Method(".ctor", &ContextMenu::CtorAll);
}

PLIMO_DESCRIBE(DefaultExecutionOrder, kPlimoEngineImage, "PlimoEngine", "DefaultExecutionOrder")
{
    d.Field("executionOrder", &DefaultExecutionOrder::executionOrder);
    d.Method(".ctor", &DefaultExecutionOrder::CtorOrder);
    d.Method("get_executionOrder", &DefaultExecutionOrder::get_executionOrder);
}

PLIMO_DESCRIBE(SerializeField, kPlimoEngineImage, "PlimoEngine", "SerializeField")
{
}
PLIMO_DESCRIBE(SerializePrivateVariables, kPlimoEngineImage, "PlimoEngine", "SerializePrivateVariables")
{
}
PLIMO_DESCRIBE(RPC, kPlimoEngineImage, "PlimoEngine", "RPC")
{
}
PLIMO_DESCRIBE(AssemblyIsEditorAssembly, kPlimoEngineImage, "PlimoEngine", "AssemblyIsEditorAssembly")
{
}
PLIMO_DESCRIBE(Scripting::NativeCodeUse, kPlimoEngineImage, "PlimoEngine.Scripting", "NativeCodeUse")
{
}
PLIMO_DESCRIBE(Scripting::KeepMember, kPlimoEngineImage, "PlimoEngine.Scripting", "KeepMember")
{
}
PLIMO_DESCRIBE(Scripting::BindingsGenerated, kPlimoEngineImage, "PlimoEngine.Scripting", "BindingsGenerated")
{
}
PLIMO_DESCRIBE(Scripting::WritableMarker, kPlimoEngineImage, "PlimoEngine.Scripting", "WritableMarker")
{
}

PLIMO_DESCRIBE(Scripting::TypeRelocatedAttribute, kPlimoEngineImage, "PlimoEngine.Scripting",
               "TypeRelocatedAttribute")
{
    d.Field("sourceNamespace", &Scripting::TypeRelocatedAttribute::sourceNamespace);
    d.Field("isInDifferentAssembly", &Scripting::TypeRelocatedAttribute::isInDifferentAssembly);
    d.Method(".ctor", &Scripting::TypeRelocatedAttribute::CtorNamespace);
    d.Method(".ctor", &Scripting::TypeRelocatedAttribute::CtorBoth);
    d.Method("set_sourceNamespace", &Scripting::TypeRelocatedAttribute::set_sourceNamespace);
    d.Method("set_isInDifferentAssembly", &Scripting::TypeRelocatedAttribute::set_isInDifferentAssembly);
}

PLIMO_DESCRIBE(Serialization::FormerlySerializedAsAttribute, kPlimoEngineImage, "PlimoEngine.Serialization",
               "FormerlySerializedAsAttribute")
{
    d.Field("previousName", &Serialization::FormerlySerializedAsAttribute::previousName);
    d.Method(".ctor", &Serialization::FormerlySerializedAsAttribute::CtorName);
    d.Method("get_previousName", &Serialization::FormerlySerializedAsAttribute::get_previousName);
}

PLIMO_DESCRIBE(PlimoEngineInternal::InferenceRuleAttribute, kPlimoEngineImage, "PlimoEngineInternal",
               "InferenceRuleAttribute")
{
    d.Field("rule", &PlimoEngineInternal::InferenceRuleAttribute::rule);
    d.Method(".ctor", &PlimoEngineInternal::InferenceRuleAttribute::CtorRule);
    d.Method("ToString", &PlimoEngineInternal::InferenceRuleAttribute::ToString);
}
