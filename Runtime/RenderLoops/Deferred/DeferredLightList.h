#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/RenderLoops/Sorting/RenderListEntry.h"

#include <cstdint>

class CameraLoopState;
struct RenderSurfaceBase;
class RenderTexture;
struct CameraShadowMapCache;
struct CulledLight;
struct CulledLightList;
struct CullResults;
struct ShadowMapJobHeader;

// A light the deferred paths draw, with where its shadow comes from: a map kept by the camera for this
// frame, or one whose job was started for this render (the entry holds a reference).
struct DeferredLightEntry
{
    const CulledLight* light = nullptr;
    ShadowMapJobHeader* job = nullptr;
    RenderTexture* cached = nullptr;
};

// The visible lights of the first three groups in drawing order; the main light apart, drawn last.
struct DeferredLightList
{
    int32_t count = 0;
    DeferredLightEntry* entries = nullptr;
    DeferredLightEntry main;
};

// The camera's kept map of the light, else (when the light casts and quality shadows are on) its shadow
// job started against the receivers as they are.
void PrepareDeferredShadowLight(DeferredLightEntry& entry, const CulledLight& light, CullResults& cullResults,
                                CameraShadowMapCache* shadowCache, const Vector3f& receiverMin,
                                const Vector3f& receiverMax);
void BuildDeferredLightList(DeferredLightList& list, const CulledLightList& activeLights, CullResults& cullResults,
                            CameraShadowMapCache* shadowCache, const Vector3f& receiverMin,
                            const Vector3f& receiverMax);
// Drops every entry's job reference and frees the entries.
void ReleaseDeferredLightList(DeferredLightList& list);

// The depth of objects drawn forward into the bound depth, so the lights and the screen-space shadows
// see them: all of them when the camera asked for a depth texture, else only the shadow receivers that
// have a depth pass.
void DrawForwardObjectsDepth(CameraLoopState& context, RenderTexture* cameraTarget,
                             const dynamic_array<RenderListEntry>& objects, RenderSurfaceBase* colour,
                             RenderSurfaceBase* depth, bool allObjects);
