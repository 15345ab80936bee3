#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/SceneGraph/Behaviours/Behaviour.h"

class RenderTexture;
class Texture;

// A float rectangle in pixels or in viewport units.
struct CameraRect
{
    float x, y, width, height;
};

// The viewpoint component. So far it keeps the image filters that scripts attach to it, in two lists:
// those that run after the opaque geometry and those that run on the final image.
class Camera : public Behaviour
{
    PLIMO_DECLARE_OBJECT_CLASS(Camera, Behaviour)
public:
    // Called with (behaviour, source, destination) when the filter runs.
    typedef void (*ImageFilterCallback)(Object* behaviour, Texture* source, Texture* destination);
    struct ImageFilter
    {
        Object* behaviour;
        ImageFilterCallback callback;
        bool transformsToLDR;
        bool afterOpaque;
    };
    typedef dynamic_array<ImageFilter> ImageFilterList;

    Camera(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Camera() override;

    // Replaces an earlier entry of the same behaviour and callback; filters run in the order of their
    // behaviours on the game object.
    void AddImageFilter(const ImageFilter& filter);
    void RemoveImageFilter(Object* behaviour, ImageFilterCallback callback);
    const ImageFilterList& GetAfterOpaqueImageFilters() const { return m_AfterOpaqueFilters; }
    const ImageFilterList& GetFinalImageFilters() const { return m_FinalFilters; }

    void RegisterWithManager() override {}
    void UnregisterFromManager() override {}

    // Where the camera draws: the viewport rectangle (0..1 of its target), the texture it targets (null:
    // the screen), and while it renders, the texture it renders into at the moment.
    const CameraRect& GetNormalizedViewportRect() const { return m_NormalizedViewportRect; }
    void SetNormalizedViewportRect(const CameraRect& rect) { m_NormalizedViewportRect = rect; }
    RenderTexture* GetTargetTexture() const;
    void SetTargetTexture(RenderTexture* texture);
    RenderTexture* GetCurrentTargetTexture() const;
    void SetCurrentTargetTexture(RenderTexture* texture);
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    bool IsRendering() const { return m_IsRendering; }
    void SetRendering(bool rendering) { m_IsRendering = rendering; }

    // The viewport in pixels of the target: the target texture's size, else the screen's.
    CameraRect GetPixelRect() const;
    // The current target texture's whole size while it renders into one, else the pixel rectangle.
    CameraRect GetRenderRectangle() const;
    // No VR device drives a camera here: never an eye texture.
    bool UsesStereoEyeTexture() const { return false; }
    RenderTexture* GetStereoEyeTexture() const { return nullptr; }

private:
    ImageFilterList m_AfterOpaqueFilters;
    ImageFilterList m_FinalFilters;
    CameraRect m_NormalizedViewportRect = {0.0f, 0.0f, 1.0f, 1.0f};
    int32_t m_TargetTexture = 0;
    int32_t m_CurrentTargetTexture = 0;
    bool m_HDR = false;
    bool m_IsRendering = false;
};

// x0 = floor(x + 0.5), width = floor(x + width + 0.5) - x0; the same for y.
RectInt RoundRectToIntRect(const CameraRect& rect);
// The render-texture format of a camera's intermediate images: the device's default HDR format or its
// default format.
int GetCameraRenderTextureFormat(bool hdr);
