/*
 * Wraps the GL function table of a context and shadows its state, so that a setter can drop a call
 * that would change nothing. InitCallLayer must run first, with a context current: it loads the
 * functions, detects the capabilities and fills the translation tables. ResetState then drives GL
 * to known values with the cache marked invalid, which forces the setters to issue their calls,
 * and marks it valid at the end. Draws, dispatches and clears build on that state. Framebuffer and
 * vertex array names carry the context that made them, and are checked against the current one
 * before GL sees them.
 */
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PlatformServices/GraphicsPlatformServices.h"
#include "Runtime/GfxDevice/opengles/CapsGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/EntryPointsLoaderGLES.h"
#include "Runtime/GfxDevice/opengles/RenderStateRecordsGLES.h"

#include <algorithm>
#include <iterator>

// Desktop polygon modes, which the OpenGL ES headers lack.
#ifndef GL_LINE
#define GL_LINE 0x1B01
#endif
#ifndef GL_FILL
#define GL_FILL 0x1B02
#endif

namespace
{
// One pointer for the whole process, not one per thread. InitCallLayer and SetCurrentCallLayer set
// it, and the destructor of the layer it points to clears it.
CallLayerGLES* s_CurrentCallLayer = nullptr;

// NameForGL turns name 0 into 0 whatever the context, so the context half needs no real value. It
// also serves as the default vertex array until ResetState asks for one.
const ContextNameGLES kNoFramebuffer = {0, kInvalidNameGLES};

bool HasInstancing(const GraphicsCaps& caps)
{
    return (caps.shaderCapsFlags & kShaderCapsInstancing) != 0;
}

bool HasCompute(const GraphicsCaps& caps)
{
    return (caps.shaderCapsFlags & kShaderCapsCompute) != 0;
}

bool UsesVertexArrayObjects(GLContextLevel level)
{
    // Relies on the order of the level enum. Below this level ResetState leaves the vertex array
    // binding alone.
    return level >= kContextLevelES31;
}

// What each texture and render-texture format can do, as the detected capabilities say of the linear
// graphics format it maps to.
void FillFormatSupportBytes(GraphicsCaps& caps)
{
    for (int format = 0; format < kTexFormatTotalCount; ++format)
        caps.textureFormatRenderable[format] = IsFormatRenderable(
            caps, GetGraphicsFormatFromTextureFormat(static_cast<TextureFormat>(format), false), kFormatQueryExact);
    for (int format = 0; format < kRenderTextureFormatCount; ++format)
    {
        const GraphicsFormat linear =
            GetGraphicsFormatFromRenderTextureFormat(static_cast<RenderTextureFormat>(format), false);
        caps.supportsRenderTextureFormat[format] = IsFormatSupported(caps, linear, kUsageRenderTexture, kFormatQueryExact);
        caps.renderTextureFormatSampleable[format] = IsFormatSampleable(caps, linear, kFormatQueryExact);
    }
}
} // namespace

uintptr_t GetCurrentNativeContext()
{
    void* context = GetGfxDevicePlatformHooksGLES().currentContext();
    // A null context becomes kNoContextGLES, the value that SetCurrentContextHandle refuses.
    return context != nullptr ? reinterpret_cast<uintptr_t>(context) : kNoContextGLES;
}

CallLayerGLES* GetCurrentCallLayer()
{
    return s_CurrentCallLayer;
}

void SetCurrentCallLayer(CallLayerGLES* layer)
{
    s_CurrentCallLayer = layer;
}

// Makes no GL call, so no context is needed yet. The translation tables are owned here and freed
// by the destructor, but stay unfilled until InitCallLayer.
CallLayerGLES::CallLayerGLES()
    : m_Tables(PLIMO_NEW(TranslationTablesGLES, kMemGfxDevice)()), m_DefaultVertexArray(kNoFramebuffer),
      m_Thread(pthread_self())
{
    m_Framebuffers[kFramebufferDraw] = kNoFramebuffer;
    m_Framebuffers[kFramebufferRead] = kNoFramebuffer;
}

CallLayerGLES::~CallLayerGLES()
{
    PLIMO_DELETE(m_Tables, kMemGfxDevice);
    // Another layer may have become current since; it must stay so.
    if (s_CurrentCallLayer == this)
        s_CurrentCallLayer = nullptr;
}

const GraphicsCaps& CallLayerGLES::Caps() const
{
    return GetGraphicsCaps();
}

// The steps depend on each other: detection calls GL through the functions just loaded, and the
// translation tables and format bytes are worked out from the detected capabilities.
void CallLayerGLES::InitCallLayer(GLContextLevel& level)
{
    m_Context = GetCurrentNativeContext();
    s_CurrentCallLayer = this;
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.gles.glesLevel = level;
    LoadGLEntryPoints(m_GL, level);
    DetectCapsGLES(m_GL, caps, level);
    // The level is a reference, copied only after loading and detection have run, so a change made
    // to it there is the one kept.
    m_Level = level;
    FillTranslationTables(*m_Tables, caps, level);
    std::fill(std::begin(m_TextureTargets), std::end(m_TextureTargets), static_cast<uint32_t>(GL_TEXTURE_2D));
    FillFormatSupportBytes(caps);
    if (HasCompute(caps))
    {
        // ResetState clears every atomic-counter binding the driver has, within the cache's size.
        GLint bindings = 0;
        // Should the query fail, the count stays 0 and ResetState clears no atomic-counter
        // binding.
        m_GL.glGetIntegerv(GL_MAX_ATOMIC_COUNTER_BUFFER_BINDINGS, &bindings);
        m_AtomicCounterBindings = std::clamp<int>(bindings, 0, kMaxAtomicCounterBindingsGLES);
    }
}

bool CallLayerGLES::SetCurrentContextHandle(uintptr_t context)
{
    if (context == kNoContextGLES)
        return false;
    // Only records the handle; it neither makes the context current nor touches the cached state.
    // From here on NameForGL accepts the names of this context.
    m_Context = context;
    return true;
}

// Framebuffers and vertex arrays are not shared between contexts, so the same number can mean
// another object elsewhere. With context B current, framebuffer 5 of context A gives
// kInvalidNameGLES instead of B's own framebuffer 5.
uint32_t CallLayerGLES::NameForGL(ContextNameGLES name) const
{
    if (name.name == 0)
        return 0;
    return name.context == m_Context ? name.name : kInvalidNameGLES;
}

// Needs a current context and a finished InitCallLayer, which supplies the level, the functions
// and the atomic-counter count used below.
void CallLayerGLES::ResetState(ContextDefaultsGLES& defaults)
{
    const GraphicsCaps& caps = Caps();
    const bool desktop = IsContextLevelDesktop(m_Level);

    m_Context = GetCurrentNativeContext();
    m_Thread = pthread_self();
    // While this is false, most setters call GL even when the cached value already matches. That
    // is what brings a context in an unknown state back in line with the cache.
    m_CacheValid = false;
    m_EnableBits = 0;

    Disable(kEnableDepthTest);
    Disable(kEnableBlend);
    Disable(kEnableSampleAlphaToCoverage);
    Disable(kEnableStencilTest);
    Disable(kEnablePolygonOffsetFill);
    Disable(kEnableScissorTest);
    Enable(kEnableDither);
    if (desktop && caps.gles.maxAASamples > 1)
        Enable(kEnableMultisample);
    // Cube maps are always seamless on OpenGL ES, where the enable does not exist.
    if (desktop)
        Enable(kEnableTextureCubeMapSeamless);

    m_GL.glDepthMask(GL_FALSE);
    // GL writes depth only while the depth test is enabled. With the ALWAYS function and the mask
    // off, the test rejects nothing and writes nothing until a depth state is applied.
    Enable(kEnableDepthTest);
    m_GL.glDepthFunc(GL_ALWAYS);
    m_GL.glColorMask(1, 1, 1, 1);
    m_GL.glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    m_GL.glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    for (GLenum face : {GL_FRONT, GL_BACK})
    {
        m_GL.glStencilFuncSeparate(face, GL_ALWAYS, 0, 0xFF);
        m_GL.glStencilOpSeparate(face, GL_KEEP, GL_KEEP, GL_KEEP);
    }
    m_GL.glStencilMask(0xFF);

    SetCullMode(2);
    m_GL.glFrontFace(GL_CW);
    if (desktop)
        SetLinePolygonMode(false);
    SetClipDistances(0);

    const int units = std::min<int>(caps.maxTexUnits, kMaxTextureUnitsGLES);
    // The units are cleared straight through GL and the cache keeps the invalid name, so the first
    // BindSampler on each unit reaches the driver, even for sampler 0.
    std::fill(std::begin(m_Samplers), std::end(m_Samplers), kInvalidNameGLES);
    if (caps.gles.hasSamplerObjects)
        for (int unit = 0; unit < units; ++unit)
            m_GL.glBindSampler(unit, 0);

    // Slots the device lacks keep the invalid name, which DeleteBufferObject never looks for, so
    // no unsupported target is bound on their account.
    std::fill(std::begin(m_Buffers), std::end(m_Buffers), kInvalidNameGLES);
    BindBuffer(kBufferSlotArray, 0);
    BindBuffer(kBufferSlotElementArray, 0);
    if (caps.gles.hasDrawIndirect)
        BindBuffer(kBufferSlotDrawIndirect, 0);
    if (caps.gles.hasCopyBuffer)
    {
        BindBuffer(kBufferSlotCopyRead, 0);
        BindBuffer(kBufferSlotCopyWrite, 0);
    }
    if (caps.gles.hasUniformBuffers)
    {
        // The driver may offer more bindings than the cache has entries; those beyond the array
        // are neither tracked nor cleared.
        const int count = std::clamp<int>(caps.gles.maxUniformBufferBindings, 0, kMaxUniformBufferBindingsGLES);
        for (int i = 0; i < count; ++i)
        {
            m_UniformBuffers[i] = kInvalidNameGLES;
            BindUniformBuffer(i, 0);
        }
    }
    // No call is made here. The impossible count of -1 makes the first SetPatchVertices go through
    // to GL.
    m_PatchVertices = static_cast<int32_t>(kInvalidNameGLES);
    if (HasCompute(caps))
    {
        const int storage = std::clamp<int>(caps.gles.maxStorageBufferBindings, 0, kMaxStorageBufferBindingsGLES);
        for (int i = 0; i < storage; ++i)
        {
            m_StorageBuffers[i] = kInvalidNameGLES;
            BindStorageBuffer(i, 0);
        }
        // The count was queried by InitCallLayer and already fits the cache array.
        for (int i = 0; i < m_AtomicCounterBindings; ++i)
        {
            m_AtomicCounterBuffers[i] = kInvalidNameGLES;
            BindAtomicCounterBuffer(i, 0);
        }
        BindBuffer(kBufferSlotDispatchIndirect, 0);
    }

    m_Program = kInvalidNameGLES;
    UseProgram(0);

    m_ActiveUnit = static_cast<int32_t>(kInvalidNameGLES);
    // Counting down makes unit 0 the last one touched, so it is the active unit afterwards.
    for (int unit = units - 1; unit >= 0; --unit)
    {
        m_TextureNames[unit] = 0;
        BindTexture(unit, 0, GL_TEXTURE_2D);
    }

    // OpenGL ES 2 has no row length setting without an extension.
    if (m_Level >= kContextLevelES30)
        m_GL.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Rows are tightly packed. A row of three RGB8 pixels takes 9 bytes, where GL's default
    // alignment of 4 would pad it to 12.
    m_GL.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    m_GL.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    // BindFramebuffer compares with its cache even while the cache is invalid, so the old entry
    // has to be overwritten first or the bind could be skipped.
    m_Framebuffers[kFramebufferDraw] = kUnsetContextNameGLES;
    BindFramebuffer(kFramebufferDraw, defaults.GetDefaultFramebuffer());
    m_Framebuffers[kFramebufferRead] = kUnsetContextNameGLES;
    BindFramebuffer(kFramebufferRead, ContextNameGLES{0, m_Context});

    m_DefaultVertexArray = defaults.GetDefaultVertexArray();
    if (UsesVertexArrayObjects(m_Level))
    {
        m_VertexArray = kUnsetContextNameGLES;
        BindVertexArray(m_DefaultVertexArray);
    }

    const int attributes = std::max(0, caps.gles.maxVertexAttribs);
    for (int location = 0; location < attributes; ++location)
        m_GL.glDisableVertexAttribArray(location);
    m_EnabledAttributes = 0;
    std::fill(std::begin(m_Attributes), std::end(m_Attributes), VertexAttributeGLES{});

    // Must come last: set any earlier, it would let the setters above trust values that GL may not
    // hold.
    m_CacheValid = true;
}

// The enum value serves both as the bit in m_EnableBits and as the index of the GL capability, so
// it must stay below 32.
void CallLayerGLES::Enable(EnableCapGLES cap)
{
    const uint32_t bit = 1u << cap;
    if (m_CacheValid && (m_EnableBits & bit) != 0)
        return;
    m_EnableBits |= bit;
    m_GL.glEnable(kEnableCapabilityGLES[cap]);
}

void CallLayerGLES::Disable(EnableCapGLES cap)
{
    const uint32_t bit = 1u << cap;
    if (m_CacheValid && (m_EnableBits & bit) == 0)
        return;
    m_EnableBits &= ~bit;
    m_GL.glDisable(kEnableCapabilityGLES[cap]);
}

void CallLayerGLES::UseProgram(uint32_t program, bool hasTessellation)
{
    // Stored before the early return, because DrawMode reads it at each draw and it must follow
    // the latest call even when the program itself is unchanged.
    m_ProgramHasTessellation = hasTessellation;
    if (m_CacheValid && m_Program == program)
        return;
    m_Program = program;
    m_GL.glUseProgram(program);
}

// Drops a program from the cache if it is the current one. GL may reuse the name of a deleted
// program, and a stale entry would make UseProgram skip the new one.
void CallLayerGLES::ForgetProgram(uint32_t program)
{
    if (m_Program != program)
        return;
    m_Program = 0;
    m_ProgramHasTessellation = false;
    m_GL.glUseProgram(0);
}

void CallLayerGLES::BindFramebuffer(FramebufferKindGLES kind, ContextNameGLES framebuffer)
{
    ContextNameGLES& cached = m_Framebuffers[kind];
    // Name 0 matches name 0 whatever their contexts, while other names must agree in context too.
    // There is no m_CacheValid test here, unlike in the other binds.
    if ((framebuffer.name == 0 && cached.name == 0) || framebuffer == cached)
        return;
    const uint32_t target = GetFramebufferTarget(*m_Tables, kind);
    // GL_FRAMEBUFFER binds for drawing and reading at once, so both cache entries have to follow.
    if (target == GL_FRAMEBUFFER)
    {
        m_Framebuffers[kFramebufferDraw] = framebuffer;
        m_Framebuffers[kFramebufferRead] = framebuffer;
    }
    else
        cached = framebuffer;
    m_GL.glBindFramebuffer(target, NameForGL(framebuffer));
}

void CallLayerGLES::BindVertexArray(ContextNameGLES vao)
{
    if (m_CacheValid && ((vao.name == 0 && m_VertexArray.name == 0) || vao == m_VertexArray))
        return;
    m_VertexArray = vao;
    m_GL.glBindVertexArray(NameForGL(vao));
}

bool CallLayerGLES::IsVertexArray(ContextNameGLES vao)
{
    // A name from another context reaches GL as kInvalidNameGLES and gives false. GL also answers
    // false for a name that was generated but never bound.
    return m_GL.glIsVertexArray(NameForGL(vao)) != GL_FALSE;
}

ContextNameGLES CallLayerGLES::GenVertexArray()
{
    GLuint name = 0;
    m_GL.glGenVertexArrays(1, &name);
    // Tagged with the context it was made in, so that NameForGL can reject it while another one is
    // current.
    return {name, m_Context};
}

void CallLayerGLES::ActiveTexture(int unit)
{
    if (m_CacheValid && m_ActiveUnit == unit)
        return;
    m_ActiveUnit = unit;
    m_GL.glActiveTexture(GL_TEXTURE0 + unit);
}

void CallLayerGLES::BindTexture(int unit, uint32_t name, uint32_t target)
{
    ActiveTexture(unit);
    BindTextureOnActiveUnit(name, target);
}

void CallLayerGLES::BindTextureOnActiveUnit(uint32_t name, uint32_t target)
{
    // Works on whichever unit ActiveTexture chose last, so that call must come first; the unit
    // also indexes the caches.
    const int unit = m_ActiveUnit;
    // Comparing names is enough for a real texture, since GL fixes its target the first time it is
    // bound.
    if (m_CacheValid && m_TextureNames[unit] == name)
        return;
    m_TextureNames[unit] = name;
    m_TextureTargets[unit] = target;
    m_GL.glBindTexture(target, name);
}

void CallLayerGLES::BindSampler(int unit, uint32_t sampler)
{
    if (m_CacheValid && m_Samplers[unit] == sampler)
        return;
    m_Samplers[unit] = sampler;
    m_GL.glBindSampler(unit, sampler);
}

void CallLayerGLES::BindBuffer(BufferSlotGLES slot, uint32_t buffer)
{
    // Indexed by slot, so the order must match the BufferSlotGLES enum.
    static const uint32_t kTargets[kBufferSlotCount] = {GL_ELEMENT_ARRAY_BUFFER, GL_ARRAY_BUFFER,
                                                        GL_COPY_WRITE_BUFFER,    GL_COPY_READ_BUFFER,
                                                        GL_DISPATCH_INDIRECT_BUFFER, GL_DRAW_INDIRECT_BUFFER};
    if (m_CacheValid && m_Buffers[slot] == buffer)
        return;
    m_Buffers[slot] = buffer;
    m_GL.glBindBuffer(kTargets[slot], buffer);
    // The element binding belongs to the vertex array the next draw sets up again.
    if (slot == kBufferSlotElementArray)
    {
        if (DeviceStateGLES* state = GetCurrentDeviceStateGLES())
            state->dirty = true;
    }
}

// Shared by the four kinds of indexed binding, each with its own cache array. glBindBufferBase
// also changes the general binding of its target, but none of these targets is among the slots of
// BindBuffer, so m_Buffers stays right.
void CallLayerGLES::BindIndexedBuffer(uint32_t target, uint32_t* cache, int index, uint32_t buffer)
{
    if (m_CacheValid && cache[index] == buffer)
        return;
    cache[index] = buffer;
    m_GL.glBindBufferBase(target, index, buffer);
}

void CallLayerGLES::BindUniformBuffer(int index, uint32_t buffer)
{
    BindIndexedBuffer(GL_UNIFORM_BUFFER, m_UniformBuffers, index, buffer);
}

void CallLayerGLES::BindTransformFeedbackBuffer(int index, uint32_t buffer)
{
    BindIndexedBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, m_TransformFeedbackBuffers, index, buffer);
}

void CallLayerGLES::BindStorageBuffer(int index, uint32_t buffer)
{
    BindIndexedBuffer(GL_SHADER_STORAGE_BUFFER, m_StorageBuffers, index, buffer);
}

void CallLayerGLES::BindAtomicCounterBuffer(int index, uint32_t buffer)
{
    BindIndexedBuffer(GL_ATOMIC_COUNTER_BUFFER, m_AtomicCounterBuffers, index, buffer);
}

void CallLayerGLES::SetPatchVertices(int count)
{
    if (m_CacheValid && m_PatchVertices == count)
        return;
    m_PatchVertices = count;
    m_GL.glPatchParameteri(GL_PATCH_VERTICES, count);
}

void CallLayerGLES::EnableVertexAttribute(int location, uint32_t buffer, int formatIndex, int components,
                                          uint32_t stride, const void* offset)
{
    // One bit per location, so locations must stay below 32.
    const uint32_t bit = 1u << location;
    if (!m_CacheValid || (m_EnabledAttributes & bit) == 0)
    {
        m_EnabledAttributes |= bit;
        m_GL.glEnableVertexAttribArray(location);
    }
    // The record holds everything the pointer call depends on, the buffer included. The same
    // layout at another offset or in another buffer is therefore set again.
    const VertexAttributeGLES record = {buffer, static_cast<uint16_t>(formatIndex), static_cast<uint8_t>(components),
                                        stride, offset};
    if (m_CacheValid && m_Attributes[location] == record)
        return;
    m_Attributes[location] = record;
    // The pointer call captures whatever buffer is bound to GL_ARRAY_BUFFER at that moment, so the
    // bind has to come before it.
    BindBuffer(kBufferSlotArray, buffer);
    const VertexFormatDescGLES& format = GetVertexFormatGL(*m_Tables, formatIndex);
    if ((format.flags & kVertexFormatFlagInteger) != 0)
        m_GL.glVertexAttribIPointer(location, components, format.type, stride, offset);
    else
        m_GL.glVertexAttribPointer(location, components, format.type,
                                   (format.flags & kVertexFormatFlagNormalized) != 0 ? GL_TRUE : GL_FALSE, stride,
                                   offset);
}

void CallLayerGLES::DisableVertexAttribute(int location)
{
    const uint32_t bit = 1u << location;
    if (m_CacheValid && (m_EnabledAttributes & bit) == 0)
        return;
    m_EnabledAttributes &= ~bit;
    m_GL.glDisableVertexAttribArray(location);
}

// Mode 0 turns culling off, 1 culls front faces and 2 back faces. The face is set before culling
// is enabled.
void CallLayerGLES::SetCullMode(int mode)
{
    if (m_CacheValid && m_CullMode == mode)
        return;
    m_CullMode = mode;
    switch (mode)
    {
    case 0:
        Disable(kEnableCullFace);
        break;
    case 1:
        m_GL.glCullFace(GL_FRONT);
        Enable(kEnableCullFace);
        break;
    case 2:
        m_GL.glCullFace(GL_BACK);
        Enable(kEnableCullFace);
        break;
    default:
        break;
    }
}

void CallLayerGLES::SetLinePolygonMode(bool on)
{
    // OpenGL ES has no glPolygonMode, so the call does nothing there.
    if (!IsContextLevelDesktop(m_Level) || (m_CacheValid && m_Wireframe == static_cast<int32_t>(on)))
        return;
    m_Wireframe = on;
    // GL has separate offset switches for filled and line polygons, so the line one has to follow
    // the mode.
    if (on)
        Enable(kEnablePolygonOffsetLine);
    else
        Disable(kEnablePolygonOffsetLine);
    m_GL.glPolygonMode(GL_FRONT_AND_BACK, on ? GL_LINE : GL_FILL);
}

void CallLayerGLES::SetClipDistances(uint32_t mask)
{
    if (!Caps().gles.hasClipCullDistance || (m_CacheValid && m_ClipDistances == mask))
        return;
    const uint32_t old = m_ClipDistances;
    m_ClipDistances = mask;
    // Only bits that differ cost a call. Going from mask 5 to mask 6 gives 7 here: bit 0 is
    // disabled, bit 1 enabled, and bit 2, set in both, is skipped. The loop ends once no higher
    // bit is left in either mask.
    const uint32_t both = old | mask;
    for (int bit = 0; bit < 32 && (both >> bit) != 0; ++bit)
    {
        const uint32_t flag = 1u << bit;
        if ((old & flag) == (mask & flag))
            continue;
        if ((mask & flag) != 0)
            m_GL.glEnable(GL_CLIP_DISTANCE0_EXT + bit);
        else
            m_GL.glDisable(GL_CLIP_DISTANCE0_EXT + bit);
    }
}

void CallLayerGLES::ApplyStencilState(const StencilStateGLES* state, int reference)
{
    // The state is compared by address, not by content, so a record changed in place would not be
    // applied again. It must not be null.
    if (m_CacheValid && m_StencilState == state && m_StencilReference == reference)
        return;
    m_StencilState = state;
    m_StencilReference = reference;
    if (state->desc.enabled != 0)
        Enable(kEnableStencilTest);
    else
        Disable(kEnableStencilTest);
    const GLuint readMask = state->desc.readMask;
    // Front and back have their own functions and operations but share the reference and both
    // masks.
    m_GL.glStencilFuncSeparate(GL_FRONT, state->front.func, reference, readMask);
    m_GL.glStencilOpSeparate(GL_FRONT, state->front.fail, state->front.zFail, state->front.pass);
    m_GL.glStencilFuncSeparate(GL_BACK, state->back.func, reference, readMask);
    m_GL.glStencilOpSeparate(GL_BACK, state->back.fail, state->back.zFail, state->back.pass);
    m_GL.glStencilMask(state->desc.writeMask);
}

uint32_t CallLayerGLES::DrawMode(int topology) const
{
    // With tessellation stages in the program GL accepts only patches, so the topology asked for
    // is ignored.
    if (m_ProgramHasTessellation)
        return GL_PATCHES;
    return topology >= 0 && topology < 6 ? kTopologyGLES[topology] : GL_TRIANGLES;
}

void CallLayerGLES::DrawArrays(int topology, int first, int count, int instances)
{
    const uint32_t mode = DrawMode(topology);
    // A count of 0 or 1 takes the plain call, as does any count on a device without instancing,
    // which then draws once.
    if (instances > 1 && HasInstancing(Caps()))
        m_GL.glDrawArraysInstanced(mode, first, count, instances);
    else
        m_GL.glDrawArrays(mode, first, count);
}

void CallLayerGLES::DrawIndexed(int topology, uintptr_t byteOffset, int count, int baseVertex, int instances)
{
    const uint32_t mode = DrawMode(topology);
    // With an element buffer bound, GL reads this pointer as a byte offset into it. Indices are
    // 16-bit throughout, so starting at index 300 means a byte offset of 600.
    const void* indices = reinterpret_cast<const void*>(byteOffset);
    const bool instanced = instances > 1 && HasInstancing(Caps());
    // The base vertex reaches GL only in this branch, so a value of 0 needs no support for it.
    if (baseVertex != 0 && Caps().gles.hasDrawBaseVertex)
    {
        if (instanced)
            m_GL.glDrawElementsInstancedBaseVertex(mode, count, GL_UNSIGNED_SHORT, indices, instances, baseVertex);
        else
            m_GL.glDrawElementsBaseVertex(mode, count, GL_UNSIGNED_SHORT, indices, baseVertex);
    }
    else if (instanced)
        m_GL.glDrawElementsInstanced(mode, count, GL_UNSIGNED_SHORT, indices, instances);
    else
        m_GL.glDrawElements(mode, count, GL_UNSIGNED_SHORT, indices);
}

void CallLayerGLES::DrawArraysIndirect(int topology, uint32_t buffer, uintptr_t byteOffset)
{
    // The draw arguments come from the buffer bound to this slot, and the pointer passed below is
    // a byte offset into it.
    BindBuffer(kBufferSlotDrawIndirect, buffer);
    m_GL.glDrawArraysIndirect(DrawMode(topology), reinterpret_cast<const void*>(byteOffset));
}

void CallLayerGLES::DrawIndexedIndirect(int topology, uint32_t buffer, uintptr_t byteOffset)
{
    BindBuffer(kBufferSlotDrawIndirect, buffer);
    m_GL.glDrawElementsIndirect(DrawMode(topology), GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(byteOffset));
}

void CallLayerGLES::DrawTransformFeedback(int topology, int vertexCount)
{
    // The capture is declared with a primitive type even when the draw itself uses patches, so
    // DrawMode is not used. An unknown topology falls back to points here, not to triangles.
    const uint32_t mode = topology >= 0 && topology < 6 ? kTopologyGLES[topology] : GL_POINTS;
    m_GL.glBeginTransformFeedback(mode);
    m_GL.glDrawArrays(m_ProgramHasTessellation ? GL_PATCHES : mode, 0, vertexCount);
    m_GL.glEndTransformFeedback();
}

void CallLayerGLES::DispatchCompute(uint32_t x, uint32_t y, uint32_t z)
{
    m_GL.glDispatchCompute(x, y, z);
}

void CallLayerGLES::DispatchComputeIndirect(uint32_t buffer, uintptr_t byteOffset)
{
    // GL reads three 32-bit group counts from this buffer at the byte offset, which must be a
    // multiple of 4.
    BindBuffer(kBufferSlotDispatchIndirect, buffer);
    m_GL.glDispatchComputeIndirect(static_cast<GLintptr>(byteOffset));
}

void CallLayerGLES::ClearBuffers(uint32_t glMask, const float color[4], bool alphaOnly, int stencil, float depth)
{
    if (glMask == 0)
        return;
    // glClear obeys the colour mask, so this confines the clear to alpha. All four channels are
    // switched back on afterwards.
    if (alphaOnly)
        m_GL.glColorMask(0, 0, 0, 1);
    if ((glMask & GL_COLOR_BUFFER_BIT) != 0)
        m_GL.glClearColor(color[0], color[1], color[2], color[3]);
    if ((glMask & GL_DEPTH_BUFFER_BIT) != 0)
    {
        // The float version belongs to OpenGL ES and newer desktop GL; where it was not loaded,
        // the double version takes its place.
        if (m_GL.glClearDepthf != nullptr)
            m_GL.glClearDepthf(depth);
        else
            m_GL.glClearDepth(static_cast<double>(depth));
    }
    if ((glMask & GL_STENCIL_BUFFER_BIT) != 0)
        m_GL.glClearStencil(stencil);
    m_GL.glClear(glMask);
    if (alphaOnly)
        m_GL.glColorMask(1, 1, 1, 1);
}

// Kind 0 hands the queued commands to the GPU without waiting, while kind 1 blocks until they are
// done. Other values do nothing.
void CallLayerGLES::Submit(int kind)
{
    if (kind == 0)
        m_GL.glFlush();
    else if (kind == 1)
        m_GL.glFinish();
}

int CallLayerGLES::GetInteger(uint32_t pname)
{
    // There is room for one value only, so pname must not be a query that returns several. The
    // result is 0 if GL rejects the name.
    GLint value = 0;
    m_GL.glGetIntegerv(pname, &value);
    return value;
}

void CallLayerGLES::SetDrawBuffers(int count, const uint32_t* list)
{
    // OpenGL ES has no glDrawBuffer, so even a single target goes through the list there. On
    // desktop the list must hold at least one entry, since list[0] is read.
    if (count > 1 || IsContextLevelES(m_Level))
        m_GL.glDrawBuffers(count, list);
    else
        m_GL.glDrawBuffer(list[0]);
}

ContextNameGLES CallLayerGLES::GenFramebuffer()
{
    GLuint name = 0;
    m_GL.glGenFramebuffers(1, &name);
    return {name, m_Context};
}

void CallLayerGLES::DeleteFramebuffer(ContextNameGLES& framebuffer, ContextNameGLES fallback)
{
    if (framebuffer.name == 0 || framebuffer == kUnsetContextNameGLES)
        return;
    // Deleting the fallback itself cannot fall back to it, so framebuffer 0 takes over.
    const ContextNameGLES replacement = framebuffer == fallback ? kNoFramebuffer : fallback;
    // Rebinding before the delete keeps the cache right, as GL would otherwise switch to
    // framebuffer 0 by itself. Where one target serves both kinds, this first bind already
    // replaces the read entry as well.
    if (m_Framebuffers[kFramebufferDraw] == framebuffer)
        BindFramebuffer(kFramebufferDraw, replacement);
    if (m_Framebuffers[kFramebufferRead] == framebuffer)
        BindFramebuffer(kFramebufferRead, replacement);
    // For a framebuffer of another context this is kInvalidNameGLES, so a framebuffer of the
    // current context with the same number is not deleted by mistake.
    const GLuint name = NameForGL(framebuffer);
    m_GL.glDeleteFramebuffers(1, &name);
    framebuffer = kUnsetContextNameGLES;
}

void CallLayerGLES::SetObjectLabel(int typeIndex, uint32_t name, int length, const char* label)
{
    if (!Caps().gles.hasDebugLabel || m_GL.glLabelObjectEXT == nullptr)
        return;
    m_GL.glLabelObjectEXT(GetLabelObjectType(*m_Tables, typeIndex), name, length, label);
}

void CallLayerGLES::GetObjectLabel(int typeIndex, uint32_t name, int bufferSize, int* length, char* label)
{
    // Without the extension, length and label are left untouched, so the caller should set them
    // beforehand.
    if (!Caps().gles.hasDebugLabel || m_GL.glGetObjectLabelEXT == nullptr)
        return;
    m_GL.glGetObjectLabelEXT(GetLabelObjectType(*m_Tables, typeIndex), name, bufferSize, length, label);
}
