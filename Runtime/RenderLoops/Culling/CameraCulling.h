#pragma once

#include "Runtime/Cameras/Culling/CullingParameters.h"

#include "Runtime/Cameras/Renderers/RendererCullNode.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

class Camera;
class Shader;

// The camera-derived part of a culling: its culling matrix and six planes (near and far square to its
// forward axis while its view follows its transform), its level-of-detail view, culling mask and layer
// cull distances, every scene's renderers wanted.
void PrepareCullingParameters(Camera& camera, CullingParameters& parameters);
// A culling from another viewpoint with the given planes (a light's, for its shadow casters): no layer
// distances, every scene's renderers wanted.
void PrepareCullingParametersFromLOD(CullingParameters& parameters, const LODParameters& lod,
                                     uint32_t cullingMask, const Vector4f* planes, int planeCount);

// The path the camera renders with: its own, or the active graphics tier's when it leaves it to the
// settings; a deferred path falls back to forward without the device's support, for an orthographic
// camera and for an oblique near plane.
int32_t GetRenderingPath(const Camera& camera);

struct CullResults;
struct CullingRequest;

// Raises the camera's managed pre-cull event; installed by the scripting bridge, which sits above the
// render loops. Without it only "OnPreCull" is sent.
typedef void (*CameraPreCullSender)(Camera& camera);
void SetCameraPreCullSender(CameraPreCullSender sender);

// Appends the terrains' tree renderers drawn for the camera, with their world boxes, to its culling input;
// installed by the start-up function, as the terrain module sits above the render loops. Without it the
// culling walks no trees.
typedef void (*TreeCullingCollector)(Camera& camera, dynamic_array<RendererCullNode>& nodes,
                                     dynamic_array<AABB>& bounds);
void SetTreeCullingCollector(TreeCullingCollector collector);

// The camera's usual culling: shadow casters and lights asked for, plus the extra request flags, with
// its occlusion data when it uses occlusion culling.
void Cull(Camera& camera, CullResults& results, int32_t extraFlags = 0);
// A standalone render's culling: culled even when disabled, shadow casters and lights asked for, with the
// given replacement shader and tag (an empty tag for none).
void CullWithReplacement(Camera& camera, Shader* replacementShader, const core::string& replacementTag,
                         CullResults& results);
// Culls the camera into the results: "OnPreCull" to its game object, then the renderer sources through
// the culling jobs, the post-culling callbacks with what was found, "OnWillRenderObject" to the visible
// renderers that want it and each renderer type's per-camera callbacks. Without a replacement in the
// request the camera's own is used; with shadow casters asked for, the shadow cull input is filled. A camera
// culled from inside its own culling, an invalid one and (unless the request says otherwise) a disabled one
// leave the results empty.
void CullWithRequest(Camera& camera, const CullingRequest& request, CullResults& results);
