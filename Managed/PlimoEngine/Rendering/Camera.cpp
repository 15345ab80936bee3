#include "Managed/PlimoEngine/Rendering/Camera.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE(PlimoEngine::Camera, kPlimoEngineImage, "PlimoEngine", "Camera")
{
    d.Method("FireOnPreCull", &PlimoEngine::Camera::FireOnPreCull);
    d.Method("FireOnPreRender", &PlimoEngine::Camera::FireOnPreRender);
    d.Method("FireOnPostRender", &PlimoEngine::Camera::FireOnPostRender);
}

PLIMO_DESCRIBE(PlimoEngine::Display, kPlimoEngineImage, "PlimoEngine", "Display")
{
    d.Field("m_NativeDisplay", &PlimoEngine::Display::m_NativeDisplay);
    d.Method(".ctor", &PlimoEngine::Display::CtorWithHandle);
    d.Method("RecreateDisplayList", &PlimoEngine::Display::RecreateDisplayList);
    d.Method("FireDisplaysUpdated", &PlimoEngine::Display::FireDisplaysUpdated);
}
