#pragma once

#include <cstdint>

class Camera;
class Shader;
struct CullingParameters;
struct ShadowCullInput;

// Fills what shadow-caster culling needs of one camera culling: the camera's matrices and view, its
// frustum planes with the far plane at the shadow distance and at its far clip plane, the fade sphere
// of stable-fit shadows (projection mode 1) and its layer distances. The shadow distance is the smaller
// of the far clip plane and the quality level's.
void FillShadowCullInput(const Camera& camera, Shader* replacementShader, int32_t replacementTag,
                         const CullingParameters& parameters, bool stereo, int32_t projectionMode,
                         ShadowCullInput& input, float shadowDistance);
