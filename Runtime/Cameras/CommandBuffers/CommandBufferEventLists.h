#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Memory/MemoryLabels.h"

#include <cstdint>

class RenderingCommandBuffer;

// The command buffers attached to each event of a camera (25 events) or a light (6), in attach order,
// each with its pass mask. The lists hold one reference per entry.
class CommandBufferEventLists
{
public:
    CommandBufferEventLists(MemLabelIdentifier label, int eventCount);
    // Every attached buffer is cloned, so the copy owns its own.
    CommandBufferEventLists(const CommandBufferEventLists& other);
    CommandBufferEventLists& operator=(const CommandBufferEventLists&) = delete;
    ~CommandBufferEventLists();

    int GetEventCount() const { return m_EventCount; }
    // Adds a reference; an event outside the lists is ignored.
    void Add(int event, RenderingCommandBuffer& buffer, int32_t passMask);
    // Drops the first attachment of the buffer at the event.
    void Remove(int event, RenderingCommandBuffer& buffer);
    void ClearEvent(int event);
    void ClearAll();
    // The number of attached buffers over every event.
    int Count() const;

    const dynamic_array<RenderingCommandBuffer*>& GetBuffers(int event) const { return m_Buffers[event]; }
    const dynamic_array<int32_t>& GetMasks(int event) const { return m_Masks[event]; }

private:
    int m_EventCount;
    dynamic_array<RenderingCommandBuffer*>* m_Buffers;
    dynamic_array<int32_t>* m_Masks;
    MemLabelIdentifier m_Label;
};

constexpr int kCameraEventCount = 25;
constexpr int kLightEventCount = 6;

enum CameraEvent : int32_t
{
    kCameraEventPreDepthTexture = 0,
    kCameraEventPostDepthTexture = 1,
    kCameraEventPreDepthNormalsTexture = 2,
    kCameraEventPostDepthNormalsTexture = 3,
    kCameraEventPreGBuffer = 4,
    kCameraEventPostGBuffer = 5,
    kCameraEventPreLighting = 6,
    kCameraEventPostLighting = 7,
    kCameraEventPreFinalPass = 8,
    kCameraEventPostFinalPass = 9,
    kCameraEventPreForwardOpaque = 10,
    kCameraEventPostForwardOpaque = 11,
    kCameraEventPreOpaqueImageFilters = 12,
    kCameraEventPostOpaqueImageFilters = 13,
    kCameraEventPreSkybox = 14,
    kCameraEventPostSkybox = 15,
    kCameraEventPreForwardTransparent = 16,
    kCameraEventPostForwardTransparent = 17,
    kCameraEventPreImageFilters = 18,
    kCameraEventPostImageFilters = 19,
    kCameraEventPostEverything = 20,
    kCameraEventPreReflections = 21,
    kCameraEventPostReflections = 22,
    kCameraEventPreHalosAndFlares = 23,
    kCameraEventPostHalosAndFlares = 24,
};

enum LightEvent : int32_t
{
    kLightEventPreShadowMap = 0,
    kLightEventPostShadowMap = 1,
    kLightEventPreScreenspaceShadowMap = 2,
    kLightEventPostScreenspaceShadowMap = 3,
    kLightEventPreShadowMapPass = 4,
    kLightEventPostShadowMapPass = 5,
};
