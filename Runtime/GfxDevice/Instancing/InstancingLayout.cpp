/*
 * Works out from a pass's shader parameters which properties are per-instance arrays, how many
 * instances one draw can take and how many bytes each needs. Build gathers arrays first, totals
 * them, then adds the ordinary values to the same name-sorted list. FindProperty searches that
 * list, and IsSheetCompatible uses it to decide whether a renderer's sheet may join a batch.
 * CreateInstancingSheet turns the totals into reservations and the entries into arrays. Layout
 * kinds lie one above the matching sheet kinds, hence the steps of one between them.
 */
#include "Runtime/GfxDevice/Instancing/InstancingLayout.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/GfxDevice/Instancing/InstancingPropertyNames.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

#include <algorithm>

namespace
{
// Indexed by array kind minus one; kValue has no entry here.
const uint32_t kElementSizes[3] = {4, 16, 64};
// This table and the next are indexed by built-in bit, so both must follow the order of
// InstancingBuiltinArray.
const uint32_t kBuiltinSizes[kInstancingBuiltinCount] = {4, 16, 16, 64, 64};
const ShaderPropertySheet::PropertyKind kBuiltinKinds[kInstancingBuiltinCount] = {
    ShaderPropertySheet::kFloat, ShaderPropertySheet::kVector, ShaderPropertySheet::kVector,
    ShaderPropertySheet::kMatrix, ShaderPropertySheet::kMatrix};

int32_t ArrayKindOf(const ValueParameter& param)
{
    if ((param.flags & ValueParameter::kMatrix) != 0)
        return InstancingLayout::kMatrixArray;
    // Two, three and four columns alike count as a vector and take 16 bytes.
    return param.columnCount == 1 ? InstancingLayout::kFloatArray : InstancingLayout::kVectorArray;
}

// Stable, so that of several entries of one name the first appended stays.
void SortAndDropDuplicates(dynamic_array<InstancingLayout::Property>& list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const InstancingLayout::Property& a, const InstancingLayout::Property& b)
                     { return a.name < b.name; });
    // Compacts in place: names 3, 5, 5, 8 become 3, 5, 8. The write position never passes the read
    // position, so no unread entry is overwritten.
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (kept != 0 && list[kept - 1].name == list[i].name)
            continue;
        list[kept++] = list[i];
    }
    list.resize_uninitialized(kept);
}

void AppendValues(dynamic_array<InstancingLayout::Property>& list,
                  const dynamic_array<ValueParameter>& params)
{
    for (const ValueParameter& param : params)
        list.push_back(InstancingLayout::Property{param.name, InstancingLayout::kValue});
}
} // namespace

InstancingLayout::InstancingLayout()
    : maxInstances(0), builtinMask(0), fallbackSheet(nullptr), properties(kMemShader), arrayCount(0),
      bytesPerInstance(0)
{
}

void InstancingLayout::Clear()
{
    maxInstances = 0;
    builtinMask = 0;
    fallbackSheet = nullptr;
    arrayCount = 0;
    bytesPerInstance = 0;
    properties.clear();
}

// The order of steps matters: the totals are taken while the list holds arrays alone, and ordinary
// values join afterwards.
void InstancingLayout::Build(const GpuProgramParameters* const stages[kStageCount])
{
    Clear();
    for (int stage = 0; stage < kStageCount; ++stage)
    {
        if (stages[stage] == nullptr)
            continue;
        for (const ConstantBuffer& buffer : stages[stage]->GetConstantBuffers())
        {
            if (buffer.kind != ConstantBuffer::kInstancing)
                continue;
            for (const ValueParameter& param : buffer.parameters)
            {
                if (param.arraySize <= 0)
                    continue;
                const uint32_t size = uint32_t(param.arraySize);
                // The smallest array sets the limit, so no draw indexes past the end of another:
                // sizes 500 and 250 give 250.
                maxInstances = maxInstances == 0 ? size : std::min(maxInstances, size);
                const int builtin = FindInstancingBuiltin(param.name);
                if (builtin >= 0)
                    builtinMask |= 1u << builtin;
                else
                    properties.push_back(Property{param.name, ArrayKindOf(param)});
            }
        }
    }
    // Without a per-instance array the property list stays empty too, as ordinary values are not
    // collected.
    if (maxInstances == 0)
        return;

    // Duplicates go before counting, so an array read by two stages is counted once.
    SortAndDropDuplicates(properties);
    arrayCount = uint32_t(properties.size());
    // Each entry is still an array here; a kValue entry would index the table at -1. One float,
    // one vector and the object-to-world matrix come to 4 + 16 + 64 = 84 bytes.
    for (const Property& property : properties)
        bytesPerInstance += kElementSizes[property.kind - 1];
    for (int bit = 0; bit < kInstancingBuiltinCount; ++bit)
    {
        if ((builtinMask & (1u << bit)) != 0)
        {
            ++arrayCount;
            bytesPerInstance += kBuiltinSizes[bit];
        }
    }

    // Names the programs read as ordinary values; a name that is also an array keeps its array entry.
    for (int stage = 0; stage < kStageCount; ++stage)
    {
        if (stages[stage] == nullptr)
            continue;
        AppendValues(properties, stages[stage]->GetValueParams());
        for (const ConstantBuffer& buffer : stages[stage]->GetConstantBuffers())
        {
            if (buffer.kind != ConstantBuffer::kInstancing)
                AppendValues(properties, buffer.parameters);
        }
    }
    // Arrays were in the list before the values, so the stable sort keeps them ahead of a value of
    // the same name.
    SortAndDropDuplicates(properties);
}

// Binary search, valid only while the list is sorted. The bound may be the next larger name, hence
// the final comparison.
const InstancingLayout::Property* InstancingLayout::FindProperty(int32_t name) const
{
    const Property* found = std::lower_bound(properties.begin(), properties.end(), name,
                                             [](const Property& p, int32_t n) { return p.name < n; });
    return found != properties.end() && found->name == name ? found : nullptr;
}

bool InstancingLayout::IsSheetCompatible(const ShaderPropertySheet& sheet) const
{
    // Rejects the sheet when its buffer range ends beyond the start of its texture range.
    if (sheet.GetRangeEnd(ShaderPropertySheet::kBuffer) > sheet.GetRangeStart(ShaderPropertySheet::kTexture))
        return false;
    for (int kind = ShaderPropertySheet::kFloat; kind <= ShaderPropertySheet::kMatrix; ++kind)
    {
        const ShaderPropertySheet::PropertyKind sheetKind = ShaderPropertySheet::PropertyKind(kind);
        for (int i = sheet.GetRangeStart(sheetKind), end = sheet.GetRangeEnd(sheetKind); i < end; ++i)
        {
            if (sheet.GetArraySize(i) != 1)
                return false;
            const Property* entry = FindProperty(sheet.GetName(i));
            // An ordinary value has kind 0 and never equals kind + 1, so a sheet that sets a name
            // the pass reads as a plain value is refused. A name not in the list is accepted.
            if (entry != nullptr && entry->kind != kind + 1)
                return false;
        }
    }
    return true;
}

uint32_t GetInstancingElementSize(int32_t kind)
{
    return kind >= 1 && kind <= 3 ? kElementSizes[kind - 1] : 0;
}

ShaderPropertySheet* CreateInstancingSheet(const InstancingLayout& layout, uint32_t n)
{
    void* storage = AllocateWithLabel(sizeof(ShaderPropertySheet), 16, kMemTempJobAlloc);
    ShaderPropertySheet* sheet = new (storage) ShaderPropertySheet(kMemTempJobAlloc);
    sheet->ReserveProperties(layout.arrayCount);
    // Widened before multiplying, so that a large count cannot overflow 32 bits. At 84 bytes per
    // instance, 10 instances reserve 840 bytes.
    sheet->ReserveValues(size_t(n) * layout.bytesPerInstance);
    for (const InstancingLayout::Property& property : layout.properties)
    {
        if (property.kind != InstancingLayout::kValue)
            sheet->AddProperty(property.name, ShaderPropertySheet::PropertyKind(property.kind - 1), int(n));
    }
    const InstancingPropertyNames& names = GetInstancingPropertyNames();
    for (int bit = 0; bit < kInstancingBuiltinCount; ++bit)
    {
        if ((layout.builtinMask & (1u << bit)) != 0)
            sheet->AddProperty(names.builtins[bit].index, kBuiltinKinds[bit], int(n));
    }
    return sheet;
}
