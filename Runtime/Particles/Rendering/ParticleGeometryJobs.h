#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"

class BaseRenderer;
class Camera;

// The per-camera geometry step of particle renderers: every visible renderer whose camera state changed
// gets one job writing its particles into one dynamic chunk shared by the pass; unchanged renderers keep
// last time's geometry. Registered on the particle renderer type's per-camera list.
void PrepareParticleGeometry(BaseRenderer* const* renderers, int count, Camera* camera,
                             const Matrix4x4f& viewMatrix);

// Waits for the last geometry jobs: they read buffers the next update writes.
void SyncParticleGeometryJobs();

void RegisterParticleGeometryPreparation();
void UnregisterParticleGeometryPreparation();
