#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"

#include <cstddef>
#include <cstdint>

class GfxDevice;
class ShaderPropertySheet;
struct InstancingLayout;
struct MeshDrawBuffers;

// Sets up a node's mesh for a draw of the sub-mesh: buffers, declaration and range; false when it cannot.
typedef bool (*InstancePrepareDrawFunc)(GfxDevice& device, const RenderNode& node, uint32_t channelMask,
                                        int subMeshIndex, MeshDrawBuffers& record, DrawBuffersRange& range);

// The prepare-draw of nodes drawing a mesh through their MeshRenderingData.
bool PrepareMeshInstanceDraw(GfxDevice& device, const RenderNode& node, uint32_t channelMask,
                             int subMeshIndex, MeshDrawBuffers& record, DrawBuffersRange& range);

// Draws items the caller grouped as instanceable: one instanced draw per stretch of one mesh and sub-mesh
// within batches of up to the layout's max instances, each batch with its own sheet of per-instance arrays.
void DrawInstancedNodes(GfxDevice& device, const InstancingLayout& layout, const RenderNodeQueue& queue,
                        const BatchItem* items, size_t count, uint32_t channelMask,
                        InstancePrepareDrawFunc prepare);

// Writes the per-instance values of count items, whose renderer sheets share one layout, into elements
// first to first + count - 1 of every array of the sheet.
void FillInstanceArrays(const InstancingLayout& layout, ShaderPropertySheet& sheet, uint32_t first,
                        const BatchItem* items, size_t count, const RenderNodeQueue& queue);

// Draws one mesh once per element of the sheet's object-to-world array, in batches of max instances;
// arrays the sheet lacks or has too few elements of are filled from the fallback sheet or with zeros.
void DrawInstancedFromSheet(GfxDevice& device, const InstancingLayout& layout,
                            const ShaderPropertySheet& sheet, const MeshDrawBuffers& record,
                            const DrawBuffersRange& range, uint32_t channelMask);

// The quantised level-of-detail fade an instance gets.
float QuantizeLODFade(float fade);
