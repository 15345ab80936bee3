#pragma once

#include "Runtime/Meshes/Compression/PackedBitVector.h"

class Mesh;

// Bit sizes of one compression level: positions, normals and tangents, texture coordinates, colours.
struct MeshCompressionSettings
{
    int32_t positionBits;
    int32_t normalBits;
    int32_t uvBits;
    int32_t colorBits;
};

// The row of a mesh's compression level (0 off .. 3 high); levels outside the table are off.
MeshCompressionSettings GetMeshCompressionSettings(int level);

// A mesh's vertices, skin and indices quantised into packed streams; only a transfer temporary.
struct CompressedMesh
{
    DECLARE_SERIALIZE_TYPE("CompressedMesh")

    explicit CompressedMesh(MemLabelIdentifier label = kMemTempAlloc);

    // Counts agree with n = position items / 3.
    bool IsConsistent() const;
    void Encode(const Mesh& mesh, const MeshCompressionSettings& settings);
    // Rebuilds the mesh's vertices, skin and indices; a damaged record is reported as "Corrupt compressed
    // mesh" and leaves the mesh as it was. False on that error.
    bool Decode(Mesh& mesh) const;

    PackedBitVectorFloat m_Vertices;
    PackedBitVectorFloat m_UV;
    PackedBitVectorFloat m_Normals;
    PackedBitVectorFloat m_Tangents;
    PackedBitVectorInt m_Weights;
    PackedBitVectorInt m_NormalSigns;
    PackedBitVectorInt m_TangentSigns;
    PackedBitVectorFloat m_FloatColors;
    PackedBitVectorInt m_BoneIndices;
    PackedBitVectorInt m_Triangles;
    uint32_t m_UVInfo = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Vertices);
        TRANSFER(m_UV);
        TRANSFER(m_Normals);
        TRANSFER(m_Tangents);
        TRANSFER(m_Weights);
        TRANSFER(m_NormalSigns);
        TRANSFER(m_TangentSigns);
        TRANSFER(m_FloatColors);
        TRANSFER(m_BoneIndices);
        TRANSFER(m_Triangles);
        TRANSFER(m_UVInfo);
    }

private:
    // Stored sizes and byte counts that the unpacking can trust.
    bool HasSoundStreams() const;
};

template <>
struct MightContainObjectReference<CompressedMesh>
{
    static constexpr bool value = false;
};
