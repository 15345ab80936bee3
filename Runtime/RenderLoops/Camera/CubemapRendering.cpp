/*
 * Renders a camera's surroundings as square 90 degree views and stores them in the faces of a
 * cube. RenderToCubemap checks the target, then takes one temporary from the pool and reuses it
 * for each requested face: it sets the face's view matrix, renders the scene through the
 * scriptable pipeline or the built-in loop, and moves the pixels on before the next face
 * overwrites them. A cube render texture receives them by a draw, a cubemap texture by a pixel
 * read. Camera and device state are saved before the loop and put back after it.
 */
#include "Runtime/RenderLoops/Camera/CubemapRendering.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Renderers/IntermediateRenderer.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/RenderLoops/Camera/CameraRenderListRendering.h"
#include "Runtime/RenderLoops/Camera/CameraRendering.h"
#include "Runtime/RenderLoops/Camera/CameraStacks.h"
#include "Runtime/RenderLoops/Camera/CopyBlits.h"
#include "Runtime/RenderLoops/Camera/GraphicsBlit.h"
#include "Runtime/RenderLoops/Culling/CameraCulling.h"
#include "Runtime/RenderLoops/Culling/CullResults.h"
#include "Runtime/RenderLoops/Pipeline/ScriptableRenderContext.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/Cubemap/Cubemap.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"

#include <algorithm>

namespace
{
struct CubeFaceRotations
{
    Matrix4x4f faces[6];
    CubeFaceRotations()
    {
        // Each triple is one view axis in world terms, and the view looks along its negative z.
        // For face 0 the direction +X, (1, 0, 0), becomes (0, 0, -1), straight ahead, while world
        // up (0, 1, 0) becomes (0, -1, 0), so the picture stands on its head in view terms.
        static const float kRows[6][3][3] = {
            {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
            {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},   {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
            {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
        };
        for (int i = 0; i < 6; ++i)
        {
            const float(&r)[3][3] = kRows[i];
            faces[i].SetBasisTransposed(Vector3f(r[0][0], r[0][1], r[0][2]), Vector3f(r[1][0], r[1][1], r[1][2]),
                                        Vector3f(r[2][0], r[2][1], r[2][2]));
        }
    }
};
const CubeFaceRotations s_FaceRotations;

// What the faces' renders change on the camera and put back afterwards.
struct SavedCubeCamera
{
    int32_t renderingPath;
    float fieldOfView;
    float aspect;
    bool implicitAspect;
    RenderTexture* target;
};

void ReportNoTemporary(const Camera& camera)
{
    LogReport(kLogModeError, camera.GetInstanceID(),
              "Error while rendering to cubemap - failed to get temporary render texture");
}

// The face's pixels into the cubemap texture; a supersampled render goes down to the face's size first.
void ReadFaceIntoCubemap(Camera& camera, Cubemap& cubemap, RenderTexture& rendered, int face, int size,
                         int multiplier)
{
    TemporaryRenderTexturePool& pool = *GetTemporaryRenderTexturePool();
    RenderTexture* source = &rendered;
    RenderTexture* reduced = nullptr;
    if (multiplier >= 2)
    {
        // The reduced texture has the face's own size and a single sample. With size 128 and
        // multiplier 2, a 256x256 render shrinks to 128x128, so the size by size block read below
        // covers the whole view and not a quarter of it.
        reduced = pool.GetTempBuffer(size, size, 0, rendered.GetDesc().colorFormat, 0, 0, 1);
        if (reduced == nullptr)
        {
            ReportNoTemporary(camera);
            return;
        }
        BlitOrCopy(&rendered, reduced);
        source = reduced;
    }
    // ReadPixels takes its pixels from the active render texture, so the source has to be bound
    // first.
    RenderTexture::SetActive(source, 0, -1, 0, 0);
    cubemap.ReadPixels(face, 0, 0, size, size, 0, 0, 0);
    if (reduced != nullptr)
        pool.ReleaseTempBuffer(reduced);
}

void CopyFaceIntoCubeTexture(ShaderPassContext& passContext, RenderTexture& rendered, RenderTexture& cube, int face)
{
    Material* copy = GetBlitCopyMaterial(false);
    if (copy == nullptr)
        return;
    // The draw below is not told which face to fill; this binding decides it.
    RenderTexture::SetActive(&cube, 0, face, 0, 0);
    BlitWithCopyMaterial(passContext, &rendered, &cube, *copy, -1, 0, 0, Vector2f(1, 1), Vector2f(0, 0));
}
} // namespace

const Matrix4x4f& GetCubemapFaceRotation(int face)
{
    // An index out of range is clamped: -1 gives face 0 and 7 gives face 5. The reference points
    // into a static table, so the caller has nothing to release.
    return s_FaceRotations.faces[std::clamp(face, 0, 5)];
}

bool RenderToCubemap(Camera& camera, Texture* target, uint32_t faceMask, CullingCallback cullCallback,
                     void* cullCallbackUserData, int sizeMultiplier)
{
    GfxDevice& device = CurrentGfxDevice();
    int32_t format = device.GetDefaultRenderTextureFormat();
    // At most one of these two pointers is set, and the rest of the function tells the kinds of
    // target apart by them. A null target or a texture of another type leaves both null and ends
    // in the last error branch.
    Cubemap* cubemap = target != nullptr && target->Is<Cubemap>() ? static_cast<Cubemap*>(target) : nullptr;
    RenderTexture* cube =
        target != nullptr && target->Is<RenderTexture>() ? static_cast<RenderTexture*>(target) : nullptr;
    if (cubemap != nullptr)
    {
        if (!cubemap->IsReadable())
        {
            LogReport(kLogModeError, camera.GetInstanceID(),
                      "Unable to render to cubemap, make sure it's marked as'Readable'");
            return false;
        }
        // The format of the actual pixel data decides when there is data; the cubemap's declared
        // format stands in otherwise.
        const TextureFormat textureFormat =
            cubemap->GetTextureData() != nullptr ? cubemap->GetTextureData()->GetFormat() : cubemap->GetTextureFormat();
        if (!IsReadPixelsFormatSupported(textureFormat, device.GetRenderer()))
        {
            LogReport(kLogModeError, camera.GetInstanceID(),
                      "Unsupported texture format to render to cubemap - needs to be RGBA32, ARGB32, RGB24, "
                      "RGBAFloat or RGBAHalf");
            return false;
        }
    }
    else if (cube != nullptr)
    {
        if (cube->GetDimension() != kTexDimCUBE)
        {
            LogReport(kLogModeError, camera.GetInstanceID(), "Render texture must be a cubemap");
            return false;
        }
        format = cube->GetDesc().colorFormat;
    }
    else
    {
        LogReport(kLogModeError, camera.GetInstanceID(), "A valid Cubemap texture or render texture must be provided");
        return false;
    }
    if (!GetGraphicsCaps().hasCubeRenderTextures)
        return false;

    DeviceFrameScope frame(device);
    if (!device.IsValidState())
        return false;
    PreRenderUpdate();

    const int size = target->GetDataWidth();
    // A multiplier of 0 or less counts as 1, so the render is never smaller than the face.
    const int multiplier = std::max(sizeMultiplier, 1);
    TemporaryRenderTexturePool& pool = *GetTemporaryRenderTexturePool();
    const int antiAliasing = cube != nullptr ? cube->GetDesc().antiAliasing : 1;
    // The faces are written as the cube stores them: a linear cube gets linear faces.
    const int readWrite = cube != nullptr && (cube->GetDesc().flags & kRTFlagSRGB) == 0 ? 1 : 0;
    // A cube render texture with 4 samples gets a 4-sample temporary in its own colour format; a
    // cubemap texture gets one sample in the device's default format.
    RenderTexture* rendered = pool.GetTempBuffer(multiplier * size, multiplier * size, 2, format, 0, readWrite,
                                                 uint64_t(antiAliasing));
    if (rendered == nullptr)
    {
        ReportNoTemporary(camera);
        return false;
    }

    ShaderPassContext& passContext = *GetDefaultPassContext();
    SavedDeviceState savedDevice;
    SaveDeviceState(savedDevice, passContext);
    // Taken before SetTargetTexture below, which would otherwise replace the very target that has
    // to be put back.
    SavedCubeCamera saved = {camera.GetRenderingPath(), camera.GetFieldOfView(), camera.GetAspect(),
                             camera.IsAspectImplicit(), camera.GetTargetTexture()};
    camera.SetTargetTexture(rendered);
    {
        CameraRenderScope scope(camera);
        // A 90 degree view with aspect 1 covers exactly one side of a cube around the camera, so
        // neighbouring faces meet at their edges without gap or overlap.
        camera.SetFieldOfView(90.0f);
        camera.SetAspect(1.0f);
        // The legacy paths have no cube face variant; deferred shading and forward stay.
        const int32_t path = GetRenderingPath(camera);
        if (path == Camera::kRenderingPathVertexLit || path == Camera::kRenderingPathLegacyDeferred)
            camera.SetRenderingPath(Camera::kRenderingPathForward);

        Matrix4x4f translation;
        translation.SetTranslate(-camera.GetPosition());
        if (cube != nullptr)
            cube->EnsureCreated();
        for (int face = 0; face < 6; ++face)
        {
            // Mask 5 (binary 101) renders faces 0 and 2. Bits above bit 5 have no effect, and mask
            // 0 renders no face yet still returns true.
            if ((faceMask & (1u << face)) == 0)
                continue;
            camera.SetCurrentTargetTexture(rendered);
            // The move to the camera's position is applied first and the rotation second. For a
            // camera at (5, 0, 0) and face 0, the point (7, 0, 0) moves to (2, 0, 0) and then
            // turns to (0, 0, -2), two units ahead.
            Matrix4x4f worldToCamera = GetCubemapFaceRotation(face);
            worldToCamera *= translation;
            camera.SetWorldToCameraMatrix(worldToCamera);
            // The face rotations mirror the view; each render puts the culling back when it ends.
            device.SetUserBackfaceMode(true);
            if (IsScriptableRenderPipelineActive())
                RenderWithPipeline(camera, passContext);
            else
            {
                // Fresh results for each face, since each looks another way and sees other
                // objects. The callback has to be in the parameters before the culling runs.
                CullResults results;
                results.parameters.cullCallback = cullCallback;
                results.parameters.cullCallbackUserData = cullCallbackUserData;
                CullWithReplacement(camera, nullptr, core::string(kMemTempAlloc), results);
                UpdateCameraVelocity(camera);
                RenderWithCullResults(camera, results, passContext, nullptr,
                                      kCameraRenderStandalone | kCameraRenderSetViewport, nullptr, nullptr);
                ClearIntermediateRendererList(camera.GetIntermediateRenderers());
            }
            if (cube != nullptr)
                CopyFaceIntoCubeTexture(passContext, *rendered, *cube, face);
            else
                ReadFaceIntoCubemap(camera, *cubemap, *rendered, face, size, multiplier);
        }

        camera.ResetWorldToCameraMatrix();
        camera.SetRenderingPath(saved.renderingPath);
        camera.SetFieldOfView(saved.fieldOfView);
        // An implicit aspect is reset and not set to the saved number, which would turn it into an
        // explicit one.
        if (saved.implicitAspect)
            camera.ResetAspect();
        else
            camera.SetAspect(saved.aspect);
        camera.SetTargetTexture(saved.target);
        RestoreDeviceState(savedDevice, passContext);
        device.SetUserBackfaceMode(false);
        pool.ReleaseTempBuffer(rendered);
    }
    if (cubemap != nullptr)
    {
        // Runs once, after the loop: the colour space is set without an apply of its own because
        // the Apply that follows covers it together with the faces read above.
        cubemap->SetStoredColorSpaceNoApply(1);
        cubemap->Apply(true, false);
    }
    return true;
}
