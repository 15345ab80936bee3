#include "Managed/PlimoEngine/Rendering/GUILayer.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE(PlimoEngine::GUIElement, kPlimoEngineImage, "PlimoEngine", "GUIElement")
{
}

PLIMO_DESCRIBE(PlimoEngine::GUILayer, kPlimoEngineImage, "PlimoEngine", "GUILayer")
{
}
