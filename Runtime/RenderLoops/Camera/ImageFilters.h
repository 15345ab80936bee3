#pragma once

#include "Runtime/Cameras/Camera/CameraRenderData.h"

class Object;
class RenderTexture;
struct RenderTextureDesc;

// Runs a camera's chain of image filters from the source into the destination (null: the back buffer),
// each filter writing into a temporary that the next one reads; without filters the source is copied.
// The chain runs on a copy of the list: filters added or removed meanwhile count from the next run.
// Anti-aliased destinations are resolved as they are written; without render textures nothing runs.
void RenderImageFilters(RenderTexture* source, RenderTexture* destination, const CameraImageFilterList& filters);
// The after-opaque list on the camera's current target; the target the camera draws into next.
RenderTexture* RenderImageFiltersAfterOpaque(CameraRenderLoop& loop);
// The final list from the stack's intermediate target into its final one; the target the camera draws
// into next (the final target once the last camera of its stack is done).
RenderTexture* RenderImageFiltersFinal(CameraRenderLoop& loop);
// The behaviour's place among its game object's components; -1 without one.
int FindComponentIndex(Object* behaviour);
// A temporary "ImageEffects Temp" like the texture (null: screen-sized), without depth or anti-aliasing,
// in the filter chain's format; null when the pool cannot make one.
RenderTexture* GetImageFilterTemporary(const RenderTexture* like, bool hdr);
