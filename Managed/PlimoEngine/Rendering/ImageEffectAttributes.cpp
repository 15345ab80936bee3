/*
 * Makes two image-effect attribute classes known to the runtime by name; their empty descriptions
 * list no members.
 */
#include "Managed/PlimoEngine/Rendering/ImageEffectAttributes.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE(PlimoEngine::ImageEffectOpaque, kPlimoEngineImage, "PlimoEngine", "ImageEffectOpaque")
{
}

PLIMO_DESCRIBE(PlimoEngine::ImageEffectTransformsToLDR, kPlimoEngineImage, "PlimoEngine",
               "ImageEffectTransformsToLDR")
{
}
