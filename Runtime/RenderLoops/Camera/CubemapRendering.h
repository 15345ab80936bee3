#pragma once

#include "Runtime/Cameras/Culling/CullingParameters.h"

#include <cstdint>

class Camera;
class Texture;
struct Matrix4x4f;

// Renders the faces of a cube around the camera's position (bit i of the mask: face i) into a readable
// cubemap texture or a cube render texture. The camera's field of view, aspect, rendering path and target
// are the same afterwards. The callback, when given, runs last on the culling of each face. False, with an
// error, for a target that cannot take the faces or when the render cannot be set up.
bool RenderToCubemap(Camera& camera, Texture* target, uint32_t faceMask, CullingCallback cullCallback,
                     void* cullCallbackUserData, int sizeMultiplier = 1);

// The world-to-camera rotation of a cube face (0..5: +X, -X, +Y, -Y, +Z, -Z).
const Matrix4x4f& GetCubemapFaceRotation(int face);
