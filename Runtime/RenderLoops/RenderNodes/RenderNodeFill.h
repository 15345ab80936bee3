#pragma once

#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"

class BaseRenderer;
class Material;

// What every renderer type puts into its node before its own payload: matrices, bounds, the static-batch
// range, sorting keys, layer and the renderer itself, with one reference on its property sheet. The
// node's payload and callbacks are cleared for the type to set.
void FillNodeBasicData(const BaseRenderer& renderer, RenderNode& node, float lodFade);
// Drops the node's reference on its property sheet.
void ReleaseNodeCustomProperties(RenderNode& node);
// The probe data of a node, in the form it has while the scene has no light probes and no proxy volumes:
// probes are sampled around the probe anchor (only when already loaded) or the world box, no tetrahedron
// is found, and a renderer asking for a proxy volume blends probes instead. Job-safe.
void FillNodeLightingData(BaseRenderer& renderer, RenderNode& node);
// The renderer's materials with one reference on each shared record, from the payload buffer; an empty
// or missing slot takes the fallback material with queue -1. Main thread: builds what needs building.
// False only when the payload memory is exhausted (the node then holds nothing).
bool FillNodeMaterials(const BaseRenderer& renderer, RenderNodePayloadBuffer& payload, RenderNode& node);
// The same from a job: only materials already in memory whose records are built; false (with nothing
// held, the property sheet's reference included) when one is not or the payload memory is exhausted, so
// that the main thread fills the node instead.
bool TryFillNodeMaterialsThreaded(const BaseRenderer& renderer, RenderNodePayloadBuffer& payload,
                                  RenderNode& node);
// The material a slot names, loaded when needed; null for 0 or a missing one. Main thread.
Material* LoadNodeMaterial(int32_t instanceID);
// Drops the node's material references.
void ReleaseNodeMaterials(RenderNode& node);
