#include "Game/AI/SightTest.h"

#include "Game/Core/TypedOperations.h"
#include "Game/Core/VectorUtil.h"
#include "Game/World/CoverZone.h"
#include "Managed/PlimoEngine/Physics/Physics.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
bool CanSeeFrom(PE::Vector3 eyePoint, PE::Vector3 viewForward, PE::Vector3 point, float range,
                float viewCosine)
{
    if (!VectorUtil::IsWithinRangeXZ(eyePoint, point, range))
        return false;
    const PE::Vector3 line = PE::Vector3::op_Subtraction(point, eyePoint);
    if (PE::Vector3::Dot(viewForward, line.get_normalized()) <= viewCosine)
        return false;
    Ref<PE::Physics::HitArray> hits = PE::Physics::RaycastAll(eyePoint, line, range);
    float visibility = 1.0f;
    const int32_t count = hits ? hits->GetLength() : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<CoverZone> blocker = hits->Data()[i].get_collider()->GetComponent<CoverZone>();
        if (Exists(blocker))
            visibility = -blocker->get_CoverValue();
    }
    return visibility > 0.0f;
}
} // namespace Marrowtide
