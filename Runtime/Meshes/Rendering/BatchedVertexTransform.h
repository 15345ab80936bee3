#pragma once

#include <cstdint>

struct Matrix4x4f;

// Flags of the batch transform; the flags' high 32 bits are the colour a generated colour gets.
enum BatchTransformFlags : uint32_t
{
    kBatchGenerateNormal = 0x01,
    kBatchGenerateColor = 0x02,
    kBatchGenerateTexCoord = 0x04,
    kBatchGenerateTangent = 0x08,
    kBatchInverseTransposeNormals = 0x10,
    // Generated normals and generated tangents' w point the other way.
    kBatchNegateGenerated = 0x20,
    kBatchMirrorX = 0x40,
    kBatchMirrorY = 0x80,
};

// Writes count vertices of one source range, packed, into a dynamic batch: position (moved by the
// matrix, mirrored as the flags say), normal, generated colour, generated texture coordinate, the extra
// words copied unchanged, tangent; each part only when the source has it or it is generated (a generated
// normal or tangent only replaces a missing one). Normals and tangents turn with the unmirrored matrix
// and are not renormalised. The source's position is three floats at offset 0; offsets below 0 mean the
// channel is absent. extra: high 32 bits the extra bytes per vertex (whole words only), low 32 bits the
// extra source's stride.
void TransformVertices(void* destination, const Matrix4x4f& matrix, uint32_t count, const void* source,
                       int32_t normalOffset, int32_t tangentOffset, int32_t stride, const void* extraSource,
                       uint64_t extra, uint64_t flags);
