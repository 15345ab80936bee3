/*
 * Turns device calls into text: an override formats its arguments through Log, which appends one
 * line to calls, and Last hands back the newest line. Where a line can't carry enough, a side
 * record keeps the rest: lastValues holds copied shader values, and lastData holds the data
 * pointer most recently passed to an upload, buffer update or plugin event. Calls that must return
 * an object give a real record, such as a buffer with its own bytes, or the address of a slot in
 * stateObjects that serves purely as an identity. The public flags surfacesSucceed and valid steer
 * what some calls answer. Nothing here takes a lock, so the log and the side records may be read
 * only while no other thread is calling the device.
 */
#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/ComputeTypes.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GpuPrograms/VertexDeclarationCache.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/Testing/RecordingDynamicVBO.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandPayloads.h"

#include <sstream>
#include <string>
#include <vector>

// A threadable device that writes every operation it is asked for, with its arguments, into a log, so
// that a replayed command can be compared with the call the main thread meant. Surfaces, buffers and
// other objects it hands out are real records, so that the worker's handle resolution can be checked by
// address.
class CommandLogDevice : public NullDeviceOperations<GfxThreadableDevice>
{
public:
    // Backs a buffer with ordinary memory, so that BeginBufferWrite can hand out a pointer that
    // really can be written through and a test can read the result from bytes.
    class Buffer final : public GfxBuffer
    {
    public:
        // The vector is sized first and starts as zeros, so a buffer created without data reads as
        // desc.size zero bytes.
        Buffer(const GfxBufferDesc& desc, const void* data) : GfxBuffer(desc), bytes(desc.size)
        {
            // Given data must cover the full desc.size, because the copy takes its length from the
            // descriptor alone.
            if (data != nullptr)
                std::memcpy(bytes.data(), data, desc.size);
        }
        std::vector<unsigned char> bytes;
    };
    // Adds nothing to its base. It exists so that the device can own one concrete instance whose
    // address GetVertexDeclaration returns.
    class Declaration final : public VertexDeclaration
    {
    };

    CommandLogDevice() : NullDeviceOperations<GfxThreadableDevice>(kMemGfxDevice)
    {
        // Both back buffer records start zeroed. This sets the one field in which the colour
        // record differs from the depth record.
        backColor.colorSurface = 1;
    }
    ~CommandLogDevice() override
    {
        // Called from this destructor's body because the log, the members and this class's
        // overrides still exist here. Once the body ends, a virtual call would no longer reach
        // them.
        ReleaseDeviceResources();
        // Written after the resources are released, so a true flag means that the release has
        // finished too. The flag belongs to the test and must outlive the device.
        if (destroyed != nullptr)
            *destroyed = true;
    }

    // Builds "name(a,b,c)" with the stream's default formatting: SetViewport with 1, 2, 30, 40
    // gives "SetViewport(1,2,30,40)", a bool gives 1 or 0, and a float is cut to six significant
    // digits. Object pointers print as addresses, but a char pointer prints as text and a uint8_t
    // as a character, so callers convert those first when they want a number or an address.
    template <typename... Args>
    void Log(const char* name, const Args&... args)
    {
        std::ostringstream text;
        text << name << "(";
        // The counter decides about the comma: the first argument sees 0 and gets none, later ones
        // see 1 or more. With no arguments the fold expands to nothing and the result is "name()";
        // the cast to void then keeps the counter from counting as unused.
        int index = 0;
        ((text << (index++ != 0 ? "," : "") << args), ...);
        (void)index;
        text << ")";
        calls.push_back(text.str());
    }
    // Returns a copy, so the text stays good when later calls make the log reallocate. An empty
    // log gives an empty string instead of reading back() of an empty vector, which is undefined.
    std::string Last() const { return calls.empty() ? std::string() : calls.back(); }

    // Accepts any level and leaves no line, so a log doesn't begin with an entry for
    // initialisation.
    bool Init(int) override { return true; }
    // The line covers the first two stages only: both program addresses, the first value byte of
    // stage 0 or -1 when it has none, and 1 if stage 1 has no values. The full bytes of all six
    // stages go to lastValues. All three arrays must therefore have six entries, though entries in
    // params and values may be null.
    void SetShadersThreadable(const GpuProgram* const* programs, const GpuProgramParameters* const* params,
                              const uint8_t* const* values) override
    {
        Log("SetShadersThreadable", programs[0], programs[1], values[0] != nullptr ? int(values[0][0]) : -1,
            values[1] == nullptr);
        // Each stage's values as far as its set's size bound reaches.
        for (int stage = 0; stage < 6; ++stage)
        {
            // A stage without parameters or without values counts as zero bytes. The assign below
            // then empties its vector, so values from an earlier call can't be mistaken for those
            // of this one.
            const size_t size = params[stage] != nullptr && values[stage] != nullptr
                                    ? params[stage]->GetValuesSizeBound()
                                    : 0;
            // The bytes are copied because the test looks at them after the call, when the
            // caller's memory may have been reused. The source must be readable up to the whole
            // size bound, not just up to the last value in use.
            lastValues[stage].assign(values[stage], values[stage] + size);
        }
    }
    void OnRenderThreadAttached() override { Log("OnRenderThreadAttached"); }
    void AcquireThreadOwnership() override { Log("AcquireThreadOwnership"); }
    void ReleaseThreadOwnership() override { Log("ReleaseThreadOwnership"); }

    void InvalidateCachedState() override { Log("InvalidateCachedState"); }
    // The answer depends on the argument, so a lost or altered item count shows in the result as
    // well as in the log. Integer division rounds down: 250 items give 2 and 99 give 0.
    int GetParallelJobCount(int items) override
    {
        Log("GetParallelJobCount", items);
        return items / 100;
    }
    // A fixed answer that differs from zero and one, so a default value returned in its place
    // would stand out.
    int GetMinItemsPerJob() override
    {
        Log("GetMinItemsPerJob");
        return 37;
    }
    // True for square sizes only, which lets a test get both answers by choice of arguments: 64 by
    // 64 passes and 64 by 32 doesn't.
    bool IsRenderTargetSizeSupported(int w, int h) override
    {
        Log("IsRenderTargetSizeSupported", w, h);
        return w == h;
    }
    void OnMainThreadIdle() override { Log("OnMainThreadIdle"); }
    // Answers 7 where the HDR query below answers 9, so a result delivered to the wrong query can
    // be told apart.
    RenderTextureFormat GetDefaultRenderTextureFormat() override
    {
        Log("GetDefaultRenderTextureFormat");
        return 7;
    }
    RenderTextureFormat GetDefaultHDRRenderTextureFormat() override
    {
        Log("GetDefaultHDRRenderTextureFormat");
        return 9;
    }
    bool IsRenderThreadCapable() override
    {
        Log("IsRenderThreadCapable");
        return false;
    }
    void SetRendererLevel(int level) override { Log("SetRendererLevel", level); }
    void Clear(uint32_t flags, const ColorRGBA& c, float depth, int stencil) override
    {
        Log("Clear", flags, c.r, c.g, c.b, c.a, depth, stencil);
    }
    void SetUserBackfaceMode(bool v) override { Log("SetUserBackfaceMode", v); }
    void SetForceCullMode(int v) override { Log("SetForceCullMode", v); }
    void SetInvertProjectionY(bool v) override { Log("SetInvertProjectionY", v); }
    void BlendBarrier() override { Log("BlendBarrier"); }
    // The description is logged by address, which shows whether the caller's own object arrived or
    // a copy. The result is the address of slot 0 in a different type: it may be compared and
    // passed back to SetBlendState, but never dereferenced. Repeated calls return the same
    // address, whatever the description. The depth, stencil and raster versions work alike with
    // slots 1 to 3.
    const DeviceBlendState* CreateBlendState(const GfxBlendState& s) override
    {
        Log("CreateBlendState", &s);
        return reinterpret_cast<const DeviceBlendState*>(&stateObjects[0]);
    }
    const DeviceDepthState* CreateDepthState(const GfxDepthState& s) override
    {
        Log("CreateDepthState", &s);
        return reinterpret_cast<const DeviceDepthState*>(&stateObjects[1]);
    }
    const DeviceStencilState* CreateStencilState(const GfxStencilState& s) override
    {
        Log("CreateStencilState", &s);
        return reinterpret_cast<const DeviceStencilState*>(&stateObjects[2]);
    }
    const DeviceRasterState* CreateRasterState(const GfxRasterState& s) override
    {
        Log("CreateRasterState", &s);
        return reinterpret_cast<const DeviceRasterState*>(&stateObjects[3]);
    }
    void SetBlendState(const DeviceBlendState* s) override { Log("SetBlendState", s); }
    void SetDepthState(const DeviceDepthState* s) override { Log("SetDepthState", s); }
    void SetStencilState(const DeviceStencilState* s, int ref) override { Log("SetStencilState", s, ref); }
    void SetRasterState(const DeviceRasterState* s) override { Log("SetRasterState", s); }
    void SetSRGBWrite(bool v) override { Log("SetSRGBWrite", v); }
    // Elements 0 and 15 are the two ends of the matrix, so a copy that stops short or starts at
    // the wrong place changes the line. The view and projection setters log the same pair.
    void SetWorldMatrix(const Matrix4x4f& m) override { Log("SetWorldMatrix", m[0], m[15]); }
    void SetViewMatrix(const Matrix4x4f& m) override { Log("SetViewMatrix", m[0], m[15]); }
    void SetProjectionMatrix(const Matrix4x4f& m) override { Log("SetProjectionMatrix", m[0], m[15]); }
    void UpdateViewProjectionMatrix() override { Log("UpdateViewProjectionMatrix"); }
    void SetInvertWinding(bool v) override { Log("SetInvertWinding", v); }
    void SetViewport(const RectInt& r) override { Log("SetViewport", r.x, r.y, r.width, r.height); }
    void SetScissorRect(const RectInt& r) override { Log("SetScissorRect", r.x, r.y, r.width, r.height); }
    void DisableScissor() override { Log("DisableScissor"); }
    // Logs the last entry, which is right only if the whole array arrived: with count 3 it reads
    // t[2]. The count must be at least 1, since 0 would index before the array.
    void SetTextures(ShaderType stage, int count, const GfxTextureParam* t) override
    {
        Log("SetTextures", stage, count, t[count - 1].unit, t[count - 1].textureID);
    }
    // Follows the same scheme as SetTextures and needs at least one item. Only the pointer's value
    // is logged; what it points to isn't touched.
    void SetShaderStageResources(ShaderType stage, int count, void* const* items) override
    {
        Log("SetShaderStageResources", stage, count, items[count - 1]);
    }
    void SetTextureParams(TextureID texture, const GfxTextureParams& p) override
    {
        Log("SetTextureParams", texture, p.filterMode, p.anisoLevel, p.compareMode);
    }
    // The number is the reference count at the moment of this call, so it reveals whether the
    // sender still holds a reference while the device is using the sheet.
    void SetShaderPropertiesShared(const SharedShaderProperties& p) override
    {
        Log("SetShaderPropertiesShared", p.refCount.load());
    }
    void DestroySubProgram(ShaderLab::SubProgram* p) override { Log("DestroySubProgram", p); }
    // Copies four bytes into a float instead of casting the pointer, which avoids alignment and
    // aliasing trouble. The sheet must hold at least four bytes of values, so an empty one can't
    // be passed.
    void SetShaderPropertiesCopied(const ShaderPropertySheet& p) override
    {
        float first;
        std::memcpy(&first, p.GetValueData(), 4);
        Log("SetShaderPropertiesCopied", p.GetPropertyCount(), p.GetFlatSize(), first);
    }
    void UpdateConstantBuffer(int id, size_t size, const void* data) override
    {
        // The -1 makes the whole expression an int, so the byte prints as a number: three bytes
        // ending in 200 log 200, not a character. Data that isn't null must come with a size above
        // zero.
        Log("UpdateConstantBuffer", id, size,
            data != nullptr ? static_cast<const uint8_t*>(data)[size - 1] : -1);
    }
    void SetGlobalDepthBias(float a, float b) override { Log("SetGlobalDepthBias", a, b); }
    void SetWireframe(bool v) override { Log("SetWireframe", v); }
    void SyncAllGeometryJobs() override { Log("SyncAllGeometryJobs"); }
    void SyncGeometryJob(uint32_t id) override { Log("SyncGeometryJob", id); }
    // Reads the very last byte of the array, counting 48 bytes per instruction: for two jobs that
    // is byte 95. It matches only if all the instructions were carried over. The count must be at
    // least 1, and the job function is logged but never run.
    void ScheduleGeometryJobs(GeometryJobFunc f, const GeometryJobInstruction* jobs, uint32_t count) override
    {
        Log("ScheduleGeometryJobs", reinterpret_cast<void*>(f), count,
            static_cast<int>(reinterpret_cast<const uint8_t*>(jobs)[48 * count - 1]));
    }
    // Logs the chunk by its id, not its address, so the handle is dereferenced and must be valid
    // during the call. None of the three functions is invoked.
    void ScheduleDynamicVBOGeometryJobs(GeometryJobForEachFunc f, GeometryJobCleanupFunc c,
                                        GeometryJobFenceFunc s, void* block, uint32_t count,
                                        GfxPrimitiveType t, DynamicVBOChunkHandle* chunk) override
    {
        Log("ScheduleDynamicVBOGeometryJobs", reinterpret_cast<void*>(f), reinterpret_cast<void*>(c),
            reinterpret_cast<void*>(s), block, count, t, chunk->id);
    }
    void BeginDynamicBatch(uint32_t mask, uint32_t channels, uint32_t stride, VertexDeclaration* d, size_t vc,
                           size_t ic, GfxPrimitiveType t) override
    {
        Log("BeginDynamicBatch", mask, channels, stride, d, vc, ic, t);
    }
    // Takes one matrix element and byte 95 of the streams object as samples. Reading that byte
    // needs an object of at least 96 bytes, so a smaller VertexStreams would make this read past
    // its end. The indices are logged by address alone.
    void AddToDynamicBatch(const Matrix4x4f& m, const VertexStreams& streams, uint32_t fv, uint32_t vc,
                           const uint16_t* indices, uint32_t ic, uint32_t tt, uint32_t ch) override
    {
        Log("AddToDynamicBatch", m[12], static_cast<int>(reinterpret_cast<const uint8_t*>(&streams)[95]), fv,
            vc, indices, ic, tt, ch);
    }
    void EndDynamicBatch(uint32_t tt) override { Log("EndDynamicBatch", tt); }
    void AddSetPassCallStat() override { Log("AddSetPassCallStat"); }

    // Returns the address of slot 4 as an identity for the other skinning calls. There is no pose
    // data behind it, so it must not be dereferenced.
    GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() override
    {
        Log("CreateGPUSkinPoseBuffer");
        return reinterpret_cast<GPUSkinPoseBuffer*>(&stateObjects[4]);
    }
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* p) override { Log("DeleteGPUSkinPoseBuffer", p); }
    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* p, const SkinMeshInfo& info) override
    {
        Log("UpdateSkinPoseBuffer", p, &info);
    }
    // Both structures are read through their fields, so they must be alive here. The release
    // member is reduced to set or not set, and this device doesn't use it further.
    void SkinOnGPU(const VertexStreamSource& s, const SkinMeshInfo& info, GPUSkinPoseBuffer* p, GfxBuffer* d,
                   bool last) override
    {
        Log("SkinOnGPU", s.buffer, s.stride, info.influences, info.vertexCount, info.release != nullptr, p, d, last);
    }

    // The base class makes the record, so the caller gets memory whose fields can be filled in and
    // read back. The line holds just the colour flag, not the new address.
    RenderSurfaceBase* AllocRenderSurface(bool color) override
    {
        RenderSurfaceBase* s = NullDeviceOperations<GfxThreadableDevice>::AllocRenderSurface(color);
        Log("AllocRenderSurface", color);
        return s;
    }
    void DeallocRenderSurface(RenderSurfaceBase* s) override
    {
        // Logged before the base class frees the record, while the pointer's value may still be
        // used.
        Log("DeallocRenderSurface", s);
        NullDeviceOperations<GfxThreadableDevice>::DeallocRenderSurface(s);
    }
    // Reads the width from the record itself, which shows that the pointer leads to a surface
    // already filled in. The answer comes from surfacesSucceed, so a test can drive the failure
    // path. The depth version does the same.
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* s, GraphicsFormat f) override
    {
        Log("CreateColorRenderSurfacePlatform", s, f, s->width);
        return surfacesSucceed;
    }
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* s, DepthBufferFormat f) override
    {
        Log("CreateDepthRenderSurfacePlatform", s, f, s->width);
        return surfacesSucceed;
    }
    void SetColorSurfaceInUse(RenderSurfaceBase* s, bool v) override { Log("SetColorSurfaceInUse", s, v); }
    void SetDepthSurfaceInUse(RenderSurfaceBase* s, bool v) override { Log("SetDepthSurfaceInUse", s, v); }
    void PrepareColorSurfaceForReuse(RenderSurfaceBase* s, int f, int d, bool c, float v) override
    {
        Log("PrepareColorSurfaceForReuse", s, f, d, c, v);
    }
    void PrepareDepthSurfaceForReuse(RenderSurfaceBase* s, bool st, int f, int d, bool c, float v) override
    {
        Log("PrepareDepthSurfaceForReuse", s, st, f, d, c, v);
    }
    // The width is read through the pointer, so a handle resolved to the wrong record shows up
    // even when its address looks plausible.
    void AliasRenderSurface(RenderSurfaceBase* s, int t) override
    {
        Log("AliasRenderSurface", s, t, s->width);
    }
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* s) override
    {
        Log("DestroyRenderSurfacePlatform", s);
    }
    // Takes the handle by reference but leaves it unchanged; only the object it refers to is
    // logged.
    void DiscardContents(RenderSurfaceHandle& h) override { Log("DiscardContents", h.object); }
    // Logs the number of colour targets but the address of the first one alone, so a change in a
    // later target doesn't alter the line.
    void ApplyRenderTargets(const GfxRenderTargetSetup& s) override
    {
        Log("ApplyRenderTargets", s.colorCount, s.color[0].object, s.depth.object);
    }
    void ResolveColorSurface(RenderSurfaceHandle a, RenderSurfaceHandle b) override
    {
        Log("ResolveColorSurface", a.object, b.object);
    }
    void ResolveDepthIntoTexture(RenderSurfaceHandle a, RenderSurfaceHandle b) override
    {
        Log("ResolveDepthIntoTexture", a.object, b.object);
    }
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* a, RenderSurfaceBase* b) override
    {
        Log("SetBackBufferColorDepthSurface", a, b);
    }
    void SetRenderSurfaceOption(RenderSurfaceHandle h, int o) override
    {
        Log("SetRenderSurfaceOption", h.object, o);
    }
    void GenerateMips(RenderSurfaceBase* s) override { Log("GenerateMips", s); }
    void CopyRenderSurfaceRecord(RenderSurfaceBase* d, const RenderSurfaceBase* s) override
    {
        Log("CopyRenderSurfaceRecord", d, s);
    }
    void SetBackBufferContext(void* c) override { Log("SetBackBufferContext", c); }
    // Neither back buffer getter adds a line, so asking for these handles can't displace the entry
    // that Last is about to return. The handles point at members and become invalid with the
    // device.
    RenderSurfaceHandle GetBackBufferColorSurface() override { return RenderSurfaceHandle(&backColor); }
    RenderSurfaceHandle GetBackBufferDepthSurface() override { return RenderSurfaceHandle(&backDepth); }

    void RegisterNativeTexture(TextureID t, intptr_t n, TextureDimension d) override
    {
        Log("RegisterNativeTexture", t, n, d);
    }
    void UnregisterNativeTexture(TextureID t) override { Log("UnregisterNativeTexture", t); }
    // Uploads log the data's address and its last byte, so that both the transport and the bytes show.
    static int LastByte(const uint8_t* data, size_t size)
    {
        // The -1 for null or empty data lies outside the byte range 0 to 255, so it can't be taken
        // for real content. The int return type also makes the log print a number instead of a
        // character.
        return data != nullptr && size > 0 ? data[size - 1] : -1;
    }
    void UploadTexture2D(TextureID t, TextureDimension d, const uint8_t* data, int size, int w, int h,
                         GraphicsFormat f, int mips, uint32_t flags, TextureUsageMode u,
                         TextureColorSpace cs) override
    {
        // Only the pointer is kept, and it may be stale as soon as this call returns. Use it to
        // compare addresses, not to read the data later.
        lastData = data;
        Log("UploadTexture2D", t, d, LastByte(data, size), size, w, h, f, mips, flags, u, cs);
    }
    void UploadTextureSubData2D(TextureID t, const uint8_t* data, int size, int mip, int x, int y, int w,
                                int h, GraphicsFormat f, TextureColorSpace cs) override
    {
        lastData = data;
        Log("UploadTextureSubData2D", t, LastByte(data, size), size, mip, x, y, w, h, f, cs);
    }
    void UploadTextureCube(TextureID t, const uint8_t* data, int size, int face, int s, GraphicsFormat f,
                           int mips, uint32_t flags, TextureColorSpace cs) override
    {
        lastData = data;
        Log("UploadTextureCube", t, LastByte(data, size), size, face, s, f, mips, flags, cs);
    }
    void UploadTexture3D(TextureID t, const uint8_t* data, int size, int w, int h, int d, GraphicsFormat f,
                         int mips, uint32_t flags) override
    {
        lastData = data;
        Log("UploadTexture3D", t, LastByte(data, size), size, w, h, d, f, mips, flags);
    }
    void UploadTexture2DArray(TextureID t, const uint8_t* data, size_t e, int w, int h, int d,
                              GraphicsFormat f, int mips, uint32_t flags, TextureColorSpace cs) override
    {
        lastData = data;
        // Here e is the size of one element, so the data spans e times d bytes: 64 bytes and depth
        // 3 put the last byte at index 191.
        Log("UploadTexture2DArray", t, LastByte(data, e * d), e, w, h, d, f, mips, flags, cs);
    }
    void UploadTextureCubeArray(TextureID t, const uint8_t* data, size_t e, int s, int c, GraphicsFormat f,
                                int mips, uint32_t flags, TextureColorSpace cs) override
    {
        lastData = data;
        // Each cube has six faces, so the total is e times c times 6: 16 bytes per element and 2
        // cubes make 192 bytes, with the last one at index 191.
        Log("UploadTextureCubeArray", t, LastByte(data, e * c * 6), e, s, c, f, mips, flags, cs);
    }
    void DeleteTexture(TextureID t) override { Log("DeleteTexture", t); }
    // Width and height of the tile differ, so code that swaps them gets a visibly different
    // result. Other fields of the structure aren't set here.
    SparseTextureInfo CreateSparseTexture(TextureID t, GraphicsFormat f, int w, int h, int mips) override
    {
        Log("CreateSparseTexture", t, f, w, h, mips);
        SparseTextureInfo info;
        info.tileWidth = 32;
        info.tileHeight = 16;
        return info;
    }
    // Null data is logged as a flag of its own, giving 1 followed by -1 from LastByte, whereas an
    // empty tile with a pointer gives 0 followed by -1. Unlike the texture uploads, this leaves
    // lastData alone.
    void UploadSparseTextureTile(TextureID t, int x, int y, int mip, const uint8_t* data, int size,
                                 int pitch) override
    {
        Log("UploadSparseTextureTile", t, x, y, mip, data == nullptr, LastByte(data, size), size, pitch);
    }
    void CopyTexture(TextureID a, TextureID b) override { Log("CopyTexture", a, b); }
    void CopyTextureElement(TextureID a, int b, int c, TextureID d, int e, int f) override
    {
        Log("CopyTextureElement", a, b, c, d, e, f);
    }
    void CopyTextureRegion(TextureID a, int b, int c, int d, int e, int f, int g, TextureID h, int i, int j,
                           int k, int l) override
    {
        Log("CopyTextureRegion", a, b, c, d, e, f, g, h, i, j, k, l);
    }

    void BeginFrame() override { Log("BeginFrame"); }
    void EndFrame() override { Log("EndFrame"); }
    void PresentFrame() override { Log("PresentFrame"); }
    void PresentFrameWithSync(int interval) override { Log("PresentFrameWithSync", interval); }
    void Flush() override { Log("Flush"); }
    void FinishRendering() override { Log("FinishRendering"); }
    void ResetFrameStats() override { Log("ResetFrameStats"); }
    void SaveStats() override { Log("SaveStats"); }
    void RestoreStats() override { Log("RestoreStats"); }
    void HandleDynamicVBOFrame(uint32_t frame) override { Log("HandleDynamicVBOFrame", frame); }
    void ImmediateVertex(float x, float y, float z) override { Log("ImmediateVertex", x, y, z); }
    void ImmediateNormal(float x, float y, float z) override { Log("ImmediateNormal", x, y, z); }
    void ImmediateColor(float r, float g, float b, float a) override { Log("ImmediateColor", r, g, b, a); }
    void ImmediateTexCoordAll(float x, float y, float z) override { Log("ImmediateTexCoordAll", x, y, z); }
    void ImmediateTexCoord(int u, float x, float y, float z) override
    {
        Log("ImmediateTexCoord", u, x, y, z);
    }
    void ImmediateBegin(GfxPrimitiveType t, int mask) override { Log("ImmediateBegin", t, mask); }
    void ImmediateEnd() override { Log("ImmediateEnd"); }
    bool CaptureScreenshot(int l, int b, int w, int h, uint8_t* rgba) override
    {
        // The cast to void pointer matters: a uint8_t pointer would be streamed as a string and
        // read until a zero byte. The call reports success without writing any pixels.
        Log("CaptureScreenshot", l, b, w, h, static_cast<void*>(rgba));
        return true;
    }
    bool ReadbackImage(ImageReference& image, int l, int b, int w, int h, int x, int y) override
    {
        // The image is identified by address, to show that the caller's own object came through.
        // Its pixels stay as they were, although the call returns true.
        Log("ReadbackImage", &image, l, b, w, h, x, y);
        return true;
    }
    void GrabIntoRenderTexture(RenderSurfaceHandle c, RenderSurfaceHandle d, int x, int y, int w,
                               int h) override
    {
        Log("GrabIntoRenderTexture", c.object, d.object, x, y, w, h);
    }

    // The returned address is a live Buffer until DeleteBuffer is called on it. Allocation and
    // linking here pair with unlinking and freeing there, under the same memory label; a change to
    // one side needs the matching change to the other.
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc, const void* data) override
    {
        Buffer* buffer = PLIMO_NEW(Buffer, kMemGfxDevice)(desc, data);
        LinkBuffer(buffer);
        Log("CreateBuffer", desc.size, data != nullptr);
        return buffer;
    }
    void DeleteBuffer(GfxBuffer* buffer) override
    {
        // The order matters: the buffer is logged and unlinked while it still exists, and freed
        // last. Freed first, it would be used by UnlinkBuffer after its end.
        Log("DeleteBuffer", buffer);
        UnlinkBuffer(buffer);
        PLIMO_DELETE(buffer, kMemGfxDevice);
    }
    // The data must span the buffer's full size, because its last byte is looked up by that size;
    // null gives -1. The content is logged but not stored, so the buffer's bytes keep what they
    // held.
    void UpdateBuffer(GfxBuffer* buffer, const void* data, GfxUpdateBufferFlags flags) override
    {
        lastData = static_cast<const uint8_t*>(data);
        Log("UpdateBuffer", buffer, LastByte(lastData, buffer->GetBufferSize()), flags);
    }
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override
    {
        Log("BeginBufferWrite", buffer, offset, size);
        // The cast holds only for buffers made by CreateBuffer. The caller writes straight into
        // bytes, so EndBufferWrite has nothing to copy. The pointer stays good while the buffer
        // lives, since nothing here resizes the vector. Offset and size aren't checked against its
        // length.
        return static_cast<Buffer*>(buffer)->bytes.data() + offset;
    }
    void EndBufferWrite(GfxBuffer* buffer, size_t written) override
    {
        Log("EndBufferWrite", buffer, written);
    }
    // Each layout gets the same declaration, and the channel info isn't logged, so the address
    // tells that a declaration was passed on but not which layout it was for.
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo&) override
    {
        Log("GetVertexDeclaration");
        return &declaration;
    }
    // Samples the last stream and the last range, the entries that a truncated array would get
    // wrong: with 2 streams and 3 ranges it reads s[1] and r[2]. Both counts must be at least 1.
    void DrawBuffers(GfxBuffer* index, const VertexStreamSource* s, int sc, const DrawBuffersRange* r, int rc,
                     VertexDeclaration* d, uint32_t mask) override
    {
        Log("DrawBuffers", index, sc, s[sc - 1].buffer, s[sc - 1].stride, rc, r[rc - 1].indexCount, d, mask);
    }
    // The last stream is read as in DrawBuffers, so at least one is needed. The draw arguments are
    // known just by buffer id and offset; their contents aren't read.
    void DrawBuffersIndirect(GfxBuffer* index, const VertexStreamSource* s, int sc, VertexDeclaration* d,
                             GfxPrimitiveType t, ComputeBufferID args, uint32_t offset) override
    {
        Log("DrawBuffersIndirect", index, sc, s[sc - 1].buffer, d, t, args, offset);
    }

    void SendNativePluginsEvent(void* e) override { Log("SendNativePluginsEvent", e); }
    // Data must point to a GfxNativePluginCustomEventPayload, because its surface field is read to
    // show how the handle was resolved. The callback is logged and not called.
    void IssueNativePluginCustomEvent(NativePluginEventAndDataFunc cb, void* data) override
    {
        Log("IssueNativePluginCustomEvent", reinterpret_cast<void*>(cb),
            static_cast<GfxNativePluginCustomEventPayload*>(data)->surface);
    }
    void IssueNativePluginEventAndData(NativePluginEventAndDataFunc cb, int id, void* data,
                                       size_t size) override
    {
        // Keeps the address so that a test can tell whether the plugin would receive the original
        // block or a copy. The line itself gives only the size.
        lastData = static_cast<const uint8_t*>(data);
        Log("IssueNativePluginEventAndData", reinterpret_cast<void*>(cb), id, size);
    }
    void IssueNativePluginEvent(NativePluginEventFunc cb, int id) override
    {
        Log("IssueNativePluginEvent", reinterpret_cast<void*>(cb), id);
    }
    void SetComputeBufferData(ComputeBufferID b, const void* data, size_t size, size_t offset) override
    {
        Log("SetComputeBufferData", b, LastByte(static_cast<const uint8_t*>(data), size), size, offset);
    }
    void GetComputeBufferData(ComputeBufferID b, void* dest, size_t size, size_t offset) override
    {
        // Fills the destination with a known pattern, so a test can see that the result reached
        // the caller's memory: a 32-bit integer read from it is 0x5A5A5A5A. The destination must
        // have room for size bytes.
        std::memset(dest, 0x5A, size);
        Log("GetComputeBufferData", b, size, offset);
    }
    void SetComputeBufferCounterValue(ComputeBufferID b, uint32_t v) override
    {
        Log("SetComputeBufferCounterValue", b, v);
    }
    void CopyComputeBufferCount(ComputeBufferID a, ComputeBufferID b, uint32_t o) override
    {
        Log("CopyComputeBufferCount", a, b, o);
    }
    void SetRandomWriteTargetTexture(int i, TextureID t) override
    {
        Log("SetRandomWriteTargetTexture", i, t);
    }
    void SetRandomWriteTargetBuffer(int i, ComputeBufferID b) override
    {
        Log("SetRandomWriteTargetBuffer", i, b);
    }
    void ClearRandomWriteTargets() override { Log("ClearRandomWriteTargets"); }
    // The handle refers to slot 5 for any program, so two programs created here compare equal. The
    // code is logged by its last byte and size, and isn't kept.
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t size) override
    {
        Log("CreateComputeProgram", LastByte(code, size), size);
        ComputeProgramHandle h;
        h.object = &stateObjects[5];
        return h;
    }
    void DestroyComputeProgram(ComputeProgramHandle& p) override { Log("DestroyComputeProgram", p.object); }
    void ResolveComputeProgramResources(ComputeProgramHandle p, ComputeShaderKernel& k, ComputeShaderCB* cbs,
                                        unsigned n, bool pre) override
    {
        Log("ResolveComputeProgramResources", p.object, &k, cbs, n, pre);
    }
    void CreateComputeConstantBuffers(unsigned n, const uint32_t* sizes, ConstantBufferHandle* out) override
    {
        // Alternates between slots 6 and 7, so three handles get 6, 7, 6. Neighbours always
        // differ, which makes a shifted or repeated handle visible when the array comes back for
        // an update or a destroy.
        for (unsigned i = 0; i < n; ++i)
            out[i].object = &stateObjects[6 + i % 2];
        // Reads the last size, so n must be at least 1 even though the loop above would accept 0.
        Log("CreateComputeConstantBuffers", n, sizes[n - 1]);
    }
    void DestroyComputeConstantBuffers(unsigned n, ConstantBufferHandle* b) override
    {
        // Joins the handles with semicolons so that they form one argument between the commas: two
        // handles A and B give "(2,A;B)". Every handle is listed, so their order can be checked as
        // well, and n of 0 simply leaves the list empty.
        std::ostringstream text;
        for (unsigned i = 0; i < n; ++i)
            text << (i ? ";" : "") << b[i].object;
        Log("DestroyComputeConstantBuffers", n, text.str());
    }
    // Shows the first data byte, or -1 for null, and the last entry of each per-buffer array, so n
    // must be at least 1. The -1 also turns the byte into an int, which prints as a number.
    void UpdateComputeConstantBuffers(unsigned n, ConstantBufferHandle* b, uint32_t mask, const uint8_t* data,
                                      const uint32_t* sizes, const uint32_t* offsets,
                                      const int* points) override
    {
        Log("UpdateComputeConstantBuffers", n, b[n - 1].object, mask, data != nullptr ? data[0] : -1,
            sizes[n - 1], offsets[n - 1], points[n - 1]);
    }
    // Logs how many entries each list has and the first resolved texture id and mip. An empty mip
    // list shows as -1 because 0 is a valid mip level, while an empty texture list shows as 0.
    void UpdateComputeResources(const ComputeShaderKernel& k) override
    {
        Log("UpdateComputeResources", k.textures.size(),
            k.bindings.textureIds.empty() ? 0 : k.bindings.textureIds[0], k.samplers.size(), k.buffers.size(),
            k.randomWriteTargets.size(),
            k.bindings.randomWriteMips.empty() ? -1 : k.bindings.randomWriteMips[0]);
    }
    void BeginComputePass(ComputeProgramHandle& p) override { Log("BeginComputePass", p.object); }
    void DispatchComputeProgram(ComputeProgramHandle p, unsigned x, unsigned y, unsigned z) override
    {
        Log("DispatchComputeProgram", p.object, x, y, z);
    }
    void DispatchComputeProgramIndirect(ComputeProgramHandle p, ComputeBufferID a, uint32_t o) override
    {
        Log("DispatchComputeProgramIndirect", p.object, a, o);
    }
    void DrawNullGeometry(GfxPrimitiveType t, int v, int i) override { Log("DrawNullGeometry", t, v, i); }
    void DrawNullGeometryIndirect(GfxPrimitiveType t, ComputeBufferID a, uint32_t o) override
    {
        Log("DrawNullGeometryIndirect", t, a, o);
    }
    void DrawIndexedNullGeometry(GfxPrimitiveType t, GfxBuffer* b, int c, int i, int v) override
    {
        Log("DrawIndexedNullGeometry", t, b, c, i, v);
    }
    void DrawIndexedNullGeometryIndirect(GfxPrimitiveType t, GfxBuffer* b, ComputeBufferID a,
                                         uint32_t o) override
    {
        Log("DrawIndexedNullGeometryIndirect", t, b, a, o);
    }
    // The source appears in the line as text, commas included, so the line can't be split reliably
    // at commas. The output structure isn't filled in, and the returned address of slot 8 is an
    // identity that must not be dereferenced.
    GpuProgram* CreateGpuProgram(ShaderGpuProgramType type, const core::string& source,
                                 CreateGpuProgramOutput&) override
    {
        Log("CreateGpuProgram", type, source.c_str());
        return reinterpret_cast<GpuProgram*>(&stateObjects[8]);
    }
    void DestroyGpuProgram(GpuProgram* p) override { Log("DestroyGpuProgram", p); }
    // The name is streamed as text, so the line shows the characters that arrived and not where
    // they were stored. The other naming calls below do likewise.
    void SetTextureName(TextureID t, const char* n) override { Log("SetTextureName", t, n); }
    void SetRenderSurfaceName(RenderSurfaceBase* s, const char* n) override
    {
        Log("SetRenderSurfaceName", s, n);
    }
    void SetBufferName(GfxBuffer* b, const char* n) override { Log("SetBufferName", b, n); }
    void SetGpuProgramName(GpuProgram* p, const char* n) override { Log("SetGpuProgramName", p, n); }
    void SetStereoTarget(int t) override { Log("SetStereoTarget", t); }
    void SetSinglePassStereoMode(int m) override { Log("SetSinglePassStereoMode", m); }
    void ForwardToStereoManager(uint32_t a, uint32_t b) override { Log("ForwardToStereoManager", a, b); }
    void BeginDisplay(int i) override { Log("BeginDisplay", i); }
    void AsyncResourceUploadStep(int a, int b, uint32_t c) override
    {
        Log("AsyncResourceUploadStep", a, b, c);
    }
    // The resource pointer is printed as an address and never followed.
    void SyncAsyncResourceUpload(uint32_t f, const void* r, int a, int s) override
    {
        Log("SyncAsyncResourceUpload", f, r, a, s);
    }
    // Keeps every chunk and draw, read by the tests through GetDynamicVBO.
    DynamicVBO* CreateDynamicVBO() override { return PLIMO_NEW(RecordingDynamicVBO, kMemGfxDevice)(); }
    // Gives back the flag without logging, so a validity check leaves the recorded order of calls
    // as it was.
    bool IsValidState() override { return valid; }

    // Set to false to make the creation of both colour and depth surfaces report failure. The
    // attempt is still logged.
    bool surfacesSucceed = true;
    bool valid = true;
    // One copy per shader stage, replaced on each SetShadersThreadable call. The size matches that
    // method's loop over six stages.
    std::vector<uint8_t> lastValues[6];
    // Optional: while it is null, the destructor reports nothing.
    bool* destroyed = nullptr;
    // In order of arrival. Nothing in this class removes lines, so a test that wants a fresh start
    // has to clear it.
    std::vector<std::string> calls;
    const uint8_t* lastData = nullptr;
    // Members, not allocations, so their addresses are fixed for the device's life and they are
    // never to be passed to DeallocRenderSurface.
    RenderSurfaceBase backColor{};
    RenderSurfaceBase backDepth{};
    Declaration declaration;
    // Supplies distinct addresses for the opaque objects. The values stay zero and mean nothing;
    // only which slot an address belongs to counts, so a new kind of object needs a slot that no
    // other kind uses.
    uint64_t stateObjects[10] = {};
};
