#include "Managed/PlimoEngine/GUI/GUIContent.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

using PlimoEngine::GUIContent;

PLIMO_DESCRIBE(GUIContent, kPlimoEngineImage, "PlimoEngine", "GUIContent")
{
    d.Field("m_Text", &GUIContent::m_Text);
    d.Field("m_Image", &GUIContent::m_Image);
    d.Field("m_Tooltip", &GUIContent::m_Tooltip);
}
