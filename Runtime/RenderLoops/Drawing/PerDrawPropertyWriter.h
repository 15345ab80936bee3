#pragma once

#include "Runtime/RenderLoops/Drawing/DynamicPropertySheet.h"

#include <cstdint>

class GfxDevice;
struct Matrix4x4f;

// Built-in shader values set for the next draws: each goes into the device's built-in block (marking it
// changed) and, appended, into the per-draw sheet that is handed to the device with the draw.
class PerDrawPropertyWriter
{
public:
    PerDrawPropertyWriter() = default;
    PerDrawPropertyWriter(const PerDrawPropertyWriter&) = delete;
    PerDrawPropertyWriter& operator=(const PerDrawPropertyWriter&) = delete;

    void AttachToDevice(GfxDevice& device) { m_Device = &device; }
    GfxDevice& GetDevice() const { return *m_Device; }
    DynamicPropertySheet& GetSheet() { return m_Sheet; }
    // The sheet's values to the device for the next draw; the sheet is then cleared, keeping its memory.
    void ApplyToDevice();

    // Built-in vector, matrix and texture by table index: into the block and the sheet.
    void SetBuiltinVector(int index, const Vector4f& value);
    void SetBuiltinMatrix(int index, const Matrix4x4f& value);
    void SetBuiltinTexture(int index, uint32_t textureID, int32_t dimension);
    // Into the device's block only.
    void SetBuiltinVectorOnDevice(int index, const Vector4f& value);
    void SetBuiltinMatrixOnDevice(int index, const Matrix4x4f& value);
    void SetBuiltinTextureOnDevice(int index, uint32_t textureID, int32_t dimension);

protected:
    GfxDevice* m_Device = nullptr;
    DynamicPropertySheet m_Sheet;
};
