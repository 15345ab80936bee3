#include "Managed/PlimoEngine/GUI/CSSLayout.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE(PlimoEngine::CSSLayout::Native, kPlimoEngineImage, "PlimoEngine.CSSLayout", "Native")
{
    d.Method("CSSNodeMeasureInvoke", &PlimoEngine::CSSLayout::Native::CSSNodeMeasureInvoke);
}
