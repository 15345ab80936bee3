#pragma once

#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/EntryPointsGLES.h"
#include "Runtime/GfxDevice/opengles/TranslationTablesGLES.h"

#include <cstddef>
#include <cstdint>
#include <pthread.h>

struct GraphicsCaps;
struct StencilStateGLES;

// A GL name that belongs to one native context (framebuffers and vertex array objects are not shared).
struct ContextNameGLES
{
    uint32_t name;
    uintptr_t context;

    bool operator==(const ContextNameGLES& other) const
    {
        return name == other.name && context == other.context;
    }
    bool operator!=(const ContextNameGLES& other) const { return !(*this == other); }
};

constexpr uint32_t kInvalidNameGLES = 0xFFFFFFFFu;
constexpr uintptr_t kNoContextGLES = 0xDEADDEADDEADDEADull;
// The unset marker of the framebuffer and vertex-array caches, and what a deleted per-context name becomes.
constexpr ContextNameGLES kUnsetContextNameGLES = {kInvalidNameGLES, kNoContextGLES};

// The platform's current OpenGL ES context, or kNoContextGLES when the thread has none.
uintptr_t GetCurrentNativeContext();

// What ResetState binds as the context's defaults; the context manager answers for the current context.
class ContextDefaultsGLES
{
public:
    virtual ContextNameGLES GetDefaultFramebuffer() = 0;
    // Remade first when the platform recreated the context behind the stored name.
    virtual ContextNameGLES GetDefaultVertexArray() = 0;

protected:
    ~ContextDefaultsGLES() = default;
};

// Positions in the enable word; the GL capability of each is kEnableCapabilityGLES at the same index.
enum EnableCapGLES
{
    kEnableBlend = 0,
    kEnableCullFace = 1,
    kEnableDebugOutput = 2,
    kEnableDebugOutputSynchronous = 3,
    kEnableDepthTest = 4,
    kEnableDither = 5,
    kEnableFramebufferSRGB = 6,
    kEnableLineSmooth = 7,
    kEnableMultisample = 8,
    kEnablePolygonOffsetFill = 9,
    kEnablePolygonOffsetLine = 10,
    kEnableRasterizerDiscard = 11,
    kEnableSampleAlphaToCoverage = 12,
    kEnableScissorTest = 13,
    kEnableStencilTest = 14,
    kEnableTextureCubeMapSeamless = 15,
    kEnableProgramPointSize = 16,
};

// Buffer binding slots the layer caches by target.
enum BufferSlotGLES
{
    kBufferSlotElementArray = 0,
    kBufferSlotArray,
    kBufferSlotCopyWrite,
    kBufferSlotCopyRead,
    kBufferSlotDispatchIndirect,
    kBufferSlotDrawIndirect,
    kBufferSlotCount,
};

enum
{
    kMaxTextureUnitsGLES = 32,
    kMaxVertexAttributesGLES = 15,
    kMaxUniformBufferBindingsGLES = 64,
    kMaxTransformFeedbackBindingsGLES = 4,
    kMaxStorageBufferBindingsGLES = 24,
    kMaxAtomicCounterBindingsGLES = 8,
};

struct VertexAttributeGLES
{
    uint32_t buffer;
    uint16_t formatIndex;
    uint8_t components;
    uint32_t stride;
    const void* offset;

    bool operator==(const VertexAttributeGLES& other) const
    {
        return buffer == other.buffer && formatIndex == other.formatIndex && components == other.components &&
               stride == other.stride && offset == other.offset;
    }
};

// The one object through which the OpenGL ES back end talks to GL. It remembers the state it last set
// and skips a call when that state is already current; while the cache is not valid (until the end of
// ResetState) every operation reaches GL. Used only on the thread that owns the context.
class CallLayerGLES
{
public:
    CallLayerGLES();
    ~CallLayerGLES();
    CallLayerGLES(const CallLayerGLES&) = delete;
    CallLayerGLES& operator=(const CallLayerGLES&) = delete;

    // Loads the entry points and fills the capabilities for the context current on this thread; the level
    // comes back lowered to what the context supports.
    void InitCallLayer(GLContextLevel& level);
    void ResetState(ContextDefaultsGLES& defaults);

    EntryPointsGLES& GL() { return m_GL; }
    const TranslationTablesGLES& Tables() const { return *m_Tables; }
    TranslationTablesGLES& Tables() { return *m_Tables; }
    GLContextLevel Level() const { return m_Level; }
    bool IsCacheValid() const { return m_CacheValid; }

    bool SetCurrentContextHandle(uintptr_t context);
    uintptr_t GetCurrentContextHandle() const { return m_Context; }
    pthread_t GetResetThread() const { return m_Thread; }

    // Cached operations.
    void Enable(EnableCapGLES cap);
    void Disable(EnableCapGLES cap);
    bool IsEnabled(EnableCapGLES cap) const { return (m_EnableBits & (1u << cap)) != 0; }
    void UseProgram(uint32_t program, bool hasTessellation = false);
    uint32_t GetProgram() const { return m_Program; }
    bool ProgramHasTessellation() const { return m_ProgramHasTessellation; }
    // The current program becomes 0 in the cache and in GL; for deleting it.
    void ForgetProgram(uint32_t program);
    void BindFramebuffer(FramebufferKindGLES kind, ContextNameGLES framebuffer);
    ContextNameGLES GetBoundFramebuffer(FramebufferKindGLES kind) const { return m_Framebuffers[kind]; }
    void BindVertexArray(ContextNameGLES vao);
    ContextNameGLES GetBoundVertexArray() const { return m_VertexArray; }
    bool IsVertexArray(ContextNameGLES vao);
    ContextNameGLES GenVertexArray();
    void ActiveTexture(int unit);
    int GetActiveTextureUnit() const { return m_ActiveUnit; }
    uint32_t GetBoundTexture(int unit) const { return m_TextureNames[unit]; }
    uint32_t GetBoundTextureTarget(int unit) const { return m_TextureTargets[unit]; }
    void BindTexture(int unit, uint32_t name, uint32_t target);
    void BindTextureOnActiveUnit(uint32_t name, uint32_t target);
    void BindSampler(int unit, uint32_t sampler);
    void BindBuffer(BufferSlotGLES slot, uint32_t buffer);
    uint32_t GetBoundBuffer(BufferSlotGLES slot) const { return m_Buffers[slot]; }
    void BindElementArrayBuffer(uint32_t buffer) { BindBuffer(kBufferSlotElementArray, buffer); }
    void BindUniformBuffer(int index, uint32_t buffer);
    void BindTransformFeedbackBuffer(int index, uint32_t buffer);
    void BindStorageBuffer(int index, uint32_t buffer);
    void BindAtomicCounterBuffer(int index, uint32_t buffer);
    uint32_t GetBoundUniformBuffer(int index) const { return m_UniformBuffers[index]; }
    uint32_t GetBoundTransformFeedbackBuffer(int index) const { return m_TransformFeedbackBuffers[index]; }
    uint32_t GetBoundStorageBuffer(int index) const { return m_StorageBuffers[index]; }
    uint32_t GetBoundAtomicCounterBuffer(int index) const { return m_AtomicCounterBuffers[index]; }
    void SetPatchVertices(int count);
    void EnableVertexAttribute(int location, uint32_t buffer, int formatIndex, int components, uint32_t stride,
                               const void* offset);
    void DisableVertexAttribute(int location);
    // The attributes that may be enabled: all of them while the cache is not valid.
    uint32_t PossiblyEnabledAttributes() const { return m_CacheValid ? m_EnabledAttributes : ~0u; }
    void SetCullMode(int mode);
    void SetLinePolygonMode(bool on);
    void SetClipDistances(uint32_t mask);
    void ApplyStencilState(const StencilStateGLES* state, int reference);

    // Uncached operations.
    void DrawArrays(int topology, int first, int count, int instances);
    void DrawIndexed(int topology, uintptr_t byteOffset, int count, int baseVertex, int instances);
    void DrawArraysIndirect(int topology, uint32_t buffer, uintptr_t byteOffset);
    void DrawIndexedIndirect(int topology, uint32_t buffer, uintptr_t byteOffset);
    void DrawTransformFeedback(int topology, int vertexCount);
    void DispatchCompute(uint32_t x, uint32_t y, uint32_t z);
    void DispatchComputeIndirect(uint32_t buffer, uintptr_t byteOffset);
    void ClearBuffers(uint32_t glMask, const float color[4], bool alphaOnly, int stencil, float depth);
    void Submit(int kind);
    int GetInteger(uint32_t pname);
    void SetDrawBuffers(int count, const uint32_t* list);
    ContextNameGLES GenFramebuffer();
    void DeleteFramebuffer(ContextNameGLES& framebuffer, ContextNameGLES fallback);
    void SetObjectLabel(int typeIndex, uint32_t name, int length, const char* label);
    void GetObjectLabel(int typeIndex, uint32_t name, int bufferSize, int* length, char* label);

private:
    // The name GL is given for a per-context name: 0 stays 0, a name of another context becomes invalid.
    uint32_t NameForGL(ContextNameGLES name) const;
    uint32_t DrawMode(int topology) const;
    void BindIndexedBuffer(uint32_t target, uint32_t* cache, int index, uint32_t buffer);
    const GraphicsCaps& Caps() const;

    EntryPointsGLES m_GL;
    TranslationTablesGLES* m_Tables;
    GLContextLevel m_Level = kContextLevelNone;

    uint32_t m_Program = 0;
    bool m_ProgramHasTessellation = false;
    ContextNameGLES m_Framebuffers[2];
    uint32_t m_Buffers[kBufferSlotCount] = {};
    uint32_t m_UniformBuffers[kMaxUniformBufferBindingsGLES] = {};
    uint32_t m_TransformFeedbackBuffers[kMaxTransformFeedbackBindingsGLES] = {};
    uint32_t m_StorageBuffers[kMaxStorageBufferBindingsGLES] = {};
    uint32_t m_AtomicCounterBuffers[kMaxAtomicCounterBindingsGLES] = {};
    int m_AtomicCounterBindings = 0;
    ContextNameGLES m_VertexArray = {0, 0};
    VertexAttributeGLES m_Attributes[kMaxVertexAttributesGLES] = {};
    ContextNameGLES m_DefaultVertexArray;
    uint32_t m_EnabledAttributes = 0;

    int32_t m_CullMode = 0;
    int32_t m_PatchVertices = 0;
    const StencilStateGLES* m_StencilState = nullptr;
    int32_t m_StencilReference = 0;
    uint32_t m_EnableBits = 0;
    int32_t m_Wireframe = 0;
    uint32_t m_ClipDistances = 0;

    int32_t m_ActiveUnit = 0;
    uint32_t m_TextureNames[kMaxTextureUnitsGLES] = {};
    uint32_t m_TextureTargets[kMaxTextureUnitsGLES] = {};
    uint32_t m_Samplers[kMaxTextureUnitsGLES] = {};

    uintptr_t m_Context = kNoContextGLES;
    pthread_t m_Thread;
    bool m_CacheValid = false;
};

// The layer the back end's free functions use; set by InitCallLayer.
CallLayerGLES* GetCurrentCallLayer();
void SetCurrentCallLayer(CallLayerGLES* layer);
