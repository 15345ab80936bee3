#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Random.h"

#include <cstdint>

struct BlendShapeData;

// One triangle a mesh shape can emit from; the table is sorted by area, largest first.
struct MeshTriangleRecord
{
    float area;
    uint16_t vertices[3];
    uint16_t subMesh;
};
static_assert(sizeof(MeshTriangleRecord) == 12);

// A vertex channel: the first vertex's bytes and the distance between vertices (0: one value for all).
struct MeshChannelView
{
    const uint8_t* data;
    uint32_t stride;
};

// The pose of a skinned mesh for one step: per-vertex weights and the bone palette (bone to the
// system's local space). Bones per vertex 0 leaves the vertices as stored.
struct MeshSkinningData
{
    int bonesPerVertex;
    // One int32 bone index (1 bone), BoneWeights2 (2) or BoneWeights4 (4) per vertex.
    const void* boneRecords;
    const Matrix4x4f* boneMatrices;
    uint32_t boneCount;
    // Blend shapes, added before the bones; none when the channel count is 0.
    const BlendShapeData* blendShapes = nullptr;
    const float* blendWeights = nullptr;
    int32_t blendChannelCount = 0;
};

// What the sampling kernels read; prepared by the shape module's mesh source.
struct MeshSampleSource
{
    const ColorRGBA8* colorTable;
    MeshChannelView positions;
    MeshChannelView normals;
    MeshChannelView colors;
    const MeshTriangleRecord* triangles;
    uint32_t triangleCount;
    float totalArea;
    float normalOffset;
    const MeshSkinningData* skinning;
};

// Four samples, one per lane; positions already moved along their normals by the offset.
struct MeshSamples4
{
    float px[4], py[4], pz[4];
    float nx[4], ny[4], nz[4];
    ColorRGBA8 color[4];
};

// Corner k[i] of triangle record r[i] for each lane, skinned when the source has a pose. The two forms
// read float colours (four floats) or 32-bit colours.
void FetchMeshCorners4(const MeshSampleSource& source, const uint32_t records[4], const uint32_t corners[4],
                       MeshSamples4& out);
void FetchMeshCorners4Color32(const MeshSampleSource& source, const uint32_t records[4],
                              const uint32_t corners[4], MeshSamples4& out);

// A uniformly chosen triangle's uniformly chosen corner.
void SampleMeshVertex4(const MeshSampleSource& source, XorShiftRandom4& random, MeshSamples4& out);
void SampleMeshVertex4Color32(const MeshSampleSource& source, XorShiftRandom4& random, MeshSamples4& out);
// A point on the perimeter of a triangle chosen by area, each edge a third of the walk.
void SampleMeshEdge4(const MeshSampleSource& source, XorShiftRandom4& random, MeshSamples4& out);
void SampleMeshEdge4Color32(const MeshSampleSource& source, XorShiftRandom4& random, MeshSamples4& out);
// A uniform point inside a triangle chosen by area.
void SampleMeshTriangle4(const MeshSampleSource& source, XorShiftRandom4& random, MeshSamples4& out);
void SampleMeshTriangle4Color32(const MeshSampleSource& source, XorShiftRandom4& random, MeshSamples4& out);

// Random placement along a range: multiples of spread from 0 to the spread-rounded range when spread > 0
// (lane 0's spread decides), else range x (1 - u).
void ShapeRandomWithSpread4(XorShiftRandom4& random, const float range[4], const float spread[4],
                            float out[4]);

// Colour weighting as the edge and triangle kernels mix corners: weights become bytes, the products are
// rounded divisions by 255, summed with saturation.
ColorRGBA8 MixMeshColors(const ColorRGBA8 corners[3], const float weights[3]);
// The exactly rounded per-channel product / 255.
ColorRGBA8 MultiplyColors(ColorRGBA8 a, ColorRGBA8 b);

// The property ids the mesh shapes read material colours with, registered at start-up.
int32_t GetShapeColorPropertyID();
int32_t GetShapeTintColorPropertyID();
