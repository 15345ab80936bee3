#pragma once

#include "Runtime/RenderLoops/Camera/CameraRendering.h"

class Behaviour;
class CameraRenderList;

// The render stage's side of the camera render list: each list's cameras grouped into stacks, culled and
// drawn in depth order, with the changes scripts make to the lists meanwhile applied afterwards.

// The render list's life, from the graphics settings' class set-up to its clean-up: it starts and ends
// with no camera, no current camera and no stack being rendered.
void InitializeCameraRenderList();
void CleanupCameraRenderList();

// Cameras drawing into render textures.
void RenderOffscreenCameras(CameraRenderList& list);
// Cameras drawing to the display, those whose target display is the given one.
void RenderOnscreenCameras(CameraRenderList& list, int display, CameraRenderCallback callback);
// Empties the own intermediate renderers of every camera of both lists (nothing is drawn in batch mode).
void ClearCameraIntermediateRenderers(CameraRenderList& list);
// The global list's renderers, then every camera's own.
void ClearAllIntermediateRenderers(CameraRenderList& list);
// The same for the global camera render list; the device layer runs it while that list exists.
void ClearAllIntermediateRenderers();
// Some live, enabled camera asks for motion vectors.
bool AnyCameraNeedsMotionVectors(const CameraRenderList& list);
void StorePreviousViewProjections(const CameraRenderList& list);
// At the start of a frame: with motion vectors asked for, every camera keeps the view-projection it
// rendered with last.
void CameraRenderListFrameStart(CameraRenderList& list);
// Renderer frame callbacks and the bounds of moved renderers into the scene, before anything culls.
void PreRenderUpdate();
// After each camera's scene: "OnRenderObject" of every behaviour in the list, in list order; behaviours
// may join or leave during the calls.
void InvokeOnRenderObject(CameraRenderList& list);

// Calls a behaviour's "OnRenderObject"; the scripting bridge installs it.
typedef void (*RenderObjectInvoker)(Behaviour& behaviour);
void SetRenderObjectInvoker(RenderObjectInvoker invoker);
