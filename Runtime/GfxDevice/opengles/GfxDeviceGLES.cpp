/*
 * Drives OpenGL and OpenGL ES for the engine's graphics interface, mostly by handing each request
 * to helpers that share one cached state record and one call layer. Init needs a platform context
 * first, then builds the context manager, the call layer and the skinning in that order; the
 * destructor undoes this while the context is still current. Render targets, viewport and scissor
 * are passed to the current context's framebuffer state, which holds them as pending until a bind,
 * a clear or plug-in access needs them. Whatever may change GL behind the cache, such as a plug-in
 * or a context switch, must be followed by a reset of the cached state.
 */
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/DynamicVBO/GenericDynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PlatformServices/GraphicsPlatformServices.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/ContextManagerGLES.h"
#include "Runtime/GfxDevice/opengles/CreateGfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/ErrorsGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferObjectsGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferStateGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfacesGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/GfxDevice/opengles/TransformFeedbackSkinningGLES.h"
#include "Runtime/GfxDevice/opengles/TranslationTablesGLES.h"
#include "Runtime/Serialization/Plugins/NativePluginEvents.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

#include <algorithm>

// Desktop draw buffers, which the OpenGL ES headers lack.
#ifndef GL_BACK_LEFT
#define GL_BACK_LEFT 0x0402
#endif
#ifndef GL_BACK_RIGHT
#define GL_BACK_RIGHT 0x0403
#endif

namespace
{
// Both pointers are set in Init once the platform has a context, so a refused device never becomes
// the current one. The destructor clears them only while they still refer to the device being
// destroyed.
DeviceStateGLES* s_CurrentDeviceState = nullptr;
GfxDeviceGLES* s_CurrentDevice = nullptr;

// Plug-ins and tools look for GL errors around native rendering under this label and place.
const char* const kPluginErrorLabel = "OPENGL NATIVE PLUG-IN ERROR";
const char* const kPluginErrorSource = "Runtime/GfxDevice/opengles/GfxDeviceGLES";
const int kPluginErrorLineBefore = 370;
const int kPluginErrorLineAfter = 375;

// Levels that are neither ES 2.0 nor in the ES 3 family, kContextLevelNone included, fall through
// to the core renderer.
GfxDeviceRenderer RendererForLevel(GLContextLevel level)
{
    if (level == kContextLevelES20)
        return kGfxRendererOpenGLES20;
    if (IsContextLevelES3(level))
        return kGfxRendererOpenGLES3x;
    return kGfxRendererOpenGLCore;
}

// The level a renderer asks for; OpenGL ES 3 follows the platform's API choice.
GLContextLevel RequestedLevel(int rendererId)
{
    switch (rendererId)
    {
    case kGfxRendererOpenGLES20:
        return kContextLevelES20;
    case kGfxRendererOpenGLCore:
        return kContextLevelGL45;
    case kGfxRendererOpenGLES3x:
    {
        // Choices 2 to 5 map to the level one lower, so 3 gives level 2 and 5 gives level 4.
        // Anything outside that range falls back to kContextLevelES31AEP.
        const int api = GetSelectedRenderingAPI();
        return api >= 2 && api <= 5 ? api - 1 : kContextLevelES31AEP;
    }
    default:
        return kContextLevelNone;
    }
}

// The engine sees state objects only as opaque handles, and these overloads undo the cast made by
// the matching Create function below. A handle is valid here only if it came from that function,
// since nothing checks its real type.
const BlendStateGLES* AsRecord(const DeviceBlendState* state)
{
    return reinterpret_cast<const BlendStateGLES*>(state);
}
const DepthStateGLES* AsRecord(const DeviceDepthState* state)
{
    return reinterpret_cast<const DepthStateGLES*>(state);
}
const StencilStateGLES* AsRecord(const DeviceStencilState* state)
{
    return reinterpret_cast<const StencilStateGLES*>(state);
}
const RasterStateGLES* AsRecord(const DeviceRasterState* state)
{
    return reinterpret_cast<const RasterStateGLES*>(state);
}
} // namespace

DeviceStateGLES* GetCurrentDeviceStateGLES()
{
    return s_CurrentDeviceState;
}

GfxDeviceGLES* GetCurrentGfxDeviceGLES()
{
    return s_CurrentDevice;
}

// Returns null when Init refuses the device. Deleting a half-made device works because the
// destructor skips its GL teardown as long as no context manager was created. The caller owns the
// device that is returned.
GfxDevice* CreateGfxDeviceGLES(int rendererId)
{
    GfxDeviceGLES* device = PLIMO_NEW(GfxDeviceGLES, kMemGfxDevice)(kMemGfxDevice);
    if (!device->Init(RequestedLevel(rendererId)))
    {
        PLIMO_DELETE(device, kMemGfxDevice);
        return nullptr;
    }
    return device;
}

GfxDeviceGLES::GfxDeviceGLES(MemLabelIdentifier label)
    : NullDeviceOperations<GfxThreadableDevice>(label), m_ScratchValues(label), m_PendingMipmaps(label)
{
}

GfxDeviceGLES::~GfxDeviceGLES()
{
    // A device that never had a context made no GL objects and told no plug-in it started.
    if (m_ContextManager != nullptr)
    {
        // The deletions below are GL calls and act on whichever context is current on this thread,
        // so the rendering context has to be made current before any of them.
        GetGfxDevicePlatformHooksGLES().makeRenderingContextCurrent();
        // Plug-ins hear of the shutdown while the context and the engine's resources still exist,
        // so they can release their own GL objects.
        SendGraphicsDeviceEventToPlugins(this, m_RendererId, kPluginDeviceShutdown);
        PLIMO_DELETE(m_TFSkinning, m_MemLabel);
        m_TFSkinning = nullptr;
        ReleaseDeviceResources();
        ReleaseComputeState();
        m_ConstantBuffers.ClearConstantBuffers();
        ReleaseDynamicVBO();
        DestroyDataBufferPool();
        if (GetGraphicsCaps().gles.hasSamplerObjects)
            ReleaseSamplerObjectsGLES(m_State, m_CallLayer);
        m_VertexDeclarations.Clear();
        // Texture records go with the device that made them; their GL names go with the contexts.
        EraseAllTextureRecords();
        // The platform's program goes while its context does.
        GetGfxDevicePlatformHooksGLES().releaseBlitProgram();
        // The contexts go last because everything released above still needs one to issue its GL
        // calls.
        m_ContextManager->ReleaseAllContexts();
        PLIMO_DELETE(m_ContextManager, m_MemLabel);
    }
    // Another device may have become current since Init; its pointers must survive the destruction
    // of this one.
    if (s_CurrentDeviceState == &m_State)
        s_CurrentDeviceState = nullptr;
    if (s_CurrentDevice == this)
        s_CurrentDevice = nullptr;
}

bool GfxDeviceGLES::Init(int level)
{
    // The renderer id follows from the level asked for and is not worked out again after the call
    // layer is initialised.
    m_RendererId = RendererForLevel(level);
    // Without a context every GL call would fail or crash: the device is refused instead.
    if (!GetGfxDevicePlatformHooksGLES().initPlatformContext(level == kContextLevelES20 ? 2 : 3))
    {
        LogReport(kLogModeError, 0, "OpenGL ES device: the platform could not create a GL context");
        return false;
    }
    s_CurrentDeviceState = &m_State;
    s_CurrentDevice = this;

    // From here on the destructor does the full teardown, because it takes a non-null context
    // manager as the sign that GL objects may exist.
    m_ContextManager = PLIMO_NEW(ContextManagerGLES, m_MemLabel)(*this);
    GLContextLevel contextLevel = level;
    m_CallLayer.InitCallLayer(contextLevel);
    m_Level = contextLevel;
    SetCurrentCallLayer(&m_CallLayer);
    m_TFSkinning =
        PLIMO_NEW(TransformFeedbackSkinningGLES, m_MemLabel)(m_State, m_CallLayer, IsContextLevelES(m_Level));

    // The first context goes through the same path as a later switch, so its back buffer and
    // cached state are set up in one place. That path uses the context manager and the call layer,
    // so both must be ready by now.
    SetBackBufferContext(reinterpret_cast<void*>(kMasterContextHandleGLES));

    const GraphicsCaps& caps = GetGraphicsCaps();
    ConsolePrintf(
        "OPENGL LOG: Creating OpenGL%s%d.%d graphics device ; Context level %s ; Context handle %d\n",
        IsContextLevelES(m_Level) ? " ES " : " ", caps.gles.contextMajorVersion,
        caps.gles.contextMinorVersion, GetContextLevelName(m_Level),
        static_cast<int>(m_CallLayer.GetCurrentContextHandle()));

    ResetDeviceState(*m_ContextManager, m_State, m_CallLayer);
    // Zero is GL's name for no sampler object, so every unit starts out with none recorded.
    std::fill(std::begin(m_State.samplerObjects), std::end(m_State.samplerObjects), 0u);
    InvalidateCachedState();

    m_GlobalDepthBias = 0.0f;
    m_GlobalSlopeDepthBias = 0.0f;
    m_UserBackfaceMode = false;
    m_StateDirty = true;

    // Sent last, so a plug-in that reacts by using GL finds the device's state already set up.
    SendGraphicsDeviceEventToPlugins(this, m_RendererId, kPluginDeviceInitialized);
    return true;
}

void GfxDeviceGLES::OnRenderThreadAttached()
{
}

void GfxDeviceGLES::SetShadersThreadable(const GpuProgram* const* programs,
                                         const GpuProgramParameters* const* params,
                                         const uint8_t* const* paramBuffers)
{
    // Only the vertex slot is read: a linked GLSL program covers its stages as a whole, and
    // IsShaderActive later asks it which ones it has. The stage kind is checked before the
    // downcast; with a null program or another kind, the device is left with no program at all.
    const GpuProgram* program = programs[kShaderVertex];
    if (program != nullptr && program->m_StageKind == 6)
    {
        m_CurrentProgram = const_cast<GlslGpuProgramGLES*>(static_cast<const GlslGpuProgramGLES*>(program));
        m_CurrentParameters = params[kShaderVertex];
        m_ValueCache = m_CurrentParameters != nullptr
                           ? m_CurrentProgram->ApplyProgram(*this, *m_CurrentParameters, paramBuffers[kShaderVertex])
                           : nullptr;
    }
    else
    {
        m_CurrentProgram = nullptr;
        m_CurrentParameters = nullptr;
        m_ValueCache = nullptr;
    }
    // Runs in both cases, since the bindings describe the previous program's parameters until they
    // are rebuilt. Without a program they all end up absent.
    RebuildBuiltinMatrixBindings();
}

void GfxDeviceGLES::RebuildBuiltinMatrixBindings()
{
    for (int i = 0; i < 6; ++i)
    {
        BuiltinMatrixBindingGLES& binding = m_BuiltinMatrices[i];
        // Cleared before the early exits below, so a matrix the new program lacks does not keep
        // the old program's slot.
        binding = BuiltinMatrixBindingGLES();
        if (m_CurrentParameters == nullptr)
            continue;
        const BuiltinMatrixSlot& slot = m_CurrentParameters->GetBuiltinMatrixSlot(i);
        // An index of -1 means the program does not use this matrix, and the binding stays absent.
        if (slot.index == -1)
            continue;
        binding.present = true;
        // Keeps the address of the slot and not a copy, so the binding is good only as long as the
        // current parameters are.
        binding.slot = &slot;
        // A zero key marks a matrix that lies outside any constant buffer. Otherwise the buffer is
        // bound now and its index kept for the matrix upload.
        if (slot.bufferKey != 0)
            binding.constantBufferIndex = BindConstantBufferOfKey(slot.bufferKey);
    }
}

int GfxDeviceGLES::BindConstantBufferOfKey(uint32_t key)
{
    for (const ConstantBuffer& buffer : m_CurrentParameters->GetConstantBuffers())
    {
        // The key packs the size above the low 16 bits and the name into them. Name 5 with size 64
        // gives 5 + (64 << 16) = 4194309. Comparing both parts tells apart buffers that share a
        // name but differ in size.
        if (static_cast<uint32_t>(buffer.name) + (static_cast<uint32_t>(buffer.size) << 16) == key)
            return SetConstantBufferBinding(buffer.name, buffer.bindIndex, buffer.size);
    }
    // No buffer of the current parameters has this key, so nothing was bound.
    return -1;
}

int GfxDeviceGLES::SetConstantBufferBinding(int name, int binding, int size)
{
    return m_ConstantBuffers.SetConstantBufferBinding(name, binding, size);
}

void GfxDeviceGLES::UpdateConstantBuffer(int bufferId, size_t size, const void* data)
{
    m_ConstantBuffers.FindOrCreateConstantBuffer(bufferId, static_cast<int>(size), data);
}

// Needed after anything that may have changed GL without going through this device. The reset
// comes first and the winding is applied after it, because the reset would otherwise undo it. The
// framebuffer binding is only forgotten here; the pending setup is bound again at the next
// ApplyPendingBinding.
void GfxDeviceGLES::InvalidateCachedState()
{
    GfxDevice::InvalidateCachedState();
    m_State.dirty = true;
    ResetGLState();
    ApplyWindingGLES(m_State, m_CallLayer);
    if (FramebufferStateGLES* framebuffers = GetFramebufferState())
        framebuffers->InvalidateBinding();
}

void GfxDeviceGLES::ResetGLState()
{
    InvalidateDeviceState(*m_ContextManager, m_State, m_CallLayer);
    // The reset turns the scissor test off in GL; a scissor the engine set stays in force.
    if (m_ScissorEnabled)
        m_CallLayer.Enable(kEnableScissorTest);
}

void GfxDeviceGLES::BeforeNativePluginAccess()
{
    // The plug-in draws into the engine's current target.
    if (FramebufferStateGLES* framebuffers = GetFramebufferState())
        framebuffers->ApplyPendingBinding();
    // Collects errors the engine left behind, so that those found in AfterNativePluginAccess can
    // be put down to the plug-in.
    CheckGLErrors(m_CallLayer, kPluginErrorLabel, kPluginErrorSource, kPluginErrorLineBefore);
}

void GfxDeviceGLES::AfterNativePluginAccess()
{
    // Checked before the cached state is reset, since the reset makes GL calls of its own whose
    // errors would be mixed with the plug-in's.
    CheckGLErrors(m_CallLayer, kPluginErrorLabel, kPluginErrorSource, kPluginErrorLineAfter);
    InvalidateCachedState();
}

int GfxDeviceGLES::GetNativeApiLevel()
{
    return m_Level;
}

// The framebuffer state binds the pending setup before it clears, so a clear straight after a
// target change reaches the new target. Without a current framebuffer state the request is
// dropped.
void GfxDeviceGLES::Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, int stencil)
{
    const float values[4] = {color.r, color.g, color.b, color.a};
    if (FramebufferStateGLES* framebuffers = GetFramebufferState())
        framebuffers->ClearActiveTarget(clearFlags, values, depth, stencil);
}

void GfxDeviceGLES::SetInvertProjectionY(bool)
{
}

void GfxDeviceGLES::BlendBarrier()
{
    BlendBarrierGLES(m_CallLayer);
}

const DeviceBlendState* GfxDeviceGLES::CreateBlendState(const GfxBlendState& state)
{
    return reinterpret_cast<const DeviceBlendState*>(CreateBlendStateGLES(m_State, state));
}

const DeviceDepthState* GfxDeviceGLES::CreateDepthState(const GfxDepthState& state)
{
    return reinterpret_cast<const DeviceDepthState*>(CreateDepthStateGLES(m_State, state));
}

const DeviceStencilState* GfxDeviceGLES::CreateStencilState(const GfxStencilState& state)
{
    return reinterpret_cast<const DeviceStencilState*>(CreateStencilStateGLES(m_State, state));
}

const DeviceRasterState* GfxDeviceGLES::CreateRasterState(const GfxRasterState& state)
{
    return reinterpret_cast<const DeviceRasterState*>(CreateRasterStateGLES(m_State, state));
}

void GfxDeviceGLES::SetBlendState(const DeviceBlendState* state)
{
    SetBlendStateGLES(m_State, m_CallLayer, AsRecord(state));
}

// Gathers the device-wide settings that apply on top of any raster state. They are passed along
// with each raster change, so a newly set state cannot lose them.
RasterOverridesGLES GfxDeviceGLES::RasterOverrides() const
{
    return RasterOverridesGLES{m_GlobalDepthBias, m_GlobalSlopeDepthBias, m_ForceCullMode};
}

void GfxDeviceGLES::SetRasterState(const DeviceRasterState* state)
{
    SetRasterStateGLES(m_State, m_CallLayer, AsRecord(state), RasterOverrides());
}

void GfxDeviceGLES::SetDepthState(const DeviceDepthState* state)
{
    SetDepthStateGLES(m_State, m_CallLayer, AsRecord(state));
}

void GfxDeviceGLES::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    SetStencilStateGLES(m_State, m_CallLayer, AsRecord(state), stencilRef);
}

void GfxDeviceGLES::SetSRGBWrite(bool enable)
{
    // The OpenGL ES capabilities never offer sRGB write control: the request is only remembered.
    m_SRGBWriteRequested = enable;
}

// Answers false even after SetSRGBWrite(true), because that request changes no GL state.
bool GfxDeviceGLES::GetSRGBWrite()
{
    return false;
}

void GfxDeviceGLES::SetUserBackfaceMode(bool invert)
{
    // The helper returns false when there is nothing to do; the device's copy and the dirty flag
    // are then left alone.
    if (!SetUserBackfaceModeGLES(m_State, m_CallLayer, invert))
        return;
    m_UserBackfaceMode = invert;
    m_StateDirty = true;
}

void GfxDeviceGLES::SetForceCullMode(int cullMode)
{
    if (cullMode == m_ForceCullMode)
        return;
    m_ForceCullMode = cullMode;
    m_StateDirty = true;
    // Passes the new override on at once instead of waiting for the next SetRasterState. Null
    // stands in for the record because no new raster state was chosen.
    SetRasterStateGLES(m_State, m_CallLayer, nullptr, RasterOverrides());
}

void GfxDeviceGLES::SetWireframe(bool)
{
}

bool GfxDeviceGLES::GetWireframe()
{
    return false;
}

void GfxDeviceGLES::SetInvertWinding(bool invert)
{
    SetInvertWindingGLES(m_State, m_CallLayer, invert);
}

void GfxDeviceGLES::SetWorldMatrix(const Matrix4x4f& world)
{
    GfxDevice::SetWorldMatrix(world);
    // The built-in matrices go to the program again before the next draw.
    m_State.dirty = true;
}

void GfxDeviceGLES::SetViewport(const RectInt& rect)
{
    // Kept here so that GetViewport can answer at once, even when no framebuffer state exists; the
    // framebuffer state gets its own pending copy.
    m_Viewport = rect;
    if (FramebufferStateGLES* framebuffers = GetFramebufferState())
        framebuffers->SetPendingViewport(rect);
}

RectInt GfxDeviceGLES::GetViewport()
{
    return m_Viewport;
}

void GfxDeviceGLES::SetScissorRect(const RectInt& rect)
{
    // The flag mirrors GL's scissor test and saves a redundant enable. ResetGLState relies on it
    // to turn the test back on, so the two must change together.
    if (!m_ScissorEnabled)
    {
        m_CallLayer.Enable(kEnableScissorTest);
        m_ScissorEnabled = true;
    }
    m_ScissorRect = rect;
    if (FramebufferStateGLES* framebuffers = GetFramebufferState())
        framebuffers->SetPendingScissor(rect);
}

// The rectangle is kept, so GetScissorRect still returns the last one set while the test is off.
void GfxDeviceGLES::DisableScissor()
{
    if (!m_ScissorEnabled)
        return;
    m_CallLayer.Disable(kEnableScissorTest);
    m_ScissorEnabled = false;
}

bool GfxDeviceGLES::IsScissorEnabled()
{
    return m_ScissorEnabled;
}

RectInt GfxDeviceGLES::GetScissorRect()
{
    return m_ScissorRect;
}

void GfxDeviceGLES::SetShaderPropertiesCopied(const ShaderPropertySheet& properties)
{
    // Values can be applied only to a program chosen by SetShadersThreadable, and an empty sheet
    // has nothing to apply.
    if (m_CurrentProgram == nullptr || m_CurrentParameters == nullptr || properties.GetPropertyCount() == 0)
        return;
    // The block keeps its storage from one set to the next.
    m_ScratchValues.clear();
    // The parameters turn the sheet into a block of values in the scratch array, which
    // ApplyProgram then reads in the same call. The block is overwritten by the next sheet, so no
    // pointer into it may be kept.
    m_CurrentParameters->PrepareValuesFromSheet(properties, m_ScratchValues);
    m_CurrentProgram->ApplyProgram(*this, *m_CurrentParameters, m_ScratchValues.data());
}

bool GfxDeviceGLES::IsShaderActive(ShaderType stage)
{
    return m_CurrentProgram != nullptr && m_CurrentProgram->IsStagePresent(stage);
}

void GfxDeviceGLES::DestroyGpuProgram(GpuProgram* program)
{
    // The device must let go of its pointers before the base class destroys the program, or the
    // next property set would use freed memory.
    if (program != nullptr && program == m_CurrentProgram)
    {
        m_CurrentProgram = nullptr;
        m_CurrentParameters = nullptr;
        m_ValueCache = nullptr;
    }
    GfxDevice::DestroyGpuProgram(program);
}

bool GfxDeviceGLES::IsPresentAtEndOfFrame()
{
    return true;
}

void GfxDeviceGLES::BeginFrame()
{
    m_InsideFrame = true;
    m_StateDirty = true;
    // What the back buffer held before the frame is not kept: the first binding need not load it.
    if (FramebufferStateGLES* framebuffers = GetFramebufferState())
        framebuffers->MakeSetupPending(kSetupBackBuffer, true);
}

void GfxDeviceGLES::EndFrame()
{
    // Done at the end of the frame, when nothing will read depth or stencil again, which spares
    // tile-based GPUs from writing them out to memory.
    if (FramebufferStateGLES* framebuffers = GetFramebufferState())
        framebuffers->DiscardBackBufferDepth();
    GetDataBufferPool().EndPoolFrame(m_Level >= kContextLevelES30);
    m_InsideFrame = false;
    m_StateDirty = true;
}

void GfxDeviceGLES::PresentFrame()
{
    GetGfxDevicePlatformHooksGLES().present();
}

bool GfxDeviceGLES::IsValidState()
{
    return true;
}

// Recovers by forgetting the cached state, so that it is sent to GL again, and reports success in
// every case.
bool GfxDeviceGLES::HandleInvalidState()
{
    InvalidateCachedState();
    return true;
}

void GfxDeviceGLES::Flush()
{
    // Submits the queued commands without waiting for them, unlike FinishRendering, which blocks
    // until the GPU has completed them.
    m_CallLayer.GL().glFlush();
}

void GfxDeviceGLES::FinishRendering()
{
    m_CallLayer.GL().glFinish();
}

// A GL context can be current on one thread at a time, so the thread that had it must call
// ReleaseThreadOwnership first.
void GfxDeviceGLES::AcquireThreadOwnership()
{
    GetGfxDevicePlatformHooksGLES().makeRenderingContextCurrent();
}

void GfxDeviceGLES::ReleaseThreadOwnership()
{
    // EGL refuses a context still current on the thread that gave it up.
    m_CallLayer.GL().glFlush();
    GetGfxDevicePlatformHooksGLES().clearCurrentContext();
}

void GfxDeviceGLES::SetBackBufferContext(void* surfaceContext)
{
    // The switch comes first because each later step acts on the current context. GL state belongs
    // to a context, so the cached state says nothing about the new one and is reset. Mipmaps that
    // were waiting are then generated, and the record's back buffer is set up anew.
    ContextRecordGLES* record =
        m_ContextManager->MakeContextCurrent(m_CallLayer, reinterpret_cast<uintptr_t>(surfaceContext));
    ResetGLState();
    ApplyDeferredTextureOperations();
    record->framebuffers.ResetBackBuffer();
}

// Normally only makes the setup pending, so several changes without a draw between them cost a
// single GL bind. kRenderTargetBindNow binds at once and also bypasses the check for a repeated
// setup.
void GfxDeviceGLES::ApplyRenderTargets(const GfxRenderTargetSetup& setup)
{
    FramebufferStateGLES* framebuffers = GetFramebufferState();
    if (framebuffers == nullptr)
        return;
    // Repeating the setup already asked for costs no framebuffer work.
    const bool bindNow = (setup.flags & kRenderTargetBindNow) != 0;
    if (!bindNow && BuildFramebufferKey(setup) == BuildFramebufferKey(framebuffers->GetPendingSetup()))
        return;
    // Counted after the early return, so a repeated setup does not show up in the statistics.
    ++m_Stats.GetDraw().renderTextureChanges;
    framebuffers->SetRenderTargetSetup(setup);
    if (bindNow)
        framebuffers->ApplyPendingBinding();
}

RenderSurfaceHandle GfxDeviceGLES::GetActiveRenderColorSurface(int index)
{
    const FramebufferStateGLES* framebuffers = GetFramebufferState();
    if (framebuffers == nullptr || index < 0 || index >= kMaxColorRenderTargets)
        return RenderSurfaceHandle();
    // Answers from the pending setup and not the bound one, because the pending setup is where the
    // next draw will go. The depth surface and target count getters do the same.
    return framebuffers->GetPendingSetup().color[index];
}

RenderSurfaceHandle GfxDeviceGLES::GetActiveRenderDepthSurface()
{
    const FramebufferStateGLES* framebuffers = GetFramebufferState();
    return framebuffers != nullptr ? framebuffers->GetPendingSetup().depth : RenderSurfaceHandle();
}

int GfxDeviceGLES::GetActiveRenderTargetCount()
{
    const FramebufferStateGLES* framebuffers = GetFramebufferState();
    return framebuffers != nullptr ? framebuffers->GetPendingSetup().colorCount : 0;
}

size_t GfxDeviceGLES::GetRenderSurfaceRecordSize(bool)
{
    // Records must be allocated at the full derived size, since ReleaseSurfaceStorage casts the
    // base pointer down to RenderSurfaceGLES.
    return sizeof(RenderSurfaceGLES);
}

void GfxDeviceGLES::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    // The context manager goes along because framebuffers of other contexts may also refer to the
    // surface; those can be deleted only once their own context is current.
    if (FramebufferStateGLES* framebuffers = GetFramebufferState())
        framebuffers->OnRenderSurfaceDestroyed(surface, *m_ContextManager);
}

void GfxDeviceGLES::DiscardContents(RenderSurfaceHandle& handle)
{
    FramebufferStateGLES* framebuffers = GetFramebufferState();
    if (framebuffers != nullptr && handle.object != nullptr)
        framebuffers->UpdateSurfaceActions(handle.object);
}

FramebufferStateGLES* GfxDeviceGLES::GetFramebufferState() const
{
    // Null before Init has made the context manager, or when the manager has no framebuffer state
    // to give. This is why the callers in this class test the result.
    return m_ContextManager != nullptr ? m_ContextManager->GetFramebufferState() : nullptr;
}

void GfxDeviceGLES::ClearWithForcedMasks(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    ClearWithForcedMasksGLES(m_State, m_CallLayer, clearFlags, color, depth, stencil);
}

void GfxDeviceGLES::ApplyDeferredTextureOperations()
{
    for (RenderSurfaceBase* surface : m_PendingMipmaps)
    {
        // The name is looked up now and not when the surface was queued; a texture without a GL
        // name by this time is skipped. The range check guards the table, whose entry 0 belongs to
        // kTexDimFirst.
        const uint32_t name = GetTextureName(surface->textureID);
        if (name != 0 && surface->dim >= kTexDimFirst && surface->dim <= kTexDimLast)
            GenerateMipmaps(m_CallLayer, name, kTextureTargetByDimensionGLES[surface->dim - kTexDimFirst]);
    }
    m_PendingMipmaps.clear_dealloc();
}

void GfxDeviceGLES::AddPendingMipmapSurface(RenderSurfaceBase* surface)
{
    // Keeps each surface in the list once, so several requests before the next pass generate its
    // mipmaps a single time.
    if (std::find(m_PendingMipmaps.begin(), m_PendingMipmaps.end(), surface) == m_PendingMipmaps.end())
        m_PendingMipmaps.push_back(surface);
}

void GfxDeviceGLES::RemovePendingMipmapSurface(RenderSurfaceBase* surface)
{
    // The list holds plain pointers that ApplyDeferredTextureOperations follows, so a surface has
    // to be taken out before it is freed. Removing one that was never queued does nothing.
    m_PendingMipmaps.erase(std::remove(m_PendingMipmaps.begin(), m_PendingMipmaps.end(), surface),
                           m_PendingMipmaps.end());
}

void GfxDeviceGLES::OnActiveTargetChanged(int colorCount, bool colorIsPlaceholder, bool depthIsPlaceholder)
{
    // Recorded in the shared state, so that the helpers given m_State can take the kind of target
    // into account.
    m_State.renderTargetCount = colorCount;
    m_State.colorSurfaceIsPlaceholder = colorIsPlaceholder;
    m_State.depthSurfaceIsPlaceholder = depthIsPlaceholder;
}

void GfxDeviceGLES::ReleaseSurfaceStorage(RenderSurfaceBase* surface)
{
    DestroyRenderSurfaceGLES(*this, *static_cast<RenderSurfaceGLES*>(surface));
}

void GfxDeviceGLES::SetStereoTarget(int target)
{
    // Target 0 selects the left back buffer, and any other value the right one.
    const uint32_t buffer = target == 0 ? GL_BACK_LEFT : GL_BACK_RIGHT;
    m_CallLayer.SetDrawBuffers(1, &buffer);
}

void GfxDeviceGLES::SetSinglePassStereoMode(int)
{
}

int GfxDeviceGLES::GetPendingGpuWork()
{
    return 0;
}

void GfxDeviceGLES::BeginDisplay(int)
{
}

DynamicVBO* GfxDeviceGLES::CreateDynamicVBO()
{
    return PLIMO_NEW(GenericDynamicVBO, m_MemLabel)(*this, 1, 0, 0);
}

GPUSkinPoseBuffer* GfxDeviceGLES::CreateGPUSkinPoseBuffer()
{
    // Null tells the caller that GPU skinning is not available. DeleteGPUSkinPoseBuffer must free
    // the result, as it uses the same memory label.
    if (!GetGraphicsCaps().hasGPUSkinning)
        return nullptr;
    return PLIMO_NEW(TransformFeedbackSkinPoseBuffer, kMemGfxDevice)();
}

void GfxDeviceGLES::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer)
{
    PLIMO_DELETE(buffer, kMemGfxDevice);
}

void GfxDeviceGLES::UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const SkinMeshInfo& info)
{
    // The bone job writes the poses, so it must finish before they are read. The wait uses a local
    // copy of the fence because info is const.
    JobDoneFence fence = info.boneJobFence;
    if (!fence.IsEmpty())
        WaitForJobFence(fence);
    if (buffer != nullptr && m_TFSkinning != nullptr && info.poses != nullptr)
        m_TFSkinning->UpdateSkinPoseBuffer(*static_cast<TransformFeedbackSkinPoseBuffer*>(buffer), info.poses,
                                           info.boneCount);
    // Runs even when the upload was skipped, so the owner of the poses always gets them back. It
    // has to come after the upload, which still reads them.
    if (info.release != nullptr)
        info.release(info.owner);
}

void GfxDeviceGLES::SkinOnGPU(const VertexStreamSource& source, const SkinMeshInfo& info,
                              GPUSkinPoseBuffer* pose, GfxBuffer* destination, bool lastThisFrame)
{
    if (m_TFSkinning == nullptr)
        return;
    if (pose == nullptr || destination == nullptr || source.buffer == nullptr || info.influences == nullptr)
    {
        // A job that cannot run still ends the frame's queue when it is the last.
        if (lastThisFrame)
            m_TFSkinning->RunPendingJobs();
        return;
    }
    // Only the channels the programs transform tell programs apart; the others ride along in the source.
    typedef TransformFeedbackSkinningGLES Skinning;
    const uint32_t skinned = Skinning::kChannelNormal | Skinning::kChannelTangent;
    // Position is always included, and of the requested channels only normal and tangent survive.
    // A request for normal plus some other channel therefore gives position and normal, and shares
    // a program with a request for normal alone.
    const uint32_t mask = Skinning::kChannelPosition | (info.channelMask & skinned);
    // Bone influences form a second vertex stream, whose stride depends on how many bones each
    // vertex uses.
    const VertexStreamSource skin = {info.influences, Skinning::SkinStreamStride(info.bonesPerVertex)};
    // The downcasts rely on both objects having been created by this device; the pose buffer comes
    // from CreateGPUSkinPoseBuffer.
    TransformFeedbackSkinPoseBuffer& poseBuffer = *static_cast<TransformFeedbackSkinPoseBuffer*>(pose);
    BufferGLES& output = *static_cast<BufferGLES*>(destination);
    m_TFSkinning->SkinOnGPU(source, skin, poseBuffer, output, info.vertexCount, info.bonesPerVertex, mask,
                            lastThisFrame);
}
