/*
 * Ties a managed gradient to an engine object: the constructor calls Init and the finaliser calls
 * Cleanup before the base finaliser, both passing the managed object rather than m_Ptr. The two
 * key value types are described without fields.
 */
#include "Managed/PlimoEngine/Rendering/Gradient.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/InternalCalls.h"

void PlimoEngine::Gradient::Ctor()
{
    PLIMO_ICALL("PlimoEngine.Gradient::Init()", void (*)(System::Object*))(this);
}

void PlimoEngine::Gradient::Finalize()
{
    PLIMO_ICALL("PlimoEngine.Gradient::Cleanup()", void (*)(System::Object*))(this);
    System::Object::Finalize();
}

PLIMO_DESCRIBE(PlimoEngine::Gradient, kPlimoEngineImage, "PlimoEngine", "Gradient")
{
    d.Field("m_Ptr", &PlimoEngine::Gradient::m_Ptr);
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::GradientColorKey, kPlimoEngineImage, "PlimoEngine", "GradientColorKey")
{
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::GradientAlphaKey, kPlimoEngineImage, "PlimoEngine", "GradientAlphaKey")
{
}
