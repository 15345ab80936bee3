/*
 * Supplies the distance ordering used for sorting scene objects around a point, and describes both
 * comparers to the runtime. The factories fix the centre, and Compare reads each object's position
 * anew on every call, so objects and centre must stay still while a sort runs.
 */
#include "Game/Core/DistanceComparer.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
Ref<DistanceComparer> DistanceComparer::New(PE::Vector3 centre)
{
    Ref<DistanceComparer> made = brenic::New<DistanceComparer>();
    made->centre = centre;
    return made;
}

Ref<DistanceComparer> DistanceComparer::New()
{
    return New(PE::Vector3::get_zero());
}

int32_t DistanceComparer::Compare(Ref<GameBehaviour> a, Ref<GameBehaviour> b)
{
    // Squared distances order the same as real ones and need no square root.
    const float da = PE::Vector3::op_Subtraction(a->get_Position(), centre).get_sqrMagnitude();
    const float db = PE::Vector3::op_Subtraction(b->get_Position(), centre).get_sqrMagnitude();
    if (da == db)
        return 0;
    // With distances 3 and 5, 9 < 25 answers -1 with the flag clear, putting the first object
    // ahead, and 1 with it set.
    const int32_t s = farthestFirst != 0 ? 1 : -1;
    return da < db ? s : -s;
}
} // namespace Marrowtide

using Marrowtide::DistanceComparer;
using Marrowtide::PriorityComparer;
PLIMO_DESCRIBE(DistanceComparer, kMarrowtideImage, "", "DistanceComparer")
{
    d.Field("farthestFirst", &DistanceComparer::farthestFirst, brenic::kFieldPublic)
        .Field("centre", &DistanceComparer::centre, brenic::kFieldPublic);
    d.Method("Compare", &DistanceComparer::Compare);
}

PLIMO_DESCRIBE(PriorityComparer, kMarrowtideImage, "", "PriorityComparer")
{
    d.Method("Compare", &PriorityComparer::Compare);
}
