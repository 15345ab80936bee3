#include "Game/AI/PathPlanner.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/VectorUtil.h"
#include "Game/World/CoverZone.h"
#include "Managed/PlimoEngine/Core/SmallUtilities.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Numbers.h"

using brenic::Ref;
namespace PE = PlimoEngine;
namespace AI = PlimoEngine::AI;
using PE::Vector3;

namespace Marrowtide
{
namespace
{
constexpr float kSpacing = 0.5f;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;
} // namespace

Ref<PathPlanner> PathPlanner::instance;

void PathPlanner::Ctor()
{
    claims = brenic::New<Claims>();
}

Ref<PathPlanner> PathPlanner::get_Instance()
{
    if (PE::Object::op_Equality(instance, nullptr))
        instance = PE::Object::FindObjectOfType<PathPlanner>();
    return instance;
}

Ref<brenic::Array<Ref<CoverZone>>> PathPlanner::get_CoverZones()
{
    if (!coverZones)
        coverZones = PE::Object::FindObjectsOfType<CoverZone>();
    return coverZones;
}

bool PathPlanner::CalculateComplete(Vector3 start, Vector3 end)
{
    if (!navPath)
        navPath = brenic::New<AI::NavMeshPath>();
    else
        navPath->ClearCorners();
    return AI::NavMesh::CalculatePath(start, end, kPathAreaMask, navPath) &&
           navPath->get_status() == AI::NavMeshPathStatus::PathComplete;
}

Ref<PathPlanner::PointList> PathPlanner::BuildPath(Vector3 start, Vector3 end)
{
    if (!CalculateComplete(start, end))
        return brenic::New<PointList>();
    return Resample(start, navPath->get_corners());
}

Ref<PathPlanner::PointList> PathPlanner::Resample(Vector3 start, Ref<brenic::Array<Vector3>> corners)
{
    Ref<PointList> result = brenic::New<PointList>();
    Vector3 p = start;
    for (int32_t i = 0; i < corners->GetLength() - 1; ++i)
    {
        Vector3 a = (*corners)[i];
        const Vector3 b = (*corners)[i + 1];
        float length = Vector3::Distance(a, b);
        const float d = Vector3::Distance(p, a);
        if (Vector3::op_Inequality(p, a) && d > 0.0f)
        {
            // The point on the next segment half a step from where the walk stands cuts the corner.
            const float g = Vector3::Angle(Vector3::op_Subtraction(a, p), Vector3::op_Subtraction(b, a));
            const float h = PE::Mathf::Sin((180.0f - g) * kDegreesToRadians);
            const float k =
                PE::Mathf::Sin((180.0f - ((180.0f - g) + PE::Mathf::Asin(d * h) * kRadiansToDegrees * 2.0f)) *
                               kDegreesToRadians);
            const float cut = 0.5f * k / h;
            if (!(cut < length))
                continue;
            const Vector3 x = Vector3::Lerp(a, b, cut / length);
            result->Add(x);
            length = Vector3::Distance(x, b);
            a = x;
            p = x;
        }
        const int32_t steps = brenic::FloatToInt32(2.0f * length);
        for (int32_t j = 1; j <= steps; ++j)
        {
            p = Vector3::Lerp(a, b, static_cast<float>(j) * kSpacing / length);
            result->Add(p);
        }
    }
    return result;
}

Ref<PathPlanner::PointList> PathPlanner::GetPathTo(Vector3 start, Vector3 end, float maxSampleDistance)
{
    AI::NavMeshHit hit{};
    if (AI::NavMesh::SamplePosition(end, hit, maxSampleDistance, kSampleAreaMask))
        return BuildPath(start, hit.get_position());
    return brenic::New<PointList>();
}

Ref<PathPlanner::PointList> PathPlanner::GetPathWithin(Vector3 start, Vector3 end, float range)
{
    const Vector3 aim = Vector3::op_Addition(
        end, Vector3::op_Multiply(Vector3::op_Subtraction(start, end).get_normalized(), 0.1f));
    Ref<PointList> path = GetPathTo(start, aim, range);
    Ref<PointList> result = brenic::New<PointList>();
    const int32_t count = path->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        const Vector3 point = path->get_Item(i);
        result->Add(point);
        if (VectorUtil::IsWithinRangeXZ(point, end, range))
            break;
    }
    return result;
}

Ref<brenic::Array<Vector3>> PathPlanner::GetCorners(Vector3 start, Vector3 end)
{
    if (!CalculateComplete(start, end))
        return brenic::NewArrayOf<Vector3>(0);
    return navPath->get_corners();
}

bool PathPlanner::IsOnNavMesh(Vector3 point, float maxDistance)
{
    AI::NavMeshHit hit{};
    return AI::NavMesh::SamplePosition(point, hit, maxDistance, kSampleAreaMask);
}

Vector3 PathPlanner::SnapToNavMesh(Vector3 point, float maxDistance)
{
    AI::NavMeshHit hit{};
    return AI::NavMesh::SamplePosition(point, hit, maxDistance, kSampleAreaMask) ? hit.get_position() : point;
}

float PathPlanner::PathLength(Ref<PointList> points)
{
    const int32_t count = points->get_Count();
    float length = 0.0f;
    for (int32_t i = 1; i < count; ++i)
        length += Vector3::Distance(points->get_Item(i - 1), points->get_Item(i));
    return length;
}

int32_t PathPlanner::ClaimIndex(Ref<System::Object> key, Ref<System::Object> claimant)
{
    Ref<ClaimantNumbers> numbers;
    if (!claims->TryGetValue(key, numbers))
    {
        numbers = brenic::New<ClaimantNumbers>();
        numbers->Add(claimant, 0);
        claims->Add(key, numbers);
        return 0;
    }
    int32_t number = 0;
    if (numbers->TryGetValue(claimant, number))
        return number;
    number = numbers->get_Count();
    numbers->Add(claimant, number);
    return number;
}
} // namespace Marrowtide

using Marrowtide::PathPlanner;
PLIMO_DESCRIBE(PathPlanner, kMarrowtideImage, "", "PathPlanner")
{
    d.Field("navPath", &PathPlanner::navPath)
        .Field("claims", &PathPlanner::claims)
        .Field("coverZones", &PathPlanner::coverZones);
    d.StaticField("instance", &PathPlanner::instance);
    d.Method("get_Instance", &PathPlanner::get_Instance);
    d.Method("get_CoverZones", &PathPlanner::get_CoverZones);
    d.Method("BuildPath", &PathPlanner::BuildPath);
    d.Method("GetPathTo", &PathPlanner::GetPathTo);
    d.Method("GetPathWithin", &PathPlanner::GetPathWithin);
    d.Method("GetCorners", &PathPlanner::GetCorners);
    d.Method("IsOnNavMesh", &PathPlanner::IsOnNavMesh);
    d.Method("SnapToNavMesh", &PathPlanner::SnapToNavMesh);
    d.Method("PathLength", &PathPlanner::PathLength);
    d.Method("ClaimIndex", &PathPlanner::ClaimIndex);
}
