#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

class ParticleBuffer;
struct ParticleSystemModules;

// What one renderer's trail job reads. The buffer and modules are held by a share of the buffer while the
// job may run.
struct ParticleTrailJobData
{
    ParticleBuffer* buffer = nullptr;
    const ParticleSystemModules* modules = nullptr;
    // Into the space the ribbon is built in: the view for world trails of a local system, else model-view.
    Matrix4x4f toView;
    Matrix4x4f inverseView;
    Matrix4x4f localToWorld;
    Vector3f emitterScale{1, 1, 1};
    bool sizeAffectsWidth = true;
    bool inheritColor = true;
    bool meshMode = false;
    bool worldTrailWithLocalSimulation = false;
    // 52-byte vertices with normals and tangents, else 24-byte ones.
    bool lightingData = false;
};

inline uint32_t ParticleTrailStride(bool lightingData)
{
    return lightingData ? 52u : 24u;
}

// Writes every trail of the buffer as one triangle strip: 2n + 4 vertices for each particle with n >= 1
// history points, joined by doubled end vertices. Returns the vertices written (the buffer's trail
// vertex count).
uint64_t WriteParticleTrails(const ParticleTrailJobData& job, uint8_t* out);
