#include "Managed/PlimoEngine/Rendering/Camera.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE(PlimoEngine::Camera, kPlimoEngineImage, "PlimoEngine", "Camera")
{
    d.Method("FireOnPreCull", &PlimoEngine::Camera::FireOnPreCull);
    d.Method("FireOnPreRender", &PlimoEngine::Camera::FireOnPreRender);
    d.Method("FireOnPostRender", &PlimoEngine::Camera::FireOnPostRender);
}
