/*
 * Orders two units by squared distance from a centre, which needs no square root and ranks them
 * just as the distance would.
 */
#include "Game/World/UnitDistanceComparer.h"

#include "Game/AI/Unit.h"
#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
int32_t UnitDistanceComparer::Compare(Ref<Unit> a, Ref<Unit> b)
{
    const PE::Vector3 centre = PE::Vector3::New(centreX, centreY, centreZ);
    const float toA = PE::Vector3::op_Subtraction(a->get_Position(), centre).get_sqrMagnitude();
    const float toB = PE::Vector3::op_Subtraction(b->get_Position(), centre).get_sqrMagnitude();
    if (toA == toB)
        return 0;
    // With a 3 and b 5 away from the centre, 9 is less than 25: the result -1 puts a first, and a
    // non-zero farthestFirst turns it into 1.
    const int32_t nearer = farthestFirst != 0 ? 1 : -1;
    return toA < toB ? nearer : -nearer;
}
} // namespace Marrowtide

using Marrowtide::UnitDistanceComparer;
PLIMO_DESCRIBE(UnitDistanceComparer, kMarrowtideImage, "", "UnitDistanceComparer")
{
    d.Field("farthestFirst", &UnitDistanceComparer::farthestFirst)
        .Field("centreX", &UnitDistanceComparer::centreX)
        .Field("centreY", &UnitDistanceComparer::centreY)
        .Field("centreZ", &UnitDistanceComparer::centreZ);
    d.Method("Compare", &UnitDistanceComparer::Compare);
}
