/*
 * Measures points against a rectangle by taking them into the component's local space, where the
 * edges lie at plus and minus half of width and depth. ClampPoint turns the result back into world
 * space, while GetEdges only reports flags.
 */
#include "Game/World/PlayArea.h"

#include "Game/Core/MarrowtideImage.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void PlayArea::Ctor()
{
    width = 50.0f;
    depth = 50.0f;
}

Ref<PlayArea> PlayArea::get_Instance()
{
    return PE::Object::FindObjectOfType<PlayArea>();
}

PE::Vector3 PlayArea::ClampPoint(PE::Vector3 point)
{
    Ref<PE::Transform> area = get_CachedTransform();
    const PE::Vector3 local = area->InverseTransformPoint(point);
    // With the default width of 50, a local x of 30 becomes 25 and one of -10 stays.
    const float x = PE::Mathf::Clamp(local.x, -width * 0.5f, width * 0.5f);
    const float z = PE::Mathf::Clamp(local.z, -depth * 0.5f, depth * 0.5f);
    return area->TransformPoint(PE::Vector3::New(x, local.y, z));
}

AreaEdges PlayArea::GetEdges(PE::Vector3 point, float margin)
{
    const PE::Vector3 local = get_CachedTransform()->InverseTransformPoint(point);
    // Width 50 and margin 5 put the edge at 20. A margin above half the width makes hx negative,
    // and a point near the centre then counts as beyond both opposite edges.
    const float hx = width * 0.5f - margin;
    const float hz = depth * 0.5f - margin;
    // The flags go in by position, in the order maxZ, maxX, minZ, minX.
    return AreaEdges::New(local.z >= hz, local.x >= hx, local.z <= -hz, local.x <= -hx);
}
} // namespace Marrowtide

using Marrowtide::AreaEdges;
using Marrowtide::PlayArea;

PLIMO_DESCRIBE_VALUE_TYPE(AreaEdges, kMarrowtideImage, "", "AreaEdges")
{
    d.Field("maxZ", &AreaEdges::maxZ, brenic::kFieldPublic)
        .Field("maxX", &AreaEdges::maxX, brenic::kFieldPublic)
        .Field("minZ", &AreaEdges::minZ, brenic::kFieldPublic)
        .Field("minX", &AreaEdges::minX, brenic::kFieldPublic);
}

PLIMO_DESCRIBE(PlayArea, kMarrowtideImage, "", "PlayArea")
{
    d.Field("width", &PlayArea::width, brenic::kFieldPublic).Field("depth", &PlayArea::depth, brenic::kFieldPublic);
    d.Method("get_Instance", &PlayArea::get_Instance);
    d.Method("ClampPoint", &PlayArea::ClampPoint);
    d.Method("GetEdges", &PlayArea::GetEdges);
}
