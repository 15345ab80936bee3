/*
 * Renders a skybox material six times, once for each cube face, and hands each read-back image to
 * StoreEnvironmentFace. It borrows the device in whatever state it finds it: frame, target,
 * matrices, winding and two light parameters are saved or noted first and put back at the end. The
 * format of the temporary target decides the image format, and its encoding decides how the values
 * are converted.
 */
#include "Runtime/GI/Inputs/GISkyboxCube.h"

#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Math/CubemapFaceAxes.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GI/Inputs/GIEnvironmentInputs.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Images/TextureFormat.h"
#include "Runtime/RenderLoops/Skybox/Skybox.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLab/SubShader.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"

#include <cstring>

namespace
{
// The six-pass skybox's pass for each cube face (its passes run +Z, -Z, +X, -X, +Y, -Y).
const int kFacePass[6] = {2, 3, 4, 5, 0, 1};

// Gives 0 when the shader or its subshaders are missing, which makes the caller choose the sphere
// path.
int PassCount(Material& material)
{
    Shader* shader = material.GetShader();
    ShaderLab::RuntimeShader* runtime = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    return runtime != nullptr && runtime->GetSubShaderCount() != 0 ? runtime->GetActiveSubShader().GetPassCount() : 0;
}

// Swaps rows from the outside in through one spare row. With an odd height the middle row stays
// put: height 5 swaps rows 0 and 4, then 1 and 3.
void FlipRows(ImageReference& image)
{
    dynamic_array<uint8_t> row(kMemTempAlloc);
    row.resize_uninitialized(size_t(image.rowBytes));
    for (int32_t y = 0; y < image.height / 2; ++y)
    {
        uint8_t* top = image.GetRowPtr(y);
        uint8_t* bottom = image.GetRowPtr(image.height - 1 - y);
        std::memcpy(row.data(), top, row.size());
        std::memcpy(top, bottom, row.size());
        std::memcpy(bottom, row.data(), row.size());
    }
}
} // namespace

bool RenderSkyboxIntoCube(Material& skybox, float multiplier, const Vector3f& sunDirection, uint32_t resolution,
                          float* buffer)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    if (device == nullptr || pool == nullptr || buffer == nullptr || resolution == 0)
        return false;
    // Only a frame begun here is ended here. Each return below this point has to honour that, or
    // the caller's frame would be closed or this one left open.
    const bool beganFrame = !device->IsInsideFrame();
    if (beganFrame)
        device->BeginFrame();
    if (!device->IsValidState())
    {
        if (beganFrame)
            device->EndFrame();
        return false;
    }
    const int32_t r = int32_t(resolution);
    const GraphicsCaps& caps = GetGraphicsCaps();
    bool floating = caps.supportsRenderTextureFormat[kRTFormatARGBHalf] != 0;
    // Half floats keep values above 1. The byte target is the fallback both when the format is
    // unsupported and when the pool has no such buffer to give.
    RenderTexture* target = floating ? pool->GetTempBuffer(r, r, 1, kRTFormatARGBHalf, 0, 0, 1) : nullptr;
    if (target == nullptr)
    {
        floating = false;
        target = pool->GetTempBuffer(r, r, 1, kRTFormatARGB32, 0, 0, 1);
    }
    if (target == nullptr)
    {
        if (beganFrame)
            device->EndFrame();
        return false;
    }

    // No line below sets the matrices back by hand, so this object has to stay in scope across the
    // drawing.
    DeviceMatricesState matrices(*device);
    // An index that stays at -1 means the parameter was not found; reading, setting and restoring
    // it are then skipped.
    int lightPosition = -1;
    int lightColor = -1;
    FindBuiltinVectorParam("_WorldSpaceLightPos0", &lightPosition);
    FindBuiltinVectorParam("_LightColor0", &lightColor);
    const BuiltinVector previousPosition = lightPosition >= 0 ? device->GetBuiltinVector(lightPosition) : BuiltinVector{};
    const BuiltinVector previousColor = lightColor >= 0 ? device->GetBuiltinVector(lightColor) : BuiltinVector{};
    GfxDeviceState saved;
    // Taken before the winding is changed, because the old backface mode is restored from it.
    device->SaveBuiltinState(saved);
    RenderTexture* previousTarget = RenderTexture::GetActive();
    const int previousMip = device->GetActiveRenderTargetMip();
    const int previousFace = device->GetActiveRenderTargetFace();
    const int previousSlice = device->GetActiveRenderTargetSlice();

    RenderTexture::SetActive(target, 0, -1, 0, 0);
    // The cube is seen from inside: the winding flips.
    device->SetUserBackfaceMode(true);
    Matrix4x4f projection;
    // A 90 degree view with aspect 1 covers exactly one cube face, so the six views meet without
    // gap or overlap.
    projection.SetPerspective(90.0f, 1.0f, 0.1f, 10.0f);
    device->SetProjectionMatrix(projection);
    Matrix4x4f identity;
    identity.SetIdentity();
    device->SetWorldMatrix(identity);
    // The zero in w marks a direction and not a position. The light colour below is set to black,
    // so a skybox that reads it gets no light colour from earlier rendering.
    if (lightPosition >= 0)
        device->SetBuiltinVector(lightPosition, BuiltinVector{sunDirection.x, sunDirection.y, sunDirection.z, 0});
    if (lightColor >= 0)
        device->SetBuiltinVector(lightColor, BuiltinVector{0, 0, 0, 0});

    // Tells StoreEnvironmentFace whether the texels already carry the gamma curve. If not, it
    // encodes them before applying the multiplier.
    const bool gammaEncoded = (target->GetDesc().flags & kRTFlagSRGB) != 0 || GetActiveColorSpace() == 0;
    const bool sixPasses = PassCount(skybox) == 6;
    // Reused for each face. Its two possible formats are the two that StoreEnvironmentFace
    // accepts; another one would leave the cube unwritten without an error.
    Image image(r, r, floating ? kTexFormatARGBFloat : kTexFormatARGB32);
    for (int32_t face = 0; face < 6; ++face)
    {
        Matrix4x4f view;
        // The view has rotation only, so the camera sits at the origin for each face.
        view.SetBasisTransposed(kCubemapFaceAxes[face][0], kCubemapFaceAxes[face][1], kCubemapFaceAxes[face][2]);
        device->SetViewMatrix(view);
        device->Clear(kGfxClearAll, ColorRGBA(0, 0, 0, 0), 1.0f, 0);
        if (sixPasses)
            DrawSkyboxFace(skybox, kFacePass[face]);
        else
            DrawSkyboxSphere(skybox);
        // A face that cannot be read stays black, as one the skybox failed to draw.
        if (!device->ReadbackImage(image, 0, 0, r, r, 0, 0))
            std::memset(image.data, 0, size_t(image.rowBytes) * size_t(r));
        // Where texture rows start at the top, the image is turned over so that the cube has the
        // same row order on each platform.
        if (caps.usesTexcoordsFromTop)
            FlipRows(image);
        StoreEnvironmentFace(buffer, multiplier, image, face, gammaEncoded);
    }

    device->SetUserBackfaceMode(saved.userBackfaceMode);
    // The caller's target becomes active again before the temporary one goes back to the pool, so
    // a released texture is not left bound.
    RenderTexture::SetActive(previousTarget, previousMip, previousFace, previousSlice, 0);
    if (lightPosition >= 0)
        device->SetBuiltinVector(lightPosition, previousPosition);
    if (lightColor >= 0)
        device->SetBuiltinVector(lightColor, previousColor);
    pool->ReleaseTempBuffer(target);
    if (beganFrame)
        device->EndFrame();
    return true;
}
