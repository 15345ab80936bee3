/*
 * Draws textured quads through the device's immediate mode, either with a pass the caller has
 * applied or with a material's pass over the whole target. BlitWithMaterial saves the matrices,
 * sets a unit projection, applies the pass and hands the resulting channels to DrawImmediateQuad.
 */
#include "Runtime/Textures/Utilities/ImmediateQuad.h"

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <algorithm>

void DrawImmediateQuad(GfxDevice& device, const Rectf& rect, const Rectf& uv, const ColorRGBA& color,
                       int channels)
{
    device.ImmediateBegin(kPrimitiveQuads, channels);
    device.ImmediateColor(color.r, color.g, color.b, color.a);
    // Texture coordinates come before their vertex, because in immediate mode a vertex takes the
    // values set ahead of it.
    device.ImmediateTexCoordAll(uv.x, uv.y, 0.0f);
    device.ImmediateVertex(rect.x, rect.y, 0.1f);
    device.ImmediateTexCoordAll(uv.x, uv.y + uv.height, 0.0f);
    device.ImmediateVertex(rect.x, rect.y + rect.height, 0.1f);
    device.ImmediateTexCoordAll(uv.x + uv.width, uv.y + uv.height, 0.0f);
    device.ImmediateVertex(rect.x + rect.width, rect.y + rect.height, 0.1f);
    device.ImmediateTexCoordAll(uv.x + uv.width, uv.y, 0.0f);
    device.ImmediateVertex(rect.x + rect.width, rect.y, 0.1f);
    device.ImmediateEnd();
}

void BlitWithMaterial(Material& material, int pass)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = CurrentGfxDevice();
    // Taken before the matrices below change, as it holds the ones to put back.
    DeviceMatricesState saved(device);
    SetUnitOrthoProjection(device, -1.0f, 100.0f);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetWorldMatrix(identity);
    int channels = 0;
    if (ShaderPassContext* context = GetDefaultPassContext())
    {
        Shader* shader = material.GetShader();
        channels =
            material.SetPass(pass, *context, shader != nullptr ? shader->GetActiveSubShaderIndex() : 0);
    }
    // Without a pass context channels stays 0 and the quad is still drawn; a negative answer from
    // SetPass is raised to 0.
    DrawImmediateQuad(device, Rectf(0, 0, 1, 1), Rectf(0, 0, 1, 1), ColorRGBA(1, 1, 1, 1),
                      std::max(channels, 0));
}
