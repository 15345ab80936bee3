#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"

#include <cstdint>

class GpuProgramParameters;
class ShaderPropertySheet;

// How a pass instances, derived from the constant buffers of its stage programs that hold per-instance
// arrays: how many instances one draw takes, which built-in arrays it reads, and the kind of every other
// property it reads (an array per instance, or one ordinary value).
struct InstancingLayout
{
    enum Kind : int32_t
    {
        kValue = 0,
        kFloatArray = 1,
        kVectorArray = 2,
        kMatrixArray = 3,
    };
    struct Property
    {
        int32_t name;
        int32_t kind;
    };
    enum
    {
        kStageCount = 6
    };

    InstancingLayout();

    // Rebuilt from the stages' parameters; null stages are skipped. The caller sets the fallback sheet.
    void Build(const GpuProgramParameters* const stages[kStageCount]);
    void Clear();
    // A renderer's own sheet may join an instanced batch: only single floats, vectors and matrices, each
    // of the kind the pass reads as a per-instance array, or not read at all.
    bool IsSheetCompatible(const ShaderPropertySheet& sheet) const;
    // The entry of that name, or null.
    const Property* FindProperty(int32_t name) const;

    // 0: the pass does not instance.
    uint32_t maxInstances;
    uint32_t builtinMask;
    // Values no renderer sheet supplies come from here (the material's sheet).
    const ShaderPropertySheet* fallbackSheet;
    // Sorted by name, one entry per name.
    dynamic_array<Property> properties;
    uint32_t arrayCount;
    uint32_t bytesPerInstance;
};

// Bytes of one element of a per-instance array of the kind (1 float, 2 vector, 3 matrix).
uint32_t GetInstancingElementSize(int32_t kind);

// A new sheet (one reference, temporary job memory) with an array of n elements for every per-instance
// array of the layout: the layout's own in order, then the built-ins in bit order.
ShaderPropertySheet* CreateInstancingSheet(const InstancingLayout& layout, uint32_t n);
