/*
 * Converts a mesh between its vertex buffer and quantised bit streams. Encode reads each channel
 * as plain floats, stores normals and tangents as x, y and signs, and flattens skin weights into a
 * run of 31sts. Decode first validates counts, stream sizes and indices, then reshapes the mesh
 * and fills it in blocks of vertices, so a refused record leaves the mesh alone. Both directions
 * share the nibble layout of m_UVInfo, the order of the sign entries and the rule by which a
 * vertex's weights end; a change to one side needs the same change to the other.
 */
#include "Runtime/Meshes/Compression/CompressedMesh.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/VertexData/VertexDataConversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// Pack treats a size of 0 or less as a constant stream, so encoding with the first row would keep
// a single value per float stream.
const MeshCompressionSettings kCompressionLevels[4] = {
    {-1, -1, -1, -1}, {20, 10, 16, 8}, {16, 8, 10, 6}, {10, 6, 8, 4}};

const char kCorruptMessage[] = "Corrupt compressed mesh";
const uint32_t kMaxVertices = 65536;
const uint32_t kMaxIndices = 1u << 24;
// Vertices decoded together: their interleaved bytes stay in cache across the channels' passes.
const uint32_t kDecodeBlock = 512;

// A channel's values as tightly packed floats of its dimension, converted when stored otherwise.
bool ReadChannelFloats(const VertexData& data, int channel, dynamic_array<float>& out)
{
    const ChannelInfo& info = data.GetChannel(channel);
    const uint32_t count = data.GetVertexCount();
    out.resize_uninitialized(size_t(count) * info.dimension);
    StrideIterator it = data.MakeStrideIterator(channel);
    if (info.format == kComponentFormatFloat)
    {
        for (uint32_t v = 0; v < count; ++v, it.pointer += it.stride)
            std::memcpy(out.data() + size_t(v) * info.dimension, it.pointer, info.dimension * sizeof(float));
        return true;
    }
    if (info.format == kComponentFormatColor)
    {
        for (uint32_t v = 0; v < count; ++v, it.pointer += it.stride)
            for (int c = 0; c < info.dimension; ++c)
                out[size_t(v) * info.dimension + c] = float(it.pointer[c]) / 255.0f;
        return true;
    }
    if (!IsVertexFormatConversionSupported(info.format, kComponentFormatFloat))
        return false;
    // Describes a target with this one channel alone in stream 0, so that ConvertChannels lays its
    // rows back to back: a dimension of 3 gives a stride of 12 bytes.
    ChannelInfo destChannels[kVertexChannelCount] = {};
    destChannels[channel] = ChannelInfo{0, 0, kComponentFormatFloat, info.dimension};
    VertexStream destStreams[kMaxVertexStreams] = {};
    destStreams[0].channelMask = 1u << channel;
    destStreams[0].stride = uint8_t(info.dimension * sizeof(float));
    VertexStream sourceStreams[kMaxVertexStreams];
    for (int s = 0; s < kMaxVertexStreams; ++s)
        sourceStreams[s] = data.GetStream(s);
    ConvertChannels(count, 1u << channel, data.GetChannels(), sourceStreams, data.GetData(), destChannels,
                    destStreams, reinterpret_cast<uint8_t*>(out.data()));
    return true;
}

// Weights in 31sts: up to three explicit weights per vertex, the last one implied or topped up so that
// each vertex's weights sum to 31.
void EncodeSkin(const dynamic_array<BoneWeights4>& skin, dynamic_array<uint32_t>& weights,
                dynamic_array<uint32_t>& bones)
{
    // Weights of 0.5 and 0.5 give 15 and 15 by truncation; the missing 1 goes to the last, so 15
    // and 16 are stored. Weights of 0.4, 0.3, 0.2 and 0.1 store 12, 9 and 6 plus four bones, and
    // the fourth weight is implied as 4.
    for (const BoneWeights4& w : skin)
    {
        // Counts up to the last non-zero slot. A vertex with no weight at all still counts one,
        // which ends up as 31 on the bone in slot 0, so that the decoder's vertex count stays in
        // step.
        int influences = 1;
        for (int i = 3; i > 0; --i)
            if (w.weight[i] != 0)
            {
                influences = i + 1;
                break;
            }
        uint32_t total = 0;
        // Stops once 31 is reached, as DecodeSkin moves on to the next vertex there and would read
        // further entries as that vertex's.
        for (int l = 0; l < 3 && l < influences && total <= 30; ++l)
        {
            const uint32_t q = uint32_t(std::clamp(31.0f * w.weight[l], 0.0f, 31.0f));
            weights.push_back(q);
            bones.push_back(uint32_t(w.boneIndex[l]));
            total += q;
        }
        if (total <= 30)
        {
            // The fourth influence needs just its bone, since its weight is what is missing from
            // 31. With fewer, the truncation loss goes to the last weight; without that the
            // decoder would take the next vertex's weights into this one.
            if (influences == 4)
                bones.push_back(uint32_t(w.boneIndex[3]));
            else
                weights.back() += 31 - total;
        }
    }
}

// The inverse walk; never writes past the vertex count nor reads past either stream.
void DecodeSkin(const PackedBitVectorInt& weights, const PackedBitVectorInt& bones, uint32_t vertexCount,
                dynamic_array<BoneWeights4>& skin)
{
    // Vertices that the weight stream does not reach keep zero weights on bone 0.
    skin.resize_initialized(vertexCount, BoneWeights4{{0, 0, 0, 0}, {0, 0, 0, 0}}, true);
    uint32_t boneAt = 0;
    uint32_t vertex = 0, slot = 0, total = 0;
    // Bones run on their own cursor, because a vertex with an implied fourth weight has one bone
    // more than it has weights.
    auto nextBone = [&]() { return boneAt < bones.m_NumItems ? int32_t(bones.Get(boneAt++)) : 0; };
    for (uint32_t i = 0; i < weights.m_NumItems && vertex < vertexCount; ++i)
    {
        const uint32_t q = weights.Get(i);
        BoneWeights4& out = skin[vertex];
        out.weight[slot] = float(q) / 31.0f;
        out.boneIndex[slot] = nextBone();
        total += q;
        ++slot;
        if (total >= 31)
        {
            ++vertex;
            slot = total = 0;
        }
        else if (slot == 3)
        {
            // The total is at most 30 here, so the subtraction cannot wrap.
            out.weight[3] = float(31 - total) / 31.0f;
            out.boneIndex[3] = nextBone();
            ++vertex;
            slot = total = 0;
        }
    }
}

uint8_t ColorByte(float value)
{
    // Damaged data may decode to NaN, which no clamp below catches.
    if (!(value > 0.0f))
        return 0;
    // Rounds to nearest: 0.5 becomes 128 and 1.0 stays 255.
    return uint8_t(std::min(std::max(value, 0.0f), 1.0f) * 255.0f + 0.5f);
}

// z = ±sqrt(max(1 - x² - y², 0)) for count interleaved (x, y) pairs, negative where the vertex's sign is 0.
// Pairs outside the unit circle get 0 here and are rebuilt on their own by the caller.
void RebuildBlockZ(const float* xy, const uint32_t* signs, uint32_t signStride, uint32_t count, float* z)
{
    uint32_t i = 0;
#if defined(__SSE2__)
    // Four at a time: the scalar square root cannot vectorise while it may set errno.
    const __m128 one = _mm_set1_ps(1.0f), zero = _mm_setzero_ps();
    const __m128 signBit = _mm_castsi128_ps(_mm_set1_epi32(int32_t(0x80000000u)));
    for (; i + 4 <= count; i += 4)
    {
        // The two loads hold x0 y0 x1 y1 and x2 y2 x3 y3; the shuffles sort them into four x and
        // four y.
        const __m128 low = _mm_loadu_ps(xy + 2 * i), high = _mm_loadu_ps(xy + 2 * i + 4);
        const __m128 x = _mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 y = _mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
        const __m128 zz = _mm_sub_ps(_mm_sub_ps(one, _mm_mul_ps(x, x)), _mm_mul_ps(y, y));
        const __m128 root = _mm_sqrt_ps(_mm_max_ps(zz, zero));
        const __m128i stored = _mm_set_epi32(int32_t(signs[(i + 3) * signStride]), int32_t(signs[(i + 2) * signStride]),
                                             int32_t(signs[(i + 1) * signStride]), int32_t(signs[i * signStride]));
        // Lanes with a stored 0 become all ones; masked down to the sign bit and ORed in, they
        // negate the root, which is not negative itself.
        const __m128 negative = _mm_castsi128_ps(_mm_cmpeq_epi32(stored, _mm_setzero_si128()));
        _mm_storeu_ps(z + i, _mm_or_ps(root, _mm_and_ps(negative, signBit)));
    }
#endif
    for (; i < count; ++i)
    {
        const float root = std::sqrt(std::max(1.0f - xy[2 * i] * xy[2 * i] - xy[2 * i + 1] * xy[2 * i + 1], 0.0f));
        z[i] = signs[size_t(i) * signStride] != 0 ? root : -root;
    }
}

// x and y stored, z rebuilt from the unit length and the stored sign.
Vector3f RebuildUnitVector(float x, float y, bool positive)
{
    const float zz = 1.0f - x * x - y * y;
    Vector3f v;
    if (zz >= 0)
        v = Vector3f(x, y, std::sqrt(zz));
    else
    {
        // Quantised x and y can leave the unit circle: (0.8, 0.7) has a squared length of 1.13 and
        // becomes about (0.753, 0.659, 0). NaN fails both comparisons and gives the zero vector.
        const float length = std::sqrt(x * x + y * y);
        v = length > 0 ? Vector3f(x / length, y / length, 0) : Vector3f(0, 0, 0);
    }
    if (!positive)
        v.z = -v.z;
    return v;
}
} // namespace

MeshCompressionSettings GetMeshCompressionSettings(int level)
{
    return kCompressionLevels[level >= 0 && level < 4 ? level : 0];
}

CompressedMesh::CompressedMesh(MemLabelIdentifier label)
    : m_Vertices(label), m_UV(label), m_Normals(label), m_Tangents(label), m_Weights(label),
      m_NormalSigns(label), m_TangentSigns(label), m_FloatColors(label), m_BoneIndices(label),
      m_Triangles(label)
{
}

// Decode indexes the signs by vertex with no check of its own, so their counts must match here: 4
// vertices need 8 normal items with 4 signs, but 8 tangent items with 8 signs, for z and w. An
// absent channel has 0 items and passes. Texture coordinates and skin are not compared, as Unpack
// and DecodeSkin stop at the end of their streams.
bool CompressedMesh::IsConsistent() const
{
    if (m_Vertices.m_NumItems % 3 != 0)
        return false;
    const uint64_t n = m_Vertices.m_NumItems / 3;
    if (m_Normals.m_NumItems != 0 && (m_Normals.m_NumItems != 2 * n || m_NormalSigns.m_NumItems != n))
        return false;
    if (m_Tangents.m_NumItems != 0 && (m_Tangents.m_NumItems != 2 * n || m_TangentSigns.m_NumItems != 2 * n))
        return false;
    return m_FloatColors.m_NumItems == 0 || m_FloatColors.m_NumItems == 4 * n;
}

// The two lists together name every stream of the struct; a stream added there has to be added
// here, or Decode would unpack it unchecked.
bool CompressedMesh::HasSoundStreams() const
{
    for (const PackedBitVectorFloat* v : {&m_Vertices, &m_UV, &m_Normals, &m_Tangents, &m_FloatColors})
        if (!v->HoldsItsItems())
            return false;
    for (const PackedBitVectorInt* v :
         {&m_Weights, &m_NormalSigns, &m_TangentSigns, &m_BoneIndices, &m_Triangles})
        if (!v->HoldsItsItems())
            return false;
    return true;
}

// Streams without source data are left as they are, so this expects a newly made object. The
// values buffer is shared by the channels and holds the one read last.
void CompressedMesh::Encode(const Mesh& mesh, const MeshCompressionSettings& settings)
{
    const MeshGeometry& geometry = mesh.GetGeometry();
    const VertexData& data = geometry.vertexData;
    const uint32_t n = data.GetVertexCount();
    dynamic_array<float> values(kMemTempAlloc);

    if (data.HasChannel(kVertexChannelPosition) && ReadChannelFloats(data, kVertexChannelPosition, values))
    {
        // Pack takes three floats from each row and the stride steps over a fourth. Positions of
        // fewer than three components pack as an empty stream.
        const int dimension = data.GetChannel(kVertexChannelPosition).dimension;
        m_Vertices.Pack(values.data(), 3, uint32_t(dimension * sizeof(float)), dimension >= 3 ? n : 0,
                        settings.positionBits, false);
    }
    m_Triangles.Pack16(geometry.GetIndices(), geometry.GetIndexCount());

    // Texture sets one after another, each at its own dimension, as one vector.
    dynamic_array<float> uvs(kMemTempAlloc);
    m_UVInfo = 0;
    for (int set = 0; set < 4; ++set)
    {
        const int channel = kVertexChannelTexCoord0 + set;
        if (!data.HasChannel(channel) || !ReadChannelFloats(data, channel, values))
            continue;
        // Four bits per set: the dimension less one in the low two, then 4 as the mark of
        // presence. Two floats in set 0 and three in set 1 give 5 and 6, so 0x65. A missing set
        // leaves its nibble 0 and adds no floats.
        m_UVInfo |= uint32_t((data.GetChannel(channel).dimension - 1) | 4) << (4 * set);
        uvs.insert(uvs.end(), values.begin(), values.end());
    }
    // All sets share one range. As the size adjusts to it, a range of 4 turns 16 bits into 18,
    // which keeps the step between codes about the same.
    if (!uvs.empty())
        m_UV.Pack(uvs.data(), 1, sizeof(float), uint32_t(uvs.size()), settings.uvBits, true);

    dynamic_array<float> xy(kMemTempAlloc);
    dynamic_array<uint32_t> signs(kMemTempAlloc);
    for (int channel : {int(kVertexChannelNormal), int(kVertexChannelTangent)})
    {
        if (!data.HasChannel(channel) || !ReadChannelFloats(data, channel, values))
            continue;
        const int dimension = data.GetChannel(channel).dimension;
        if (dimension < 3)
            continue;
        xy.resize_uninitialized(size_t(n) * 2);
        signs.clear();
        for (uint32_t v = 0; v < n; ++v)
        {
            const float* value = values.data() + size_t(v) * dimension;
            xy[2 * v] = value[0];
            xy[2 * v + 1] = value[1];
            // Normal (0.6, 0, -0.8) stores 0.6, 0 and sign 0; Decode finds the size of z as sqrt(1
            // - 0.36). This relies on unit vectors, as any other length is lost.
            signs.push_back(value[2] > 0 ? 1 : 0);
            // Tangents interleave two entries per vertex, z then w. A missing w stores 0 and comes
            // back as -1.
            if (channel == kVertexChannelTangent)
                signs.push_back(dimension >= 4 && value[3] > 0 ? 1 : 0);
        }
        PackedBitVectorFloat& packed = channel == kVertexChannelNormal ? m_Normals : m_Tangents;
        PackedBitVectorInt& packedSigns = channel == kVertexChannelNormal ? m_NormalSigns : m_TangentSigns;
        packed.Pack(xy.data(), 2, 2 * sizeof(float), n, settings.normalBits, false);
        packedSigns.Pack32(signs.data(), uint32_t(signs.size()));
    }

    if (data.HasChannel(kVertexChannelColor) && ReadChannelFloats(data, kVertexChannelColor, values) &&
        data.GetChannel(kVertexChannelColor).dimension == 4)
        m_FloatColors.Pack(values.data(), 4, 4 * sizeof(float), n, settings.colorBits, false);

    if (!geometry.skin.empty())
    {
        dynamic_array<uint32_t> weights(kMemTempAlloc), bones(kMemTempAlloc);
        EncodeSkin(geometry.skin, weights, bones);
        m_Weights.Pack32(weights.data(), uint32_t(weights.size()));
        m_BoneIndices.Pack32(bones.data(), uint32_t(bones.size()));
    }
}

bool CompressedMesh::Decode(Mesh& mesh) const
{
    const uint32_t n = m_Vertices.m_NumItems / 3;
    // A constant stream stores no bits, so its counts are bounded here: 16-bit indices address at most
    // 65536 vertices, and an index buffer beyond kMaxIndices is not a mesh.
    bool sound =
        IsConsistent() && HasSoundStreams() && n <= kMaxVertices && m_Triangles.m_NumItems <= kMaxIndices;
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    if (sound)
    {
        indices.resize_uninitialized(m_Triangles.m_NumItems);
        m_Triangles.Unpack16(indices.data());
        // The largest index decides; a running maximum vectorises where a per-index test does not.
        uint16_t highest = 0;
        for (uint16_t index : indices)
            highest = std::max(highest, index);
        // With 3 vertices index 2 passes and index 3 does not. An empty index list passes this
        // test at any vertex count.
        sound = indices.empty() || highest < n;
    }
    if (!sound)
    {
        LogReport(kLogModeError, mesh.GetInstanceID(), kCorruptMessage);
        return false;
    }

    // No step from here on returns false, so the mesh may now be overwritten.
    MeshGeometry& geometry = mesh.GetWritableGeometry();
    geometry.indexBuffer.resize_uninitialized(indices.size() * 2);
    if (!indices.empty())
        std::memcpy(geometry.indexBuffer.data(), indices.data(), indices.size() * 2);

    ChannelFormat formats[kVertexChannelCount];
    // Positions, normals and tangents keep these defaults and are written below as 3, 3 and 4 raw
    // floats, so both places must agree.
    GetDefaultChannelFormats(formats);
    uint32_t channels = 0;
    if (m_Vertices.m_NumItems != 0)
        channels |= 1u << kVertexChannelPosition;
    if (m_Normals.m_NumItems != 0)
        channels |= 1u << kVertexChannelNormal;
    if (m_UVInfo != 0)
    {
        for (int set = 0; set < 4; ++set)
        {
            const uint32_t info = (m_UVInfo >> (4 * set)) & 0xF;
            if ((info & 4) == 0)
                continue;
            channels |= 1u << (kVertexChannelTexCoord0 + set);
            formats[kVertexChannelTexCoord0 + set] =
                ChannelFormat{kComponentFormatFloat, uint8_t((info & 3) + 1)};
        }
    }
    else if (m_UV.m_NumItems != 0)
    {
        // Without an info word the item count alone tells the sets: 4n items mean two, any other
        // count one, at the default dimensions.
        channels |= 1u << kVertexChannelTexCoord0;
        if (m_UV.m_NumItems == 4ull * n)
            channels |= 1u << kVertexChannelTexCoord1;
    }
    if (m_Tangents.m_NumItems != 0)
        channels |= 1u << kVertexChannelTangent;
    // Colours that fit 0 to 1 go back to bytes; a range of 0.2 to 1.5 needs floats, since bytes
    // would clip it at 1.
    const bool byteColors = m_FloatColors.m_Start >= 0 && m_FloatColors.m_Start + m_FloatColors.m_Range <= 1;
    if (m_FloatColors.m_NumItems != 0)
    {
        channels |= 1u << kVertexChannelColor;
        formats[kVertexChannelColor] =
            byteColors ? ChannelFormat{kComponentFormatColor, 4} : ChannelFormat{kComponentFormatFloat, 4};
    }

    geometry.skin.clear_dealloc();
    if (m_Weights.m_NumItems != 0)
        geometry.skin.resize_initialized(n, BoneWeights4{{0, 0, 0, 0}, {0, 0, 0, 0}}, true);
    geometry.vertexData.Clear();
    uint32_t streams[kMaxVertexStreams];
    mesh.GetStreamLayout(streams);
    // The iterators below come from the vertex data that this lays out, so channels and formats
    // must be final by now.
    mesh.ReshapeVertices(n, channels, channels, formats, streams);
    mesh.RestoreColorOrder(false);
    VertexData& data = geometry.vertexData;

    // Signs whole; the channels block by block, so that every channel's pass over a block of the
    // interleaved vertices finds it still in cache.
    dynamic_array<uint32_t> normalSigns(kMemTempAlloc), tangentSigns(kMemTempAlloc);
    if ((channels & (1u << kVertexChannelNormal)) != 0)
    {
        normalSigns.resize_uninitialized(m_NormalSigns.m_NumItems);
        m_NormalSigns.Unpack32(normalSigns.data());
    }
    if ((channels & (1u << kVertexChannelTangent)) != 0)
    {
        tangentSigns.resize_uninitialized(m_TangentSigns.m_NumItems);
        m_TangentSigns.Unpack32(tangentSigns.data());
    }
    // Four floats per vertex of a block: x, y and z of a normal or tangent take three, a colour
    // all four.
    dynamic_array<float> scratch(size_t(std::min(n, kDecodeBlock)) * 4, kMemTempAlloc);
    // Narrow colour codes map to their bytes through a table: the same bytes as converting each float.
    uint8_t colorByteTable[256];
    const uint8_t* colorBytes = nullptr;
    dynamic_array<uint32_t> colorCodes(kMemTempAlloc);
    // A size of at most 8 bits keeps every code below 256 and so inside the table. Size 0 works
    // too: the codes are all 0 and Value gives the constant.
    if ((channels & (1u << kVertexChannelColor)) != 0 && byteColors && m_FloatColors.m_BitSize <= 8)
    {
        for (uint32_t code = 0; code < 256; ++code)
            colorByteTable[code] = ColorByte(m_FloatColors.Value(code));
        colorBytes = colorByteTable;
        colorCodes.resize_uninitialized(size_t(std::min(n, kDecodeBlock)) * 4);
    }
    for (uint32_t first = 0; first < n; first += kDecodeBlock)
    {
        const uint32_t count = std::min(kDecodeBlock, n - first);
        auto channelAt = [&](int channel)
        {
            StrideIterator it = data.MakeStrideIterator(channel);
            it.pointer += size_t(first) * it.stride;
            return it;
        };
        if ((channels & (1u << kVertexChannelPosition)) != 0)
        {
            StrideIterator it = channelAt(kVertexChannelPosition);
            m_Vertices.Unpack(it.As<float>(), 3, it.stride, first * 3, count);
        }
        // Sets lie one after another in m_UV. With 1000 vertices and two floats in set 0, set 1
        // starts at item 2000; at three floats per vertex its block from vertex 512 starts at 2000
        // + 1536.
        uint32_t uvOffset = 0;
        for (int set = 0; set < 4; ++set)
        {
            const int channel = kVertexChannelTexCoord0 + set;
            if ((channels & (1u << channel)) == 0)
                continue;
            StrideIterator it = channelAt(channel);
            const uint32_t dimension = data.GetChannel(channel).dimension;
            m_UV.Unpack(it.As<float>(), int(dimension), it.stride, uvOffset + first * dimension, count);
            uvOffset += dimension * n;
        }
        for (int channel : {int(kVertexChannelNormal), int(kVertexChannelTangent)})
        {
            if ((channels & (1u << channel)) == 0)
                continue;
            const bool tangent = channel == kVertexChannelTangent;
            const uint32_t* signs = (tangent ? tangentSigns : normalSigns).data();
            float* xy = scratch.data();
            (tangent ? m_Tangents : m_Normals).Unpack(xy, 2, 2 * sizeof(float), first * 2, count);
            // z from the unit length, computed for the whole block in one vectorisable pass; the rare
            // (x, y) outside the unit circle is normalised on its own.
            float* z = scratch.data() + size_t(count) * 2;
            const uint32_t signsPerVertex = tangent ? 2 : 1;
            RebuildBlockZ(xy, signs + size_t(first) * signsPerVertex, signsPerVertex, count, z);
            StrideIterator it = channelAt(channel);
            for (uint32_t i = 0, v = first; i < count; ++i, ++v, it.pointer += it.stride)
            {
                Vector3f value(xy[2 * i], xy[2 * i + 1], z[i]);
                // Negated so that NaN goes to the rebuild as well.
                if (!(1.0f - value.x * value.x - value.y * value.y >= 0.0f))
                    value = RebuildUnitVector(value.x, value.y, signs[v * signsPerVertex] != 0);
                std::memcpy(it.pointer, &value, sizeof(value));
                if (tangent)
                {
                    const float w = signs[v * 2 + 1] != 0 ? 1.0f : -1.0f;
                    std::memcpy(it.pointer + sizeof(value), &w, sizeof(w));
                }
            }
        }
        if ((channels & (1u << kVertexChannelColor)) != 0)
        {
            StrideIterator it = channelAt(kVertexChannelColor);
            if (byteColors && colorBytes != nullptr)
            {
                uint32_t* codes = colorCodes.data();
                m_FloatColors.UnpackCodes(codes, first * 4, count * 4);
                for (uint32_t i = 0; i < count; ++i, it.pointer += it.stride)
                    for (int c = 0; c < 4; ++c)
                        it.pointer[c] = colorBytes[codes[4 * i + c]];
            }
            else if (byteColors)
            {
                float* colors = scratch.data();
                m_FloatColors.Unpack(colors, 4, 4 * sizeof(float), first * 4, count);
                for (uint32_t i = 0; i < count; ++i, it.pointer += it.stride)
                    for (int c = 0; c < 4; ++c)
                        it.pointer[c] = ColorByte(colors[4 * i + c]);
            }
            else
                m_FloatColors.Unpack(it.As<float>(), 4, it.stride, first * 4, count);
        }
    }
    // Runs once for the whole mesh, after the last block has written its bytes; float colours skip
    // it.
    if ((channels & (1u << kVertexChannelColor)) != 0 && byteColors)
        mesh.ConvertColorOrder(true);

    if (m_Weights.m_NumItems != 0)
        DecodeSkin(m_Weights, m_BoneIndices, n, geometry.skin);
    mesh.MarkChanged(channels, true);
    return true;
}
