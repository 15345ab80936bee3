#pragma once

#include <cstdint>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Strings/CoreString.h"

// The interface through which engine code reaches the realtime global illumination runtime; null when the
// module is absent.
class IEnlighten
{
public:
    virtual ~IEnlighten() = default;
    // A new emission colour of one renderer's material (by instance ID, as this layer knows no renderers);
    // false when the renderer takes no part.
    virtual bool SetRendererEmission(int32_t rendererInstanceID, const ColorRGBA& colour) = 0;
    // Queues the renderer's system for new albedo and emission; false when no system holds it.
    virtual bool RequestMaterialUpdate(int32_t rendererInstanceID) = 0;
    // After a scene load: brings the GI data in line with the scene mapping, from the scene's folder.
    virtual void LoadSceneGIData(int32_t sceneHandle) = 0;
    // The same from a given folder; empty after a scene left the mapping.
    virtual void UpdateSceneGIData(const core::string& folder) = 0;
    virtual void RequestAllMaterialUpdates() = 0;
    // Every GI output texture is up to date (realtime reflection probes that wait for GI ask this).
    virtual bool AreGIOutputTexturesReady() = 0;
};
