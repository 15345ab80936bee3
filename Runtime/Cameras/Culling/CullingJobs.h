#pragma once

#include "Runtime/Cameras/Culling/CullingParameters.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Math/AABB.h"

#include <cstdint>

// The per-node tests of a camera culling and the jobs that run them over the renderer sources. The tests
// only read the scene and the parameters, so they run on any thread.

// The flag test, in order: layer in the culling mask, a common scene bit, a renderer, not pending
// removal, and for a member of a level-of-detail group a level the camera shows.
bool IsNodeVisible(const RendererCullNode& node, const CullingParameters& parameters);
bool IsNodeWithinLayerCullDistance(const RendererCullNode& node, const AABB& bounds,
                                   const CullingParameters& parameters);

// The indices in [begin, end) that pass the flag test and are not shadows only, from the list's start.
void CullNodeRangeByFlags(const CullingParameters& parameters, const RendererCullNode* nodes, int32_t begin,
                          int32_t end, VisibleIndexList& out);
// Both tests in one pass: what the two above give one after the other.
void CullNodeRangeByFlagsAndFrustum(const CullingParameters& parameters, const RendererCullNode* nodes,
                                    const AABB* bounds, int32_t begin, int32_t end, VisibleIndexList& out);
// The indices in [begin, end) whose boxes are inside the planes, from the list's start.
void CullNodeRangeByFrustum(VisibleIndexList& out, const CullingParameters& parameters, const AABB* bounds,
                            int32_t begin, int32_t end);
// In-place compactions of a list that keep the survivors' order.
void CullNodesByFrustum(const CullingParameters& parameters, const AABB* bounds, VisibleIndexList& list);
void CullNodesByLayerCullDistance(const CullingParameters& parameters, const RendererCullNode* nodes,
                                  const AABB* bounds, VisibleIndexList& list);
void CullNodesByFlagsAndDistance(const CullingParameters& parameters, const RendererCullNode* nodes,
                                 const AABB* bounds, VisibleIndexList& list);
// Flags, distance and not shadows only.
void FilterCameraVisibleNodes(const CullingParameters& parameters, const RendererCullNode* nodes,
                              const AABB* bounds, VisibleIndexList& list);
// The box around the listed boxes; inverted (min +infinity, max -infinity) for none.
MinMaxAABB CalculateNodeListBounds(const AABB* bounds, const VisibleIndexList& list);

// Culls every source with nodes into its visible list (whose indices have room for the source's count),
// in ranges of at least 256 nodes run by job workers after the dependency; the fence slot completes
// once every list is final, and is left empty when no source has nodes.
void ScheduleSceneCullingJobs(JobDoneFence& fence, const JobDoneFence& dependency,
                              const CullingParameters& parameters, VisibleIndexList* visibleLists);
