#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"

class DeferredRenderLoop;
class Material;
class RenderTexture;
struct DeferredReflectionProbe;

// The order probe boxes are drawn in: less important first, then the larger box (by squared extent)
// first, so that smaller and more important boxes blend over them. A missing probe counts as importance 1
// and extent 0.
bool CompareReflectionProbes(const DeferredReflectionProbe* a, const DeferredReflectionProbe* b);

// How one probe box is drawn: as a screen quad when it holds the whole view depth range, else as a cube,
// marked in stencil first when it lies wholly between the clip planes.
struct DeferredReflectionPlan
{
    bool coversNear = false;
    bool coversFar = false;
    bool asQuad = false;
    bool stencilMarking = false;
    // Translation to the box centre with scale twice the grown half size (the cube mesh spans -0.5..0.5).
    Matrix4x4f cubeMatrix;
};
DeferredReflectionPlan PlanDeferredReflectionProbe(const DeferredReflectionProbe& probe, const Vector3f& cameraPosition,
                                                   const Vector3f& cameraForward, float nearPlane, float farPlane);

// The scene's reflections into a "Deferred Reflections" buffer: the default reflection over every G-buffer
// pixel, then one box per probe; null when the buffer cannot be made.
RenderTexture* RenderDeferredReflections(DeferredRenderLoop& loop, RenderTexture* cameraTarget, Material& material,
                                         bool hdr);
// Adds the buffer into the light buffer with the material's second pass; nothing for a one-pass shader.
void CompositeDeferredReflections(DeferredRenderLoop& loop, RenderTexture* reflections, RenderTexture* lightBuffer,
                                  RenderTexture* cameraTarget, Material& material, bool hdr);
