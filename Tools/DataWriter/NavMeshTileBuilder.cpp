/*
 * Turns readable JSON descriptions of navigation data into a NavMeshData object, and lists of
 * vertices and polygons into the binary tiles it holds. BuildNavMeshDataObject settles the build
 * settings and pose first, then either bakes box sources or takes each described tile through
 * ReadTile, BuildNavMeshTile and AddTile. Off-mesh links and height meshes follow, and the object
 * is stored last, so a failed description leaves the caller's object untouched. Failures travel up
 * as false with a message in error.
 */
#include "Tools/DataWriter/NavMeshTileBuilder.h"

#include "Runtime/Navigation/Building/RuntimeNavMeshBuilder.h"
#include "Runtime/Navigation/Data/NavMeshDataTransfer.h"
#include "Runtime/Navigation/Store/NavMeshTileFormat.h"
#include "Tools/DataWriter/BuiltObject.h"
#include "Tools/DataWriter/DescribedObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Copies the raw bytes of the value, so the blob gets the type's own memory layout and the
// machine's byte order. An array argument keeps its array type here, so sizeof covers all its
// elements: a float[3] adds 12 bytes.
template <class T>
void Append(std::vector<uint8_t>& blob, const T& value)
{
    const size_t at = blob.size();
    blob.resize(at + sizeof(T));
    std::memcpy(blob.data() + at, &value, sizeof(T));
}

// Sign of the cross product in the xz plane; y is ignored, so sloped polygons are judged by their
// outline from above. For a (0,0), b (0,1), c (1,1) as (x, z) it is 1 * 1 - 0 * 1 = 1, clockwise.
// Three points on a line give 0 and count as not clockwise.
bool WindsClockwise(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z) > 0.0f;
}

// Holds the rules the writing code relies on without testing again: vertex indices that can be
// used directly, a count that fits the fixed arrays of NavMeshPoly, and an area that can be a
// shift distance.
bool CheckPolygon(const NavMeshTileSource& source, size_t index, std::string& error)
{
    const NavMeshTilePolygon& polygon = source.polygons[index];
    const std::string name = "polygon " + std::to_string(index);
    const size_t count = polygon.vertices.size();
    if (count < 3 || count > size_t(kNavMeshMaxPolyVertices))
    {
        error = name + " needs 3 to 6 vertices";
        return false;
    }
    // Must come before the winding test below, which uses these indices to read source.vertices.
    for (int vertex : polygon.vertices)
        if (vertex < 0 || size_t(vertex) >= source.vertices.size())
        {
            error = name + " names vertex " + std::to_string(vertex) + ", which the tile does not have";
            return false;
        }
    // The area becomes the bit 1u << area in the 32-bit polygon flags, so 31 is the highest that
    // fits.
    if (polygon.area < 0 || polygon.area > 31)
    {
        error = name + " has an area outside 0..31";
        return false;
    }
    // Tests each corner with the two vertices after it, wrapping at the end: a quad tests 0-1-2,
    // 1-2-3, 2-3-0 and 3-0-1. A repeated vertex or a vertex in the middle of a straight side gives
    // a zero product and is refused.
    for (size_t i = 0; i < count; ++i)
        if (!WindsClockwise(source.vertices[size_t(polygon.vertices[i])],
                            source.vertices[size_t(polygon.vertices[(i + 1) % count])],
                            source.vertices[size_t(polygon.vertices[(i + 2) % count])]))
        {
            error = name + " is not convex and clockwise seen from above";
            return false;
        }
    return true;
}

// The border code of an edge lying on one of the tile's sides, or 0.
uint16_t BorderCode(const NavMeshTileSource& source, const Vector3f& a, const Vector3f& b)
{
    const float size = source.tileWorldSize;
    if (!(size > 0.0f))
        return 0;
    // The tolerance grows with the tile, since coordinates computed as a multiple of the tile size
    // rarely match the line exactly. A tile of size 10 accepts 0.001 to either side.
    const float tolerance = 1e-4f * size;
    // Both ends must lie on the line; an edge that only touches a side with one end gets no code.
    auto on = [tolerance](float u, float v, float line)
    { return std::fabs(u - line) <= tolerance && std::fabs(v - line) <= tolerance; };
    // Tile x = 1 with size 10 spans 10 to 20, so an edge with both x values at 20 returns 0x8000
    // and one at 10 returns 0x8004. Every code has the top bit set, which keeps it apart from
    // neighbour numbers.
    const float x0 = float(source.x) * size, z0 = float(source.y) * size;
    if (on(a.x, b.x, x0 + size))
        return 0x8000;
    if (on(a.z, b.z, z0 + size))
        return 0x8002;
    if (on(a.x, b.x, x0))
        return 0x8004;
    if (on(a.z, b.z, z0))
        return 0x8006;
    return 0;
}

// The polygon (index + 1) whose edge runs from b to a, or 0.
uint16_t NeighbourAcross(const NavMeshTileSource& source, size_t self, int a, int b)
{
    // Scans the other polygons in order and takes the first match. Edges match by vertex index,
    // not by position, so two polygons are joined only if they name the same vertices; equal
    // coordinates stored twice stay unconnected.
    for (size_t other = 0; other < source.polygons.size(); ++other)
    {
        if (other == self)
            continue;
        const std::vector<int>& v = source.polygons[other].vertices;
        // Both polygons wind clockwise, so they run along a shared edge in opposite directions. If
        // this polygon goes 1 to 2, the neighbour has 2 followed by 1, and the modulo also covers
        // its closing edge.
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i] == b && v[(i + 1) % v.size()] == a)
                return uint16_t(other + 1);
    }
    return 0;
}

// Needs exactly count numbers; a longer list fails as a shorter one does. On failure, out may
// already hold the leading numbers, so callers use it only after true.
bool ReadVector(const rapidjson::Value& value, int count, float* out)
{
    if (!value.IsArray() || value.Size() != rapidjson::SizeType(count))
        return false;
    for (int i = 0; i < count; ++i)
    {
        if (!value[rapidjson::SizeType(i)].IsNumber())
            return false;
        out[i] = value[rapidjson::SizeType(i)].GetFloat();
    }
    return true;
}

// Checks the shape of the JSON only; index ranges, areas and winding are left to CheckPolygon.
// Optional fields of the wrong type are passed over and keep their defaults, while a malformed
// vertex or polygon fails the tile. Entries read before the failure stay in source.
bool ReadTile(const rapidjson::Value& tile, NavMeshTileSource& source, std::string& error)
{
    if (!tile.IsObject() || !tile.HasMember("vertices") || !tile["vertices"].IsArray() ||
        !tile.HasMember("polygons") || !tile["polygons"].IsArray())
    {
        error = "a tile needs \"vertices\" and \"polygons\" lists";
        return false;
    }
    if (tile.HasMember("x") && tile["x"].IsInt())
        source.x = tile["x"].GetInt();
    if (tile.HasMember("y") && tile["y"].IsInt())
        source.y = tile["y"].GetInt();
    if (tile.HasMember("version") && tile["version"].IsUint())
        source.version = tile["version"].GetUint();
    for (const rapidjson::Value& vertex : tile["vertices"].GetArray())
    {
        float v[3];
        if (!ReadVector(vertex, 3, v))
        {
            error = "every tile vertex needs 3 numbers";
            return false;
        }
        source.vertices.emplace_back(v[0], v[1], v[2]);
    }
    for (const rapidjson::Value& entry : tile["polygons"].GetArray())
    {
        NavMeshTilePolygon polygon;
        if (!entry.IsObject() || !entry.HasMember("vertices") || !entry["vertices"].IsArray())
        {
            error = "every polygon needs its \"vertices\"";
            return false;
        }
        for (const rapidjson::Value& index : entry["vertices"].GetArray())
        {
            if (!index.IsInt())
            {
                error = "a polygon's vertices are indices";
                return false;
            }
            polygon.vertices.push_back(index.GetInt());
        }
        if (entry.HasMember("area") && entry["area"].IsInt())
            polygon.area = entry["area"].GetInt();
        source.polygons.push_back(std::move(polygon));
    }
    return true;
}
// The caller has checked that links is a list. Links are added one by one, so those before a bad
// entry are already in data when this returns false; the caller then gives up the whole object.
bool ReadOffMeshLinks(const rapidjson::Value& links, NavMeshData& data, std::string& error)
{
    for (const rapidjson::Value& entry : links.GetArray())
    {
        float start[3], end[3];
        if (!entry.IsObject() || !entry.HasMember("start") || !entry.HasMember("end") ||
            !ReadVector(entry["start"], 3, start) || !ReadVector(entry["end"], 3, end))
        {
            error = "every off-mesh link needs a \"start\" and an \"end\" of 3 numbers";
            return false;
        }
        AutoOffMeshLinkData link{};
        link.m_Start = Vector3f(start[0], start[1], start[2]);
        link.m_End = Vector3f(end[0], end[1], end[2]);
        link.m_Radius =
            entry.HasMember("radius") && entry["radius"].IsNumber() ? entry["radius"].GetFloat() : 0.0f;
        link.m_LinkType = entry.HasMember("linkType") && entry["linkType"].IsUint()
                              ? uint16_t(entry["linkType"].GetUint())
                              : uint16_t(0);
        const unsigned area =
            entry.HasMember("area") && entry["area"].IsUint() ? entry["area"].GetUint() : 0u;
        if (area > 31)
        {
            error = "an off-mesh link's area is 0 to 31";
            return false;
        }
        link.m_Area = uint8_t(area);
        // Any nonzero number is stored as 1, and a missing or non-unsigned value also means 1, so
        // only an explicit 0 gives 0.
        link.m_LinkDirection = entry.HasMember("direction") && entry["direction"].IsUint()
                                   ? uint8_t(entry["direction"].GetUint() != 0)
                                   : 1;
        data.AddOffMeshLink(link);
    }
    return true;
}

// The caller has checked that meshes is a list. Each mesh is completed locally and added only when
// its vertices and indices have all passed.
bool ReadHeightMeshes(const rapidjson::Value& meshes, NavMeshData& data, std::string& error)
{
    for (const rapidjson::Value& entry : meshes.GetArray())
    {
        if (!entry.IsObject() || !entry.HasMember("vertices") || !entry["vertices"].IsArray() ||
            !entry.HasMember("indices") || !entry["indices"].IsArray() || entry["indices"].Size() % 3 != 0)
        {
            error = "a height mesh needs \"vertices\" and \"indices\", three per triangle";
            return false;
        }
        HeightMeshData mesh;
        Vector3f low(0, 0, 0), high(0, 0, 0);
        for (const rapidjson::Value& vertex : entry["vertices"].GetArray())
        {
            float v[3];
            if (!ReadVector(vertex, 3, v))
            {
                error = "every height-mesh vertex needs 3 numbers";
                return false;
            }
            const Vector3f point(v[0], v[1], v[2]);
            // The first vertex sets both corners, so the zero starting values never widen the box.
            // The empty() test depends on push_back coming after both updates.
            low = mesh.vertices.empty() ? point
                                        : Vector3f(std::min(low.x, point.x), std::min(low.y, point.y),
                                                   std::min(low.z, point.z));
            high = mesh.vertices.empty() ? point
                                         : Vector3f(std::max(high.x, point.x), std::max(high.y, point.y),
                                                    std::max(high.z, point.z));
            mesh.vertices.push_back(point);
        }
        // Runs after the vertices are read, because each index is checked against the finished
        // list.
        for (const rapidjson::Value& index : entry["indices"].GetArray())
        {
            if (!index.IsUint() || index.GetUint() >= mesh.vertices.size())
            {
                error = "a height mesh's indices name its vertices";
                return false;
            }
            mesh.indices.push_back(index.GetUint());
        }
        // AABB takes a centre and half sizes: corners at 0 and 4 on an axis give 2 and 2.
        mesh.bounds = AABB((low + high) * 0.5f, (high - low) * 0.5f);
        // The node's last number counts triangles, not indices: 6 indices give 2.
        mesh.nodes.push_back(HeightMeshBVNode{low, high, 0, int32_t(mesh.indices.size() / 3)});
        data.AddHeightMesh(mesh);
    }
    return true;
}
} // namespace

// All checks come before blob is touched, so a refused tile leaves it as it was. The blob is then
// written in a fixed order: header, vertices, polygons, detail records, detail triangles. The
// counts in the header must agree with what the later loops append.
bool BuildNavMeshTile(const NavMeshTileSource& source, std::vector<uint8_t>& blob, std::string& error)
{
    // Polygons store vertex indices as 16-bit numbers.
    if (source.vertices.size() > 0xFFFF)
    {
        error = "a tile holds at most 65535 vertices";
        return false;
    }
    // Neighbours are stored as index + 1, so the last of 32767 polygons becomes 0x7FFF. One more
    // would reach 0x8000, the first border code.
    if (source.polygons.size() > 0x7FFF)
    {
        error = "a tile holds at most 32767 polygons";
        return false;
    }
    for (size_t p = 0; p < source.polygons.size(); ++p)
        if (!CheckPolygon(source, p, error))
            return false;

    // Value-initialised, so the header fields not set below are zero.
    NavMeshTileHeader header{};
    header.magic = kNavMeshTileMagic;
    // A version of 0 in the source stands for the current format version.
    header.version = source.version != 0 ? source.version : kNavMeshTileVersion;
    header.x = source.x;
    header.y = source.y;
    header.agentTypeID = source.agentTypeID;
    header.polyCount = int32_t(source.polygons.size());
    header.vertCount = int32_t(source.vertices.size());
    header.detailMeshCount = header.polyCount;
    // A fan over n vertices has n - 2 triangles: a quad and a triangle give 2 + 1 = 3. This sum
    // has to match the triangles written by the last loop.
    int32_t triangles = 0;
    for (const NavMeshTilePolygon& polygon : source.polygons)
        triangles += int32_t(polygon.vertices.size()) - 2;
    header.detailTriCount = triangles;
    for (int axis = 0; axis < 3; ++axis)
    {
        // Starts from the first vertex rather than zero, so a tile far from the origin keeps tight
        // bounds. A tile without vertices gets zero bounds.
        header.bmin[axis] = source.vertices.empty() ? 0.0f : source.vertices[0][axis];
        header.bmax[axis] = header.bmin[axis];
        for (const Vector3f& vertex : source.vertices)
        {
            header.bmin[axis] = std::min(header.bmin[axis], vertex[axis]);
            header.bmax[axis] = std::max(header.bmax[axis], vertex[axis]);
        }
    }
    // Cells per world unit: the default cell size of 1/6 gives 6.
    header.bvQuantFactor = 1.0f / source.cellSize;

    blob.clear();
    Append(blob, header);
    for (const Vector3f& vertex : source.vertices)
    {
        // Copied into a plain array so that exactly three floats are written for each vertex,
        // whatever the layout of Vector3f.
        const float v[3] = {vertex.x, vertex.y, vertex.z};
        Append(blob, v);
    }
    for (size_t p = 0; p < source.polygons.size(); ++p)
    {
        const NavMeshTilePolygon& polygon = source.polygons[p];
        // Value-initialised, so the slots of a polygon with fewer than six vertices hold zeros.
        NavMeshPoly poly{};
        const size_t count = polygon.vertices.size();
        for (size_t i = 0; i < count; ++i)
        {
            poly.verts[i] = uint16_t(polygon.vertices[i]);
            const int a = polygon.vertices[i], b = polygon.vertices[(i + 1) % count];
            // Slot i belongs to the edge from vertex i to the next one. A neighbour inside the
            // tile comes first, and the border code is looked up only if there is none; an edge
            // with neither keeps 0.
            poly.neis[i] = NeighbourAcross(source, p, a, b);
            if (poly.neis[i] == 0)
                poly.neis[i] = BorderCode(source, source.vertices[size_t(a)], source.vertices[size_t(b)]);
        }
        poly.flags = 1u << polygon.area;
        poly.vertCount = uint8_t(count);
        poly.area = uint8_t(polygon.area);
        Append(blob, poly);
    }
    // Running offset into the shared triangle list, in polygon order. A quad followed by a
    // triangle gets first 0 with count 2, then first 2 with count 1. The triangle loop below must
    // therefore visit polygons in the same order.
    uint32_t firstTriangle = 0;
    for (const NavMeshTilePolygon& polygon : source.polygons)
    {
        NavMeshPolyDetail detail{0, firstTriangle, 0, uint16_t(polygon.vertices.size() - 2)};
        Append(blob, detail);
        firstTriangle += detail.triCount;
    }
    // A fan over the polygon's own vertices; an edge on the outline is marked 1.
    for (const NavMeshTilePolygon& polygon : source.polygons)
    {
        // Index of the last fan triangle: 0 for a triangle, 1 for a quad. The minimum of three
        // vertices checked earlier keeps the subtraction from going below zero.
        const uint16_t last = uint16_t(polygon.vertices.size() - 3);
        for (uint16_t j = 0; j <= last; ++j)
        {
            // Two bits per edge. The middle edge j + 1 to j + 2 is always on the outline, the
            // first only in the first triangle, the last only in the last one. A quad gives 1 + 4
            // = 5 for (0, 1, 2) and 4 + 16 = 20 for (0, 2, 3); a lone triangle gives 21.
            const uint16_t edges = uint16_t((j == 0 ? 1 : 0) | 1 << 2 | (j == last ? 1 : 0) << 4);
            const uint16_t triangle[4] = {0, uint16_t(j + 1), uint16_t(j + 2), edges};
            Append(blob, triangle);
        }
    }
    return true;
}

// Box sources baked through the run-time builder over the boxes' joint bounds.
bool BakeBoxes(const rapidjson::Value& boxes, const NavMeshBuildSettings& settings, NavMeshData& data,
               std::string& error)
{
    std::vector<NavMeshBuildSource> sources;
    Vector3f low(0, 0, 0), high(0, 0, 0);
    for (rapidjson::SizeType i = 0; i < boxes.Size(); ++i)
    {
        const rapidjson::Value& box = boxes[i];
        float center[3], size[3];
        if (!box.IsObject() || !box.HasMember("center") || !box.HasMember("size") ||
            !ReadVector(box["center"], 3, center) || !ReadVector(box["size"], 3, size))
        {
            error = "box " + std::to_string(i) + " needs a \"center\" and a \"size\" of 3 numbers";
            return false;
        }
        NavMeshBuildSource source{};
        source.transform.SetIdentity();
        source.transform.SetTranslate(Vector3f(center[0], center[1], center[2]));
        source.size = Vector3f(size[0], size[1], size[2]);
        source.shape = kBuildSourceBox;
        source.area = box.HasMember("area") && box["area"].IsInt() ? box["area"].GetInt() : 0;
        if (source.area < 0 || source.area > 31)
        {
            error = "box " + std::to_string(i) + " has an area outside 0..31";
            return false;
        }
        // Half sizes are taken from the absolute size, so a negative size still gives a box with
        // low below high. A centre of 0 and a size of 10 cover -5 to 5.
        const Vector3f c(center[0], center[1], center[2]),
            h(std::fabs(size[0]) * 0.5f, std::fabs(size[1]) * 0.5f, std::fabs(size[2]) * 0.5f);
        // The first box replaces the zero start values, so the origin is not drawn into the joint
        // bounds.
        low = i == 0 ? c - h
                     : Vector3f(std::min(low.x, c.x - h.x), std::min(low.y, c.y - h.y),
                                std::min(low.z, c.z - h.z));
        high = i == 0 ? c + h
                      : Vector3f(std::max(high.x, c.x + h.x), std::max(high.y, c.y + h.y),
                                 std::max(high.z, c.z + h.z));
        sources.push_back(source);
    }
    // Called once, after all boxes have passed, so a bad box stops the bake before it begins. An
    // empty list still runs it, with no sources and zero bounds.
    RunNavMeshBuild(&data, settings, sources.data(), sources.size(),
                    AABB((low + high) * 0.5f, (high - low) * 0.5f));
    return true;
}

bool BuildNavMeshDataObject(const rapidjson::Value& description, DescribedObject& object, std::string& error)
{
    // A "boxes" list takes precedence: when it is present, "tiles" is not read at all.
    const bool baked =
        description.IsObject() && description.HasMember("boxes") && description["boxes"].IsArray();
    if (!description.IsObject() ||
        (!baked && (!description.HasMember("tiles") || !description["tiles"].IsArray())))
    {
        error = "navigation data needs its \"tiles\" or \"boxes\"";
        return false;
    }
    // Made off the registry: only its stored fields are used.
    NavMeshData data(kMemAI, kCreateObjectFromNonMainThread);
    data.SetName(description.HasMember("name") && description["name"].IsString()
                     ? description["name"].GetString()
                     : "");
    // Starts from the engine's defaults; a setting that is missing or of the wrong type leaves its
    // default in place without an error.
    NavMeshBuildSettings settings;
    if (description.HasMember("agentTypeID") && description["agentTypeID"].IsInt())
        settings.agentTypeID = description["agentTypeID"].GetInt();
    if (description.HasMember("cellSize") && description["cellSize"].IsNumber())
        settings.cellSize = description["cellSize"].GetFloat();
    // Only an integer "tileSize" counts as given. It switches on border codes for described tiles
    // and the manual tile size for baked ones.
    const bool marksSides = description.HasMember("tileSize") && description["tileSize"].IsInt();
    if (marksSides)
        settings.tileSize = description["tileSize"].GetInt();
    // Pairs each JSON key with the settings field it fills; another float setting needs only
    // another pair.
    for (const auto& [key, field] : {std::pair{"agentRadius", &NavMeshBuildSettings::agentRadius},
                                     std::pair{"agentHeight", &NavMeshBuildSettings::agentHeight},
                                     std::pair{"agentClimb", &NavMeshBuildSettings::agentClimb}})
        if (description.HasMember(key) && description[key].IsNumber())
            settings.*field = description[key].GetFloat();
    data.SetAgentTypeID(settings.agentTypeID);
    data.SetBuildSettings(settings);
    // The defaults are the origin and the identity rotation. Unlike the settings above, a present
    // but malformed value here is an error.
    float position[3] = {0, 0, 0}, rotation[4] = {0, 0, 0, 1};
    if ((description.HasMember("position") && !ReadVector(description["position"], 3, position)) ||
        (description.HasMember("rotation") && !ReadVector(description["rotation"], 4, rotation)))
    {
        error = "\"position\" needs 3 numbers and \"rotation\" 4";
        return false;
    }
    data.SetPosition(Vector3f(position[0], position[1], position[2]));
    data.SetRotation(Quaternionf(rotation[0], rotation[1], rotation[2], rotation[3]));
    if (baked)
    {
        settings.manualCellSize = description.HasMember("cellSize") ? 1 : 0;
        settings.manualTileSize = marksSides ? 1 : 0;
        if (!BakeBoxes(description["boxes"], settings, data, error))
            return false;
    }
    Vector3f low(0, 0, 0), high(0, 0, 0);
    bool anyVertex = false;
    // An empty list to refer to when baking, so the tile loop runs zero times and "tiles", which
    // may be absent, is not looked up.
    static const rapidjson::Value kNoTiles(rapidjson::kArrayType);
    const rapidjson::Value& tiles = baked ? kNoTiles : description["tiles"];
    for (rapidjson::SizeType t = 0; t < tiles.Size(); ++t)
    {
        NavMeshTileSource source;
        source.agentTypeID = settings.agentTypeID;
        source.cellSize = settings.cellSize;
        // The tile size is counted in cells: 256 cells of 0.1666667 make a side of about 42.67.
        // Zero makes BorderCode return 0 for every edge.
        source.tileWorldSize = marksSides ? settings.cellSize * float(settings.tileSize) : 0.0f;
        std::vector<uint8_t> blob;
        if (!ReadTile(tiles[t], source, error) || !BuildNavMeshTile(source, blob, error))
        {
            // Puts the tile's number in front of the inner message, as in "tile 2: polygon 0 needs
            // 3 to 6 vertices".
            error = "tile " + std::to_string(t) + ": " + error;
            return false;
        }
        for (const Vector3f& vertex : source.vertices)
        {
            // Tracked by a flag rather than by t == 0, since the first tile may have no vertices.
            low = anyVertex ? Vector3f(std::min(low.x, vertex.x), std::min(low.y, vertex.y),
                                       std::min(low.z, vertex.z))
                            : vertex;
            high = anyVertex ? Vector3f(std::max(high.x, vertex.x), std::max(high.y, vertex.y),
                                        std::max(high.z, vertex.z))
                             : vertex;
            anyVertex = true;
        }
        data.AddTile(blob.data(), blob.size(), Hash128());
    }
    // When baking, low and high are still zero here because no tile was read, so setting them
    // would record an empty box at the origin.
    if (!baked)
        data.SetSourceBounds(AABB((low + high) * 0.5f, (high - low) * 0.5f));
    if ((description.HasMember("offMeshLinks") &&
         (!description["offMeshLinks"].IsArray() ||
          !ReadOffMeshLinks(description["offMeshLinks"], data, error))) ||
        (description.HasMember("heightMeshes") &&
         (!description["heightMeshes"].IsArray() ||
          !ReadHeightMeshes(description["heightMeshes"], data, error))))
    {
        // The readers leave their own message, so an empty error means that one of the members was
        // not a list. This relies on error being empty when the function is called.
        if (error.empty())
            error = "\"offMeshLinks\" and \"heightMeshes\" are lists";
        return false;
    }
    StoreBuiltObject(object, data, "NavMeshData");
    return true;
}
