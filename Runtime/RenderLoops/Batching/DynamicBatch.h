#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"

#include <cstddef>
#include <cstdint>

class GfxDevice;
class MeshGeometry;
struct DynamicBatchFormat;

enum : uint32_t
{
    // Limits of a mesh and of a batch.
    kDynamicBatchMaxMeshVertices = 300,
    kDynamicBatchMaxMeshAttributes = 900,
    kDynamicBatchMaxVertices = 65535,
    kDynamicBatchMaxIndices = 32000,
    // Groups are scheduled and drawn together; jobs take blocks of instances.
    kDynamicBatchGroupSize = 88,
    kDynamicBatchBlockInstances = 64,
    kDynamicBatchMinJobIndices = 4000,
};

// Small meshes with CPU-side vertices that allow it.
bool CanDynamicBatchMesh(const MeshGeometry& mesh, uint32_t channelMask, int vertexCount);

// Indices one job takes, for the given number of job workers (0 counts as 1).
uint32_t GetDynamicBatchJobIndexLimit(unsigned workerCount);

// Transforms the items' sub-meshes to world space on job threads into dynamic-VBO chunks, one draw per
// group of up to 88 items.
void DrawDynamicBatch(GfxDevice& device, RenderNodeQueue& queue, const BatchItem* items, size_t count,
                      uint32_t channelMask, uint32_t transformChannelMask, const DynamicBatchFormat& format,
                      GfxPrimitiveType topology);

// The job and its cleanup, as given to the device's dynamic-VBO geometry jobs.
void DynamicBatchJob(void* jobBlock, unsigned jobIndex);
void DynamicBatchJobCleanup(void* jobBlock);
