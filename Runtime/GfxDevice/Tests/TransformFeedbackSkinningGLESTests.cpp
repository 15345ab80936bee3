// Skinning on the GPU through transform feedback on Mesa, with the GPU-skinning capability forced on:
// which method holds the matrices, the program cache, the generated programs, the captured results
// against the same skinning on the CPU, the job queue and the failure messages.
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/GfxDevice/Testing/DrawDeviceFixture.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/TransformFeedbackSkinningGLES.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// These are bits of the channel mask: tests join them with | and test them with &. The order of
// the skinned floats does not follow these declarations, since the output holds position, then
// normal, then tangent.
const uint32_t kNormal = TransformFeedbackSkinningGLES::kChannelNormal;
const uint32_t kTangent = TransformFeedbackSkinningGLES::kChannelTangent;
const uint32_t kPosition = TransformFeedbackSkinningGLES::kChannelPosition;

// Ten tightly packed floats, 40 bytes, with the position first. Tests that skin the position alone
// can therefore still pass this type's size as the stride and let the shader step over the rest.
struct SourceVertex
{
    // Sits at offset 0, where the skinning reads the position.
    float position[3];
    float normal[3];
    // The fourth component is a sign that skinning passes through unchanged; bones act on the
    // first three.
    float tangent[4];
};

// Affine bones that differ from each other in every row, so a wrong bone or row shows.
std::vector<Matrix4x4f> MakeBones(int count)
{
    std::vector<Matrix4x4f> bones(static_cast<size_t>(count));
    for (int b = 0; b < count; ++b)
    {
        Matrix4x4f& m = bones[static_cast<size_t>(b)];
        // Elements are stored column by column, so column c, row r is at c * 4 + r. Row 3 stays 0,
        // 0, 0, 1, which keeps the matrix affine. For b = 2 the diagonal is 1.2, the translation
        // column is 1, 2, 3, and row 0, column 1 is 0.01 * (0 + 2 + 2) = 0.04.
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                m.m_Data[c * 4 + r] = r == 3   ? (c == 3 ? 1.0f : 0.0f)
                                      : c == 3 ? 0.5f * b + r
                                      : r == c ? 1.0f + 0.1f * b
                                               : 0.01f * (r + 2 * c + b);
    }
    return bones;
}

// Gives each test a device with GPU skinning switched on, and takes back the pose buffers and
// programs the test made. The order in TearDown matters: pose buffers and programs go while the
// device still exists, and the base class ends the device afterwards.
class SkinningOnMesa : public DrawDeviceFixture
{
protected:
    void SetUp() override
    {
        DrawDeviceFixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the lines below would run on a device that may be null.
        if (HasFatalFailure())
            return;
        // Pose() relies on this flag, because the device returns null instead of a pose buffer
        // while it is off.
        GetGraphicsCaps().hasGPUSkinning = true;
        skinning = device->GetTransformFeedbackSkinning();
        ASSERT_NE(skinning, nullptr);
    }

    void TearDown() override
    {
        // gtest runs TearDown even when SetUp failed fatally, so both the device and the skinning
        // pointer can still be null here.
        if (device != nullptr)
        {
            for (GPUSkinPoseBuffer* pose : m_Poses)
                device->DeleteGPUSkinPoseBuffer(pose);
            if (skinning != nullptr)
                skinning->DestroyTransformFeedbackPrograms();
        }
        DrawDeviceFixture::TearDown();
    }

    // Creates a pose buffer and records it for deletion in TearDown, so callers must not delete it
    // themselves and may hold the reference until the test ends. The capability must be on, since
    // a null result would be dereferenced here.
    TransformFeedbackSkinPoseBuffer& Pose()
    {
        GPUSkinPoseBuffer* pose = device->CreateGPUSkinPoseBuffer();
        m_Poses.push_back(pose);
        return *static_cast<TransformFeedbackSkinPoseBuffer*>(pose);
    }

    // Limits that decide the method: vertex uniform components and the largest uniform block.
    void SetLimits(int uniformComponents, int blockSize)
    {
        GetGraphicsCaps().gles.maxUniformComponents = uniformComponents;
        GetGraphicsCaps().gles.maxUniformBlockSize = blockSize;
    }

    // Borrowed from the device; TearDown destroys its programs but does not delete the object.
    TransformFeedbackSkinningGLES* skinning = nullptr;

private:
    // Pose buffers handed out by Pose() and still to be deleted through the device.
    std::vector<GPUSkinPoseBuffer*> m_Poses;
};

// Reads the output buffer's floats.
std::vector<float> ReadFloats(BufferGLES& buffer, size_t count)
{
    std::vector<float> values(count);
    DataBufferGLES* data = buffer.GetDataBuffer();
    const void* mapped = data->Map(0, count * 4, GL_MAP_READ_BIT);
    if (mapped != nullptr)
        std::memcpy(values.data(), mapped, count * 4);
    data->Unmap();
    return values;
}
} // namespace

// Every build of the pose writer (the wider ones where the processor has them) stores rows 0 to 2 of each
// matrix and nothing past the last bone.
TEST(TransformFeedbackPoseRows, EveryBuildWritesThreeRowsPerBone)
{
    // Five bones are no multiple of two or four, so a build that handles several matrices at a
    // time is left with a remainder to get right.
    const int kBones = 5;
    const std::vector<Matrix4x4f> bones = MakeBones(kBones);
    for (TransformFeedbackSkinningGLES::PoseRowsBuild build :
         {TransformFeedbackSkinningGLES::kPoseRowsSSE, TransformFeedbackSkinningGLES::kPoseRowsAVX2,
          TransformFeedbackSkinningGLES::kPoseRowsAVX512})
    {
        // Four extra floats follow the 60 that belong to the bones. They hold -7, a value
        // MakeBones cannot produce, so a store past the last bone shows up.
        std::vector<float> rows(kBones * 12 + 4, -7.0f);
        TransformFeedbackSkinningGLES::WritePoseRows(rows.data(), bones.data(), kBones, build);
        // The writer turns column storage into rows of four floats, twelve per bone. For bone 1,
        // row 1, column 3 the output index is 12 + 4 + 3 = 19 and the source element is 1 + 4 * 3
        // = 13, the translation 0.5 + 1 = 1.5. The comparison is exact because values are moved,
        // not computed.
        for (int b = 0; b < kBones; ++b)
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c)
                    EXPECT_EQ(rows[size_t(b * 12 + r * 4 + c)], bones[size_t(b)].m_Data[r + 4 * c])
                        << "build " << build << ", bone " << b << ", row " << r << ", column " << c;
        for (int extra = 0; extra < 4; ++extra)
            EXPECT_EQ(rows[size_t(kBones * 12 + extra)], -7.0f) << "build " << build;
    }
}

TEST_F(SkinningOnMesa, PoseBuffersExistOnlyWithTheCapability)
{
    GetGraphicsCaps().hasGPUSkinning = false;
    EXPECT_EQ(device->CreateGPUSkinPoseBuffer(), nullptr);
    GetGraphicsCaps().hasGPUSkinning = true;
    // Made directly through the device rather than through Pose(), so the test has to delete it
    // itself at the end.
    GPUSkinPoseBuffer* pose = device->CreateGPUSkinPoseBuffer();
    ASSERT_NE(pose, nullptr);
    EXPECT_EQ(pose->GetBoneCount(), 0u);
    device->DeleteGPUSkinPoseBuffer(pose);
}

TEST_F(SkinningOnMesa, MethodFollowsTheLimitsAndBoneCountsRoundUpToEight)
{
    // One row of limits and a bone count, with the rounded count and the method they must lead to.
    struct Case
    {
        int uniformComponents, blockSize, bones;
        uint32_t rounded;
        TFMethod::Kind kind;
    };
    // A bone takes three rows of four floats: 12 uniform components or 48 bytes. With 1024
    // components, 80 bones need 960 and stay in uniforms, while 81 round up to 88, need 1056 and
    // move to a uniform buffer. That buffer needs 88 * 48 = 4224 bytes, so a block limit one byte
    // smaller forces the texture.
    const Case cases[] = {
        {1024, 65536, 1, 8, TFMethod::kUniforms},          {1024, 65536, 8, 8, TFMethod::kUniforms},
        {1024, 65536, 9, 16, TFMethod::kUniforms},         {1024, 65536, 80, 80, TFMethod::kUniforms},
        {1024, 88 * 48, 88, 88, TFMethod::kUniformBuffer}, {1024, 88 * 48 - 1, 88, 88, TFMethod::kTexture},
        {1024, 65536, 81, 88, TFMethod::kUniformBuffer},
    };
    for (const Case& c : cases)
    {
        SetLimits(c.uniformComponents, c.blockSize);
        // A fresh pose for each case, because a pose that already has a method keeps it while the
        // new count fits, and the earlier case would then decide the result.
        TransformFeedbackSkinPoseBuffer& pose = Pose();
        const std::vector<Matrix4x4f> bones = MakeBones(c.bones);
        skinning->UpdateSkinPoseBuffer(pose, bones.data(), c.bones);
        EXPECT_EQ(pose.GetBoneCount(), c.rounded) << c.bones;
        ASSERT_NE(pose.GetMethod(), nullptr);
        EXPECT_EQ(pose.GetMethod()->GetKind(), c.kind) << c.bones << " bones, block " << c.blockSize;
    }

    // A count the method still holds keeps it; one it cannot hold replaces it.
    SetLimits(1024, 65536);
    TransformFeedbackSkinPoseBuffer& pose = Pose();
    const std::vector<Matrix4x4f> bones = MakeBones(100);
    skinning->UpdateSkinPoseBuffer(pose, bones.data(), 8);
    const TFMethod* first = pose.GetMethod();
    // Sixteen bones need 192 components, still within 1024, so the same method object must remain,
    // not merely one of the same kind.
    skinning->UpdateSkinPoseBuffer(pose, bones.data(), 16);
    EXPECT_EQ(pose.GetMethod(), first);
    // A hundred bones round up to 104 and need 1248 components, too many for uniforms. Their 4992
    // bytes fit the block limit, so a uniform buffer takes over. The pointer saved in first must
    // not be dereferenced after this.
    skinning->UpdateSkinPoseBuffer(pose, bones.data(), 100);
    EXPECT_EQ(pose.GetMethod()->GetKind(), TFMethod::kUniformBuffer);
}

TEST_F(SkinningOnMesa, ProgramKeysShareAndSeparatePrograms)
{
    // The arguments are bones per vertex, channel mask, method kind and rounded bone count, scaled
    // by 2^16, 1, 2^19 and 2^25 and then added.
    EXPECT_EQ(TransformFeedbackSkinningGLES::ProgramKey(4, 131, 2, 16),
              4ull * 65536 + 131 + 2 * 524288 + 16ull * 33554432);
    // Each product wraps in 32 bits, as the key always has.
    EXPECT_EQ(TransformFeedbackSkinningGLES::ProgramKey(1, 1, 0, 128), 65536ull + 1);

    SetLimits(1024, 65536);
    TransformFeedbackSkinPoseBuffer& pose = Pose();
    const std::vector<Matrix4x4f> bones = MakeBones(8);
    skinning->UpdateSkinPoseBuffer(pose, bones.data(), 8);
    std::vector<SourceVertex> vertices(4);
    BufferGLES* source = MakeBuffer(false, vertices.data(), vertices.size() * sizeof(SourceVertex));
    // 32 bytes per vertex is the four-bone layout, four weights and then four indices. The steps
    // with two bones use the same buffer and stride.
    std::vector<uint8_t> skin(4 * 32, 0);
    BufferGLES* skinStream = MakeBuffer(false, skin.data(), skin.size());
    // 40 bytes per vertex covers the largest mask used below: 3 + 3 + 4 floats.
    BufferGLES* output = MakeBuffer(false, nullptr, 4 * 40);
    const VertexStreamSource sourceStream = {source, sizeof(SourceVertex)};
    const VertexStreamSource skinSource = {skinStream, 32};
    struct Step
    {
        int bonesPerVertex;
        uint32_t mask;
        size_t programs;
    };
    // The second step repeats the first and must find its program again. Adding the tangent makes
    // a second program, and going from two bones per vertex to four makes a third.
    for (const Step& step : {Step{2, kPosition | kNormal, 1}, Step{2, kPosition | kNormal, 1},
                             Step{2, kPosition | kNormal | kTangent, 2}, Step{4, kPosition | kNormal, 3}})
    {
        skinning->SkinOnGPU(sourceStream, skinSource, pose, *output, 4, step.bonesPerVertex, step.mask,
                            false);
        EXPECT_EQ(skinning->GetProgramCount(), step.programs);
    }
    // No step asked for a flush, so the four jobs are all still queued although they needed just
    // three programs.
    EXPECT_EQ(skinning->GetPendingJobCount(), 4u);
}

// Every generated text compiles and links on Mesa, for each method, bones per vertex and set of
// channels; the captured results match the same skinning on the CPU.
TEST_F(SkinningOnMesa, CapturedVerticesMatchSkinningOnTheCpu)
{
    const int kBoneCount = 10;
    const int kVertices = 6;
    const std::vector<Matrix4x4f> bones = MakeBones(kBoneCount);
    std::vector<SourceVertex> vertices(kVertices);
    // The tangent sign alternates between vertices, so a shader that wrote a constant there would
    // fail on half of them.
    for (int v = 0; v < kVertices; ++v)
        vertices[size_t(v)] = SourceVertex{{0.1f * v, 1.0f - 0.2f * v, 0.3f + 0.05f * v},
                                           {0.0f, 0.6f, 0.8f},
                                           {1.0f, 0.0f, 0.0f, v % 2 == 0 ? 1.0f : -1.0f}};

    struct Limits
    {
        int uniformComponents, blockSize;
        TFMethod::Kind kind;
    };
    ConsoleCapture console;
    // Ten bones round up to 16, which need 192 components or 768 bytes. A component limit of 16
    // rules out uniforms, and a block limit of 16 rules out the uniform buffer as well.
    for (const Limits& limits :
         {Limits{1024, 65536, TFMethod::kUniforms}, Limits{16, 65536, TFMethod::kUniformBuffer},
          Limits{16, 16, TFMethod::kTexture}})
    {
        SetLimits(limits.uniformComponents, limits.blockSize);
        for (int bonesPerVertex : {1, 2, 4})
        {
            // Indices above 0 and weights that sum to one; the skin stream holds weights, then indices.
            std::vector<uint8_t> skin(size_t(kVertices) * 32, 0);
            // A single bone has no weight, just a 4-byte index. Two bones take 8 bytes of weights
            // and 8 of indices, and four take 16 and 16. The array is sized for the widest case,
            // so narrower ones leave its tail unused.
            const uint32_t stride = bonesPerVertex == 1 ? 4 : bonesPerVertex == 2 ? 16 : 32;
            std::vector<std::vector<std::pair<int, float>>> influences(kVertices);
            for (int v = 0; v < kVertices; ++v)
            {
                uint8_t* out = skin.data() + size_t(v) * stride;
                const int weightBytes = bonesPerVertex == 1 ? 0 : bonesPerVertex * 4;
                for (int i = 0; i < bonesPerVertex; ++i)
                {
                    // Indices run from 1 to 9. For vertex 0 with four bones they are 1, 4, 7 and 1
                    // again, since 9 % 9 is 0. The fourth influence thus repeats the first bone,
                    // and both of its weights have to count.
                    const int32_t index = 1 + (v + 3 * i) % (kBoneCount - 1);
                    // With four bones the weights are 0.5 and three times 0.5 / 3; with two they
                    // are 0.5 and 0.5.
                    const float weight =
                        bonesPerVertex == 1 ? 1.0f : (i == 0 ? 0.5f : 0.5f / (bonesPerVertex - 1));
                    if (bonesPerVertex > 1)
                        std::memcpy(out + i * 4, &weight, 4);
                    std::memcpy(out + weightBytes + i * 4, &index, 4);
                    influences[size_t(v)].push_back({index, weight});
                }
            }
            BufferGLES* skinStream = MakeBuffer(false, skin.data(), skin.size());
            for (uint32_t mask :
                 {kPosition, kPosition | kNormal, kPosition | kTangent, kPosition | kNormal | kTangent})
            {
                // A new pose per mask starts without a method, so the limits set for this round
                // choose it.
                TransformFeedbackSkinPoseBuffer& pose = Pose();
                skinning->UpdateSkinPoseBuffer(pose, bones.data(), kBoneCount);
                ASSERT_EQ(pose.GetMethod()->GetKind(), limits.kind);
                const bool normals = (mask & kNormal) != 0, tangents = (mask & kTangent) != 0;
                // Counts the floats per vertex, used for the source stride as well as the output:
                // 3 for position alone, 6 with the normal, 7 with the tangent, 10 with both.
                const int floats = 3 + (normals ? 3 : 0) + (tangents ? 4 : 0);
                // The source stream holds only the channels skinned, packed in that order.
                std::vector<float> packed;
                for (const SourceVertex& vertex : vertices)
                {
                    packed.insert(packed.end(), vertex.position, vertex.position + 3);
                    if (normals)
                        packed.insert(packed.end(), vertex.normal, vertex.normal + 3);
                    if (tangents)
                        packed.insert(packed.end(), vertex.tangent, vertex.tangent + 4);
                }
                BufferGLES* source = MakeBuffer(false, packed.data(), packed.size() * 4);
                BufferGLES* output = MakeBuffer(false, nullptr, size_t(kVertices) * floats * 4);
                // The last argument flushes, so the job is drawn within this call and the output
                // can be read straight after.
                skinning->SkinOnGPU({source, uint32_t(floats * 4)}, {skinStream, stride}, pose, *output,
                                    kVertices, bonesPerVertex, mask, true);
                // A missing program means a shader failed to build, so the captured console text
                // is printed with the failure.
                ASSERT_NE(skinning->FindProgram(TransformFeedbackSkinningGLES::ProgramKey(
                              bonesPerVertex, mask, limits.kind, pose.GetBoneCount())),
                          nullptr)
                    << console.Get();
                const std::vector<float> captured = ReadFloats(*output, size_t(kVertices) * floats);
                for (int v = 0; v < kVertices; ++v)
                {
                    // The reference blends the matrices by weight first and then transforms once.
                    // Transforming per bone and blending the results gives the same up to
                    // rounding, which the tolerance below absorbs.
                    Matrix4x4f blended;
                    std::memset(blended.m_Data, 0, sizeof(blended.m_Data));
                    for (const auto& influence : influences[size_t(v)])
                        for (int e = 0; e < 16; ++e)
                            blended.m_Data[e] += bones[size_t(influence.first)].m_Data[e] * influence.second;
                    const SourceVertex& in = vertices[size_t(v)];
                    std::vector<float> expected;
                    for (int r = 0; r < 3; ++r)
                        expected.push_back(blended.m_Data[r] * in.position[0] +
                                           blended.m_Data[4 + r] * in.position[1] +
                                           blended.m_Data[8 + r] * in.position[2] + blended.m_Data[12 + r]);
                    // Directions leave out the translation column. The result is not brought back
                    // to unit length, so the shader must not normalize either.
                    if (normals)
                        for (int r = 0; r < 3; ++r)
                            expected.push_back(blended.m_Data[r] * in.normal[0] +
                                               blended.m_Data[4 + r] * in.normal[1] +
                                               blended.m_Data[8 + r] * in.normal[2]);
                    if (tangents)
                    {
                        for (int r = 0; r < 3; ++r)
                            expected.push_back(blended.m_Data[r] * in.tangent[0] +
                                               blended.m_Data[4 + r] * in.tangent[1] +
                                               blended.m_Data[8 + r] * in.tangent[2]);
                        expected.push_back(in.tangent[3]);
                    }
                    for (int f = 0; f < floats; ++f)
                        EXPECT_NEAR(captured[size_t(v * floats + f)], expected[size_t(f)], 1e-4f)
                            << "kind " << limits.kind << ", " << bonesPerVertex << " bones, mask " << mask
                            << ", vertex " << v << ", float " << f;
                }
            }
        }
    }
    EXPECT_EQ(console.Get().find("ERROR"), std::string::npos) << console.Get();
}

TEST_F(SkinningOnMesa, JobsWaitForAFlushAndTheTextureRingTurnsPerJob)
{
    // Eight bones need 96 components or 384 bytes, both above 16, so the pose gets the texture
    // method and the cast to TextureTFMethod below holds.
    SetLimits(16, 16);
    const std::vector<Matrix4x4f> bones = MakeBones(8);
    std::vector<SourceVertex> vertices(3);
    BufferGLES* source = MakeBuffer(false, vertices.data(), vertices.size() * sizeof(SourceVertex));
    std::vector<uint8_t> skin(3 * 4, 0);
    BufferGLES* skinStream = MakeBuffer(false, skin.data(), skin.size());
    BufferGLES* output = MakeBuffer(false, nullptr, 3 * 12);
    TransformFeedbackSkinPoseBuffer& pose = Pose();
    // Recording starts before the pose update, so textures bound by the update would also count in
    // the list checked at the end.
    Record();
    skinning->UpdateSkinPoseBuffer(pose, bones.data(), 8);
    const TextureTFMethod& ring = *static_cast<const TextureTFMethod*>(pose.GetMethod());
    skinning->SkinOnGPU({source, sizeof(SourceVertex)}, {skinStream, 4}, pose, *output, 3, 1, kPosition,
                        false);
    skinning->SkinOnGPU({source, sizeof(SourceVertex)}, {skinStream, 4}, pose, *output, 3, 1, kPosition,
                        false);
    EXPECT_EQ(recorder->Count("glDrawArrays"), 0);
    EXPECT_EQ(skinning->GetPendingJobCount(), 2u);
    // Queuing does not turn the ring; the position moves when jobs are drawn.
    EXPECT_EQ(ring.GetRingPosition(), 0);
    // The flushing call's own job goes in the same pass.
    skinning->SkinOnGPU({source, sizeof(SourceVertex)}, {skinStream, 4}, pose, *output, 3, 1, kPosition,
                        true);
    EXPECT_EQ(recorder->Count("glDrawArrays"), 3);
    EXPECT_EQ(recorder->Count("glBeginTransformFeedback"), 3);
    EXPECT_EQ(skinning->GetPendingJobCount(), 0u);
    // Three drawn jobs take the position through 1 and 2 and back to 0. As that equals the
    // starting value, the bound textures checked next are what prove that it turned.
    EXPECT_EQ(ring.GetRingPosition(), 0);

    // Three jobs bind the three textures of the ring in turn.
    std::vector<double> bound;
    // The second argument of glBindTexture is the texture name. Zero unbinds, so those calls are
    // left out.
    for (const std::vector<double>& call : recorder->Arguments("glBindTexture"))
        if (call[1] != 0)
            bound.push_back(call[1]);
    EXPECT_EQ(bound, (std::vector<double>{double(ring.GetTexture(0)), double(ring.GetTexture(1)),
                                          double(ring.GetTexture(2))}));
    // The discard must be off again after the pass, otherwise later draws would produce no
    // fragments.
    EXPECT_TRUE(Layer().GL().glIsEnabled(GL_RASTERIZER_DISCARD) == GL_FALSE);
}

TEST_F(SkinningOnMesa, FailuresArePrintedAndQueueNothing)
{
    std::vector<SourceVertex> vertices(3);
    BufferGLES* source = MakeBuffer(false, vertices.data(), vertices.size() * sizeof(SourceVertex));
    std::vector<uint8_t> skin(3 * 4, 0);
    BufferGLES* skinStream = MakeBuffer(false, skin.data(), skin.size());
    BufferGLES* output = MakeBuffer(false, nullptr, 3 * 12);
    const VertexStreamSource sourceStream = {source, sizeof(SourceVertex)};
    const VertexStreamSource skinSource = {skinStream, 4};

    ConsoleCapture console;
    // No bones: the bone array has size zero and the vertex shader does not compile.
    SetLimits(1024, 65536);
    TransformFeedbackSkinPoseBuffer& empty = Pose();
    skinning->UpdateSkinPoseBuffer(empty, nullptr, 0);
    skinning->SkinOnGPU(sourceStream, skinSource, empty, *output, 3, 1, kPosition, false);
    EXPECT_NE(console.Get().find("ERROR: Unable to compile Transform Feedback vertex shader!\n"),
              std::string::npos);
    // A program that failed to build is not counted as cached, and its job is dropped.
    EXPECT_EQ(skinning->GetProgramCount(), 0u);
    EXPECT_EQ(skinning->GetPendingJobCount(), 0u);

    // More bones than the vertex stage has uniforms for: compiles, does not link.
    GLint components = 0;
    Layer().GL().glGetIntegerv(GL_MAX_VERTEX_UNIFORM_COMPONENTS, &components);
    // The recorded limit is raised to 64 times the real one so that uniforms are still chosen. One
    // bone per real component needs about 12 times what the vertex stage offers: with 4096
    // components, 4096 bones ask for 49152.
    SetLimits(components * 64, 65536);
    TransformFeedbackSkinPoseBuffer& many = Pose();
    const int count = components;
    const std::vector<Matrix4x4f> bones = MakeBones(count);
    skinning->UpdateSkinPoseBuffer(many, bones.data(), count);
    ASSERT_EQ(many.GetMethod()->GetKind(), TFMethod::kUniforms);
    // Drops the earlier messages, so the search below can match just what the next call prints.
    console.Clear();
    skinning->SkinOnGPU(sourceStream, skinSource, many, *output, 3, 1, kPosition, false);
    EXPECT_NE(console.Get().find("ERROR: Unable to link Transform Feedback shader!\n"), std::string::npos)
        << console.Get();
    EXPECT_EQ(skinning->GetPendingJobCount(), 0u);

    // Desktop texts on an OpenGL ES context: the shared fragment shader fails first.
    TransformFeedbackSkinningGLES desktop(device->GetDeviceState(), Layer(), false);
    console.Clear();
    SetLimits(1024, 65536);
    TransformFeedbackSkinPoseBuffer& pose = Pose();
    skinning->UpdateSkinPoseBuffer(pose, bones.data(), 8);
    desktop.SkinOnGPU(sourceStream, skinSource, pose, *output, 3, 1, kPosition, true);
    EXPECT_NE(console.Get().find("ERROR: Unable to compile Transform Feedback fragment shader!\n"),
              std::string::npos);
    EXPECT_EQ(desktop.GetPendingJobCount(), 0u);
    EXPECT_EQ(desktop.GetProgramCount(), 0u);
}

namespace
{
// What the job needs to fill the palette: where to write and the matrices to write. It must
// outlive the job, which receives a bare pointer to it.
struct PaletteJob
{
    std::vector<Matrix4x4f>* palette;
    std::vector<Matrix4x4f> bones;
};

// Runs as the job. The target already holds as many matrices as the source, so the assignment
// reuses its storage and the pointer the skin record took from palette.data() stays good.
void FillPalette(void* data)
{
    PaletteJob& job = *static_cast<PaletteJob*>(data);
    *job.palette = job.bones;
}

// Stands in for the record's release callback; the owner pointer leads to an int that counts the
// calls.
void CountRelease(void* owner)
{
    ++*static_cast<int*>(owner);
}
} // namespace

// The device's operations on a skin record: the pose comes from the record's palette once its job is done,
// the record is let go once, jobs wait for the last of the frame, and channels that are not skinned neither
// make programs of their own nor move the skinned ones.
TEST_F(SkinningOnMesa, DeviceSkinsFromTheSkinRecord)
{
    const int kBones = 3;
    const int kVertices = 3;
    SetLimits(1024, 65536);
    // The queue has to exist before the job is enqueued below.
    CreateJobSystemQueue();
    // Does not hold the bones until the job has run, so a pose taken without waiting for the fence
    // would give wrong positions at the end.
    std::vector<Matrix4x4f> palette(kBones);
    PaletteJob paletteJob = {&palette, MakeBones(kBones)};
    int releases = 0;
    SkinMeshInfo info;
    info.poses = palette.data();
    info.boneCount = kBones;
    info.bonesPerVertex = 2;
    info.vertexCount = kVertices;
    // Position, normal and the first texture coordinate.
    info.channelMask = kPosition | kNormal | 8;
    info.release = &CountRelease;
    info.owner = &releases;
    EnqueueJob(&info.boneJobFence, &FillPalette, &paletteJob);

    // Position, normal, then two texture coordinates the skinning leaves alone.
    const float source[kVertices][8] = {{0.1f, 0.2f, 0.3f, 0, 0, 1, 9, 9},
                                        {1.0f, -0.5f, 0.25f, 0, 1, 0, 9, 9},
                                        {-0.75f, 0.5f, 2.0f, 1, 0, 0, 9, 9}};
    // 16 bytes per vertex, the two-bone layout: both weights, then both indices.
    struct Influence
    {
        float weights[2];
        int32_t indices[2];
    };
    // The second vertex gives bone 0 a weight of zero, so that bone must add nothing.
    const Influence skin[kVertices] = {
        {{0.75f, 0.25f}, {1, 2}}, {{1.0f, 0.0f}, {2, 0}}, {{0.5f, 0.5f}, {2, 1}}};
    BufferGLES* vertices = MakeBuffer(false, source, sizeof(source));
    info.influences = MakeBuffer(false, skin, sizeof(skin));
    BufferGLES* output = MakeBuffer(false, nullptr, kVertices * 24);

    GPUSkinPoseBuffer* pose = &Pose();
    // Waits for the palette job, copies the pose and lets the record go, all before returning; the
    // release count is checked before any skinning call.
    device->UpdateSkinPoseBuffer(pose, info);
    DestroyJobSystemQueue();
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(pose->GetBoneCount(), 8u);

    Record();
    device->SkinOnGPU({vertices, sizeof(source[0])}, info, pose, output, false);
    EXPECT_EQ(skinning->GetPendingJobCount(), 1u);
    EXPECT_EQ(recorder->Count("glDrawArrays"), 0);
    device->SkinOnGPU({vertices, sizeof(source[0])}, info, pose, output, true);
    // The flushing call draws the waiting job and its own.
    EXPECT_EQ(recorder->Count("glDrawArrays"), 2);
    EXPECT_EQ(skinning->GetPendingJobCount(), 0u);
    // Both calls share one program, whose key uses the skinned channels alone and the rounded
    // count of 8 bones.
    EXPECT_EQ(skinning->GetProgramCount(), 1u);
    EXPECT_NE(skinning->FindProgram(
                  TransformFeedbackSkinningGLES::ProgramKey(2, kPosition | kNormal, TFMethod::kUniforms, 8)),
              nullptr);

    const std::vector<float> captured = ReadFloats(*output, kVertices * 6);
    for (int v = 0; v < kVertices; ++v)
    {
        // For vertex 0, row 0, bone 1 gives 0.11 + 0.006 + 0.015 + 0.5 = 0.631 and bone 2 gives
        // 1.146, so the position is 0.75 * 0.631 + 0.25 * 1.146 = 0.75975.
        for (int r = 0; r < 3; ++r)
        {
            float position = 0.0f, normal = 0.0f;
            for (int i = 0; i < 2; ++i)
            {
                const float* m = paletteJob.bones[size_t(skin[v].indices[i])].m_Data;
                const float w = skin[v].weights[i];
                position +=
                    w * (m[r] * source[v][0] + m[4 + r] * source[v][1] + m[8 + r] * source[v][2] + m[12 + r]);
                normal += w * (m[r] * source[v][3] + m[4 + r] * source[v][4] + m[8 + r] * source[v][5]);
            }
            EXPECT_NEAR(captured[size_t(v * 6 + r)], position, 1e-4f) << "vertex " << v << " row " << r;
            EXPECT_NEAR(captured[size_t(v * 6 + 3 + r)], normal, 1e-4f) << "vertex " << v << " row " << r;
        }
    }

    // A record without its buffers queues nothing, but as the frame's last it still draws the queue.
    recorder->Clear();
    // Leaves one job waiting, so the next call, which has no output buffer, has something to draw:
    // the single draw counted below is this one.
    device->SkinOnGPU({vertices, sizeof(source[0])}, info, pose, output, false);
    device->SkinOnGPU({vertices, sizeof(source[0])}, info, pose, nullptr, true);
    EXPECT_EQ(recorder->Count("glDrawArrays"), 1);
    EXPECT_EQ(skinning->GetPendingJobCount(), 0u);
}
