/*
 * Keeps one file-wide snapshot of the scene's light-probe state and answers the per-renderer
 * questions that depend on it: which probes to blend, how much baked light they let through, and
 * which proxy volume applies. UpdateProxyVolumesEnabled refills the snapshot from the lighting
 * services. The function pointers in those services are optional, so each is tested before use and
 * a missing one gives the "nothing found" answer. FindProbeInterpolation produces the cell and
 * weights that ProbeOcclusionAt later blends with.
 */
#include "Runtime/RenderLoops/Lighting/ProbeLookups.h"

#include "Runtime/Cameras/Renderers/BaseRenderer.h"
#include "Runtime/RenderLoops/Lighting/LightProbeData.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"
#include "Runtime/SceneGraph/Objects/Object.h"

namespace
{
ProbeLookupServices s_ProbeLookups;

// A negative fourth index marks a cell of three probes: indices {4, 7, 9, -1} give 3, so the
// caller's loop never reads the fourth slot.
int CellProbeCount(const LightProbeTetrahedron& cell)
{
    return cell.indices[3] < 0 ? 3 : 4;
}

// Rejects the -1 that stands for no cell as well as an index beyond the current tetrahedra.
bool ValidCell(const LightProbeData* probes, int32_t index)
{
    return probes != nullptr && index >= 0 && uint32_t(index) < probes->tetrahedra.size();
}

// The stored occlusion of the light at one probe, or 1 when the probe does not name it.
float StoredOcclusion(const LightProbeOcclusion& record, int32_t lightIndex)
{
    for (int i = 0; i < 4; ++i)
        if (record.lightIndices[i] == lightIndex)
            return record.occlusion[i];
    return 1.0f;
}
} // namespace

const ProbeLookupServices& GetProbeLookupServices()
{
    return s_ProbeLookups;
}

void ResetProbeLookupServices()
{
    s_ProbeLookups = ProbeLookupServices();
}

void UpdateProxyVolumesEnabled()
{
    const LightingServices& lighting = GetLightingServices();
    // The probe pointer has to be refreshed first, because the test for baked probes below reads
    // it back from the snapshot.
    s_ProbeLookups.lightProbes = lighting.lightProbeData != nullptr ? lighting.lightProbeData() : nullptr;
    const bool hasProbes = s_ProbeLookups.lightProbes != nullptr && s_ProbeLookups.lightProbes->GetBakedProbeCount() > 0;
    s_ProbeLookups.volumesEnabled =
        hasProbes && lighting.proxyVolumesAvailable != nullptr && lighting.proxyVolumesAvailable();
}

bool FindProbeInterpolation(const LightProbeData* probes, const Vector3f& position, int32_t hintIndex,
                            RenderNodeProbeInterpolation& out)
{
    out = RenderNodeProbeInterpolation();
    const LightingServices& lighting = GetLightingServices();
    if (probes == nullptr || probes->tetrahedra.empty() || lighting.findTetrahedron == nullptr)
        return false;
    out.tetrahedronIndex = lighting.findTetrahedron(*probes, position, hintIndex, out.weights, &out.fifth);
    return true;
}

void FixedProbeInterpolation(int32_t probeIndex, RenderNodeProbeInterpolation& out)
{
    // The probe index is stored in the tetrahedronIndex field, so the result must not go to
    // ProbeOcclusionAt, which would take it for a cell; ProbeOcclusionOfProbe takes a probe index
    // directly.
    out = RenderNodeProbeInterpolation();
    out.tetrahedronIndex = probeIndex;
}

float ProbeOcclusionAt(const LightProbeData* probes, const RenderNodeProbeInterpolation& interpolation,
                       int32_t lightIndex)
{
    if (lightIndex < 0 || probes == nullptr || probes->occlusion.empty() ||
        !ValidCell(probes, interpolation.tetrahedronIndex))
        return 1.0f;
    const LightProbeTetrahedron& cell = probes->tetrahedra[size_t(interpolation.tetrahedronIndex)];
    float sum = 0.0f;
    for (int i = 0; i < CellProbeCount(cell); ++i)
    {
        const int32_t probe = cell.indices[i];
        const float stored = probe >= 0 && uint32_t(probe) < probes->occlusion.size()
                                 ? StoredOcclusion(probes->occlusion[size_t(probe)], lightIndex)
                                 : 1.0f;
        // The weights are used as they are, without normalising. Weights 0.5, 0.25, 0.25 with
        // stored values 0.2, 1, 1 give 0.1 + 0.25 + 0.25 = 0.6.
        sum += interpolation.weights[i] * stored;
    }
    return sum;
}

float ProbeOcclusionOfProbe(const LightProbeData* probes, int32_t probeIndex, int32_t lightIndex)
{
    if (lightIndex < 0 || probes == nullptr || probeIndex < 0 || uint32_t(probeIndex) >= probes->occlusion.size())
        return 1.0f;
    return StoredOcclusion(probes->occlusion[size_t(probeIndex)], lightIndex);
}

int32_t ProxyVolumeIndexForRenderer(const ProbeLookupServices& services, const BaseRenderer& renderer)
{
    const LightingServices& lighting = GetLightingServices();
    if (!services.volumesEnabled || renderer.GetLightProbeUsage() != 2 || lighting.proxyVolumeOnGameObject == nullptr)
        return -1;
    // For these renderer types a volume on the renderer's own game object wins; the override is
    // consulted only when there is none.
    if (renderer.GetRendererType() <= 9)
    {
        const int32_t own = renderer.GetGameObjectInstanceID();
        const int32_t index = own != 0 ? lighting.proxyVolumeOnGameObject(own) : -1;
        if (index != -1)
            return index;
    }
    // The override counts only when its game object is already in memory.
    const int32_t overrideID = renderer.GetLightProbeVolumeOverride();
    // An override ID of 0 also ends here, since FindLoadedObject returns null for it.
    if (FindLoadedObject(overrideID) == nullptr)
        return -1;
    return lighting.proxyVolumeOnGameObject(overrideID);
}

Object* FindLoadedObject(int32_t instanceID)
{
    return instanceID != 0 ? Object::FindInstanceIDInMapThreadSafe(instanceID) : nullptr;
}
