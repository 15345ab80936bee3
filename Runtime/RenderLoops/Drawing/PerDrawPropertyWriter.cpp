/*
 * Writes a built-in value twice, at once into the device's block and as an appended sheet entry,
 * until ApplyToDevice hands the sheet over and empties it. The OnDevice variants leave the sheet
 * alone. AttachToDevice has to come first, because the device pointer starts null.
 */
#include "Runtime/RenderLoops/Drawing/PerDrawPropertyWriter.h"

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"

void PerDrawPropertyWriter::ApplyToDevice()
{
    m_Device->SetShaderPropertiesCopied(m_Sheet);
    // Entries are appended without a search, so any left here would pile up as duplicates with the
    // next draw's values.
    m_Sheet.Clear(true);
}

void PerDrawPropertyWriter::SetBuiltinVectorOnDevice(int index, const Vector4f& value)
{
    m_Device->SetBuiltinVector(index, BuiltinVector{value.x, value.y, value.z, value.w});
}

void PerDrawPropertyWriter::SetBuiltinMatrixOnDevice(int index, const Matrix4x4f& value)
{
    m_Device->SetBuiltinMatrix(index, value);
}

void PerDrawPropertyWriter::SetBuiltinTextureOnDevice(int index, uint32_t textureID, int32_t dimension)
{
    m_Device->SetBuiltinTexture(index, BuiltinTextureValue{textureID, {dimension, 0, 0, 0}});
}

void PerDrawPropertyWriter::SetBuiltinVector(int index, const Vector4f& value)
{
    SetBuiltinVectorOnDevice(index, value);
    // The sheet entry's name id is the table index ORed with a tag for its kind.
    m_Sheet.SetVector(int32_t(kBuiltinVectorTag | uint32_t(index)), value, DynamicPropertySheet::kAppend);
}

void PerDrawPropertyWriter::SetBuiltinMatrix(int index, const Matrix4x4f& value)
{
    SetBuiltinMatrixOnDevice(index, value);
    m_Sheet.SetMatrix(int32_t(kBuiltinMatrixTag | uint32_t(index)), value, ShaderPropertySheet::kOptionNoSearch);
}

void PerDrawPropertyWriter::SetBuiltinTexture(int index, uint32_t textureID, int32_t dimension)
{
    SetBuiltinTextureOnDevice(index, textureID, dimension);
    m_Sheet.SetTextureByID(int32_t(kBuiltinTexTag | uint32_t(index)), int32_t(textureID), dimension, 0);
}
