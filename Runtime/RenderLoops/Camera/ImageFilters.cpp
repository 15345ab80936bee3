/*
 * Runs a camera's image filters as a chain, each reading what the one before it wrote.
 * RenderImageFilters passes the picture through pooled temporaries and lets the last filter write
 * to the destination; with no filters it is a plain copy. The two entry points for the opaque and
 * the final stage pick source and destination from the camera stack, or from the camera itself
 * when there is no stack, and return the texture that holds the picture afterwards.
 */
#include "Runtime/RenderLoops/Camera/ImageFilters.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Images/TextureFormat.h"
#include "Runtime/RenderLoops/Camera/CameraStacks.h"
#include "Runtime/RenderLoops/Camera/CopyBlits.h"
#include "Runtime/RenderLoops/Camera/GraphicsBlit.h"
#include "Runtime/RenderLoops/Loops/CameraLoopState.h"
#include "Runtime/SceneGraph/GameObjects/Component.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"

namespace
{
// The source belongs to the caller and must not go to the pool; other textures in the chain were
// taken from there and are given back once they have been read.
void ReturnUnlessSource(RenderTexture* texture, RenderTexture* source)
{
    if (texture != nullptr && texture != source)
        if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
            pool->ReleaseTempBuffer(texture);
}

// An anti-aliased target (null: the back buffer) is resolved when the filter's writes are stored.
void MarkForResolve(RenderTexture* target)
{
    const int kResolveOnStore = 4;
    GfxDevice& device = CurrentGfxDevice();
    RenderSurfaceBase* color = target != nullptr ? target->GetColorSurface() : device.GetBackBufferColorSurface().object;
    // One sample or fewer leaves nothing to resolve, and the depth surface is then left alone as
    // well.
    if (color == nullptr || color->samples <= 1)
        return;
    device.SetRenderSurfaceOption(RenderSurfaceHandle(color), kResolveOnStore);
    RenderSurfaceBase* depth = target != nullptr ? target->GetDepthSurface() : device.GetBackBufferDepthSurface().object;
    if (depth != nullptr)
        device.SetRenderSurfaceOption(RenderSurfaceHandle(depth), kResolveOnStore);
}

// The filter writes into the target next: its old contents are not kept, and it must exist.
void PrepareFilterTarget(RenderTexture* target)
{
    DiscardTargetContents(target);
    if (target != nullptr)
        target->EnsureCreated();
}
} // namespace

int FindComponentIndex(Object* behaviour)
{
    Component* component = behaviour != nullptr && behaviour->Is<Component>() ? static_cast<Component*>(behaviour)
                                                                               : nullptr;
    if (component == nullptr || !component->IsAttached())
        return -1;
    const GameObject& gameObject = component->GetGameObject();
    // Compares addresses and not types, so two components of the same type on one object get
    // different indices.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (&gameObject.GetComponentAtIndex(i) == component)
            return i;
    return -1;
}

RenderTexture* GetImageFilterTemporary(const RenderTexture* like, bool hdr)
{
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    if (pool == nullptr)
        return nullptr;
    RenderTextureDesc desc;
    if (like != nullptr)
        desc = like->GetDesc();
    else
    {
        desc.width = -1;
        desc.height = -1;
        desc.dimension = kTexDim2D;
    }
    // A copied description keeps its size and dimension, but samples, depth and colour format are
    // replaced: a filter's input is sampled as a plain colour texture even when the camera target
    // is anti-aliased.
    desc.antiAliasing = 1;
    desc.depthFormat = 0;
    desc.colorFormat = ChooseIntermediateColorFormat(hdr, false);
    RenderTexture* texture = pool->GetTemporary(desc);
    if (texture != nullptr)
        texture->SetName("ImageEffects Temp");
    return texture;
}

void RenderImageFilters(RenderTexture* source, RenderTexture* destination, const CameraImageFilterList& list)
{
    if (!GetGraphicsCaps().hasRenderTextures)
        return;
    const size_t n = list.size();
    if (n == 0)
    {
        // With no filters and one texture for both ends the picture is already in place, and
        // discarding it here would lose it.
        if (source != destination)
        {
            MarkForResolve(destination);
            DiscardTargetContents(destination);
            BlitOrCopy(source, destination);
        }
        return;
    }
    // A copy: a filter that adds or removes filters changes the next run, not this one.
    CameraImageFilterList filters(kMemTempAlloc);
    filters.assign(list.begin(), list.end());
    bool hdr = source != nullptr && IsHDRRenderTextureFormat(source->GetDesc().colorFormat);
    RenderTexture* current = source;
    // Runs all filters but the last. For three filters the picture goes from source to temporary
    // 1, to temporary 2, to destination, and temporary 1 is returned as soon as filter 2 has read
    // it, so few temporaries are held at once.
    for (size_t i = 0; i + 1 < n; ++i)
    {
        const CameraImageFilter& filter = filters[i];
        // Cleared before the temporary is chosen, so the converting filter already writes to a low
        // range texture. It is not set again: if the first of three filters converts, both
        // temporaries are low range.
        if (filter.transformsToLDR)
            hdr = false;
        RenderTexture* temporary = GetImageFilterTemporary(current, hdr);
        PrepareFilterTarget(temporary);
        filter.callback(filter.behaviour, current, temporary);
        ReturnUnlessSource(current, source);
        current = temporary;
    }
    const CameraImageFilter& last = filters[n - 1];
    if (last.transformsToLDR)
        hdr = false;
    // Holds for a single filter whose source and destination are the same texture. It cannot read
    // and write one texture at a time, so its input is copied out first. With two filters the
    // first has already moved the picture to a temporary, and the destination is free to be
    // written.
    if (destination != nullptr && destination == current)
    {
        RenderTexture* temporary = GetImageFilterTemporary(destination, hdr);
        MarkForResolve(destination);
        DiscardTargetContents(temporary);
        BlitOrCopy(destination, temporary);
        ReturnUnlessSource(destination, source);
        current = temporary;
    }
    // Marked before the callback draws, because the option takes effect when the filter's writes
    // are stored.
    MarkForResolve(destination);
    PrepareFilterTarget(destination);
    last.callback(last.behaviour, current, destination);
    ReturnUnlessSource(current, source);
}

RenderTexture* RenderImageFiltersAfterOpaque(CameraRenderLoop& loop)
{
    CameraLoopState* state = GetCameraLoopState(loop);
    if (state == nullptr || state->camera == nullptr)
        return nullptr;
    Camera& camera = *state->camera;
    CameraStackState* stack = GetCurrentCameraStackState();
    RenderTexture* target = stack != nullptr ? stack->GetCameraTarget() : camera.GetCurrentTargetTexture();
    // Source and destination are the same target, so the filtered picture ends up where the rest
    // of the camera's rendering expects it.
    RenderImageFilters(target, target, loop.afterOpaqueFilters);
    // The stack is asked again after the filters ran, so the caller gets the target it holds now
    // and not the one remembered above.
    return stack != nullptr ? stack->GetCameraTarget() : target;
}

RenderTexture* RenderImageFiltersFinal(CameraRenderLoop& loop)
{
    CameraLoopState* state = GetCameraLoopState(loop);
    if (state == nullptr || state->camera == nullptr)
        return nullptr;
    Camera& camera = *state->camera;
    CameraStackState* stack = GetCurrentCameraStackState();
    if (stack == nullptr)
    {
        // Without a stack the filters lead from the texture the camera is rendering into to the
        // one set as its target, which may be null for the back buffer.
        RenderTexture* target = camera.GetCurrentTargetTexture();
        RenderImageFilters(target, camera.GetTargetTexture(), loop.finalFilters);
        return camera.GetTargetTexture();
    }
    RenderTexture* source = stack->GetCameraTarget();
    RenderImageFilters(source, stack->GetFilterTarget(false), loop.finalFilters);
    // The last camera of the stack delivers the final target; an earlier one hands on the camera
    // target, from which the next camera continues.
    return stack->currentCamera == stack->lastCamera ? stack->GetFinalTarget() : stack->GetCameraTarget();
}
