#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Jobs/ParallelFor.h"

#include <cstdint>

struct CulledLight;
struct CulledLightList;
struct RenderNode;
struct RenderNodeQueue;

// One light of a node's list: its index in the camera's culled lights and how much it matters there.
struct LightImportance
{
    int32_t lightIndex;
    float importance;
};

// Every node's realtime lights, most important first, the lists back to back. Node k's list runs from
// the low 31 bits of offsets[k] to those of offsets[k + 1]; bit 31 marks a list holding an off-screen
// light. Complete once its fence has been waited for.
struct ForwardLightsPerObject
{
    static constexpr uint32_t kOffScreenBit = 0x80000000u;
    static constexpr uint32_t kOffsetMask = 0x7FFFFFFFu;

    ForwardLightsPerObject() = default;
    ~ForwardLightsPerObject();
    ForwardLightsPerObject(const ForwardLightsPerObject&) = delete;
    ForwardLightsPerObject& operator=(const ForwardLightsPerObject&) = delete;

    // Null with count 0 for a node past the end or before the lists were made.
    const LightImportance* NodeLights(uint32_t node, uint32_t& count) const;
    bool NodeHasOffScreenLight(uint32_t node) const
    {
        return node + 1 < offsets.size() && (offsets[node] & kOffScreenBit) != 0;
    }

    JobDoneFence fence;
    dynamic_array<LightImportance> lights{kMemTempJobAlloc};
    dynamic_array<uint32_t> offsets{kMemTempJobAlloc};
};

// The render loop's weight of a light for a node at that position: luminance, x16 for a shadowed
// directional light, attenuated by distance for the others, plus the render mode's bias.
float ForwardLightImportance(const CulledLight& light, float sqrDistance);
// Whether the spot light's cone misses the node (also for baked lights on lightmapped nodes and the
// culling mask).
bool IsSpotLightCulledForNode(const CulledLight& light, uint32_t layerBit, bool bakedLightmap,
                              const RenderNode& node);
// The job ranges for that much light-node work: about 500 pairs per job, at most 16 jobs.
unsigned PrepareForwardLightRanges(JobRange* ranges, uint64_t lightCount, uint64_t nodeCount, unsigned workers);

// Schedules the lists of every node of the queue (vertex lit and forward: all; deferred: those drawn
// forward) on the output's fence. Nothing is scheduled without nodes or lights. The queue and the lights
// must stay unchanged until the fence is done.
void ScheduleForwardLightsPerObject(int32_t renderingPath, const RenderNodeQueue& queue,
                                    const CulledLightList& lights, ForwardLightsPerObject& out);
