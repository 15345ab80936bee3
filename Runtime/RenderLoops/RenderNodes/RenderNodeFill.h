#pragma once

#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"

class Renderer;

// What every renderer type puts into its node before its own payload: matrices, bounds, the static-batch
// range, layer and the renderer itself. The node's payload and callbacks are cleared for the type to set.
void FillNodeBasicData(const Renderer& renderer, RenderNode& node, float lodFade);
// The renderer's materials with one reference on each shared record, from the payload buffer; an empty
// or missing slot takes the fallback material with queue -1. Main thread: builds what needs building.
void FillNodeMaterials(const Renderer& renderer, RenderNodePayloadBuffer& payload, RenderNode& node);
// The same from a job: only materials already in memory whose records are built; false (with nothing
// held) when one is not, so that the main thread fills the node instead.
bool TryFillNodeMaterialsThreaded(const Renderer& renderer, RenderNodePayloadBuffer& payload, RenderNode& node);
// Drops the node's material references.
void ReleaseNodeMaterials(RenderNode& node);
