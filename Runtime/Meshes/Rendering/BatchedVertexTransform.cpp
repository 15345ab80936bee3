/*
 * Transforms a batch of vertices into a tightly packed output stream, adding generated normals,
 * colours, texture coordinates and tangents on request. TransformVertices first offers the batch
 * to TransformVertexStream if its layout fits one of two patterns. If neither fits, or the kernel
 * returns false, it gathers the batch's constants in GenericArgs and runs the loop variant picked
 * from a table.
 */
#include "Runtime/Meshes/Rendering/BatchedVertexTransform.h"

#include "Runtime/Core/Math/Kernels/TransformVertexStream.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"

#include <cstring>

namespace
{
// Only these bits select a generating loop; the mirror, negate and inverse transpose bits act
// through the matrices and the sign instead.
const uint32_t kGenerateMask =
    kBatchGenerateNormal | kBatchGenerateColor | kBatchGenerateTexCoord | kBatchGenerateTangent;
const int32_t kSpriteStride = 20;
const uint32_t kMaxKernelExtraBytes = 23;

// Holds what stays constant over the batch. The strides and offsets are in bytes, extraWords
// counts 4-byte words, and an offset is read only by loops built for that attribute.
struct GenericArgs
{
    Matrix4x4f positionMatrix;
    Matrix3x3f directionMatrix;
    Matrix3x3f normalMatrix;
    const uint8_t* source;
    int32_t normalOffset;
    int32_t tangentOffset;
    int32_t stride;
    const uint8_t* extra;
    uint32_t extraStride;
    uint32_t extraWords;
    uint32_t flags;
    uint32_t colour;
    float sign;
};

// Copies bytes instead of casting the pointer, so the source needs no float alignment.
inline Vector3f Load3(const uint8_t* p)
{
    Vector3f v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

inline uint8_t* Store3(uint8_t* p, const Vector3f& v)
{
    std::memcpy(p, &v, sizeof(v));
    return p + sizeof(v);
}

// One loop per (anything generated, normal present, tangent present), so the common layouts test nothing
// per vertex that they cannot need.
template <bool kGenerate, bool kNormal, bool kTangent>
void TransformGeneric(uint8_t* out, uint32_t count, const GenericArgs& args)
{
    // A normal or tangent present in the source wins over the request to generate one.
    const bool generateNormal = kGenerate && !kNormal && (args.flags & kBatchGenerateNormal) != 0;
    const bool generateColour = kGenerate && (args.flags & kBatchGenerateColor) != 0;
    const bool generateTexCoord = kGenerate && (args.flags & kBatchGenerateTexCoord) != 0;
    const bool generateTangent = kGenerate && !kTangent && (args.flags & kBatchGenerateTangent) != 0;
    // The local +Z axis turned by the normal matrix, not normalized. With an identity matrix and
    // sign -1 it is (0, 0, -1).
    const Vector3f generatedNormal = args.normalMatrix.MultiplyVector3(Vector3f(0, 0, 1)) * args.sign;
    const float generatedTangent[4] = {args.directionMatrix[0], args.directionMatrix[1],
                                       args.directionMatrix[2], args.sign};
    const uint8_t* in = args.source;
    const uint8_t* extra = args.extra;
    for (uint32_t v = 0; v < count; ++v, in += args.stride)
    {
        out = Store3(out, args.positionMatrix.MultiplyPoint3(Load3(in)));
        if (kNormal)
            out = Store3(out, args.normalMatrix.MultiplyVector3(Load3(in + args.normalOffset)));
        else if (generateNormal)
            out = Store3(out, generatedNormal);
        if (generateColour)
        {
            std::memcpy(out, &args.colour, 4);
            out += 4;
        }
        if (generateTexCoord)
        {
            std::memset(out, 0, 8);
            out += 8;
        }
        // extraWords is 0 when there is no extra source, so a null pointer is never read or
        // advanced.
        if (args.extraWords != 0)
        {
            std::memcpy(out, extra, size_t(args.extraWords) * 4);
            out += size_t(args.extraWords) * 4;
            extra += args.extraStride;
        }
        if (kTangent)
        {
            const uint8_t* t = in + args.tangentOffset;
            out = Store3(out, args.directionMatrix.MultiplyVector3(Load3(t)));
            // The fourth component is copied unchanged; only the first three are a direction.
            std::memcpy(out, t + 12, 4);
            out += 4;
        }
        else if (generateTangent)
        {
            std::memcpy(out, generatedTangent, sizeof(generatedTangent));
            out += sizeof(generatedTangent);
        }
    }
}

typedef void (*GenericLoop)(uint8_t*, uint32_t, const GenericArgs&);
// Indexed as [generate][normal][tangent], so the entries must keep the order of the template
// arguments.
const GenericLoop kGenericLoops[2][2][2] = {
    {{TransformGeneric<false, false, false>, TransformGeneric<false, false, true>},
     {TransformGeneric<false, true, false>, TransformGeneric<false, true, true>}},
    {{TransformGeneric<true, false, false>, TransformGeneric<true, false, true>},
     {TransformGeneric<true, true, false>, TransformGeneric<true, true, true>}},
};
} // namespace

// A negative offset means the attribute is absent. Both 64-bit arguments are packed pairs: extra
// holds the byte count in its high half and the stride in its low half, so 0x0000000800000014 is 8
// bytes at stride 20. flags holds the colour in its high half and the flag bits in its low half.
void TransformVertices(void* destination, const Matrix4x4f& matrix, uint32_t count, const void* source,
                       int32_t normalOffset, int32_t tangentOffset, int32_t stride, const void* extraSource,
                       uint64_t extra, uint64_t flags)
{
    if (count == 0)
        return;
    const uint32_t low = uint32_t(flags);
    const uint32_t colour = uint32_t(flags >> 32);
    const uint32_t extraBytes = uint32_t(extra >> 32);
    const uint32_t extraStride = uint32_t(extra);
    // Rounds down to whole words: 10 bytes give 2 words, and the last 2 bytes are not copied by
    // the generic loop.
    const uint32_t extraWords = extraSource != nullptr ? extraBytes / 4 : 0;
    const bool hasNormal = normalOffset >= 0;
    const bool hasTangent = tangentOffset >= 0;
    const bool extrasInStream = extraSource == nullptr || extraStride == uint32_t(stride);

    // The byte range 8 to 11 is exactly what rounds down to two words. A generated tangent without
    // a generated normal is left to the generic loop.
    const bool sprite = (low & kBatchNegateGenerated) != 0 && !hasNormal && !hasTangent &&
                        stride == kSpriteStride && extraBytes >= 8 && extraBytes <= 11 &&
                        (low & kBatchGenerateColor) != 0 && extrasInStream &&
                        !((low & kBatchGenerateTangent) != 0 && (low & kBatchGenerateNormal) == 0);
    if (sprite && TransformVertexStream(destination, matrix, int(count), source, -1, -1, stride, extraSource,
                                        int(extraStride), int(extraBytes), low, colour))
        return;
    // Needs all flag bits clear, so nothing is generated, mirrored or negated. The limit of 23
    // bytes admits at most five whole words.
    if (!sprite && low == 0 && extrasInStream && extraBytes <= kMaxKernelExtraBytes &&
        TransformVertexStream(destination, matrix, int(count), source, normalOffset, tangentOffset, stride,
                              extraSource, int(extraStride), int(extraWords * 4), 0, 0))
        return;

    GenericArgs args;
    args.positionMatrix = matrix;
    args.directionMatrix.FromMatrix3x4Padded(matrix);
    args.normalMatrix = args.directionMatrix;
    // Keeps normals perpendicular to their surface under uneven scale: for a scale of (2, 1, 1)
    // normals are multiplied by (0.5, 1, 1), while tangents still use the plain matrix.
    if ((low & kBatchInverseTransposeNormals) != 0)
        args.normalMatrix.InvertTranspose();
    // Mirroring touches only the position matrix. The direction matrices were taken before it, so
    // normals and tangents are not mirrored.
    for (int i = 0; i < 4; ++i)
    {
        if ((low & kBatchMirrorX) != 0)
            args.positionMatrix[i] = -args.positionMatrix[i];
        if ((low & kBatchMirrorY) != 0)
            args.positionMatrix[4 + i] = -args.positionMatrix[4 + i];
    }
    args.source = static_cast<const uint8_t*>(source);
    args.normalOffset = normalOffset;
    args.tangentOffset = tangentOffset;
    args.stride = stride;
    args.extra = static_cast<const uint8_t*>(extraSource);
    args.extraStride = extraStride;
    args.extraWords = extraWords;
    args.flags = low;
    args.colour = colour;
    args.sign = (low & kBatchNegateGenerated) != 0 ? -1.0f : 1.0f;
    kGenericLoops[(low & kGenerateMask) != 0][hasNormal][hasTangent](static_cast<uint8_t*>(destination),
                                                                     count, args);
}
