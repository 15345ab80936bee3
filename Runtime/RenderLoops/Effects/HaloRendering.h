#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"

class HaloRegistry;
struct CullResults;
struct ShaderPassContext;

// Halos per job block, and the triangle-strip vertices of one halo.
constexpr int kHalosPerBlock = 64;
constexpr int kHaloVertexCount = 21;

// Draws the halos of the current camera that lie in front of it and on its culling mask, as one strip
// written by device geometry jobs. Nothing with a replacement shader or without the halo shader.
void RenderHalos(HaloRegistry* halos, const CullResults& results, ShaderPassContext& passContext,
                 const Matrix4x4f& worldToCamera);
