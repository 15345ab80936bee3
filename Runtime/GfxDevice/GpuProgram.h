#pragma once

#include "Runtime/Core/Memory/MemoryLabels.h"

// A program the device made from shader source; each back end derives its own. The device deletes it
// through this destructor.
class GpuProgram
{
public:
    explicit GpuProgram(MemLabelIdentifier label) : m_MemLabel(label) {}
    virtual ~GpuProgram() = default;
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;

    MemLabelIdentifier GetMemoryLabel() const { return m_MemLabel; }

private:
    MemLabelIdentifier m_MemLabel;
};
