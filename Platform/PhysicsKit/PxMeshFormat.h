#pragma once

#include "Platform/PhysicsKit/PxCollisionMesh.h"

// Kit-internal: the cooked-mesh byte format. "PLCM", the order mark 'L' or 'B', the kind 'C' or 'T', two
// zero bytes, then 32-bit words in that order: version 1, vertex count, triangle count, the vertices'
// coordinates, the triangles' indices and, for triangle meshes, each triangle's source triangle.
namespace physx
{
namespace kit
{
enum CookedKind : PxU8
{
    kCookedConvex = 'C',
    kCookedTriangles = 'T',
};

constexpr PxU32 kCookedVersion = 1;
// A hull has fewer than 256 vertices, hence at most 2 * 255 - 4 faces.
constexpr PxU32 kMaxHullVertices = 255;

bool WriteCookedMesh(PxOutputStream& stream, CookedKind kind, bool bigEndian, const MeshTriangles& mesh);
// Every count, index and coordinate is checked; memory grows only with the bytes really read.
bool ReadCookedMesh(PxInputStream& stream, CookedKind kind, MeshTriangles& mesh);
} // namespace kit
} // namespace physx
