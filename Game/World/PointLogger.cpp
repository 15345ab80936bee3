/*
 * Logs a target's position converted into this object's local space, so the figures follow this
 * object's own position and rotation and can serve as an offset from it.
 */
#include "Game/World/PointLogger.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Platform/Brenic/Describe.h"

namespace Marrowtide
{
void PointLogger::LogTarget()
{
    if (!Exists(target))
        return;
    const PlimoEngine::Vector3 local =
        get_CachedTransform()->InverseTransformPoint(target->get_transform()->get_position());
    PlimoEngine::Debug::Log(brenic::Ref<System::Object>(local.ToString()));
}
} // namespace Marrowtide

using Marrowtide::PointLogger;
PLIMO_DESCRIBE(PointLogger, kMarrowtideImage, "", "PointLogger")
{
    d.Field("target", &PointLogger::target, brenic::kFieldPublic);
    d.Method("LogTarget", &PointLogger::LogTarget);
}
