#pragma once

#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

struct Matrix4x4f;

// The per-draw values a drawing job hands the device with each draw: built-in values that change from
// node to node, appended as they are set and cleared, keeping the memory, once the device has them.
class DynamicPropertySheet : public ShaderPropertySheet
{
public:
    enum
    {
        kColor = 1 << 0,
        kAppend = 1 << 1,
    };

    explicit DynamicPropertySheet(MemLabelIdentifier label = kMemTempAlloc) : ShaderPropertySheet(label) {}

    // Flags: kColor converts x, y and z to linear in a linear colour space and marks the value a colour;
    // kAppend adds a new entry without looking for the name first.
    void SetVector(int32_t nameId, const Vector4f& value, int flags);
    bool HasProperties() const { return GetPropertyCount() != 0; }
};
