/*
 * Registers the three component attributes with the runtime under their PlimoEngine names; only
 * RequiredComponent has members to list.
 */
#include "Managed/PlimoEngine/Core/ComponentAttributes.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

using PlimoEngine::RequiredComponent;

PLIMO_DESCRIBE(RequiredComponent, kPlimoEngineImage, "PlimoEngine", "RequiredComponent")
{
    d.Field("type0", &RequiredComponent::type0, brenic::kFieldPublic);
    d.Field("type1", &RequiredComponent::type1, brenic::kFieldPublic);
    d.Field("type2", &RequiredComponent::type2, brenic::kFieldPublic);
    // All three constructors are named .ctor and differ by parameter count, one to three types;
    // the shorter ones leave the later type fields untouched.
    d.Method(".ctor", &RequiredComponent::CtorType);
    d.Method(".ctor", &RequiredComponent::CtorTypes);
    d.Method(".ctor", &RequiredComponent::CtorThreeTypes);
}

PLIMO_DESCRIBE(PlimoEngine::SingleComponent, kPlimoEngineImage, "PlimoEngine", "SingleComponent")
{
}
PLIMO_DESCRIBE(PlimoEngine::RunInEditMode, kPlimoEngineImage, "PlimoEngine", "RunInEditMode")
{
}
