/*
 * Copies the current render target into textures from the temporary pool, so that shader passes
 * can read what has been drawn so far. GrabPassImmediate takes a texture, copies and binds in one
 * go. PrepareGrabPass instead takes the texture and files a record, and GrabPassPrepared later
 * copies and binds from it, so both need the same record map. The two routes share the list of
 * named textures and the single unnamed one, which are held until ReleaseGrabTextures gives them
 * back or ForgetGrabTextures drops them.
 */
#include "Runtime/RenderLoops/GrabPass/GrabPasses.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/ShaderProperties/ShaderPropertySheetMap.h"
#include "Runtime/Shaders/ShaderLab/Pass.h"
#include "Runtime/Shaders/ShaderLab/ShaderLabRuntime.h"
#include "Runtime/Textures/Base/GLTextureSettings.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"

namespace ShaderLab
{
namespace
{
const char* const kGrabTextureName = "GrabPass Temp";

// A pool texture held under a property name. GetGrabTexture looks for the name before adding an
// entry, so a name is listed once.
struct NamedGrab
{
    int32_t name;
    RenderTexture* texture;
};

// The texture of the latest unnamed grab, kept so that the next one can return it to the pool.
RenderTexture* s_UnnamedGrab = nullptr;
dynamic_array<NamedGrab>* s_NamedGrabs = nullptr;

// Makes the list on first use. ReleaseGrabTextures and ForgetGrabTextures test the pointer
// instead, so they do not create a list just to empty it.
dynamic_array<NamedGrab>& NamedGrabs()
{
    if (s_NamedGrabs == nullptr)
        s_NamedGrabs = PLIMO_NEW(dynamic_array<NamedGrab>, kMemShader)(kMemShader);
    return *s_NamedGrabs;
}

// The list's storage goes when the runtime ends.
void DestroyNamedGrabs(void*)
{
    if (s_NamedGrabs != nullptr)
        PLIMO_DELETE(s_NamedGrabs, kMemShader);
    // Null again, so that a later grab would make a new list instead of using the freed one.
    s_NamedGrabs = nullptr;
}
RegisterRuntimeInitializeAndCleanup s_NamedGrabsCleanup(nullptr, &DestroyNamedGrabs);

ShaderPropertySheet::TexturePropertyNames GrabNames(int32_t name)
{
    return ShaderPropertySheet::TexturePropertyNames(name);
}

// Turns -1, the mark of an unnamed grab, into the default texture name and passes other values
// through. Preparing and replaying both resolve names here, so they arrive at the same record key.
int32_t ResolveGrabName(int32_t passGrabName, bool* unnamed)
{
    *unnamed = passGrabName == -1;
    return *unnamed ? GetDefaultGrabTextureName().index : passGrabName;
}

RenderTexture* TakeGrabTexture(TemporaryRenderTexturePool& pool, const RectInt& rect, int format)
{
    RenderTexture* texture = pool.GetTempBuffer(rect.width, rect.height, 0, format, 0, 0, 1);
    if (texture != nullptr)
        texture->SetName(kGrabTextureName);
    return texture;
}

RenderSurfaceBase* GrabSurfaceOf(const RenderTexture& texture)
{
    // A multisampled texture gives its resolved surface when it has one; without one, or without
    // multisampling, the colour surface is used.
    return texture.GetDesc().antiAliasing > 1 && texture.GetResolvedColorSurface() != nullptr
               ? texture.GetResolvedColorSurface()
               : texture.GetColorSurface();
}
} // namespace

RectInt GetGrabRect(const Camera& camera)
{
    if (RenderTexture* active = RenderTexture::GetActive(0))
        return {0, 0, active->GetDataWidth(), active->GetDataHeight()};
    return RoundRectToIntRect(camera.GetPixelRect());
}

RenderTexture* GetGrabTexture(const Camera& camera, int32_t grabName, bool unnamed, bool grabNow, bool* reused)
{
    const RectInt rect = GetGrabRect(camera);
    *reused = false;
    const int format = GetCameraRenderTextureFormat(camera.GetHDR());
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    if (pool == nullptr)
        return nullptr;
    RenderTexture* texture = nullptr;
    if (unnamed)
    {
        // The old texture goes back before the new one is taken, so the pool can hand the same one
        // out again.
        if (s_UnnamedGrab != nullptr)
            pool->ReleaseTempBuffer(s_UnnamedGrab);
        s_UnnamedGrab = nullptr;
        texture = TakeGrabTexture(*pool, rect, format);
        s_UnnamedGrab = texture;
    }
    else
    {
        for (const NamedGrab& grab : NamedGrabs())
        {
            // Matched by name alone: the texture keeps the size of its first grab, whatever the
            // rectangle is now.
            if (grab.name == grabName && grab.texture != nullptr)
            {
                *reused = true;
                return grab.texture;
            }
        }
        texture = TakeGrabTexture(*pool, rect, format);
        if (texture != nullptr)
            NamedGrabs().push_back({grabName, texture});
    }
    if (texture == nullptr)
        return nullptr;
    // Created even when nothing is copied yet, because PrepareGrabPass reads its surfaces straight
    // after this call.
    texture->Create();
    texture->SetTexelSizeFlip(false);
    if (grabNow)
        texture->GrabPixels(rect.x, rect.y, rect.width, rect.height);
    texture->SetFilterMode(kTexFilterBilinear);
    return texture;
}

void GrabPassImmediate(int32_t passGrabName, ShaderPassContext& context)
{
    Camera* camera = GetCameraRenderList().GetCurrentCamera();
    if (camera == nullptr)
        return;
    bool unnamed = false;
    const int32_t name = ResolveGrabName(passGrabName, &unnamed);
    bool reused = false;
    // A reused texture is bound as it is, so a second grab under the same name shows the pixels of
    // the first.
    if (RenderTexture* texture = GetGrabTexture(*camera, name, unnamed, true, &reused))
    {
        FastPropertyName property;
        property.index = name;
        texture->BindAsTextureProperty(property, context.properties);
    }
}

bool PrepareGrabPass(ShaderPropertySheetMap& records, const Pass& pass, const Camera& camera)
{
    bool unnamed = false;
    const int32_t name = ResolveGrabName(pass.grabTextureName, &unnamed);
    // One record serves the passes that share a name in this map, so a second such pass takes no
    // texture.
    if (records.Find(name) != nullptr)
        return true;
    bool reused = false;
    RenderTexture* texture = GetGrabTexture(camera, name, unnamed, false, &reused);
    RenderSurfaceBase* surface = texture != nullptr ? GrabSurfaceOf(*texture) : nullptr;
    if (surface == nullptr)
        return false;
    const MemLabelIdentifier label = records.GetMemoryLabel();
    GrabPassRecord* record = PLIMO_NEW(GrabPassRecord, label)(label);
    record->colorSurface = surface;
    // Stays empty for a stereo camera that has no eye texture.
    RectInt rect = {0, 0, 0, 0};
    if (camera.UsesStereoEyeTexture())
    {
        if (RenderTexture* eye = camera.GetStereoEyeTexture())
            rect = {0, 0, eye->GetDataWidth(), eye->GetDataHeight()};
    }
    else
        rect = RoundRectToIntRect(camera.GetRenderRectangle());
    // The texture was sized by GetGrabRect, while this region comes from the render rectangle or
    // the eye texture. The two can differ, so the region is fitted to the texture before it is
    // recorded.
    texture->ClampRect(rect.x, rect.y, rect.width, rect.height);
    record->x = rect.x;
    record->y = rect.y;
    record->width = rect.width;
    record->height = rect.height;
    FastPropertyName property;
    property.index = name;
    texture->BindAsTextureProperty(property, *record);
    // A reused texture counts as grabbed from the start, so replaying its record binds it without
    // a copy.
    record->flags = static_cast<uint8_t>((unnamed ? GrabPassRecord::kUnnamed : 0) |
                                         (reused ? GrabPassRecord::kGrabbed : 0));
    records.Insert(name, record);
    // The default pass context gets the texture property now, ahead of the copy that fills the
    // texture.
    if (ShaderPassContext* global = GetDefaultPassContext())
        global->properties.CopyTextureFrom(GrabNames(name), *record);
    return true;
}

void GrabPassPrepared(int32_t passGrabName, ShaderPassContext& context, const void* records)
{
    bool unnamed = false;
    const int32_t name = ResolveGrabName(passGrabName, &unnamed);
    const ShaderPropertySheetMap& map = *static_cast<const ShaderPropertySheetMap*>(records);
    // The cast relies on the map holding a GrabPassRecord under this name, which is what
    // PrepareGrabPass files.
    GrabPassRecord* record = static_cast<GrabPassRecord*>(map.Find(name));
    if (record == nullptr)
        return;
    // A named texture another grab of the frame already filled is not copied again.
    if ((record->flags & (GrabPassRecord::kUnnamed | GrabPassRecord::kGrabbed)) != GrabPassRecord::kGrabbed)
    {
        // With kUnnamed 1 and kGrabbed 2, a new named record has flags 0, copies, and is then
        // skipped at 2. An unnamed one goes from 1 to 3, does not equal 2 and so copies on each
        // replay.
        GfxDevice& device = CurrentGfxDevice();
        device.GrabIntoRenderTexture(RenderSurfaceHandle(record->colorSurface), RenderSurfaceHandle(), record->x,
                                     record->y, record->width, record->height);
        device.GetFrameStats().CountGrab();
        record->flags |= GrabPassRecord::kGrabbed;
    }
    context.properties.CopyTextureFrom(GrabNames(name), *record);
}

void ReleaseGrabTextures()
{
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    // Without a pool there is nowhere to return the textures, and the pointers are just cleared
    // below.
    if (pool != nullptr && s_UnnamedGrab != nullptr)
        pool->ReleaseTempBuffer(s_UnnamedGrab);
    if (pool != nullptr && s_NamedGrabs != nullptr)
    {
        for (const NamedGrab& grab : *s_NamedGrabs)
            pool->ReleaseTempBuffer(grab.texture);
    }
    // Clearing after the return keeps the next release from handing the same textures back twice.
    ForgetGrabTextures();
}

void ForgetGrabTextures()
{
    s_UnnamedGrab = nullptr;
    // The entries go but the list object stays, ready for the next named grab.
    if (s_NamedGrabs != nullptr)
        s_NamedGrabs->clear();
}
} // namespace ShaderLab
