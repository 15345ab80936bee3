#include "Game/Interface/UnitBounds.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Managed/PlimoEngine/Math/Colors.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"
#include "Managed/PlimoEngine/Rendering/Gizmos.h"
#include "Platform/Brenic/Describe.h"

#include <cmath>

using brenic::Ref;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace Marrowtide
{
void UnitBounds::Ctor()
{
    static const float kCorners[8][3] = {{-1, 1, 1},  {1, 1, 1},  {1, -1, 1},  {-1, -1, 1},
                                         {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1}};
    corners = brenic::NewArrayOf<Vector3>(8);
    for (int32_t i = 0; i < 8; ++i)
        (*corners)[i] = Vector3::New(kCorners[i][0], kCorners[i][1], kCorners[i][2]);
}

Vector3 UnitBounds::get_Center()
{
    return Vector3::op_Addition(get_Position(), centerOffset);
}

Ref<PE::Transform> UnitBounds::get_CameraTransform()
{
    if (!Exists(cameraTransform))
        cameraTransform = PE::Camera::get_main()->get_transform();
    return cameraTransform;
}

Vector3 UnitBounds::CornerOffset(int32_t index)
{
    const Vector3 corner = (*corners)[index];
    return get_CachedTransform()->TransformVector(
        Vector3::New(corner.x * extents.x, corner.y * extents.y, corner.z * extents.z));
}

PE::Vector2 UnitBounds::GetViewSize()
{
    Ref<PE::Transform> view = get_CameraTransform();
    const Vector3 right = view->get_right();
    const Vector3 up = view->get_up();
    float width = 0.0f, height = 0.0f;
    for (int32_t i = 0; i < 8; ++i)
    {
        const Vector3 offset = CornerOffset(i);
        width = std::fmax(width, std::fabs(Vector3::Dot(right, offset)));
        height = std::fmax(height, std::fabs(Vector3::Dot(up, offset)));
    }
    return PE::Vector2::New(2 * width, 2 * height);
}

void UnitBounds::OnDrawGizmos()
{
    PE::Gizmos::set_color(PE::Color::get_yellow());
    const Vector3 center = get_Center();
    for (int32_t i = 0; i < 8; ++i)
    {
        const Vector3 corner = Vector3::op_Addition(center, CornerOffset(i));
        PE::Gizmos::DrawSphere(corner, 0.05f);
        PE::Gizmos::DrawLine(center, corner);
    }
}
} // namespace Marrowtide

using Marrowtide::UnitBounds;
PLIMO_DESCRIBE(UnitBounds, kMarrowtideImage, "", "UnitBounds")
{
    d.Field("displayName", &UnitBounds::displayName, brenic::kFieldPublic)
        .Field("extents", &UnitBounds::extents, brenic::kFieldPublic)
        .Field("centerOffset", &UnitBounds::centerOffset, brenic::kFieldPublic)
        .Field("corners", &UnitBounds::corners)
        .Field("cameraTransform", &UnitBounds::cameraTransform);
    d.Method("get_DisplayName", &UnitBounds::get_DisplayName);
    d.Method("get_CenterOffset", &UnitBounds::get_CenterOffset);
    d.Method("get_Center", &UnitBounds::get_Center);
    d.Method("get_CameraTransform", &UnitBounds::get_CameraTransform);
    d.Method("GetViewSize", &UnitBounds::GetViewSize);
}
