/*
 * Makes six value types of the experimental rendering namespace known to the runtime, each by
 * engine image, namespace and name, with no fields or methods described.
 */
#include "Managed/PlimoEngine/Rendering/RenderPipeline.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

// The two strings are the managed namespace and type name, spelled apart from the C++ type in
// front of them. Renaming the C++ struct therefore leaves the lookup name unchanged, and a member
// added to the struct also needs its own entry in the body.
PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Experimental::Rendering::CullingParameters, kPlimoEngineImage,
                          "PlimoEngine.Experimental.Rendering", "CullingParameters")
{
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Experimental::Rendering::CullResults, kPlimoEngineImage,
                          "PlimoEngine.Experimental.Rendering", "CullResults")
{
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Experimental::Rendering::DrawShadowsSettings, kPlimoEngineImage,
                          "PlimoEngine.Experimental.Rendering", "DrawShadowsSettings")
{
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Experimental::Rendering::ShadowSplitData, kPlimoEngineImage,
                          "PlimoEngine.Experimental.Rendering", "ShadowSplitData")
{
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Experimental::Rendering::VisibleLight, kPlimoEngineImage,
                          "PlimoEngine.Experimental.Rendering", "VisibleLight")
{
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Experimental::Rendering::VisibleReflectionProbe, kPlimoEngineImage,
                          "PlimoEngine.Experimental.Rendering", "VisibleReflectionProbe")
{
}
