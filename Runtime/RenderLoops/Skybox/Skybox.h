#pragma once

#include <cstdint>

class Camera;
class GfxDevice;
class Material;

// The sky around a camera: a six-pass material as a cube, one pass per face (+Z, -Z, +X, -X, +Y, -Y),
// any other as a unit sphere drawn with each of its passes. Both shapes live in static device buffers
// made on first use and released at shutdown.
void DrawSkybox(Material* material, const Camera& camera);
void DrawSkyboxFace(Material& material, int face);
void DrawSkyboxSphere(Material& material);
// The sun's direction and colour (none: pointing along -z, black) as built-in values, and no vertex
// lights.
void SetSkyboxLightingValues(GfxDevice& device);
void ReleaseSkyboxBuffers();

// The unit sphere's triangle list, three positions a triangle: the octahedron subdivided three times,
// then twice more near the horizon.
struct SkyboxSphereVertex
{
    float x, y, z;
};
void BuildSkyboxSphere(SkyboxSphereVertex* out, uint32_t capacity, uint32_t* count);
constexpr uint32_t kSkyboxSphereMaxVertices = 16384;
