#pragma once

#include <cstdint>

class BaseRenderer;

// A renderer's entry in the scene's culling records, as culling and render-node building read it.
struct RendererCullNode
{
    enum : uint32_t
    {
        kLODGroupIndexMask = (1u << 28) - 1,
        kHandlesWillRenderObject = 1u << 28,
        kPendingRemoval = 1u << 29,
    };

    // A scene renderer (a component) or an intermediate one.
    BaseRenderer* renderer = nullptr;
    uint32_t layer = 0;
    uint64_t sceneCullingMask = 0;
    // Bits 0-27 the level-of-detail group index, then the bits above; 30-31 the shadow casting mode.
    uint32_t flags = 0;
    // Which levels of its group list the renderer.
    uint8_t lodMask = 0;
    uint8_t lodProvider = 0;
};
