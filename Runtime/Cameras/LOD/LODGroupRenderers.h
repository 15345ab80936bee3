#pragma once

#include "Runtime/Cameras/Culling/CullingGeometry.h"
#include "Runtime/Cameras/LOD/LODGroupRegistry.h"

#include <cstdint>

class Renderer;
struct RendererCullNode;

// Which levels of the group list the renderer (bit i for level i) and the group's record, as the
// renderer's culling record stores them; both 0 when the renderer is in none of its levels.
void GetRendererLODMask(const LODGroupDescription& group, const Renderer& renderer, uint32_t& groupIndex,
                        uint8_t& mask);

// The renderer's culling record takes its group index and level mask under the global registry
// (provider 0); the record's other flags stay.
void StoreRendererLODGroup(RendererCullNode& node, uint32_t groupIndex, uint8_t mask);

// The largest absolute component of the group transform's lossy scale (1 without a transform).
float GetLODGroupWorldScale(const LODGroupDescription& group);

// The box around every level's renderers in the group's local space; empty (min +inf, max -inf) when
// none has bounds.
void CalculateLODGroupBounds(MinMaxAABB& out, const LODGroupDescription& group);
