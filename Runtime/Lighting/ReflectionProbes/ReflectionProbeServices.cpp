/*
 * Connects the render loops' lighting services to the reflection probe manager through four
 * function pointers. One gives a render node its two blended probes, one resolves the bounds and
 * forced probe of an anchor, one collects the registered probes for deferred reflections, and one
 * advances the queued probe refreshes once per frame. The manager is looked up again on each call,
 * so the installed pointers hold no reference to it.
 */
#include "Runtime/Lighting/ReflectionProbes/ReflectionProbeServices.h"

#include "Runtime/Cameras/Renderers/BaseRenderer.h"
#include "Runtime/Lighting/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Lighting/ReflectionProbes/ReflectionProbeManager.h"
#include "Runtime/RenderLoops/Drawing/ProbeShaderValues.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"
#include "Runtime/Textures/Base/Texture.h"

namespace
{
void NodeReflectionProbePair(const SharedRenderData&, const RenderNode& node, ReflectionProbePairValues& out)
{
    // Without a manager the node's values stay as the caller filled them.
    const ReflectionProbeManager* manager = GetReflectionProbeManager();
    if (manager == nullptr)
        return;
    // The shift binds tighter than the mask, so this takes two flag bits and yields a usage from 0
    // to 3; bits 10 give 2.
    const int32_t usage = int32_t(node.rendererFlags >> BaseRenderer::kReflectionProbeShift & 3u);
    ToReflectionProbePair(
        manager->ComputeBlendData(node.probeAnchorIndex0, node.probeAnchorIndex1, usage, node.probeSampleBounds),
        out);
}

void AnchorBounds(const Transform* anchor, const AABB& rendererBounds, AABB& bounds, int32_t& anchorIndex,
                  int32_t& anchorImportance)
{
    // The manager may be null here; the result then names no forced probe, with -1 for both index
    // and importance.
    const ReflectionProbeAnchorBounds result = GetReflectionProbeAnchorBounds(anchor, rendererBounds, GetReflectionProbeManager());
    bounds = result.bounds;
    anchorIndex = result.anchorIndex;
    anchorImportance = result.anchorImportance;
}

// Rebuilt on each call; the deferred pass reads it before the next camera asks.
dynamic_array<DeferredReflectionProbe>& ProbeSetStorage()
{
    static dynamic_array<DeferredReflectionProbe> probes(kMemRenderer);
    return probes;
}

// The caller receives a pointer into the shared storage, so the entries hold only until the next
// call.
void ProbeSet(ReflectionProbeSet& out)
{
    ReflectionProbeManager* manager = GetReflectionProbeManager();
    if (manager == nullptr)
        return;
    const Texture* reflection = PPtr<Texture>(manager->GetDefaultReflectionTexture());
    out.defaultTexture = reflection != nullptr ? reflection->GetTextureID() : 0;
    out.defaultDecodeValues = manager->GetDefaultBlendData().entries[0].decodeValues;
    dynamic_array<DeferredReflectionProbe>& probes = ProbeSetStorage();
    probes.clear();
    for (const ReflectionProbe* probe : manager->GetProbes())
    {
        DeferredReflectionProbe& entry = *probes.emplace_back();
        const AABB bounds = manager->GetProbeWorldBounds(*probe);
        entry.importance = probe->importance;
        entry.centre = bounds.m_Center;
        entry.extent = bounds.m_Extent;
        entry.blendDistance = probe->blendDistance;
        entry.boxProjection = probe->boxProjection;
        const Texture* texture = manager->GetProbeTexture(*probe);
        // A probe without a cube map still gets an entry, with texture 0, so the array runs
        // parallel to GetProbes().
        entry.texture = texture != nullptr ? texture->GetTextureID() : 0;
        entry.decodeValues = manager->GetProbeDecodeValues(*probe);
        entry.position = probe->position;
    }
    // Taken after the loop because emplace_back may move the array as it grows.
    out.probes = probes.data();
    out.probeCount = probes.size();
}

void FrameSteps()
{
    if (ReflectionProbeManager* manager = GetReflectionProbeManager())
        manager->Update();
}
} // namespace

void ToReflectionProbePair(const ReflectionProbeBlendData& blend, ReflectionProbePairValues& out)
{
    for (int p = 0; p < 2; ++p)
    {
        const ReflectionProbeBlendData::Entry& entry = blend.entries[p];
        ReflectionProbePairValues::Probe& probe = out.probes[p];
        probe.boxCentre = entry.bounds.m_Center;
        probe.boxExtent = entry.bounds.m_Extent;
        probe.texture = entry.textureID;
        probe.decodeValues = entry.decodeValues;
        // Position (1, 2, 3) with boxProjection 1 becomes (1, 2, 3, 1).
        probe.position = Vector4f(entry.position.x, entry.position.y, entry.position.z, entry.boxProjection);
    }
    out.blend = blend.weight;
}

void AddReflectionProbeServices(LightingServices& services)
{
    // Fills four entries and leaves the others alone, so the caller can go on building one table
    // and publish it afterwards.
    services.nodeReflectionProbePair = &NodeReflectionProbePair;
    services.reflectionProbeAnchorBounds = &AnchorBounds;
    services.reflectionProbeSet = &ProbeSet;
    services.reflectionProbeFrameSteps = &FrameSteps;
}
