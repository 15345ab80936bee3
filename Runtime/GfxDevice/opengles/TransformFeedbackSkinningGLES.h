#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/GfxDevice/GPUSkinPoseBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>
#include <map>
#include <string>

class BufferGLES;
class CallLayerGLES;
struct DeviceStateGLES;
class DataBufferGLES;
struct Matrix4x4f;

// How a skinning program receives the bone matrices: three rows of four floats per bone.
class TFMethod
{
public:
    enum Kind
    {
        kUniforms = 0,
        kUniformBuffer = 1,
        kTexture = 2,
    };

    explicit TFMethod(Kind kind) : m_Kind(kind) {}
    virtual ~TFMethod() = default;
    TFMethod(const TFMethod&) = delete;
    TFMethod& operator=(const TFMethod&) = delete;

    virtual float* BeginUpdate(int floatCount) = 0;
    virtual void EndUpdate() = 0;
    virtual void Bind(int location) = 0;
    virtual void AfterDraw() = 0;
    virtual bool CanHold(int boneCount) const = 0;
    Kind GetKind() const { return m_Kind; }

private:
    Kind m_Kind;
};

// Loose uniforms: the cheapest while the vertex stage has room for them.
class UniformTFMethod : public TFMethod
{
public:
    explicit UniformTFMethod(CallLayerGLES& layer) : TFMethod(kUniforms), m_Layer(layer) {}
    float* BeginUpdate(int floatCount) override;
    void EndUpdate() override {}
    void Bind(int location) override;
    void AfterDraw() override {}
    bool CanHold(int boneCount) const override;

private:
    CallLayerGLES& m_Layer;
    dynamic_array<float> m_Floats = dynamic_array<float>(kMemGfxDevice);
};

// A pooled uniform buffer, a fresh one per update so the GPU never reads a half-written pose.
class UniformBufferTFMethod : public TFMethod
{
public:
    explicit UniformBufferTFMethod(CallLayerGLES& layer) : TFMethod(kUniformBuffer), m_Layer(layer) {}
    ~UniformBufferTFMethod() override;
    float* BeginUpdate(int floatCount) override;
    void EndUpdate() override;
    void Bind(int location) override;
    void AfterDraw() override;
    bool CanHold(int boneCount) const override;
    const DataBufferGLES* GetBuffer() const { return m_Buffer; }

private:
    CallLayerGLES& m_Layer;
    DataBufferGLES* m_Buffer = nullptr;
};

// A float texture of three texels per bone, from a ring of three so a job never waits on the last.
class TextureTFMethod : public TFMethod
{
public:
    explicit TextureTFMethod(CallLayerGLES& layer);
    ~TextureTFMethod() override;
    float* BeginUpdate(int floatCount) override;
    void EndUpdate() override;
    void Bind(int location) override;
    void AfterDraw() override;
    bool CanHold(int boneCount) const override;
    int GetRingPosition() const { return m_Ring; }
    uint32_t GetTexture(int index) const { return m_Textures[index]; }

private:
    CallLayerGLES& m_Layer;
    dynamic_array<float> m_Floats = dynamic_array<float>(kMemGfxDevice);
    uint32_t m_Textures[3] = {};
    int m_Heights[3] = {};
    int m_Ring = 0;
    int m_BoneCount = 0;
};

class TransformFeedbackSkinPoseBuffer : public GPUSkinPoseBuffer
{
public:
    uint32_t GetBoneCount() const override { return m_BoneCount; }
    ~TransformFeedbackSkinPoseBuffer() override;

    TFMethod* GetMethod() const { return m_Method; }

private:
    friend class TransformFeedbackSkinningGLES;
    uint32_t m_BoneCount = 0;
    TFMethod* m_Method = nullptr;
};

// Skinning on the GPU with transform feedback: a generated vertex program per (bones per vertex, channel
// mask, method, bone count) transforms positions, normals and tangents with the pose, and the results
// are captured into the output buffer with rasterization off. Jobs queue until a call asks for a flush.
class TransformFeedbackSkinningGLES
{
public:
    // Channel-mask bits of a job.
    enum : uint32_t
    {
        kChannelPosition = 1,
        kChannelNormal = 2,
        kChannelTangent = 128,
    };

    struct ProgramEntry
    {
        uint32_t program;
        uint32_t vertexShader;
        // The uniform location or block index of the bone data.
        int32_t boneLocation;
    };

    // es: the generated texts are OpenGL ES 3.0 ones, else desktop GLSL 1.50.
    TransformFeedbackSkinningGLES(DeviceStateGLES& state, CallLayerGLES& layer, bool es);
    ~TransformFeedbackSkinningGLES();
    TransformFeedbackSkinningGLES(const TransformFeedbackSkinningGLES&) = delete;
    TransformFeedbackSkinningGLES& operator=(const TransformFeedbackSkinningGLES&) = delete;

    // Rounds the bone count up to a multiple of 8, keeps or replaces the method to hold it, and writes
    // the first matrices as three rows each.
    void UpdateSkinPoseBuffer(TransformFeedbackSkinPoseBuffer& pose, const Matrix4x4f* matrices, int count);
    // Queues a job (building its program on first use) and, with flush, draws every queued job.
    void SkinOnGPU(const VertexStreamSource& source, const VertexStreamSource& skin,
                   TransformFeedbackSkinPoseBuffer& pose, BufferGLES& output, int vertexCount,
                   int bonesPerVertex, uint32_t channelMask, bool flush);
    // Draws every queued job now.
    void RunPendingJobs() { RunJobs(); }
    void DestroyTransformFeedbackPrograms();

    // Bytes per vertex of the skin stream: weights, then 32-bit indices.
    static uint32_t SkinStreamStride(int bonesPerVertex);
    // Builds of the pose writer, narrowest first.
    enum PoseRowsBuild
    {
        kPoseRowsSSE = 0,
        kPoseRowsAVX2 = 1,
        kPoseRowsAVX512 = 2,
    };
    // Three rows of four floats per matrix, through the widest build up to the given one that the
    // processor has.
    static void WritePoseRows(float* rows, const Matrix4x4f* matrices, int count, PoseRowsBuild widest);

    static uint64_t ProgramKey(int bonesPerVertex, uint32_t channelMask, int kind, uint32_t boneCount);
    std::string BuildVertexSource(int bonesPerVertex, uint32_t channelMask, int kind,
                                  uint32_t boneCount) const;
    std::string BuildFragmentSource() const;

    size_t GetProgramCount() const { return m_Programs.size(); }
    const ProgramEntry* FindProgram(uint64_t key) const;
    size_t GetPendingJobCount() const { return m_Jobs.size(); }

private:
    struct Job
    {
        VertexStreamSource source;
        VertexStreamSource skin;
        ProgramEntry program;
        BufferGLES* output;
        TransformFeedbackSkinPoseBuffer* pose;
        int vertexCount;
        int bonesPerVertex;
        uint32_t channelMask;
    };

    bool BuildProgram(int bonesPerVertex, uint32_t channelMask, int kind, uint32_t boneCount,
                      ProgramEntry& entry);
    void RunJobs();
    void RunJob(const Job& job);

    DeviceStateGLES& m_State;
    CallLayerGLES& m_Layer;
    bool m_ES;
    uint32_t m_FragmentShader = 0;
    std::map<uint64_t, ProgramEntry, std::less<uint64_t>,
             stl_allocator<std::pair<const uint64_t, ProgramEntry>, kMemGfxDevice>>
        m_Programs;
    std::multimap<uint32_t, Job, std::less<uint32_t>,
                  stl_allocator<std::pair<const uint32_t, Job>, kMemGfxDevice>>
        m_Jobs;
};
