/*
 * Describes the attribute class to the runtime: its constructor and its two stored fields, listed
 * under managed names without the m_ prefix.
 */
#include "Managed/PlimoEngine/Rendering/ComponentMenu.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE(PlimoEngine::ComponentMenu, kPlimoEngineImage, "PlimoEngine", "ComponentMenu")
{
    d.Field("menuPath", &PlimoEngine::ComponentMenu::m_MenuPath);
    d.Field("order", &PlimoEngine::ComponentMenu::m_Order);
    d.Method(".ctor", &PlimoEngine::ComponentMenu::Ctor);
}
