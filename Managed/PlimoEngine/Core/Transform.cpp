#include "Managed/PlimoEngine/Core/Transform.h"

#include "Managed/PlimoEngine/Core/EngineNotifications.h"
#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE(PlimoEngine::Transform, kPlimoEngineImage, "PlimoEngine", "Transform")
{
}

PLIMO_DESCRIBE(PlimoEngine::RectTransform, kPlimoEngineImage, "PlimoEngine", "RectTransform")
{
    d.Method("SendReapplyDrivenProperties", &PlimoEngine::RectTransform::SendReapplyDrivenProperties);
    d.StaticField("reapplyDrivenProperties", &PlimoEngine::RectTransform::reapplyDrivenProperties,
                  brenic::kFieldPublic);
}
