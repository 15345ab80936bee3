/*
 * Skins meshes on the GPU by drawing their vertices as points through generated vertex programs
 * and capturing the outputs with transform feedback. UpdateSkinPoseBuffer first gives a pose a
 * TFMethod that carries its bones and writes the matrices into it. SkinOnGPU then finds or builds
 * the matching program and queues a job, and a flush runs the queue with rasterization off. A pose
 * has to be updated before it is skinned, since no job is queued without a method. Attribute
 * layout, shader locations, captured outputs and output stride are worked out in separate
 * functions and have to change together.
 */
#include "Runtime/GfxDevice/opengles/TransformFeedbackSkinningGLES.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/ShaderObjectsGLES.h"
#include "Runtime/GfxDevice/opengles/VertexAttributesGLES.h"

#include <algorithm>
#include <cstring>
#include <immintrin.h>

namespace
{
// Twelve floats are 48 bytes, the size per bone that UniformBufferHolds divides by, and fill three
// RGBA texels, the width of the bone texture.
const int kFloatsPerBone = 12;
// Entry 52 of the format table is GL_RGBA32F, because BuildFormatTable places the one to four
// channel float formats at 49 to 52. One texel therefore holds one matrix row.
const uint32_t kBoneTextureFormat = 52;
const int kVertexStage = 0;
// The place of GL_FRAGMENT_SHADER in kShaderStageGLES, as 0 is the place of GL_VERTEX_SHADER.
const int kFragmentStage = 4;
// Vertex formats of the skin stream: 32-bit floats and 32-bit signed integers.
const uint8_t kFormatFloat = 0;
// Row 12 of the table in BuildVertexFormats is GL_INT with the integer flag, which suits the int,
// ivec2 and ivec4 inputs of the generated shader.
const uint8_t kFormatInt32 = 12;
enum
{
    // These numbers index the channels of the layout and are also bit positions in the attribute
    // mask of RunJob: normal is 1 << 1 = 2 and tangent 1 << 7 = 128, the values of the
    // channel-mask bits. The generated shader gives its inputs locations in this same order,
    // closing the gaps left by absent ones.
    kAttrPosition = 0,
    kAttrNormal = 1,
    kAttrBoneIndices = 4,
    kAttrBoneWeights = 5,
    kAttrTangent = 7,
};

// A bone takes three vec4 uniforms, and ten vectors are kept back from the limit. With 1024
// components there are 256 vectors, (256 - 10) / 3 = 82, and the strict comparison admits up to 81
// bones, so 80 after rounding to a multiple of 8.
bool UniformsHold(int boneCount)
{
    return boneCount < (GetGraphicsCaps().gles.maxUniformComponents / 4 - 10) / 3;
}

// A block of 16384 bytes gives 16384 / 48 = 341, so 336 is the largest multiple of 8 that fits.
// Without uniform buffer support the answer is no for every count.
bool UniformBufferHolds(int boneCount)
{
    const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    return gles.hasUniformBuffers && gles.maxUniformBlockSize / 48 >= boneCount;
}

// Bytes one vertex takes in the output: position, then normal and tangent when present.
int OutputStride(uint32_t channelMask)
{
    // Yields 12 for position alone, 24 with normals, 28 with tangents and 40 with both. The sum
    // has to agree with the varyings BuildProgram captures, which GL packs without padding.
    int stride = 12;
    if ((channelMask & TransformFeedbackSkinningGLES::kChannelNormal) != 0)
        stride += 12;
    if ((channelMask & TransformFeedbackSkinningGLES::kChannelTangent) != 0)
        stride += 16;
    return stride;
}

// Describes where the vertex attributes lie. The first number of a ChannelInfo is the stream, 0
// for the source mesh and 1 for the skin data, followed by byte offset, format and component
// count. The source stream has to be tightly ordered as position, normal, tangent, so the tangent
// moves from offset 24 to 12 when there is no normal.
VertexChannelsInfo JobLayout(int bonesPerVertex, uint32_t channelMask)
{
    VertexChannelsInfo layout = {};
    const bool normals = (channelMask & TransformFeedbackSkinningGLES::kChannelNormal) != 0;
    layout.channels[kAttrPosition] = ChannelInfo{0, 0, kFormatFloat, 3};
    if (normals)
        layout.channels[kAttrNormal] = ChannelInfo{0, 12, kFormatFloat, 3};
    if ((channelMask & TransformFeedbackSkinningGLES::kChannelTangent) != 0)
        layout.channels[kAttrTangent] =
            ChannelInfo{0, static_cast<uint8_t>(normals ? 24 : 12), kFormatFloat, 4};
    // Weights come first in the skin stream and indices follow: four floats take 16 bytes and two
    // take 8, hence the index offsets. With a single bone there is no weight and the index stands
    // alone at offset 0.
    switch (bonesPerVertex)
    {
    case 4:
        layout.channels[kAttrBoneWeights] = ChannelInfo{1, 0, kFormatFloat, 4};
        layout.channels[kAttrBoneIndices] = ChannelInfo{1, 16, kFormatInt32, 4};
        break;
    case 2:
        layout.channels[kAttrBoneWeights] = ChannelInfo{1, 0, kFormatFloat, 2};
        layout.channels[kAttrBoneIndices] = ChannelInfo{1, 8, kFormatInt32, 2};
        break;
    default:
        layout.channels[kAttrBoneIndices] = ChannelInfo{1, 0, kFormatInt32, 1};
        break;
    }
    return layout;
}
} // namespace

// The strides follow from the layout in JobLayout: one index is 4 bytes, two weights and two
// indices are 8 + 8, and four of each are 16 + 16. RunJob uses this value in place of the stride
// the caller gave for the skin stream.
uint32_t TransformFeedbackSkinningGLES::SkinStreamStride(int bonesPerVertex)
{
    switch (bonesPerVertex)
    {
    case 1:
        return 4;
    case 2:
        return 16;
    case 4:
        return 32;
    default:
        return 1;
    }
}

namespace
{
// Three rows of each matrix: row r holds elements r, r + 4, r + 8 and r + 12; the last row is always
// (0, 0, 0, 1) and is left out. A pose is written every frame per renderer, so the rows come from
// shuffles of whole columns rather than element by element.
void WriteBoneRowsSSE(float* rows, const Matrix4x4f* matrices, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const float* m = matrices[i].m_Data;
        const __m128 c0 = _mm_loadu_ps(m + 0);
        const __m128 c1 = _mm_loadu_ps(m + 4);
        const __m128 c2 = _mm_loadu_ps(m + 8);
        const __m128 c3 = _mm_loadu_ps(m + 12);
        // Interleaving the first two columns gives m0, m4, m1, m5, and the last two give m8, m12,
        // m9, m13, so the halves of rows 0 and 1 already lie side by side.
        const __m128 low01 = _mm_unpacklo_ps(c0, c1);
        const __m128 low23 = _mm_unpacklo_ps(c2, c3);
        const __m128 high01 = _mm_unpackhi_ps(c0, c1);
        const __m128 high23 = _mm_unpackhi_ps(c2, c3);
        float* out = rows + i * kFloatsPerBone;
        _mm_storeu_ps(out + 0, _mm_movelh_ps(low01, low23));
        // The operands are swapped because _mm_movehl_ps puts the high half of its second argument
        // first: this order gives m1, m5, m9, m13, while the other would put the columns 2 and 3
        // in front.
        _mm_storeu_ps(out + 4, _mm_movehl_ps(low23, low01));
        _mm_storeu_ps(out + 8, _mm_movelh_ps(high01, high23));
    }
}

// Two columns per register: one lane-crossing permute per half of the matrix pairs each row's elements,
// and the 64-bit interleaves give rows 0 and 2, and row 1.
__attribute__((target("avx2"))) void WriteBoneRowsAVX2(float* rows, const Matrix4x4f* matrices, int count)
{
    // Applied to columns 0 and 1, these indices give m0, m4, m1, m5 in the low lane and m2, m6,
    // m3, m7 in the high one, so every 64-bit half holds two neighbours of one row.
    const __m256i pairs = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    for (int i = 0; i < count; ++i)
    {
        const float* m = matrices[i].m_Data;
        const __m256d c01 = _mm256_castps_pd(_mm256_permutevar8x32_ps(_mm256_loadu_ps(m + 0), pairs));
        const __m256d c23 = _mm256_castps_pd(_mm256_permutevar8x32_ps(_mm256_loadu_ps(m + 8), pairs));
        const __m256 rows02 = _mm256_castpd_ps(_mm256_unpacklo_pd(c01, c23));
        // The low lane is row 1. The high lane is the constant fourth row, which is why only the
        // low half of this register is stored.
        const __m256 rows13 = _mm256_castpd_ps(_mm256_unpackhi_pd(c01, c23));
        float* out = rows + i * kFloatsPerBone;
        _mm_storeu_ps(out + 0, _mm256_castps256_ps128(rows02));
        _mm_storeu_ps(out + 4, _mm256_castps256_ps128(rows13));
        _mm_storeu_ps(out + 8, _mm256_extractf128_ps(rows02, 1));
    }
}

// The whole matrix in one register: a single permute lines its rows up, and the first three are stored.
__attribute__((target("avx512f"))) void WriteBoneRowsAVX512(float* rows, const Matrix4x4f* matrices,
                                                            int count)
{
    const __m512i transpose = _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    for (int i = 0; i < count; ++i)
    {
        const __m512 m = _mm512_loadu_ps(matrices[i].m_Data);
        // The mask 0x0FFF covers the low twelve lanes. An unmasked store would write sixteen
        // floats, spilling into the next bone and, for the last one, past the end of the
        // destination.
        _mm512_mask_storeu_ps(rows + i * kFloatsPerBone, 0x0FFF,
                              _mm512_maskz_permutexvar_ps(0x0FFF, transpose, m));
    }
}

// The widest build of the pose writer this processor runs.
TransformFeedbackSkinningGLES::PoseRowsBuild SupportedPoseRowsBuild()
{
    // A function-local static, so the processor is asked once and later calls reuse the answer.
    // The widest instruction set is tested first because a processor with AVX-512 reports AVX2 as
    // well.
    static const TransformFeedbackSkinningGLES::PoseRowsBuild build =
        __builtin_cpu_supports("avx512f") ? TransformFeedbackSkinningGLES::kPoseRowsAVX512
        : __builtin_cpu_supports("avx2")  ? TransformFeedbackSkinningGLES::kPoseRowsAVX2
                                          : TransformFeedbackSkinningGLES::kPoseRowsSSE;
    return build;
}

std::string Number(long long value)
{
    return std::to_string(value);
}
} // namespace

void TransformFeedbackSkinningGLES::WritePoseRows(float* rows, const Matrix4x4f* matrices, int count,
                                                  PoseRowsBuild widest)
{
    // The minimum works because PoseRowsBuild is numbered from narrowest to widest. Asking for
    // kPoseRowsAVX512 on a processor that stops at AVX2 gives min(2, 1) = 1, the AVX2 writer, so
    // an unsupported instruction is not reached.
    switch (std::min(widest, SupportedPoseRowsBuild()))
    {
    case kPoseRowsAVX512:
        WriteBoneRowsAVX512(rows, matrices, count);
        break;
    case kPoseRowsAVX2:
        WriteBoneRowsAVX2(rows, matrices, count);
        break;
    default:
        WriteBoneRowsSSE(rows, matrices, count);
        break;
    }
}

float* UniformTFMethod::BeginUpdate(int floatCount)
{
    // The array is kept at exactly the requested size, not just large enough, because Bind derives
    // the number of vectors to upload from it.
    if (m_Floats.size() != static_cast<size_t>(floatCount))
        m_Floats.resize_initialized(static_cast<size_t>(floatCount), 0.0f);
    return m_Floats.data();
}

// Uploads the whole pose on each draw: 8 bones are 96 floats, sent as 24 vectors. glUniform4fv
// writes to the program in use, so RunJob has to set the program before it binds the method.
void UniformTFMethod::Bind(int location)
{
    m_Layer.GL().glUniform4fv(location, static_cast<GLsizei>(m_Floats.size() / 4), m_Floats.data());
}

bool UniformTFMethod::CanHold(int boneCount) const
{
    return UniformsHold(boneCount);
}

// The buffer belongs to the pool, so it is handed back and not deleted here.
UniformBufferTFMethod::~UniformBufferTFMethod()
{
    if (m_Buffer != nullptr)
        GetDataBufferPool().ReleaseDataBuffer(m_Buffer);
}

float* UniformBufferTFMethod::BeginUpdate(int floatCount)
{
    DataBufferPoolGLES& pool = GetDataBufferPool();
    // The previous pose goes back to the pool and another buffer is acquired, so no update maps a
    // buffer this object still counts as its current one.
    if (m_Buffer != nullptr)
        pool.ReleaseDataBuffer(m_Buffer);
    const size_t size = static_cast<size_t>(floatCount) * 4;
    m_Buffer = pool.AcquireDataBuffer(size, kDataBufferConstant, false);
    m_Buffer->EnsureStorage(size);
    // The mapping is write-only and discards the old contents, so nothing may be read through the
    // returned pointer. It stays valid until EndUpdate unmaps it.
    return static_cast<float*>(m_Buffer->Map(0, size, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT));
}

void UniformBufferTFMethod::EndUpdate()
{
    m_Buffer->Unmap();
    m_Buffer->MarkWritten();
}

// The location is not needed: BuildProgram ties the block to binding point 0, and this puts the
// buffer there. RunJobs clears the same binding point once its queue is done.
void UniformBufferTFMethod::Bind(int)
{
    m_Layer.BindUniformBuffer(0, m_Buffer->GetName());
}

void UniformBufferTFMethod::AfterDraw()
{
    m_Buffer->MarkUsed();
}

bool UniformBufferTFMethod::CanHold(int boneCount) const
{
    return UniformBufferHolds(boneCount);
}

// Only the three names are made here. Storage waits for EndUpdate, when the bone count is known,
// and the zero heights force that first allocation.
TextureTFMethod::TextureTFMethod(CallLayerGLES& layer) : TFMethod(kTexture), m_Layer(layer)
{
    m_Layer.GL().glGenTextures(3, m_Textures);
}

TextureTFMethod::~TextureTFMethod()
{
    for (uint32_t& texture : m_Textures)
    {
        // Deleting a bound texture makes GL fall back to texture 0 by itself. Unbinding through
        // the layer first keeps its record of unit 0 from naming a texture that is gone.
        if (m_Layer.GetBoundTexture(0) == texture)
            m_Layer.BindTexture(0, 0, GL_TEXTURE_2D);
    }
    m_Layer.GL().glDeleteTextures(3, m_Textures);
}

float* TextureTFMethod::BeginUpdate(int floatCount)
{
    m_BoneCount = floatCount / kFloatsPerBone;
    // This array only grows, unlike the one of the uniform method, because EndUpdate takes the
    // number of rows to upload from m_BoneCount and not from the array size.
    if (m_Floats.size() < static_cast<size_t>(floatCount))
        m_Floats.resize_initialized(static_cast<size_t>(floatCount), 0.0f);
    return m_Floats.data();
}

void TextureTFMethod::EndUpdate()
{
    EntryPointsGLES& gl = m_Layer.GL();
    // A reference into the ring, so the name generated below replaces the deleted one in
    // m_Textures.
    uint32_t& texture = m_Textures[m_Ring];
    const FormatDescGLES& format = GetFormatDesc(m_Layer.Tables(), kBoneTextureFormat);
    // Storage from glTexStorage2D is immutable and cannot be enlarged, so a texture that is too
    // short is deleted and made anew, three texels wide and one row per bone.
    if (m_Heights[m_Ring] < m_BoneCount)
    {
        // Float textures are not filterable: texels are fetched exactly at their centres.
        if (m_Layer.GetBoundTexture(0) == texture)
            m_Layer.BindTexture(0, 0, GL_TEXTURE_2D);
        gl.glDeleteTextures(1, &texture);
        gl.glGenTextures(1, &texture);
        m_Layer.BindTexture(0, texture, GL_TEXTURE_2D);
        gl.glTexStorage2D(GL_TEXTURE_2D, 1, format.internalFormat, 3, m_BoneCount);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        m_Heights[m_Ring] = m_BoneCount;
    }
    else
        m_Layer.BindTexture(0, texture, GL_TEXTURE_2D);
    if (m_BoneCount > 0)
        gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 3, m_BoneCount, format.format, format.type,
                           m_Floats.data());
}

void TextureTFMethod::Bind(int)
{
    m_Layer.BindTexture(0, m_Textures[m_Ring], GL_TEXTURE_2D);
    // A sampler object left on the unit would filter the float texels.
    m_Layer.BindSampler(0, 0);
}

// The ring moves on only after a draw: repeated updates before one draw rewrite the same texture,
// and the first update after it goes to the next, in the order 0, 1, 2, 0.
void TextureTFMethod::AfterDraw()
{
    m_Layer.BindTexture(0, 0, GL_TEXTURE_2D);
    m_Ring = (m_Ring + 1) % 3;
}

// Each bone takes one texture row, so the height limit is the bone limit.
bool TextureTFMethod::CanHold(int boneCount) const
{
    return GetGraphicsCaps().maxTextureSize >= boneCount;
}

// The pose owns its method, which was made with the same memory label in UpdateSkinPoseBuffer.
// Deleting it releases the GL objects or pooled buffer behind it, so jobs using the pose have to
// be drawn first.
TransformFeedbackSkinPoseBuffer::~TransformFeedbackSkinPoseBuffer()
{
    PLIMO_DELETE(m_Method, kMemGfxDevice);
}

TransformFeedbackSkinningGLES::TransformFeedbackSkinningGLES(DeviceStateGLES& state, CallLayerGLES& layer,
                                                             bool es)
    : m_State(state), m_Layer(layer), m_ES(es)
{
}

TransformFeedbackSkinningGLES::~TransformFeedbackSkinningGLES()
{
    DestroyTransformFeedbackPrograms();
}

uint64_t TransformFeedbackSkinningGLES::ProgramKey(int bonesPerVertex, uint32_t channelMask, int kind,
                                                   uint32_t boneCount)
{
    // Bones per vertex of 1, 2 or 4 occupy bits 16 to 18, which lets the method kind start at bit
    // 19 (524288) and leaves the bits below 16 to the channel mask.
    const uint32_t bones = static_cast<uint32_t>(bonesPerVertex) * 65536u;
    const uint32_t method = static_cast<uint32_t>(kind) * 524288u;
    const uint32_t count = boneCount * 33554432u;
    return uint64_t(bones) + channelMask + method + count;
}

void TransformFeedbackSkinningGLES::UpdateSkinPoseBuffer(TransformFeedbackSkinPoseBuffer& pose,
                                                         const Matrix4x4f* matrices, int count)
{
    count = std::max(count, 0);
    // Rounds up to a multiple of 8: 0 stays 0, 1 becomes 8, 8 stays 8 and 53 becomes 56. The bone
    // count is written into the shader text, so rounding lets poses of similar size share a
    // program.
    const uint32_t rounded = (static_cast<uint32_t>(count) + 7u) & ~7u;
    const int bones = static_cast<int>(rounded);
    // The method is kept as long as it can hold the new count, even if a cheaper one would do by
    // now. It is tested only when the rounded count changes, as the answer depends on nothing else
    // in the pose.
    if (rounded != pose.m_BoneCount && pose.m_Method != nullptr && !pose.m_Method->CanHold(bones))
    {
        PLIMO_DELETE(pose.m_Method, kMemGfxDevice);
        pose.m_Method = nullptr;
    }
    pose.m_BoneCount = rounded;
    if (pose.m_Method == nullptr)
    {
        if (UniformsHold(bones))
            pose.m_Method = PLIMO_NEW(UniformTFMethod, kMemGfxDevice)(m_Layer);
        else if (UniformBufferHolds(bones))
            pose.m_Method = PLIMO_NEW(UniformBufferTFMethod, kMemGfxDevice)(m_Layer);
        else
            pose.m_Method = PLIMO_NEW(TextureTFMethod, kMemGfxDevice)(m_Layer);
    }
    float* rows = pose.m_Method->BeginUpdate(bones * kFloatsPerBone);
    // Rows can be null when a method has no memory to offer, for instance after a failed mapping,
    // and the pose is then left unwritten. Otherwise just the given matrices are written, and the
    // bones added by rounding are not set here.
    if (rows != nullptr)
        WritePoseRows(rows, matrices, std::min(bones, count), kPoseRowsAVX512);
    pose.m_Method->EndUpdate();
}

// Rasterization is discarded during the skinning draws, so this colour is never produced. The
// shader exists because an OpenGL ES 3.0 program does not link without a fragment stage.
std::string TransformFeedbackSkinningGLES::BuildFragmentSource() const
{
    std::string text = std::string("#version ") + (m_ES ? "300 es" : "150") + "\n" + "\n";
    if (m_ES)
        text += "precision lowp float;\n";
    text += "out vec4 outcol;\n";
    text += "void main(void) { outcol = vec4(1.0, 1.0, 1.0, 1.0); }\n";
    return text;
}

// Bone indices arrive as integer attributes, so they are declared as integers: an integer attribute
// read through a float input has no defined value.
std::string TransformFeedbackSkinningGLES::BuildVertexSource(int bonesPerVertex, uint32_t channelMask,
                                                             int kind, uint32_t boneCount) const
{
    const bool normals = (channelMask & kChannelNormal) != 0;
    const bool tangents = (channelMask & kChannelTangent) != 0;
    const char* precision = m_ES ? " highp " : " ";
    std::string text = std::string("#version ") + (m_ES ? "300 es\n" : "150\n");
    if (!m_ES)
        text += "#extension GL_ARB_explicit_attrib_location : enable\n";
    // The two derived constants serve the texture method, where bone i is read at (i + 0.5) /
    // count. With 8 bones the half texel is 0.0625, and bone 3 lands at 0.375 + 0.0625 = 0.4375,
    // the centre of the fourth row.
    text += "const int max_bone_count = " + Number(boneCount) + ";\nconst" + precision +
            "float max_bone_count_inv = 1.0 / float(max_bone_count); \nconst" + precision +
            "float half_texel = 0.5 * max_bone_count_inv; \nlayout(location=" + Number(0) +
            ") in vec3 in_vertex;\n";
    if (normals)
        text += "layout(location=" + Number(1) + ") in vec3 in_normal;\n";
    // Locations are packed: with normals and four bones they are position 0, normal 1, indices 2,
    // weights 3 and tangent 4. A single bone has no weights, so everything after the indices moves
    // down by one.
    const int first = normals ? 2 : 1;
    int tangentLocation = first + 2;
    if (bonesPerVertex == 2 || bonesPerVertex == 4)
    {
        const char* indices = bonesPerVertex == 2 ? "ivec2" : "ivec4";
        const char* weights =
            bonesPerVertex == 2 ? ") in vec2 in_boneWeights;\n" : ") in vec4 in_boneWeights;\n";
        text += "layout(location=" + Number(first) + ") in " + indices + " in_boneIndices;\n";
        text += "layout(location=" + Number(first + 1) + weights;
    }
    else
    {
        text += "layout(location=" + Number(first) + ") in " + (m_ES ? "highp int" : "int") +
                " in_boneIndices;\n";
        tangentLocation = first + 1;
    }
    if (tangents)
        text += "layout(location=" + Number(tangentLocation) + ") in vec4 in_tangent;\n";
    text += "out vec3 out_pos;\n";
    if (normals)
        text += "out vec3 out_normal;\n";
    if (tangents)
        text += "out vec4 out_tangent;\n";
    text += "\n";
    switch (kind)
    {
    case TFMethod::kUniforms:
        text += "uniform vec4 bones[max_bone_count*3];\n";
        break;
    case TFMethod::kUniformBuffer:
        text += "uniform MtxBlock { vec4 bones[max_bone_count*3]; } Matrices;\n";
        break;
    default:
        // Samplers of an ES vertex stage default to low precision, too coarse for matrices.
        text += m_ES ? "uniform highp sampler2D bones;\n" : "uniform sampler2D bones;\n";
        break;
    }
    // GLSL builds a mat4 from columns, while the stored vectors are rows. The macro thus yields
    // the transposed matrix, and the code below multiplies vector * matrix to make up for it. The
    // missing fourth row is added back as a constant.
    text += "#define GET_MATRIX(idx) ";
    switch (kind)
    {
    case TFMethod::kUniforms:
        text += "mat4( bones[int(idx)*3 + 0], bones[int(idx)*3 + 1], bones[int(idx)*3 + 2]";
        break;
    case TFMethod::kUniformBuffer:
        text += "mat4( Matrices.bones[int(idx)*3 + 0], Matrices.bones[int(idx)*3 + 1], "
                "Matrices.bones[int(idx)*3 + 2]";
        break;
    default:
        text += "mat4(";
        // The horizontal coordinates 0.166, 0.5 and 0.833 are the centres of three texels, 1/6,
        // 3/6 and 5/6. The level is given explicitly because a vertex shader has no derivatives to
        // choose one from.
        text += "textureLod(bones, vec2(0.166, (float(idx) * max_bone_count_inv) + half_texel), 0.0), ";
        text += "textureLod(bones, vec2(0.5, (float(idx) * max_bone_count_inv) + half_texel), 0.0), ";
        text += "textureLod(bones, vec2(0.833, (float(idx) * max_bone_count_inv) + half_texel), 0.0) ";
        break;
    }
    text += ", vec4(0.0, 0.0, 0.0, 1.0))\n\nvoid main(void)\n{\n\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n";
    if (bonesPerVertex == 2 || bonesPerVertex == 4)
    {
        text += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * in_boneWeights[0];\n";
        // Further bones are fetched only when their weight is positive, so an unused slot costs no
        // fetch and its index is not looked at. The first bone is always applied.
        text += "\tif(in_boneWeights[1] > 0.0)\n";
        text += "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.y) * in_boneWeights[1] ;\n ";
        if (bonesPerVertex == 4)
        {
            text += "\tif(in_boneWeights[2] > 0.0)\n";
            text += "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.z) * in_boneWeights[2] ;\n ";
            text += "\tif(in_boneWeights[3] > 0.0)\n";
            text += "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.w) * in_boneWeights[3] ;\n ";
        }
    }
    else
        text += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n";
    text += "\tout_pos = (inpos * localToWorldMatrix).xyz;\n\tgl_Position = vec4(out_pos.xyz, 1.0);\n";
    // With w = 0 the translation in the last element of each row drops out, so normals and
    // tangents are only rotated and scaled. They are not normalised here, and the tangent's own w
    // passes through unchanged.
    if (normals)
        text += "\tout_normal = ( vec4(in_normal.xyz, 0.0) * localToWorldMatrix).xyz;\n";
    if (tangents)
        text +=
            "\tout_tangent = vec4( ( vec4(in_tangent.xyz, 0.0) * localToWorldMatrix).xyz, in_tangent.w);\n";
    text += "}\n";
    return text;
}

bool TransformFeedbackSkinningGLES::BuildProgram(int bonesPerVertex, uint32_t channelMask, int kind,
                                                 uint32_t boneCount, ProgramEntry& entry)
{
    EntryPointsGLES& gl = m_Layer.GL();
    // Made once; a fragment shader that failed stays the shared one and fails every later build.
    if (m_FragmentShader == 0)
    {
        const std::string fragment = BuildFragmentSource();
        m_FragmentShader = CreateShader(m_Layer, kFragmentStage, fragment.c_str());
    }
    GLint status = 0;
    gl.glGetShaderiv(m_FragmentShader, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE)
    {
        ConsolePrintf("ERROR: Unable to compile Transform Feedback fragment shader!\n");
        return false;
    }

    const std::string vertex = BuildVertexSource(bonesPerVertex, channelMask, kind, boneCount);
    const uint32_t vertexShader = CreateShader(m_Layer, kVertexStage, vertex.c_str());
    gl.glGetShaderiv(vertexShader, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE)
    {
        ConsolePrintf("ERROR: Unable to compile Transform Feedback vertex shader!\n");
        gl.glDeleteShader(vertexShader);
        return false;
    }
    const GLuint program = gl.glCreateProgram();
    gl.glAttachShader(program, vertexShader);
    gl.glAttachShader(program, m_FragmentShader);
    // The capture order is position, normal, tangent, as in OutputStride. The names must match the
    // outputs declared by BuildVertexSource, and they take effect only at the next link, so they
    // are set before glLinkProgram.
    const char* varyings[3];
    GLsizei varyingCount = 0;
    if ((channelMask & kChannelPosition) != 0)
        varyings[varyingCount++] = "out_pos";
    if ((channelMask & kChannelNormal) != 0)
        varyings[varyingCount++] = "out_normal";
    if ((channelMask & kChannelTangent) != 0)
        varyings[varyingCount++] = "out_tangent";
    gl.glTransformFeedbackVaryings(program, varyingCount, varyings, GL_INTERLEAVED_ATTRIBS);
    gl.glLinkProgram(program);
    gl.glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status != GL_TRUE)
    {
        ConsolePrintf("ERROR: Unable to link Transform Feedback shader!\n");
        gl.glDeleteProgram(program);
        gl.glDeleteShader(vertexShader);
        return false;
    }
    entry.program = program;
    entry.vertexShader = vertexShader;
    switch (kind)
    {
    case TFMethod::kUniformBuffer:
        entry.boneLocation = static_cast<int32_t>(gl.glGetUniformBlockIndex(program, "MtxBlock"));
        gl.glUniformBlockBinding(program, static_cast<GLuint>(entry.boneLocation), 0);
        break;
    case TFMethod::kTexture:
        entry.boneLocation = gl.glGetUniformLocation(program, "bones");
        // glUniform1i acts on the program in use, so the new program is made current before its
        // sampler is pointed at unit 0, where TextureTFMethod::Bind places the texture.
        SetProgramState(m_State, m_Layer, program, false, 0, 0);
        gl.glUniform1i(entry.boneLocation, 0);
        break;
    default:
        entry.boneLocation = gl.glGetUniformLocation(program, "bones");
        break;
    }
    return true;
}

// Returns null for an unknown key. The pointer refers to a map node, which later insertions do not
// move, so it holds until DestroyTransformFeedbackPrograms.
const TransformFeedbackSkinningGLES::ProgramEntry*
TransformFeedbackSkinningGLES::FindProgram(uint64_t key) const
{
    auto it = m_Programs.find(key);
    return it != m_Programs.end() ? &it->second : nullptr;
}

void TransformFeedbackSkinningGLES::SkinOnGPU(const VertexStreamSource& source,
                                              const VertexStreamSource& skin,
                                              TransformFeedbackSkinPoseBuffer& pose, BufferGLES& output,
                                              int vertexCount, int bonesPerVertex, uint32_t channelMask,
                                              bool flush)
{
    const TFMethod* method = pose.GetMethod();
    if (method != nullptr)
    {
        const int kind = method->GetKind();
        const uint64_t key = ProgramKey(bonesPerVertex, channelMask, kind, pose.m_BoneCount);
        auto it = m_Programs.find(key);
        bool ready = it != m_Programs.end();
        if (!ready)
        {
            ProgramEntry entry = {};
            ready = BuildProgram(bonesPerVertex, channelMask, kind, pose.m_BoneCount, entry);
            // Only a program that linked is stored. After a failure the job is dropped, and the
            // next call with the same key tries to build again.
            if (ready)
                it = m_Programs.emplace(key, entry).first;
        }
        if (ready)
        {
            const Job job = {source, skin,        it->second,     &output,
                             &pose,  vertexCount, bonesPerVertex, channelMask};
            // Keying the queue by program name puts jobs with the same program next to each other.
            // A job copies the streams and program entry but only points to the pose and output,
            // which must therefore live until the flush. The draw uses whatever pose data is held
            // at that time.
            m_Jobs.emplace(it->second.program, job);
        }
    }
    if (flush)
        RunJobs();
}

void TransformFeedbackSkinningGLES::RunJob(const Job& job)
{
    DataBufferGLES* data = job.output->GetDataBuffer();
    const size_t bytes =
        static_cast<size_t>(job.vertexCount) * static_cast<size_t>(OutputStride(job.channelMask));
    // The output has to have room for every vertex before it is bound: 100 vertices with all three
    // channels need 100 * 40 = 4000 bytes.
    job.output->ReserveStorage(bytes);
    data = job.output->GetDataBuffer();
    data->EnsureStorage(bytes);
    m_Layer.BindTransformFeedbackBuffer(0, data->GetName());
    SetProgramState(m_State, m_Layer, job.program.program, false, 0, 0);
    TFMethod* method = job.pose->GetMethod();
    method->Bind(job.program.boneLocation);

    const VertexDeclarationGLES declaration(JobLayout(job.bonesPerVertex, job.channelMask));
    // The normal and tangent bits of the mask serve directly as attribute bits. Position and bone
    // indices are always read, 1 + 16 = 17, and weights add 32 to make 49.
    const uint32_t attributes =
        (job.channelMask & (kChannelNormal | kChannelTangent)) | (job.bonesPerVertex == 1 ? 17u : 49u);
    VertexStreamSource streams[2] = {job.source, job.skin};
    streams[1].stride = SkinStreamStride(job.bonesPerVertex);
    BindVertexAttributes(m_Layer, attributes, declaration, streams, 0, 2, job.vertexCount, nullptr);
    // Topology 5 is GL_POINTS in kTopologyGLES. Points emit each vertex once and in order, so
    // output vertex i is the skinned source vertex i.
    m_Layer.DrawTransformFeedback(5, job.vertexCount);
    method->AfterDraw();
    data->MarkWritten();
}

void TransformFeedbackSkinningGLES::RunJobs()
{
    m_Layer.Enable(kEnableRasterizerDiscard);
    for (const auto& entry : m_Jobs)
        RunJob(entry.second);
    m_Jobs.clear();
    m_Layer.Disable(kEnableRasterizerDiscard);
    // The uniform binding point exists only with uniform buffer support, so its reset is guarded.
    // The resets leave neither a pose nor an output attached for later draws.
    if (GetGraphicsCaps().gles.hasUniformBuffers)
        m_Layer.BindUniformBuffer(0, 0);
    m_Layer.BindTransformFeedbackBuffer(0, 0);
}

void TransformFeedbackSkinningGLES::DestroyTransformFeedbackPrograms()
{
    EntryPointsGLES& gl = m_Layer.GL();
    if (m_FragmentShader != 0)
        gl.glDeleteShader(m_FragmentShader);
    // Zero makes the next BuildProgram create the shader again, so skinning can go on after the
    // programs are destroyed.
    m_FragmentShader = 0;
    for (auto& entry : m_Programs)
    {
        uint32_t program = entry.second.program;
        DeleteProgram(m_Layer, program);
        gl.glDeleteShader(entry.second.vertexShader);
    }
    m_Programs.clear();
    // Jobs still queued are dropped undrawn, since they hold copies of program names that were
    // just deleted.
    m_Jobs.clear();
}
