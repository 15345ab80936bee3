#include "Managed/PlimoEngine/GUI/GUIContent.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

#include <cstddef>

using PlimoEngine::GUIContent;

static_assert(offsetof(GUIContent, m_Text) == 16 && offsetof(GUIContent, m_Image) == 24 &&
              offsetof(GUIContent, m_Tooltip) == 32);

PLIMO_DESCRIBE(GUIContent, kPlimoEngineImage, "PlimoEngine", "GUIContent")
{
    d.Field("m_Text", &GUIContent::m_Text);
    d.Field("m_Image", &GUIContent::m_Image);
    d.Field("m_Tooltip", &GUIContent::m_Tooltip);
}
