#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Managed/PlimoEngine/AI/Navigation.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// The scene's path planner: navigation paths resampled into points 0.5 units apart, the movement grid of
// the game's combat, and per-key numbering of claimants. One navigation path object serves every query.

namespace Marrowtide
{
class CoverZone;

class PathPlanner : public GameBehaviour
{
    PLIMO_CLASS(PathPlanner, GameBehaviour)
public:
    using PointList = System::Collections::Generic::List<PlimoEngine::Vector3>;
    using ClaimantNumbers = System::Collections::Generic::Dictionary<brenic::Ref<System::Object>, int32_t>;
    using Claims =
        System::Collections::Generic::Dictionary<brenic::Ref<System::Object>, brenic::Ref<ClaimantNumbers>>;

    // Samples use every area but area 2; paths use all areas.
    static constexpr int32_t kSampleAreaMask = -5;
    static constexpr int32_t kPathAreaMask = -1;

    void Ctor();
    static void Cctor() {}
    // The scene's planner, found on first use and again once destroyed.
    static brenic::Ref<PathPlanner> get_Instance();

    // Never holds the start; empty for a failed or partial path.
    brenic::Ref<PointList> BuildPath(PlimoEngine::Vector3 start, PlimoEngine::Vector3 end);
    // BuildPath's walk along a path's corners from the start; a corner is cut half a step after the last
    // point before it.
    static brenic::Ref<PointList> Resample(PlimoEngine::Vector3 start,
                                           brenic::Ref<brenic::Array<PlimoEngine::Vector3>> corners);
    brenic::Ref<PointList> GetPathTo(PlimoEngine::Vector3 start, PlimoEngine::Vector3 end,
                                     float maxSampleDistance);
    // Cut after the first point within range of the end on the ground plane.
    brenic::Ref<PointList> GetPathWithin(PlimoEngine::Vector3 start, PlimoEngine::Vector3 end, float range);
    brenic::Ref<brenic::Array<PlimoEngine::Vector3>> GetCorners(PlimoEngine::Vector3 start,
                                                                PlimoEngine::Vector3 end);
    static bool IsOnNavMesh(PlimoEngine::Vector3 point, float maxDistance);
    static PlimoEngine::Vector3 SnapToNavMesh(PlimoEngine::Vector3 point, float maxDistance);
    static float PathLength(brenic::Ref<PointList> points);
    // 0 for a key's first claimant, then the count of claimants before each new one; stable.
    int32_t ClaimIndex(brenic::Ref<System::Object> key, brenic::Ref<System::Object> claimant);
    // Every cover zone of the scene, found on first use and kept.
    brenic::Ref<brenic::Array<brenic::Ref<CoverZone>>> get_CoverZones();

private:
    // The path object goes with the planner, so that its native record is given back.
    void OnDestroy() { navPath = nullptr; }
    // The reused path after a query; false when it failed or is not complete.
    bool CalculateComplete(PlimoEngine::Vector3 start, PlimoEngine::Vector3 end);

    brenic::Ref<PlimoEngine::AI::NavMeshPath> navPath;
    brenic::Ref<Claims> claims;
    brenic::Ref<brenic::Array<brenic::Ref<CoverZone>>> coverZones;
    static brenic::Ref<PathPlanner> instance;

    friend struct brenic::Describe<PathPlanner>;
};
} // namespace Marrowtide
