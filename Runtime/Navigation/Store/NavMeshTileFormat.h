#pragma once

#include "Runtime/Navigation/Store/NavMeshStatus.h"

#include <cstddef>
#include <cstdint>

// One navigation tile as a single byte blob: a 72-byte header followed by six arrays packed back to
// back (vertices, polygons, detail meshes, detail vertices, detail triangles, bounding-volume nodes).
// Everything is in the byte order of the machine using it, coordinates in the tile's local space.
// The tile store adopts blobs in place, so these records are read straight out of the bytes.

const uint32_t kNavMeshTileMagic = 0x444E4156; // "VAND" in memory on a little-endian machine
const uint32_t kNavMeshTileVersion = 16;
const int kNavMeshMaxPolyVertices = 6;

struct NavMeshTileHeader
{
    uint32_t magic;
    uint32_t version;
    int32_t x;
    int32_t y;
    int32_t agentTypeID;
    int32_t polyCount;
    int32_t vertCount;
    int32_t detailMeshCount;
    int32_t detailVertCount;
    int32_t detailTriCount;
    int32_t bvNodeCount;
    float bmin[3];
    float bmax[3];
    float bvQuantFactor;
};
static_assert(sizeof(NavMeshTileHeader) == 72);

// Neighbour entries: 0 a wall, 1..0x7FFF the index + 1 of a polygon of the same tile, bit 15 a tile
// border edge whose low bits name the side.
const uint16_t kNavMeshExternalLink = 0x8000;

struct NavMeshPoly
{
    uint16_t verts[kNavMeshMaxPolyVertices];
    uint16_t neis[kNavMeshMaxPolyVertices];
    uint32_t flags; // 1 << area for built tiles
    uint8_t vertCount;
    uint8_t area;
    uint8_t reserved[2];
};
static_assert(sizeof(NavMeshPoly) == 32);

struct NavMeshPolyDetail
{
    uint32_t vertBase;
    uint32_t triBase;
    uint16_t vertCount;
    uint16_t triCount;
};
static_assert(sizeof(NavMeshPolyDetail) == 12);

struct NavMeshBVNode
{
    uint16_t bmin[3];
    uint16_t bmax[3];
    int32_t index;
};
static_assert(sizeof(NavMeshBVNode) == 16);

// Where each array of a blob starts, from the header's counts. Offsets are 64-bit so that counts
// read from a damaged file cannot wrap around.
struct NavMeshTileLayout
{
    uint64_t verts;
    uint64_t polys;
    uint64_t detailMeshes;
    uint64_t detailVerts;
    uint64_t detailTris;
    uint64_t bvNodes;
    uint64_t total;
};

enum NavMeshTileCheck
{
    kNavMeshTileValid,
    kNavMeshTileWrongMagic,
    kNavMeshTileWrongVersion,
    // A negative count: no layout follows from it.
    kNavMeshTileBadCounts,
    // The blob's length is not the total its counts give.
    kNavMeshTileWrongSize,
};

// The layout a header's counts give; false for a negative count.
bool ComputeNavMeshTileLayout(const NavMeshTileHeader& header, NavMeshTileLayout& layout);

// Checks in order: room for the header, magic, version, counts, total size equal to the length. A
// valid blob's header and layout are copied out.
NavMeshTileCheck CheckNavMeshTile(const uint8_t* data, size_t size, NavMeshTileHeader& header,
                                  NavMeshTileLayout& layout);
const char* DescribeNavMeshTileCheck(NavMeshTileCheck check);

// What the store asks of a blob before adopting it: magic (failure | wrong magic), version (failure |
// wrong version), then plain failure for a total size other than the length, and, since the counts come
// from files, for anything that would make the store read outside the blob: negative counts, a detail
// mesh count other than the polygon count, a node count other than 0 or twice the polygon count, vertex
// counts outside 3..6, vertex indices outside the vertices, neighbour values other than a polygon of the
// tile or one of the four border codes, detail ranges outside their arrays, detail corners outside their
// polygon's run, node indices and escapes outside their arrays. Success otherwise.
NavMeshStatus ValidateNavMeshTile(const uint8_t* data, size_t size);

// Byte-reverses the 18 header words when the first two are the magic and version in either byte order;
// false, nothing changed, otherwise. Converts in either direction.
bool NavMeshHeaderSwapEndian(uint8_t* data);
// Byte-reverses the arrays by the counts of a header already in this machine's order (false, nothing
// changed, otherwise). True when the size is the total the counts give; a blob shorter than that total
// is left alone, a longer one is converted and reported false.
bool NavMeshDataSwapEndian(uint8_t* data, size_t size);
