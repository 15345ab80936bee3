#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/SceneGraph/Behaviours/Behaviour.h"

class Texture;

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

private:
    ImageFilterList m_AfterOpaqueFilters;
    ImageFilterList m_FinalFilters;
};
