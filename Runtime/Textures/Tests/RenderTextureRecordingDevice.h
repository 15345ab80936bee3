/*
 * Turns render-target work into data a test can compare: surface requests and state descriptions
 * go into vectors, and device calls become short strings in one ordered log. Surface creation and
 * target setup still pass through the base devices, so handles stay usable, while clears, grabs,
 * copies and resolves are merely written down. The last target setup is kept, starting with the
 * back buffer, and answers the queries for active surfaces. TakeLog hands over the strings
 * gathered since the previous call, so a test can cut the stream before the step it checks.
 */
#pragma once

#include "Runtime/GfxDevice/GfxRenderStates.h"
#include "Runtime/Textures/Tests/TextureRecordingDevice.h"

#include <string>
#include <vector>

// A texture recording device with a 1024x768 back buffer that remembers the targets it was given and
// writes every render-target, clear, grab, copy, resolve and discard call into its log.
class RenderTextureRecordingDevice : public TextureRecordingDevice
{
public:
    // One call to create a surface, with its arguments as given.
    struct SurfaceRequest
    {
        bool color;
        TextureID texture;
        int width, height, samples, depth;
        int dimension;
        // Holds a GraphicsFormat value for a colour request and a DepthBufferFormat value for a
        // depth request, so read it together with the color member.
        int format;
        uint32_t options;
    };

    // Starts with the back buffer bound, so queries for active surfaces have an answer before the
    // first ApplyRenderTargets.
    RenderTextureRecordingDevice()
    {
        m_BackBufferColor = MakeBackBuffer(true);
        m_BackBufferDepth = MakeBackBuffer(false);
        m_Active.colorCount = 1;
        m_Active.color[0] = RenderSurfaceHandle(m_BackBufferColor);
        m_Active.depth = RenderSurfaceHandle(m_BackBufferDepth);
    }
    ~RenderTextureRecordingDevice() override
    {
        DeallocRenderSurface(m_BackBufferColor);
        DeallocRenderSurface(m_BackBufferDepth);
        m_BackBufferColor = m_BackBufferDepth = nullptr;
    }

    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth,
                                                 TextureDimension dim, GraphicsFormat format,
                                                 uint32_t createFlags) override
    {
        // Recorded before the base call, so the order of entries is the order in which surfaces
        // were asked for.
        requests.push_back({true, texture, width, height, samples, depth, dim, static_cast<int>(format), createFlags});
        RenderSurfaceHandle handle = TextureRecordingDevice::CreateRenderColorSurface(
            texture, width, height, samples, depth, dim, format, createFlags);
        // Name() picks its prefix from this mark: 1 gives "c", and the 0 set for depth surfaces
        // gives "d".
        handle.object->colorSurface = 1;
        return handle;
    }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples, int depth,
                                                 TextureDimension dim, DepthBufferFormat format,
                                                 uint32_t createFlags) override
    {
        requests.push_back({false, texture, width, height, samples, depth, dim, format, createFlags});
        RenderSurfaceHandle handle = TextureRecordingDevice::CreateRenderDepthSurface(
            texture, width, height, samples, depth, dim, format, createFlags);
        handle.object->colorSurface = 0;
        return handle;
    }
    void ApplyRenderTargets(const GfxRenderTargetSetup& setup) override
    {
        RecordingGfxDevice::ApplyRenderTargets(setup);
        // The whole setup is copied, because the getters below are asked about it after the
        // caller's object may be gone.
        m_Active = setup;
        // Face and slice go into a list of their own, which keeps the log strings short for cases
        // that do not care about them.
        targetSlices.push_back(Name(setup.color[0].object) + "@" + std::to_string(setup.cubemapFace) + "," +
                               std::to_string(setup.depthSlice));
        // Names the first colour target alone, then the mip level and the flags: level 2 of
        // texture 5 without flags gives "targets:c5:2:0". Further targets have to be read through
        // GetActiveRenderColorSurface.
        log.push_back("targets:" + Name(setup.color[0].object) + ":" + std::to_string(setup.mipLevel) + ":" +
                      std::to_string(setup.flags));
    }
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) override
    {
        // An index at or past the bound count gives an empty handle instead of a stale one.
        return index < m_Active.colorCount ? m_Active.color[index] : RenderSurfaceHandle();
    }
    RenderSurfaceHandle GetActiveRenderDepthSurface() override { return m_Active.depth; }
    int GetActiveRenderTargetCount() override { return m_Active.colorCount; }
    void SetViewport(const RectInt& rect) override { viewport = rect; }
    RectInt GetViewport() override { return viewport; }
    void Clear(uint32_t flags, const ColorRGBA&, float, int) override { log.push_back("clear:" + std::to_string(flags)); }
    void SetInvertProjectionY(bool invert) override
    {
        // The base keeps its own projection state, so the call is passed on as well as noted for
        // the test.
        GfxDevice::SetInvertProjectionY(invert);
        invertY = invert;
    }
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int x, int y, int width,
                               int height) override
    {
        // Position and size follow the surface name, as in "grab:c5:0,4,30,32". The depth handle
        // is left out.
        log.push_back("grab:" + Name(color.object) + ":" + std::to_string(x) + "," + std::to_string(y) + "," +
                      std::to_string(width) + "," + std::to_string(height));
    }
    void ResolveColorSurface(RenderSurfaceHandle src, RenderSurfaceHandle dst) override
    {
        log.push_back("resolve:" + Name(src.object) + ">" + Name(dst.object));
    }
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override
    {
        stencilStates.push_back(state);
        // The returned pointer is a one-based index into stencilStates in disguise: the first
        // state gives 1, so it is not null. It must not be dereferenced.
        return reinterpret_cast<const DeviceStencilState*>(stencilStates.size());
    }
    void DiscardContents(RenderSurfaceHandle& handle) override { log.push_back("discard:" + Name(handle.object)); }
    void CopyTexture(TextureID src, TextureID dst) override
    {
        log.push_back("copy:" + std::to_string(src) + ">" + std::to_string(dst));
    }
    void CopyTextureElement(TextureID src, int srcElement, int srcMip, TextureID dst, int dstElement,
                            int dstMip) override
    {
        // Written as texture, element and mip on both sides: "copyelement:3,0,1>4,0,0".
        log.push_back("copyelement:" + std::to_string(src) + "," + std::to_string(srcElement) + "," +
                      std::to_string(srcMip) + ">" + std::to_string(dst) + "," + std::to_string(dstElement) + "," +
                      std::to_string(dstMip));
    }
    void CopyTextureRegion(TextureID src, int srcElement, int srcMip, int srcX, int srcY, int width, int height,
                           TextureID dst, int dstElement, int dstMip, int dstX, int dstY) override
    {
        // Source texture, element, mip and corner, then the size, then the same for the target:
        // "copyregion:3,0,0,8,8,16x16>4,0,0,0,0".
        log.push_back("copyregion:" + std::to_string(src) + "," + std::to_string(srcElement) + "," +
                      std::to_string(srcMip) + "," + std::to_string(srcX) + "," + std::to_string(srcY) + "," +
                      std::to_string(width) + "x" + std::to_string(height) + ">" + std::to_string(dst) + "," +
                      std::to_string(dstElement) + "," + std::to_string(dstMip) + "," + std::to_string(dstX) + "," +
                      std::to_string(dstY));
    }

    // Immediate-mode primitives are kept whole rather than drawn: their colour and each vertex's position
    // and first texture coordinate.
    struct ImmediateVertexRecord
    {
        float x, y, u, v;
    };
    struct ImmediateRecord
    {
        int topology;
        ColorRGBA color;
        std::vector<ImmediateVertexRecord> vertices;
    };
    void ImmediateBegin(GfxPrimitiveType topology, int) override
    {
        // Opens a new record that later vertices join. The white colour is a placeholder until
        // ImmediateEnd.
        immediate.push_back({topology, ColorRGBA(1, 1, 1, 1), {}});
    }
    // Kept outside the record, so a colour may be set before ImmediateBegin and stays in force for
    // later primitives.
    void ImmediateColor(float r, float g, float b, float a) override { m_ImmediateColor = ColorRGBA(r, g, b, a); }
    void ImmediateTexCoordAll(float u, float v, float) override
    {
        // Remembered for the vertices that follow; a coordinate has to be set before the vertex it
        // belongs to.
        m_ImmediateU = u;
        m_ImmediateV = v;
    }
    void ImmediateVertex(float x, float y, float) override
    {
        // A vertex sent before the first ImmediateBegin has no record to join and is dropped.
        if (!immediate.empty())
            immediate.back().vertices.push_back({x, y, m_ImmediateU, m_ImmediateV});
    }
    void ImmediateEnd() override
    {
        if (immediate.empty())
            return;
        // The record gets the colour in force at the end, so one colour stands for the whole
        // primitive even if it changed between vertices.
        immediate.back().color = m_ImmediateColor;
        log.push_back("immediate:" + std::to_string(immediate.back().vertices.size()));
    }
    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) override
    {
        log.push_back("drawnull:" + std::to_string(topology) + ":" + std::to_string(vertexCount) + ":" +
                      std::to_string(instanceCount));
    }
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override
    {
        depthStates.push_back(state);
        // A one-based index, as in CreateStencilState: subtract 1 to find the description in
        // depthStates.
        return reinterpret_cast<const DeviceDepthState*>(depthStates.size());
    }
    void SetDepthState(const DeviceDepthState* state) override { depthState = state; }

    // "back" for the back buffer, "c<id>" / "d<id>" for a surface of texture id, "c?" without one.
    std::string Name(const RenderSurfaceBase* surface) const
    {
        if (surface == nullptr)
            return "null";
        // Tested before the texture ID, because the back buffer's surfaces also have ID 0 and
        // would otherwise be named "c?" and "d?".
        if (surface->backBuffer != 0)
            return surface->colorSurface != 0 ? "back" : "backdepth";
        return std::string(surface->colorSurface != 0 ? "c" : "d") +
               (surface->textureID != 0 ? std::to_string(surface->textureID) : std::string("?"));
    }
    std::vector<std::string> TakeLog()
    {
        std::vector<std::string> taken;
        // Swapping leaves the log empty, so the next call returns later entries alone.
        taken.swap(log);
        return taken;
    }

    std::vector<SurfaceRequest> requests;
    std::vector<GfxStencilState> stencilStates;
    std::vector<GfxDepthState> depthStates;
    // "<target>@<cube face>,<depth slice>" of every target setup.
    std::vector<std::string> targetSlices;
    // The last state set, in the disguised index form CreateDepthState returns.
    const DeviceDepthState* depthState = nullptr;
    std::vector<ImmediateRecord> immediate;
    std::vector<std::string> log;
    // Plain storage: a test may write a value here first and then check whether a call left it
    // alone.
    RectInt viewport = {0, 0, 0, 0};
    bool invertY = false;

private:
    // Fills in by hand what surface creation would otherwise set. Texture ID 0 and the back-buffer
    // mark are what let Name() recognise it. The destructor frees the result.
    RenderSurfaceBase* MakeBackBuffer(bool color)
    {
        RenderSurfaceBase* surface = AllocRenderSurface(color);
        surface->textureID = 0;
        surface->width = 1024;
        surface->height = 768;
        surface->depth = 1;
        surface->samples = 1;
        surface->flags = 0;
        surface->dim = kTexDim2D;
        surface->loadAction = surface->storeAction = 0;
        surface->colorSurface = color ? 1 : 0;
        surface->backBuffer = 1;
        return surface;
    }

    // The most recent setup; its handles are borrowed, apart from the two back-buffer surfaces
    // owned here.
    GfxRenderTargetSetup m_Active;
    ColorRGBA m_ImmediateColor = ColorRGBA(1, 1, 1, 1);
    float m_ImmediateU = 0, m_ImmediateV = 0;
};
