/*
 * Draws batches of render nodes with GPU instancing by packing per-node values into shader arrays.
 * DrawInstancedNodes splits a batch into property runs and draw runs, lets FillInstanceArrays fill
 * one sheet for each group of at most maxInstances nodes, and issues a draw for each stretch of
 * equal mesh, set up by the prepare function it is given. DrawInstancedFromSheet starts from
 * arrays that are already filled and cuts them by the same limit. In both, a sheet has to reach
 * the device before the draw that reads it, and sheets made here are released right after being
 * passed.
 */
#include "Runtime/RenderLoops/Instancing/InstancedNodes.h"

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Instancing/InstancingLayout.h"
#include "Runtime/GfxDevice/Instancing/InstancingPropertyNames.h"
#include "Runtime/Meshes/Mesh/MeshGeometry.h"
#include "Runtime/Meshes/Rendering/MeshRenderingData.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Consecutive batch items whose custom sheets share one layout, so a single value offset fits them
// all.
struct PropertyRun
{
    size_t start;
    size_t count;
    // Element of the instance arrays at which the run begins, counted from the start of its sheet.
    uint32_t offset;
};

// Consecutive items drawn by one call: the same mesh and sub-mesh, within one sheet.
struct DrawRun
{
    size_t start;
    size_t count;
    // Zero marks the first run of a sheet; the draw loop relies on this to know when to build the
    // next one.
    uint32_t firstInstance;
    // False when the run began just because the sheet was full, so the buffers prepared earlier
    // still apply.
    bool newMesh;
};

// The sheets this code makes are its own until handed on, so their arrays are written in place.
uint8_t* WritableValues(ShaderPropertySheet& sheet)
{
    return const_cast<uint8_t*>(sheet.GetValueData());
}

void PassShared(GfxDevice& device, const ShaderPropertySheet& sheet)
{
    // Callers release their own sheets straight after this call and before the draw, so the device
    // has to keep its own hold on them.
    SharedShaderProperties shared{sheet.GetMemoryLabel(), {1}, &sheet};
    device.SetShaderPropertiesShared(shared);
}

const RenderNode& NodeOf(const RenderNodeQueue& queue, const BatchItem& item)
{
    return queue.nodes[size_t(item.nodeIndex)];
}

Matrix4x4f AffineInverse(const Matrix4x4f& m)
{
    Matrix4x4f inverse;
    // A matrix without an inverse, such as one with a scale of 0 on an axis, gives all zeros
    // instead of undefined values.
    if (!InvertAffineMatrix4x4(m, inverse))
        std::memset(&inverse, 0, sizeof(inverse));
    return inverse;
}

// The fallback sheet's value of the name (kind given as the layout's 1 to 3), or zeros.
void FallbackValue(const InstancingLayout& layout, int32_t name, int32_t kind, uint8_t* out)
{
    const uint32_t size = GetInstancingElementSize(kind);
    // Zeros go in first, so a missing fallback sheet and a missing name both leave a defined
    // value. The caller's buffer must hold one element, at most the 64 bytes of a 4x4 float
    // matrix.
    std::memset(out, 0, size);
    if (layout.fallbackSheet == nullptr)
        return;
    // The layout counts its array kinds from 1 and the sheet counts from 0, hence the minus 1 here
    // and in the other lookups.
    const int offset =
        layout.fallbackSheet->FindValueOffset(name, ShaderPropertySheet::PropertyKind(kind - 1));
    if (offset >= 0)
        std::memcpy(out, layout.fallbackSheet->GetValueData() + offset, size);
}

void FillWithValue(uint8_t* elements, uint32_t count, const uint8_t* value, uint32_t size)
{
    // A count of zero writes nothing, which DrawInstancedFromSheet uses when an array needs no
    // padding.
    for (uint32_t i = 0; i < count; ++i)
        std::memcpy(elements + size_t(i) * size, value, size);
}

void DrawWithInstances(GfxDevice& device, const MeshDrawBuffers& record, const DrawBuffersRange& range,
                       uint32_t instances, uint32_t channelMask)
{
    // Works on a copy, because the caller uses its range again for later draws with other instance
    // counts.
    DrawBuffersRange instanced = range;
    instanced.instanceCount = instances;
    device.DrawBuffers(record.indexBuffer, record.streams, record.streamCount, &instanced, 1,
                       record.declaration, channelMask);
}

// The sheet is constructed in storage allocated by hand, so the caller gives it up with Release.
ShaderPropertySheet* NewSheet()
{
    void* storage = AllocateWithLabel(sizeof(ShaderPropertySheet), 16, kMemTempJobAlloc);
    return new (storage) ShaderPropertySheet(kMemTempJobAlloc);
}
} // namespace

// Positive fades are cut down to sixteenths and capped at 15/16: 0.5 stays 0.5, 0.03 becomes 0 and
// 1.0 becomes 0.9375. Zero and negative fades skip the steps and lose their sign, so -0.3 gives
// 0.3.
float QuantizeLODFade(float fade)
{
    if (fade <= 0.0f)
        return -fade;
    return std::min(std::floor(16.0f * fade), 15.0f) / 16.0f;
}

bool PrepareMeshInstanceDraw(GfxDevice& device, const RenderNode& node, uint32_t channelMask,
                             int subMeshIndex, MeshDrawBuffers& record, DrawBuffersRange& range)
{
    const MeshRenderingData* data = node.meshData;
    // An empty sub-mesh list is turned away before the clamp below: last would be -1, and
    // std::clamp needs an upper bound that is not under the lower one.
    if (data == nullptr || data->sharedData == nullptr || data->sharedData->subMeshes.empty() ||
        !data->PrepareDraw(device, channelMask, record))
        return false;
    const int last = int(data->sharedData->subMeshes.size()) - 1;
    // An index out of range picks the nearest sub-mesh: with 3 of them, 7 draws the third and -1
    // the first.
    range = MakeSubMeshDrawRange(*data->sharedData, std::clamp(subMeshIndex, 0, last));
    return true;
}

// Writes one element per item into the sheet's float, vector and matrix arrays, beginning at
// element first. It needs at least one item, since items[0] supplies the sheet used for lookups,
// arrays with room for first + count elements, and items that all belong to one property run.
void FillInstanceArrays(const InstancingLayout& layout, ShaderPropertySheet& sheet, uint32_t first,
                        const BatchItem* items, size_t count, const RenderNodeQueue& queue)
{
    const InstancingPropertyNames& names = GetInstancingPropertyNames();
    const ShaderPropertySheet* firstSheet = NodeOf(queue, items[0]).customProperties;
    uint8_t* values = WritableValues(sheet);
    const int end = sheet.GetRangeEnd(ShaderPropertySheet::kMatrix);
    for (int index = 0; index < end; ++index)
    {
        const int32_t name = sheet.GetName(index);
        // The index alone tells the kind, as floats come first, then vectors, then matrices. The
        // matrix range is tested first because a matrix index also lies past the start of the
        // vectors.
        const int32_t kind =
            index >= sheet.GetRangeStart(ShaderPropertySheet::kMatrix)   ? InstancingLayout::kMatrixArray
            : index >= sheet.GetRangeStart(ShaderPropertySheet::kVector) ? InstancingLayout::kVectorArray
                                                                         : InstancingLayout::kFloatArray;
        const uint32_t size = GetInstancingElementSize(kind);
        // With first 3 and elements of 16 bytes, writing begins 48 bytes into the array.
        uint8_t* elements = values + sheet.GetValueOffset(index) + size_t(first) * size;

        if (name == names.builtins[kInstancingLODFade].index)
        {
            for (size_t i = 0; i < count; ++i)
            {
                const float fade = QuantizeLODFade(NodeOf(queue, items[i]).lodFade);
                std::memcpy(elements + i * size, &fade, 4);
            }
        }
        else if (name == names.builtins[kInstancingSpriteFlip].index)
        {
            for (size_t i = 0; i < count; ++i)
            {
                const SpriteNodeData& sprite = NodeOf(queue, items[i]).sprite;
                // A flip of 0 becomes 1 and a flip of 1 becomes -1, factors that keep or mirror a
                // coordinate.
                const float flip[4] = {1.0f - 2.0f * sprite.flipX, 1.0f - 2.0f * sprite.flipY, 0.0f, 0.0f};
                std::memcpy(elements + i * size, flip, size);
            }
        }
        else if (name == names.builtins[kInstancingSpriteColor].index)
        {
            for (size_t i = 0; i < count; ++i)
                std::memcpy(elements + i * size, NodeOf(queue, items[i]).sprite.color, size);
        }
        else if (name == names.builtins[kInstancingObjectToWorld].index)
        {
            // The world-to-object array, when there is one, follows and is filled in the same pass.
            const bool inverses =
                (layout.builtinMask & (1u << kInstancingWorldToObject)) != 0 && index + 1 < end;
            uint8_t* inverseElements =
                inverses ? values + sheet.GetValueOffset(index + 1) + size_t(first) * size : nullptr;
            for (size_t i = 0; i < count; ++i)
            {
                const Matrix4x4f& world = NodeOf(queue, items[i]).worldMatrix;
                std::memcpy(elements + i * size, &world, size);
                if (inverses)
                {
                    const Matrix4x4f inverse = AffineInverse(world);
                    std::memcpy(inverseElements + i * size, &inverse, size);
                }
            }
            // The next array has just been filled, so the loop steps over it; otherwise each
            // inverse would be computed a second time.
            if (inverses)
                ++index;
        }
        else if (name == names.builtins[kInstancingWorldToObject].index)
        {
            // Reached when the branch above did not already fill this array together with the
            // object-to-world one.
            for (size_t i = 0; i < count; ++i)
            {
                const Matrix4x4f inverse = AffineInverse(NodeOf(queue, items[i]).worldMatrix);
                std::memcpy(elements + i * size, &inverse, size);
            }
        }
        else
        {
            const ShaderPropertySheet::PropertyKind sheetKind = ShaderPropertySheet::PropertyKind(kind - 1);
            // The name is looked up once, in the first item's sheet. If that item has no sheet or
            // the sheet lacks the name, the whole run gets the fallback value.
            const int offset = firstSheet != nullptr ? firstSheet->FindValueOffset(name, sheetKind) : -1;
            if (offset >= 0)
            {
                // Sheets of one property run share their layout: the value sits at the same offset.
                for (size_t i = 0; i < count; ++i)
                {
                    // Reading at the shared offset relies on DrawInstancedNodes ending a run
                    // wherever sheetValueSize or sheetLayoutHash changes.
                    const ShaderPropertySheet* own = NodeOf(queue, items[i]).customProperties;
                    std::memcpy(elements + i * size, own->GetValueData() + offset, size);
                }
            }
            else
            {
                uint8_t fallback[64];
                FallbackValue(layout, name, kind, fallback);
                FillWithValue(elements, uint32_t(count), fallback, size);
            }
        }
    }
}

void DrawInstancedNodes(GfxDevice& device, const InstancingLayout& layout, const RenderNodeQueue& queue,
                        const BatchItem* items, size_t count, uint32_t channelMask,
                        InstancePrepareDrawFunc prepare)
{
    // An empty batch has no items[0] to read, and a limit of 0 leaves no room for an instance.
    if (count == 0 || layout.maxInstances == 0)
        return;
    // Set once from the first item, so a batch must not mix nodes that differ in this flag.
    device.SetInvertWinding((NodeOf(queue, items[0]).transformFlags & kRenderNodeOddNegativeScale) != 0);

    dynamic_array<PropertyRun> propertyRuns(kMemTempAlloc);
    dynamic_array<DrawRun> drawRuns(kMemTempAlloc);
    const size_t maxInstances = layout.maxInstances;
    size_t propertyStart = 0, drawStart = 0;
    uint32_t propertyOffset = 0, drawFirst = 0;
    bool drawNewMesh = true;
    // Finds both kinds of run in one walk. With a limit of 4 and meshes A A A B B B on one sheet
    // layout, the property runs are items 0 to 3 and 4 to 5. The draw runs are items 0 to 2 at
    // first instance 0, item 3 at 3, and items 4 to 5 at 0 again.
    for (size_t i = 1; i < count; ++i)
    {
        const RenderNode& node = NodeOf(queue, items[i]);
        const RenderNode& propertyNode = NodeOf(queue, items[propertyStart]);
        const RenderNode& drawNode = NodeOf(queue, items[drawStart]);
        // Counts the instances already placed in the current sheet. Reaching the limit ends both
        // kinds of run at the same item, so no run spans two sheets.
        const bool full = propertyOffset + (i - propertyStart) == maxInstances;
        const bool sheetDiffers = node.sheetValueSize != propertyNode.sheetValueSize ||
                                  node.sheetLayoutHash != propertyNode.sheetLayoutHash;
        if (sheetDiffers || full)
        {
            propertyRuns.push_back(PropertyRun{propertyStart, i - propertyStart, propertyOffset});
            // A layout change goes on filling the same sheet further along, while a full sheet
            // sends the next run back to element 0.
            propertyOffset = full ? 0 : propertyOffset + uint32_t(i - propertyStart);
            propertyStart = i;
        }
        const bool meshDiffers =
            node.meshId != drawNode.meshId || items[i].subMeshIndex != items[drawStart].subMeshIndex;
        if (full || meshDiffers)
        {
            drawRuns.push_back(DrawRun{drawStart, i - drawStart, drawFirst, drawNewMesh});
            drawFirst = full ? 0 : drawFirst + uint32_t(i - drawStart);
            drawNewMesh = meshDiffers;
            drawStart = i;
        }
    }
    // The walk closes a run when the next one begins, so the last run of each kind is still open
    // here.
    propertyRuns.push_back(PropertyRun{propertyStart, count - propertyStart, propertyOffset});
    drawRuns.push_back(DrawRun{drawStart, count - drawStart, drawFirst, drawNewMesh});

    const int32_t baseInstanceName = GetInstancingPropertyNames().baseInstanceID.index;
    ShaderPropertySheet baseInstance(kMemTempAlloc);
    baseInstance.SetFloat(baseInstanceName, 0.0f);

    // Property runs are used up in item order across the sheets, so this index is not reset for a
    // new sheet.
    size_t nextPropertyRun = 0;
    bool prepared = false;
    MeshDrawBuffers record;
    DrawBuffersRange range;
    for (const DrawRun& run : drawRuns)
    {
        if (run.firstInstance == 0)
        {
            // The sheet takes the limit or whatever is left: in the example above, 4 instances and
            // then 2.
            const uint32_t n = uint32_t(std::min(maxInstances, count - run.start));
            ShaderPropertySheet* sheet = CreateInstancingSheet(layout, n);
            uint32_t covered = 0;
            // Full sheets end on a property run boundary, so whole runs are taken until n items
            // are covered.
            while (covered < n && nextPropertyRun < propertyRuns.size())
            {
                const PropertyRun& p = propertyRuns[nextPropertyRun++];
                FillInstanceArrays(layout, *sheet, p.offset, items + p.start, p.count, queue);
                covered += uint32_t(p.count);
            }
            PassShared(device, *sheet);
            sheet->Release();
        }
        // The result is kept for the runs that follow: a mesh continuing into a new sheet is not
        // prepared again, and one that failed stays skipped there too.
        if (run.newMesh)
            prepared = prepare(device, NodeOf(queue, items[run.start]), channelMask,
                               items[run.start].subMeshIndex, record, range);
        // The skip comes after the sheet was passed, because later runs with another mesh may read
        // the same sheet.
        if (!prepared)
            continue;
        // The added half guards against rounding: a first instance of 3 is sent as 3.5, which
        // still truncates to 3 if the float comes out slightly low.
        baseInstance.SetFloat(baseInstanceName, float(run.firstInstance) + 0.5f);
        device.SetShaderPropertiesCopied(baseInstance);
        DrawWithInstances(device, record, range, uint32_t(run.count), channelMask);
    }
}

void DrawInstancedFromSheet(GfxDevice& device, const InstancingLayout& layout,
                            const ShaderPropertySheet& sheet, const MeshDrawBuffers& record,
                            const DrawBuffersRange& range, uint32_t channelMask)
{
    const InstancingPropertyNames& names = GetInstancingPropertyNames();
    const int32_t objectToWorld = names.builtins[kInstancingObjectToWorld].index;
    const int matrixIndex = sheet.FindPropertyIndex(objectToWorld, ShaderPropertySheet::kMatrix);
    // The length of the object-to-world array is the number of instances; without that array it is
    // 0 and nothing is drawn.
    const uint32_t total = matrixIndex < 0 ? 0u : uint32_t(sheet.GetArraySize(matrixIndex));
    const Matrix4x4f* matrices =
        matrixIndex < 0 ? nullptr : sheet.GetValueAt<Matrix4x4f>(sheet.GetValueOffset(matrixIndex));

    ShaderPropertySheet baseInstance(kMemTempAlloc);
    // Each batch below has its first instance at element 0, so one base value serves all the
    // draws.
    baseInstance.SetFloat(names.baseInstanceID.index, 0.0f);
    device.SetShaderPropertiesCopied(baseInstance);
    // A limit of 0 would also keep the batch loop below from advancing.
    if (layout.maxInstances == 0)
        return;

    // The layout's arrays the sheet has (found) and lacks (missing), with their fallback values.
    struct Entry
    {
        int32_t name;
        int32_t kind;
        int offset;
        uint32_t elements;
        uint8_t fallback[64];
    };
    dynamic_array<Entry> found(kMemTempAlloc);
    dynamic_array<Entry> missing(kMemTempAlloc);
    for (const InstancingLayout::Property& property : layout.properties)
    {
        if (property.kind == InstancingLayout::kValue)
            continue;
        Entry entry;
        entry.name = property.name;
        entry.kind = property.kind;
        // Needed for arrays the sheet does have as well, since one shorter than the matrix array
        // is padded with it.
        FallbackValue(layout, property.name, property.kind, entry.fallback);
        const int index =
            sheet.FindPropertyIndex(property.name, ShaderPropertySheet::PropertyKind(property.kind - 1));
        entry.offset = index < 0 ? -1 : sheet.GetValueOffset(index);
        entry.elements = index < 0 ? 0u : uint32_t(sheet.GetArraySize(index));
        (index < 0 ? missing : found).push_back(entry);
    }
    if (!missing.empty())
    {
        // As long as the largest batch, so this one sheet is enough for every batch and is passed
        // once, before the loop.
        const uint32_t e = std::min(total, layout.maxInstances);
        ShaderPropertySheet* constant = NewSheet();
        for (const Entry& entry : missing)
        {
            const ShaderPropertySheet::PropertyKind kind = ShaderPropertySheet::PropertyKind(entry.kind - 1);
            const int index = constant->SetArray(entry.name, kind, nullptr, int(e));
            if (index >= 0)
                FillWithValue(WritableValues(*constant) + constant->GetValueOffset(index), e, entry.fallback,
                              GetInstancingElementSize(entry.kind));
        }
        PassShared(device, *constant);
        constant->Release();
    }
    if (total == 0)
        return;

    const bool inverses = (layout.builtinMask & (1u << kInstancingWorldToObject)) != 0;
    for (uint32_t start = 0; start < total; start += layout.maxInstances)
    {
        const uint32_t m = std::min(total - start, layout.maxInstances);
        // The caller's sheet can be passed directly for the first batch alone, as later ones need
        // their elements moved to the front, and then only if each found array holds at least m
        // elements.
        bool sheetCovers = start == 0;
        for (const Entry& entry : found)
            sheetCovers = sheetCovers && entry.elements >= m;
        ShaderPropertySheet* batch = nullptr;
        if (sheetCovers)
        {
            PassShared(device, sheet);
            // The caller's sheet is const, so the inverses go into a sheet of their own, passed
            // after it.
            if (inverses)
                batch = NewSheet();
        }
        else
        {
            batch = NewSheet();
            for (const Entry& entry : found)
            {
                const uint32_t size = GetInstancingElementSize(entry.kind);
                // Null data asks for the array without contents; the copy and the padding below
                // write all m elements.
                const int index = batch->SetArray(
                    entry.name, ShaderPropertySheet::PropertyKind(entry.kind - 1), nullptr, int(m));
                if (index < 0)
                    continue;
                uint8_t* out = WritableValues(*batch) + batch->GetValueOffset(index);
                // With 1200 matrices, a limit of 500 and an array of 700, the second batch copies
                // 200 elements and pads 300, and the third copies none and pads 200.
                const uint32_t available = entry.elements > start ? std::min(entry.elements - start, m) : 0u;
                std::memcpy(out, sheet.GetValueData() + entry.offset + size_t(start) * size,
                            size_t(available) * size);
                FillWithValue(out + size_t(available) * size, m - available, entry.fallback, size);
            }
            if ((layout.builtinMask & (1u << kInstancingObjectToWorld)) != 0)
                batch->SetArray(objectToWorld, ShaderPropertySheet::kMatrix, matrices + start, int(m));
        }
        if (batch != nullptr)
        {
            if (inverses)
            {
                const int index = batch->SetArray(names.builtins[kInstancingWorldToObject].index,
                                                  ShaderPropertySheet::kMatrix, nullptr, int(m));
                if (index >= 0)
                {
                    Matrix4x4f* out =
                        reinterpret_cast<Matrix4x4f*>(WritableValues(*batch) + batch->GetValueOffset(index));
                    // Output is counted from the start of the batch but the matrices from the
                    // start of the whole array, hence start + j.
                    for (uint32_t j = 0; j < m; ++j)
                        out[j] = AffineInverse(matrices[start + j]);
                }
            }
            PassShared(device, *batch);
            batch->Release();
        }
        DrawWithInstances(device, record, range, m, channelMask);
    }
}
