// The OpenGL ES device's resources: textures by id, engine buffers, render-surface storage and debug names.

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferStateGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfacesGLES.h"
#include "Runtime/GfxDevice/opengles/SamplersGLES.h"
#include "Runtime/GfxDevice/opengles/SparseTexturesGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordGLES.h"
#include "Runtime/GfxDevice/opengles/TextureUploadGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/GfxDevice/opengles/TranslationTablesGLES.h"

#include <algorithm>
#include <cstring>

namespace
{
// Positions in the label-object table.
enum
{
    // Each position tells the call layer which kind of GL object a name belongs to. Names are
    // numbered per kind, so buffer 3 and texture 3 are different objects and a wrong position
    // would label the wrong one.
    kLabelBuffer = 0,
    kLabelProgram = 2,
    kLabelTexture = 7,
    kLabelRenderbuffer = 8,
};

// The sampler argument of every SetTextureState call below, each of which binds a texture without
// picking a sampler object.
const uint32_t kNoSampler = 0xFFFFFFFFu;
const int kHDRRenderTextureFormat = 2;

// Entry 0 of the table belongs to kTexDimFirst, hence the subtraction. A dimension outside the
// table's range takes the caller's fallback instead of reading beyond the table.
uint32_t TargetOfDimension(int dimension, uint32_t otherwise)
{
    return dimension >= kTexDimFirst && dimension <= kTexDimLast
               ? kTextureTargetByDimensionGLES[dimension - kTexDimFirst]
               : otherwise;
}

// Counts bytes without the closing zero. strlen needs a real string, so the callers below test the
// name for null before they get here.
int LabelLength(const char* name)
{
    return static_cast<int>(std::strlen(name));
}

// An unchecked downcast, which holds because CreateBuffer makes this device's buffers as
// BufferGLES.
BufferGLES* AsBuffer(GfxBuffer* buffer)
{
    return static_cast<BufferGLES*>(buffer);
}

// Answers 0 both for a null buffer and for one without a data buffer, which lets SetBufferName use
// 0 as its test for nothing to label.
intptr_t BufferName(GfxBuffer* buffer)
{
    const DataBufferGLES* data = buffer != nullptr ? AsBuffer(buffer)->GetDataBuffer() : nullptr;
    return data != nullptr ? data->GetName() : 0;
}
} // namespace

void GfxDeviceGLES::SetTextures(ShaderType, int count, const GfxTextureParam* textures)
{
    for (int i = 0; i < count; ++i)
    {
        const GfxTextureParam& binding = textures[i];
        const TextureRecordGLES* record = FindTextureRecord(binding.textureID);
        if (record == nullptr)
        {
            // An id without a record still takes its unit: texture name 0 goes there with the 2D
            // target instead of leaving the unit to an earlier call's texture.
            SetTextureState(m_State, m_CallLayer, 0, GL_TEXTURE_2D, binding.unit, kNoSampler);
            continue;
        }
        SetTextureState(m_State, m_CallLayer, record->name, record->target, binding.unit, kNoSampler);
        // Hands over the record's write serial with the kind of access about to happen, a fetch
        // here and an update in PrepareUploadRecord.
        m_Barriers.NeedBarrier(kBarrierTextureFetch, record->writeSerial);
    }
}

// May run before the first upload. It then makes the GL name itself, and PrepareUploadRecord later
// finds a name that is not 0 and keeps both name and target.
void GfxDeviceGLES::SetTextureParams(TextureID texture, const GfxTextureParams& params)
{
    // Tested before the record lookup, so a dimension out of range does not leave an empty record
    // behind.
    if (params.dimension < kTexDim2D || params.dimension > kTexDimCubeArray)
        return;
    TextureRecordGLES* record = FindOrCreateTextureRecord(texture);
    if (record == nullptr)
        return;
    // Name and target are set together because GL ties a texture object to the target it is first
    // bound to.
    if (record->name == 0)
    {
        record->name = GenTexture(m_CallLayer);
        record->target = TargetOfDimension(params.dimension, GL_TEXTURE_2D);
    }
    // Sampler parameters go to whatever is bound to the target, so the texture must be bound
    // first. Unit 0 serves for this and is not restored afterwards.
    SetTextureState(m_State, m_CallLayer, record->name, record->target, 0, kNoSampler);
    ApplySamplerParameters(m_CallLayer, record->target, params, params.colorSpace);
}

void GfxDeviceGLES::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension dim)
{
    TextureRecordGLES* record = FindOrCreateTextureRecord(texture);
    if (record == nullptr)
        return;
    // The id's record takes over the given name, replacing the one it had. GL names have 32 bits,
    // so narrowing the pointer-sized handle loses nothing of a real name.
    record->name = static_cast<uint32_t>(nativeTexture);
    // The target is looked up with the name as well as the dimension, because the object already
    // exists and its target was settled when it was made.
    record->target = GetTextureTargetOfName(m_CallLayer, dim, record->name);
}

void GfxDeviceGLES::UnregisterNativeTexture(TextureID texture)
{
    // The GL texture belongs to whoever registered it.
    EraseTextureRecord(texture);
}

// The shared first step of the uploads: it finds or creates the record, gives it a GL name on
// first use and announces the coming write to the barriers. The target argument counts only while
// the name is 0; a texture that already has a name, a registered one included, keeps its own
// target. Null means that no record could be had, and the callers then drop the upload.
TextureRecordGLES* GfxDeviceGLES::PrepareUploadRecord(TextureID texture, uint32_t target)
{
    TextureRecordGLES* record = FindOrCreateTextureRecord(texture);
    if (record == nullptr)
        return nullptr;
    if (record->name == 0)
    {
        record->name = GenTexture(m_CallLayer);
        record->target = target;
    }
    m_Barriers.NeedBarrier(kBarrierTextureUpdate, record->writeSerial);
    return record;
}

void GfxDeviceGLES::UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data,
                                    int dataSize, int width, int height, GraphicsFormat format, int mipCount,
                                    uint32_t, TextureUsageMode, TextureColorSpace)
{
    // A negative size is raised to 0, since it would turn into a huge count once taken as an
    // unsigned size. The 0 after it stands where the cube and array uploads pass the size of one
    // face or element.
    if (TextureRecordGLES* record = PrepareUploadRecord(texture, TargetOfDimension(dim, GL_TEXTURE_2D)))
        UploadTextureGLES(*this, *record, format, data, std::max(dataSize, 0), 0, width, height, 1, mipCount);
}

void GfxDeviceGLES::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mip,
                                           int x, int y, int width, int height, GraphicsFormat format,
                                           TextureColorSpace)
{
    if (TextureRecordGLES* record = PrepareUploadRecord(texture, GL_TEXTURE_2D))
        UploadTextureSubRectGLES(*this, *record, format, data, std::max(dataSize, 0), mip, x, y, width,
                                 height);
}

void GfxDeviceGLES::UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize,
                                      int size, GraphicsFormat format, int mipCount, uint32_t,
                                      TextureColorSpace)
{
    // The depth passed is 1, not 6: only UploadTextureCubeArray counts faces as layers.
    if (TextureRecordGLES* record = PrepareUploadRecord(texture, GL_TEXTURE_CUBE_MAP))
        UploadTextureGLES(*this, *record, format, data, std::max(dataSize, 0), std::max(faceDataSize, 0),
                          size, size, 1, mipCount);
}

void GfxDeviceGLES::UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width,
                                    int height, int depth, GraphicsFormat format, int mipCount, uint32_t)
{
    if (TextureRecordGLES* record = PrepareUploadRecord(texture, GL_TEXTURE_3D))
        UploadTextureGLES(*this, *record, format, data, std::max(dataSize, 0), 0, width, height, depth,
                          mipCount);
}

void GfxDeviceGLES::UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize,
                                         int width, int height, int depth, GraphicsFormat format,
                                         int mipCount, uint32_t, TextureColorSpace)
{
    // The total is the element size times the depth, so 3 elements of 1024 bytes give 3072. A
    // negative depth counts as 0 here, because its conversion to size_t would wrap to an enormous
    // total.
    if (TextureRecordGLES* record = PrepareUploadRecord(texture, GL_TEXTURE_2D_ARRAY))
        UploadTextureGLES(*this, *record, format, data, elementSize * static_cast<size_t>(std::max(depth, 0)),
                          elementSize, width, height, depth, mipCount);
}

void GfxDeviceGLES::UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t elementSize,
                                           int size, int count, GraphicsFormat format, int mipCount, uint32_t,
                                           TextureColorSpace)
{
    if (TextureRecordGLES* record = PrepareUploadRecord(texture, GL_TEXTURE_CUBE_MAP_ARRAY))
    {
        // GL counts the depth of a cube array in faces, so 2 cubes make 12 layers. The total below
        // is elementSize times those 12, which makes elementSize the size of one face, not of one
        // cube.
        const int layers = std::max(count, 0) * 6;
        UploadTextureGLES(*this, *record, format, data, elementSize * static_cast<size_t>(layers),
                          elementSize, size, size, layers, mipCount);
    }
}

void GfxDeviceGLES::DeleteTexture(TextureID texture)
{
    const TextureRecordGLES* record = FindTextureRecord(texture);
    if (record == nullptr)
        return;
    // Copied out because EraseTextureRecord ends the record while the name is still needed for the
    // GL delete at the end.
    uint32_t name = record->name;
    ForgetSparseTexture(texture);
    // The device's unit records must not name a texture GL may hand out again.
    const int units = std::min<int>(GetGraphicsCaps().maxTexUnits, kMaxTextureUnitsGLES);
    // kMaxTextureUnitsGLES caps the loop even when the driver reports more units. The loop does
    // not stop at the first match, since one texture can sit on several units. GL itself unbinds a
    // deleted texture from the current context's units, so the reset entries agree with it.
    for (int unit = 0; unit < units; ++unit)
    {
        if (m_State.textureUnits[unit].name == name)
            m_State.textureUnits[unit] = TextureUnitStateGLES();
    }
    EraseTextureRecord(texture);
    DeleteGLTexture(m_CallLayer, name);
}

void GfxDeviceGLES::GenerateMips(RenderSurfaceBase* colorSurface)
{
    if (colorSurface == nullptr)
        return;
    // A surface whose texture id has no record is passed over, as there is no GL texture whose
    // levels could be filled.
    if (const TextureRecordGLES* record = FindTextureRecord(colorSurface->textureID))
        GenerateMipmaps(m_CallLayer, record->name, record->target);
}

// The result is a GL name widened to pointer size, not an address. GL never generates the name 0,
// so 0 can stand for an unknown id.
intptr_t GfxDeviceGLES::GetNativeTexturePointer(TextureID texture)
{
    const TextureRecordGLES* record = FindTextureRecord(texture);
    return record != nullptr ? record->name : 0;
}

uint32_t GfxDeviceGLES::GetTextureName(TextureID texture)
{
    const TextureRecordGLES* record = FindTextureRecord(texture);
    return record != nullptr ? record->name : 0;
}

// Counts under the buffer's own statistics kind. The buffer is used without a null test: callers
// pass one they have just made or already tested.
void GfxDeviceGLES::CountBufferUpload(const GfxBuffer* buffer, size_t bytes)
{
    m_Stats.CountBufferUpload(static_cast<const BufferGLES*>(buffer)->GetStatsKind(),
                              static_cast<int64_t>(bytes));
}

GfxBuffer* GfxDeviceGLES::CreateBuffer(const GfxBufferDesc& desc, const void* initialData)
{
    BufferGLES* buffer = PLIMO_NEW(BufferGLES, m_MemLabel)(desc, initialData);
    // Creation without data sends nothing, so only a buffer with initial data counts as an upload.
    if (initialData != nullptr)
        CountBufferUpload(buffer, desc.size);
    // DeleteBuffer undoes these two steps in reverse order; a step added here needs its
    // counterpart there.
    RegisterComputeBuffer(*buffer);
    LinkBuffer(buffer);
    return buffer;
}

void GfxDeviceGLES::UpdateBuffer(GfxBuffer* buffer, const void* data, GfxUpdateBufferFlags)
{
    if (buffer == nullptr)
        return;
    AsBuffer(buffer)->Update(data);
    // Update is given a pointer and no length, so the buffer's full size is what gets counted.
    CountBufferUpload(buffer, buffer->GetBufferSize());
}

void* GfxDeviceGLES::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    if (buffer == nullptr)
        return nullptr;
    return AsBuffer(buffer)->BeginWrite(offset, size, GetGraphicsCaps().gles.hasMapBufferRange);
}

void GfxDeviceGLES::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    if (buffer == nullptr)
        return;
    AsBuffer(buffer)->EndWrite(bytesWritten);
    // Counts the bytes the caller reports, not the range asked for in BeginBufferWrite: after
    // asking for 4096 bytes and writing 1000, the statistics grow by 1000.
    CountBufferUpload(buffer, bytesWritten);
}

void GfxDeviceGLES::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    // Both registrations end before the memory does, so neither is left pointing at a freed
    // buffer.
    UnlinkBuffer(buffer);
    UnregisterComputeBuffer(*AsBuffer(buffer));
    PLIMO_DELETE(buffer, m_MemLabel);
}

intptr_t GfxDeviceGLES::GetNativeVertexBufferPointer(GfxBuffer* buffer)
{
    return BufferName(buffer);
}

intptr_t GfxDeviceGLES::GetNativeIndexBufferPointer(GfxBuffer* buffer)
{
    return BufferName(buffer);
}

bool GfxDeviceGLES::CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, GraphicsFormat format)
{
    // The surface's sRGB flag helps to choose the GL format, so the flags must be set before this
    // call.
    CreateColorSurfaceStorage(*this, *static_cast<RenderSurfaceGLES*>(surface),
                              GetColorSurfaceFormat(format, (surface->flags & kSurfaceSRGB) != 0));
    return true;
}

bool GfxDeviceGLES::CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, DepthBufferFormat format)
{
    CreateDepthSurfaceStorage(*this, *static_cast<RenderSurfaceGLES*>(surface),
                              GetDepthSurfaceFormat(format));
    return true;
}

void GfxDeviceGLES::AliasRenderSurface(RenderSurfaceBase* surface, int textureID)
{
    ShareRenderSurface(*static_cast<RenderSurfaceGLES*>(surface), static_cast<TextureID>(textureID));
}

void GfxDeviceGLES::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    FramebufferStateGLES* framebuffers = GetFramebufferState();
    // The framebuffer state learns of the surfaces only when both are given, while the base class
    // below is told in every case, null surfaces included.
    if (framebuffers != nullptr && color != nullptr && depth != nullptr)
        framebuffers->SetBackBufferSurfacesWithNewFramebuffer(*static_cast<RenderSurfaceGLES*>(color),
                                                              *static_cast<RenderSurfaceGLES*>(depth));
    GfxDevice::SetBackBufferColorDepthSurface(color, depth);
}

RenderSurfaceHandle GfxDeviceGLES::GetBackBufferColorSurface()
{
    // Until there is a framebuffer state, the base class answers; the depth version follows the
    // same rule.
    FramebufferStateGLES* framebuffers = GetFramebufferState();
    return framebuffers != nullptr ? RenderSurfaceHandle(framebuffers->GetBackBufferColor())
                                   : GfxDevice::GetBackBufferColorSurface();
}

RenderSurfaceHandle GfxDeviceGLES::GetBackBufferDepthSurface()
{
    FramebufferStateGLES* framebuffers = GetFramebufferState();
    return framebuffers != nullptr ? RenderSurfaceHandle(framebuffers->GetBackBufferDepth())
                                   : GfxDevice::GetBackBufferDepthSurface();
}

// Makes a framebuffer that already exists, given by its GL name, the back buffer. All three tests
// come first, so a missing surface leaves the current back buffer as it was.
void GfxDeviceGLES::AttachDisplaySurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth,
                                          uint32_t framebuffer)
{
    FramebufferStateGLES* framebuffers = GetFramebufferState();
    if (framebuffers == nullptr || color == nullptr || depth == nullptr)
        return;
    // The framebuffer name is stored with the current context's handle because GL contexts do not
    // share framebuffer objects: name 5 of one context means nothing in another. The context that
    // owns the framebuffer must therefore be current here.
    framebuffers->SetBackBufferSurfaces(*static_cast<RenderSurfaceGLES*>(color),
                                        *static_cast<RenderSurfaceGLES*>(depth),
                                        {framebuffer, m_CallLayer.GetCurrentContextHandle()});
    // The state's copies are the back buffer itself, which nobody destroys.
    framebuffers->GetBackBufferColor()->backBuffer = 1;
    framebuffers->GetBackBufferDepth()->backBuffer = 1;
    // Comes last, so that the setup made current describes the surfaces just installed.
    framebuffers->SetRenderTargetSetup(framebuffers->GetBackBufferSetup());
}

RenderTextureFormat GfxDeviceGLES::GetDefaultRenderTextureFormat()
{
    // The back buffer's own colour format: 4 for a 5-6-5 default framebuffer, else 0.
    return GetGraphicsCaps().gles.backBufferColorFormat;
}

RenderTextureFormat GfxDeviceGLES::GetDefaultHDRRenderTextureFormat()
{
    // The exact query does not let a substitute format count as support. Without it the answer is
    // the back buffer's own format, so callers cannot rely on getting a floating-point one.
    if (IsFormatSupported(GetGraphicsCaps(), kFormatR16G16B16A16_SFloat, kUsageRender, kFormatQueryExact))
        return kHDRRenderTextureFormat;
    return GetDefaultRenderTextureFormat();
}

// The name is not remembered for later: for an id without a record the call does nothing, so
// naming has to follow the texture's creation.
void GfxDeviceGLES::SetTextureName(TextureID texture, const char* name)
{
    const TextureRecordGLES* record = FindTextureRecord(texture);
    if (record != nullptr && name != nullptr)
        m_CallLayer.SetObjectLabel(kLabelTexture, record->name, LabelLength(name), name);
}

void GfxDeviceGLES::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    // These tests stand before the downcast, so a placeholder surface is not read as a
    // RenderSurfaceGLES.
    if (surface == nullptr || name == nullptr || !GetGraphicsCaps().gles.hasDebugLabel ||
        IsPlaceholderSurface(surface))
        return;
    const RenderSurfaceGLES* storage = static_cast<const RenderSurfaceGLES*>(surface);
    // Texture id 0 means that the storage is a renderbuffer, whose names are separate from texture
    // names and need their own label position.
    if (storage->textureID == 0)
    {
        m_CallLayer.SetObjectLabel(kLabelRenderbuffer, storage->renderbuffer, LabelLength(name), name);
        return;
    }
    if (const TextureRecordGLES* record = FindTextureRecord(storage->textureID))
        m_CallLayer.SetObjectLabel(kLabelTexture, record->name, LabelLength(name), name);
}

void GfxDeviceGLES::SetBufferName(GfxBuffer* buffer, const char* name)
{
    const intptr_t glName = BufferName(buffer);
    if (glName != 0 && name != nullptr)
        m_CallLayer.SetObjectLabel(kLabelBuffer, static_cast<uint32_t>(glName), LabelLength(name), name);
}

void GfxDeviceGLES::SetGpuProgramName(GpuProgram* program, const char* name)
{
    // Stage kind 6 is what the GlslGpuProgramGLES constructor sets, and testing it is what makes
    // the static_cast below valid.
    if (program == nullptr || name == nullptr || !program->IsSupported() || program->m_StageKind != 6)
        return;
    const uint32_t glName = static_cast<const GlslGpuProgramGLES*>(program)->m_Program;
    if (glName != 0)
        m_CallLayer.SetObjectLabel(kLabelProgram, glName, LabelLength(name), name);
}
