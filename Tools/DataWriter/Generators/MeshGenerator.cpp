/*
 * Builds triangle meshes from JSON descriptions. GenerateMesh hands the description to
 * GenerateShape, which picks a generator by "kind"; the generators read their own keys and add
 * vertices and triangles, mostly through a ShapeBuilder. A merge calls GenerateShape again for its
 * parts and joins the results. Afterwards GenerateShape applies flat normals, UV scale, colour,
 * tangents and the second UV set, in that order, since the later steps read what the earlier ones
 * change. Each vertex carries the number of the surface it belongs to, which the second UV set
 * needs. Failures return false with the reason in the error string.
 */
#include "Tools/DataWriter/Generators/MeshGenerator.h"

#include "Tools/DataWriter/Generators/FigureGenerator.h"
#include "Tools/DataWriter/Generators/GeneratorReader.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
const double kPi = 3.14159265358979323846;

// Shapes are worked out in doubles and become floats only when stored in the mesh, so positions
// read back by PositionOf are already rounded.
struct V3
{
    double x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Length(V3 a) { return std::sqrt(Dot(a, a)); }
// A vector too short to have a direction gives zero instead of a division by almost nothing;
// ComputeTangents tests for that zero to choose another direction.
V3 Normalize(V3 a)
{
    const double length = Length(a);
    return length > 1e-12 ? a * (1.0 / length) : V3{0, 0, 0};
}

V3 PositionOf(const GeneratedMesh& mesh, uint32_t i)
{
    return {mesh.positions[i * 3], mesh.positions[i * 3 + 1], mesh.positions[i * 3 + 2]};
}
V3 NormalOf(const GeneratedMesh& mesh, uint32_t i)
{
    return {mesh.normals[i * 3], mesh.normals[i * 3 + 1], mesh.normals[i * 3 + 2]};
}

// Adds vertices and triangles to one sub-mesh of a mesh. A triangle turns so that its face agrees with
// its vertices' normals (so every kind winds alike), and one without area is left out.
class ShapeBuilder
{
public:
    // Triangle writes to the last sub-mesh, so there must be one from the start.
    explicit ShapeBuilder(GeneratedMesh& mesh) : m_Mesh(mesh)
    {
        if (m_Mesh.subMeshes.empty())
            m_Mesh.subMeshes.emplace_back();
    }

    // The next number follows from the last vertex stored, so a patch without vertices uses up no
    // number: two calls in a row give the same one.
    void NewPatch() { m_Patch = m_Mesh.patches.empty() ? 0 : m_Mesh.patches.back() + 1; }

    // Keeps the per-vertex arrays in step: three positions, three normals, two UVs and one patch
    // number for each index returned. The normal may come in at any length.
    uint32_t Vertex(V3 p, V3 n, double u, double v)
    {
        const uint32_t index = uint32_t(m_Mesh.VertexCount());
        n = Normalize(n);
        for (double c : {p.x, p.y, p.z})
            m_Mesh.positions.push_back(float(c));
        for (double c : {n.x, n.y, n.z})
            m_Mesh.normals.push_back(float(c));
        m_Mesh.uv0.push_back(float(u));
        m_Mesh.uv0.push_back(float(v));
        m_Mesh.patches.push_back(m_Patch);
        return index;
    }

    void Triangle(uint32_t a, uint32_t b, uint32_t c)
    {
        const V3 pa = PositionOf(m_Mesh, a);
        // The cross product's length is twice the area and its direction the side the triangle
        // faces. For (0,0,0), (1,0,0), (0,0,1) it is (0,-1,0); with normals pointing up the dot
        // product is -3, so b and c change places.
        const V3 face = Cross(PositionOf(m_Mesh, b) - pa, PositionOf(m_Mesh, c) - pa);
        if (Length(face) < 1e-10)
            return;
        if (Dot(face, NormalOf(m_Mesh, a) + NormalOf(m_Mesh, b) + NormalOf(m_Mesh, c)) < 0)
            std::swap(b, c);
        std::vector<uint32_t>& indices = m_Mesh.subMeshes.back();
        indices.insert(indices.end(), {a, b, c});
    }

    // The corners must go around the face in order, either way round. Where two neighbours
    // coincide, as at a sphere's pole, one of the two triangles has no area and is dropped,
    // leaving the other.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
    {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }

    // A flat four-cornered face: corners in order around it, each with its UV.
    void FlatQuad(const V3 (&p)[4], V3 normal, const double (&uv)[4][2])
    {
        // The four vertices are the face's own, so its edges stay sharp against its neighbours and
        // it gets its own cell in the second UV set.
        NewPatch();
        uint32_t v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = Vertex(p[i], normal, uv[i][0], uv[i][1]);
        Quad(v[0], v[1], v[2], v[3]);
    }

    // A grid of (columns + 1) x (rows + 1) vertices from at(i, j, position, normal, u, v), as one surface.
    template <class At>
    void Grid(int columns, int rows, At at)
    {
        // Vertices are stored column by column, so (i, j) is at first + i * (rows + 1) + j: with 3
        // rows, vertex (1, 2) is the 6th after the first. Neighbouring quads share vertices, which
        // makes the surface shade smoothly.
        NewPatch();
        const uint32_t first = uint32_t(m_Mesh.VertexCount());
        for (int i = 0; i <= columns; ++i)
            for (int j = 0; j <= rows; ++j)
            {
                V3 p{}, n{};
                double u = 0, v = 0;
                at(i, j, p, n, u, v);
                Vertex(p, n, u, v);
            }
        auto index = [&](int i, int j) { return first + uint32_t(i * (rows + 1) + j); };
        for (int i = 0; i < columns; ++i)
            for (int j = 0; j < rows; ++j)
                Quad(index(i, j), index(i, j + 1), index(i + 1, j + 1), index(i + 1, j));
    }

    // A disc facing up or down (normalY = 1 or -1) at height y.
    void Disc(double radius, double y, double normalY, int segments)
    {
        // The rim has its own vertices even where a side already has some at the same places,
        // since theirs carry the side's normals.
        NewPatch();
        const V3 normal{0, normalY, 0};
        const uint32_t centre = Vertex({0, y, 0}, normal, 0.5, 0.5);
        const uint32_t first = uint32_t(m_Mesh.VertexCount());
        for (int i = 0; i < segments; ++i)
        {
            const double angle = 2 * kPi * i / segments;
            const double x = std::cos(angle), z = std::sin(angle);
            // The lower disc's v runs against z, so seen from its own side its texture has the
            // same handedness as the upper one's.
            Vertex({x * radius, y, z * radius}, normal, 0.5 + x * 0.5, 0.5 + normalY * z * 0.5);
        }
        // The remainder joins the last rim vertex to the first. No doubled vertex is needed, as
        // these UVs are a flat projection without a seam.
        for (int i = 0; i < segments; ++i)
            Triangle(centre, first + uint32_t(i), first + uint32_t((i + 1) % segments));
    }

    // One point of an outline in the half-plane beside the y axis, with the outline's normal
    // there. The normal need not be of unit length, as Vertex normalises it.
    struct ProfilePoint
    {
        double radius, y, normalRadius, normalY, v;
    };
    // The profile turned around the y axis: u runs once around, v along the profile.
    void Lathe(const std::vector<ProfilePoint>& profile, int segments)
    {
        // The last column stands where the first does but has u = 1 instead of 0. Sharing the
        // vertices would run the whole texture backwards across the last segment.
        Grid(segments, int(profile.size()) - 1, [&](int i, int j, V3& p, V3& n, double& u, double& v) {
            const double angle = 2 * kPi * i / segments;
            const double c = std::cos(angle), s = std::sin(angle);
            const ProfilePoint& point = profile[size_t(j)];
            p = {point.radius * c, point.y, point.radius * s};
            n = {point.normalRadius * c, point.normalY, point.normalRadius * s};
            u = double(i) / segments;
            v = point.v;
        });
    }

private:
    GeneratedMesh& m_Mesh;
    uint32_t m_Patch = 0;
};

typedef rapidjson::Value Json;

// Reads a count from minimum to 256; the upper bound keeps both the conversion to int and the size
// of a grid within reach.
bool Segments(GeneratorReader& reader, const char* key, int64_t fallback, int64_t minimum, int& out)
{
    int64_t value = 0;
    if (!reader.Integer(key, fallback, minimum, 256, value))
        return false;
    out = int(value);
    return true;
}

bool GenerateBox(GeneratorReader& reader, ShapeBuilder& builder)
{
    const double unit[3] = {1, 1, 1};
    double size[3];
    double bevel = 0;
    int segments = 2;
    if (!reader.Numbers("size", 3, unit, 1e-6, 1e6, size) || !reader.Number("bevel", 0, 0, 1e6, bevel) ||
        !Segments(reader, "bevelSegments", 2, 1, segments))
        return false;
    const double half[3] = {size[0] / 2, size[1] / 2, size[2] / 2};
    // A wider bevel would make the inner box below negative in size and leave std::clamp with its
    // bounds the wrong way round.
    if (bevel > std::min({half[0], half[1], half[2]}))
        return reader.Fail("bevel", "must be at most half the box's smallest side");
    struct Face
    {
        V3 n, u, v;
    };
    // Each face's normal and the directions of its u and v. On all six, u cross v is the opposite
    // of n, so no face shows its texture mirrored beside the others.
    const Face faces[6] = {{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                           {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
                           {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}};
    // The axes are unit vectors along x, y or z, so this picks the half size on that axis whatever
    // its sign.
    auto extentAlong = [&](V3 axis) {
        return std::fabs(axis.x) * half[0] + std::fabs(axis.y) * half[1] + std::fabs(axis.z) * half[2];
    };
    // Coordinates across a face: its flat middle, and the bevel's strips at even angles.
    auto coordinates = [&](double h) {
        // With h = 0.5, a bevel of 0.1 and 2 segments this gives -0.5, -0.441, -0.4, 0.4, 0.441,
        // 0.5. The tangent makes the strips turn by equal angles, 22.5 degrees each here, up to 45
        // at the edge, where the neighbouring face takes over with the same position and normal.
        std::vector<double> c;
        if (bevel <= 0)
            return std::vector<double>{-h, h};
        for (int k = segments; k >= 0; --k)
            c.push_back(-h + bevel - bevel * std::tan(kPi / 4 * k / segments));
        for (int k = 0; k <= segments; ++k)
            c.push_back(h - bevel + bevel * std::tan(kPi / 4 * k / segments));
        return c;
    };
    for (const Face& face : faces)
    {
        const double hn = extentAlong(face.n), hu = extentAlong(face.u), hv = extentAlong(face.v);
        const std::vector<double> cu = coordinates(hu), cv = coordinates(hv);
        builder.Grid(int(cu.size()) - 1, int(cv.size()) - 1, [&](int i, int j, V3& p, V3& n, double& u, double& v) {
            const V3 onBox = face.n * hn + face.u * cu[size_t(i)] + face.v * cv[size_t(j)];
            // UVs come from the place on the sharp box, before rounding, so they still run from 0
            // to 1 across the whole face.
            u = (cu[size_t(i)] + hu) / (2 * hu);
            v = (cv[size_t(j)] + hv) / (2 * hv);
            if (bevel <= 0)
            {
                p = onBox;
                n = face.n;
                return;
            }
            // The nearest point of the box shrunk by the bevel; the surface lies one bevel away
            // from it. In the middle of a face that is the flat face itself. At the corner of a
            // unit box with bevel 0.1, inner is 0.4 on each axis and p about 0.458.
            const V3 inner{std::clamp(onBox.x, -(half[0] - bevel), half[0] - bevel),
                           std::clamp(onBox.y, -(half[1] - bevel), half[1] - bevel),
                           std::clamp(onBox.z, -(half[2] - bevel), half[2] - bevel)};
            n = Normalize(onBox - inner);
            p = inner + n * bevel;
        });
    }
    return true;
}

bool GeneratePlane(GeneratorReader& reader, ShapeBuilder& builder)
{
    const double unit[2] = {1, 1}, one[2] = {1, 1};
    double size[2], segments[2];
    if (!reader.Numbers("size", 2, unit, 1e-6, 1e6, size) || !reader.Numbers("segments", 2, one, 1, 256, segments))
        return false;
    // Numbers reads doubles, so 2.5 would pass the range check; it is caught here, since cut to 2
    // it no longer equals what was read.
    const int columns = int(segments[0]), rows = int(segments[1]);
    if (columns != segments[0] || rows != segments[1])
        return reader.Fail("segments", "must be whole numbers");
    builder.Grid(columns, rows, [&](int i, int j, V3& p, V3& n, double& u, double& v) {
        u = double(i) / columns;
        v = double(j) / rows;
        // The plane lies at y = 0, centred on the origin and facing up, with u along x and v along
        // z.
        p = {(u - 0.5) * size[0], 0, (v - 0.5) * size[1]};
        n = {0, 1, 0};
    });
    return true;
}

bool GenerateCylinderOrCone(GeneratorReader& reader, ShapeBuilder& builder, bool cone)
{
    double radius = 0, topRadius = 0, height = 0;
    int segments = 0, heightSegments = 1;
    bool caps = true;
    // The order of these reads matters: a cylinder's topRadius falls back to the radius read just
    // before it.
    if (!reader.NumberAbove("radius", 0.5, 0, 1e6, radius) ||
        !reader.Number("topRadius", cone ? 0.0 : radius, 0, 1e6, topRadius) ||
        !reader.NumberAbove("height", 1, 0, 1e6, height) || !Segments(reader, "segments", 24, 3, segments) ||
        !Segments(reader, "heightSegments", 1, 1, heightSegments) || !reader.Bool("caps", true, caps))
        return false;
    if (!cone && topRadius != radius)
        return reader.Fail("topRadius", "belongs to a cone");
    // The side's normal leans by the slope.
    const V3 slope = Normalize({height, radius - topRadius, 0});
    // All the rings share one normal, as the side is straight. With radius 0.5, top 0 and height 1
    // it is 0.894 outward and 0.447 up. At a pointed tip the vertices coincide but each keeps the
    // normal of its own direction.
    std::vector<ShapeBuilder::ProfilePoint> profile;
    for (int j = 0; j <= heightSegments; ++j)
    {
        const double t = double(j) / heightSegments;
        profile.push_back({radius + (topRadius - radius) * t, (t - 0.5) * height, slope.x, slope.y, t});
    }
    builder.Lathe(profile, segments);
    if (caps)
    {
        builder.Disc(radius, -height / 2, -1, segments);
        // A pointed cone has nothing to close at the top.
        if (topRadius > 0)
            builder.Disc(topRadius, height / 2, 1, segments);
    }
    return true;
}

bool GenerateSphere(GeneratorReader& reader, ShapeBuilder& builder)
{
    double radius = 0;
    int segments = 0, rings = 0;
    if (!reader.NumberAbove("radius", 0.5, 0, 1e6, radius) || !Segments(reader, "segments", 24, 3, segments) ||
        !Segments(reader, "rings", 12, 2, rings))
        return false;
    std::vector<ShapeBuilder::ProfilePoint> profile;
    for (int j = 0; j <= rings; ++j)
    {
        // Rings go from the lower pole to the upper in equal steps, 15 degrees each with 12 rings.
        // On a sphere the outward direction is the normal, so c and s serve as both. The polar
        // quads shrink to single triangles.
        const double latitude = -kPi / 2 + kPi * j / rings;
        const double c = std::cos(latitude), s = std::sin(latitude);
        profile.push_back({radius * c, radius * s, c, s, double(j) / rings});
    }
    builder.Lathe(profile, segments);
    return true;
}

bool GenerateCapsule(GeneratorReader& reader, ShapeBuilder& builder)
{
    double radius = 0, height = 0;
    int segments = 0, rings = 0;
    if (!reader.NumberAbove("radius", 0.5, 0, 1e6, radius) || !reader.NumberAbove("height", 2, 0, 1e6, height) ||
        !Segments(reader, "segments", 24, 3, segments) || !Segments(reader, "rings", 6, 1, rings))
        return false;
    // Below this the centres of the two ends would change places and the ends would run through
    // each other.
    if (height < 2 * radius)
        return reader.Fail("height", "must be at least twice the radius (the capsule's two ends)");
    std::vector<ShapeBuilder::ProfilePoint> profile;
    const double centre = height / 2 - radius;
    // Each half sphere lists its own equator. The strip of quads between the two equators is the
    // straight side, and it vanishes when the height is just twice the radius.
    for (int end = 0; end < 2; ++end)
        for (int j = 0; j <= rings; ++j)
        {
            const double latitude = (end == 0 ? -kPi / 2 : 0) + kPi / 2 * j / rings;
            const double c = std::cos(latitude), s = std::sin(latitude);
            // v follows the height, so the texture is not squeezed at the straight part: with
            // radius 0.5 and height 2 the equators are at y = -0.5 and 0.5, which gives v = 0.25
            // and 0.75.
            const double y = (end == 0 ? -centre : centre) + radius * s;
            profile.push_back({radius * c, y, c, s, (y + height / 2) / height});
        }
    builder.Lathe(profile, segments);
    return true;
}

bool GenerateTorus(GeneratorReader& reader, ShapeBuilder& builder)
{
    double radius = 0, tube = 0;
    int segments = 0, tubeSegments = 0;
    if (!reader.NumberAbove("radius", 1, 0, 1e6, radius) || !reader.NumberAbove("tube", 0.25, 0, 1e6, tube) ||
        !Segments(reader, "segments", 32, 3, segments) || !Segments(reader, "tubeSegments", 12, 3, tubeSegments))
        return false;
    if (tube >= radius)
        return reader.Fail("tube", "must be below the radius, or the ring closes on itself");
    builder.Grid(segments, tubeSegments, [&](int i, int j, V3& p, V3& n, double& u, double& v) {
        // The angle across the tube starts at -pi, where the normal points at the axis, so the
        // texture's seam lies on the inside of the ring.
        const double around = 2 * kPi * i / segments, across = -kPi + 2 * kPi * j / tubeSegments;
        const V3 outward{std::cos(around), 0, std::sin(around)};
        n = outward * std::cos(across) + V3{0, std::sin(across), 0};
        p = outward * radius + n * tube;
        u = double(i) / segments;
        v = double(j) / tubeSegments;
    });
    return true;
}

struct P2
{
    double x, z;
};

// Reads "points" as [x, z] pairs on the ground. Neighbours in the list closer than 1e-6 are
// refused, because the extrusion and the wall divide by the distance between them.
bool ReadPoints(GeneratorReader& reader, size_t minimum, std::vector<P2>& points)
{
    const Json* list = nullptr;
    if (!reader.List("points", list))
        return false;
    for (const Json& point : list->GetArray())
    {
        if (!point.IsArray() || point.Size() != 2 || !point[0].IsNumber() || !point[1].IsNumber())
            return reader.Fail("points", "must be a list of [x, z] pairs");
        points.push_back({point[0].GetDouble(), point[1].GetDouble()});
        if (points.size() > 1 && std::hypot(points.back().x - points[points.size() - 2].x,
                                            points.back().z - points[points.size() - 2].z) < 1e-6)
            return reader.Fail("points", "holds the same point twice in a row");
    }
    if (points.size() < minimum)
        return reader.Fail("points", "needs at least " + std::to_string(minimum) + " points");
    return true;
}

// Twice the signed area of the triangle a, b, c, positive when it turns counter-clockwise with x
// to the right and z up: (0,0), (1,0), (0,1) gives 1.
double Cross2(P2 a, P2 b, P2 c) { return (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x); }

// True only for a real crossing, with each segment's ends strictly on different sides of the
// other. Touching at an end or lying along the same line does not count.
bool SegmentsCross(P2 a, P2 b, P2 c, P2 d)
{
    const double d1 = Cross2(c, d, a), d2 = Cross2(c, d, b), d3 = Cross2(a, b, c), d4 = Cross2(a, b, d);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0;
}

// Ear clipping of a simple polygon turning counter-clockwise in (x, z).
std::vector<uint32_t> Triangulate(const std::vector<P2>& points)
{
    std::vector<uint32_t> remaining(points.size()), triangles;
    for (size_t i = 0; i < points.size(); ++i)
        remaining[i] = uint32_t(i);
    // Each round cuts off one corner, b, whose triangle with its neighbours a and c lies inside
    // the polygon. A square loses its corner 0 as the triangle 3, 0, 1, and the three points left
    // are the second one.
    while (remaining.size() > 3)
    {
        bool clipped = false;
        for (size_t i = 0; i < remaining.size() && !clipped; ++i)
        {
            const uint32_t a = remaining[(i + remaining.size() - 1) % remaining.size()], b = remaining[i],
                           c = remaining[(i + 1) % remaining.size()];
            // A corner that turns inward or runs straight on is no ear.
            if (Cross2(points[a], points[b], points[c]) <= 0)
                continue;
            bool empty = true;
            // Another corner inside the triangle or on its edge would be cut across, so this ear
            // has to wait until that corner is gone.
            for (uint32_t other : remaining)
                if (other != a && other != b && other != c && Cross2(points[a], points[b], points[other]) >= 0 &&
                    Cross2(points[b], points[c], points[other]) >= 0 && Cross2(points[c], points[a], points[other]) >= 0)
                    empty = false;
            if (!empty)
                continue;
            triangles.insert(triangles.end(), {a, b, c});
            remaining.erase(remaining.begin() + long(i));
            clipped = true;
        }
        // With no ear to be found the outline is not simple; the empty list tells the caller so,
        // and keeps the loop from running for ever.
        if (!clipped)
            return {};
    }
    triangles.insert(triangles.end(), remaining.begin(), remaining.end());
    return triangles;
}

bool GenerateExtrusion(GeneratorReader& reader, ShapeBuilder& builder, GeneratedMesh& mesh)
{
    std::vector<P2> points;
    double height = 0;
    if (!ReadPoints(reader, 3, points) || !reader.NumberAbove("height", 1, 0, 1e6, height))
        return false;
    const size_t n = points.size();
    // Compares each pair of edges once. Neighbouring edges share a point and are passed over: j
    // starts two further on, and the remainder test leaves out the last edge against the first.
    // This comes before the points may be reversed, so the edge numbers in the message are those
    // of the description.
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 2; j < n; ++j)
            if ((j + 1) % n != i &&
                SegmentsCross(points[i], points[(i + 1) % n], points[j], points[(j + 1) % n]))
                return reader.Fail("points", "cross themselves: edges " + std::to_string(i) + " and " +
                                                 std::to_string(j));
    // The shoelace sum, twice the signed area: 2 for a unit square turning counter-clockwise, -2
    // for one turning the other way.
    double area = 0;
    for (size_t i = 0; i < n; ++i)
        area += points[i].x * points[(i + 1) % n].z - points[(i + 1) % n].x * points[i].z;
    if (std::fabs(area) < 1e-9)
        return reader.Fail("points", "enclose no area");
    // Both the ear clipping and the outward direction of the sides count on a counter-clockwise
    // outline, so either order may be given.
    if (area < 0)
        std::reverse(points.begin(), points.end());
    const std::vector<uint32_t> triangles = Triangulate(points);
    if (triangles.empty())
        return reader.Fail("points", "do not make a simple polygon");
    // The length walked so far is carried into u, so the texture runs on around the corners: a
    // unit square's sides start at u = 0, -1, -2 and -3.
    double perimeter = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const P2 a = points[i], b = points[(i + 1) % n];
        const double length = std::hypot(b.x - a.x, b.z - a.z);
        // Counter-clockwise in (x, z): outward is to the right of travel.
        const V3 outward{(b.z - a.z) / length, 0, -(b.x - a.x) / length};
        const V3 corners[4] = {{a.x, 0, a.z}, {a.x, height, a.z}, {b.x, height, b.z}, {b.x, 0, b.z}};
        const double uv[4][2] = {{-perimeter, 0}, {-perimeter, height}, {-perimeter - length, height},
                                 {-perimeter - length, 0}};
        builder.FlatQuad(corners, outward, uv);
        perimeter += length;
    }
    for (int cap = 0; cap < 2; ++cap)
    {
        builder.NewPatch();
        const double y = cap == 0 ? height : 0;
        // The builder writes into this same mesh, so its vertex count is the index of the cap's
        // first corner, and the triangulation's indices can be added to it.
        const uint32_t first = uint32_t(mesh.VertexCount());
        for (const P2& point : points)
            builder.Vertex({point.x, y, point.z}, {0, cap == 0 ? 1.0 : -1.0, 0}, point.x,
                           cap == 0 ? point.z : -point.z);
        // Both caps use the same triangles; Triangle turns those of the lower one to face down.
        for (size_t i = 0; i < triangles.size(); i += 3)
            builder.Triangle(first + triangles[i], first + triangles[i + 1], first + triangles[i + 2]);
    }
    return true;
}

// A hole in one wall segment: from and to are distances along the segment from its first point,
// bottom and top are heights.
struct Opening
{
    double from, to, bottom, top;
};

bool GenerateWall(GeneratorReader& reader, ShapeBuilder& builder)
{
    std::vector<P2> points;
    bool closed = false, bottomCap = false;
    double thickness = 0, height = 0;
    if (!ReadPoints(reader, 2, points) || !reader.Bool("closed", false, closed) ||
        !reader.NumberAbove("thickness", 0.2, 0, 1e6, thickness) ||
        !reader.NumberAbove("height", 3, 0, 1e6, height) || !reader.Bool("bottom", false, bottomCap))
        return false;
    if (closed && points.size() < 3)
        return reader.Fail("points", "needs at least 3 points for a closed wall");
    // A closed wall has one segment more than an open one, from the last point back to the first.
    const size_t pointCount = points.size(), segmentCount = closed ? pointCount : pointCount - 1;
    const double half = thickness / 2;
    std::vector<V3> along(segmentCount), right(segmentCount);
    std::vector<double> lengths(segmentCount);
    for (size_t k = 0; k < segmentCount; ++k)
    {
        const P2 a = points[k], b = points[(k + 1) % pointCount];
        lengths[k] = std::hypot(b.x - a.x, b.z - a.z);
        along[k] = {(b.x - a.x) / lengths[k], 0, (b.z - a.z) / lengths[k]};
        // The right-hand side of travel: a segment running along x has its right face towards
        // negative z.
        right[k] = {along[k].z, 0, -along[k].x};
    }
    // Each point's offset to the wall's right face, mitred where two segments meet.
    std::vector<V3> offsets(pointCount);
    for (size_t i = 0; i < pointCount; ++i)
    {
        const bool end = !closed && (i == 0 || i == pointCount - 1);
        if (end)
        {
            // An open wall's ends are cut square, half the thickness to each side.
            offsets[i] = right[i == 0 ? 0 : segmentCount - 1] * half;
            continue;
        }
        // The segments before and after this point; the remainder makes a closed wall's point 0
        // follow its last segment.
        const V3 in = right[(i + segmentCount - 1) % segmentCount], out = right[i % segmentCount];
        const V3 mitre = Normalize(in + out);
        const double cosine = Dot(mitre, out);
        // The cosine is that of half the turn. It gets small as the wall doubles back, and the
        // mitre would shoot out to more than four times half the thickness; a full reversal gives
        // 0, which the line below would divide by.
        if (cosine < 0.25)
            return reader.Fail("points", "turn too sharply at point " + std::to_string(i) + " for a wall");
        // Dividing by the cosine keeps both faces half a thickness from the centre line. At a
        // right angle with thickness 0.2 the offset is 0.1 / 0.707, about 0.141.
        offsets[i] = mitre * (half / cosine);
    }

    std::vector<std::vector<Opening>> openings(segmentCount);
    const Json* list = nullptr;
    if (!reader.List("openings", list, false))
        return false;
    // Where one face of segment k starts and ends, measured along the segment. Mitres make the two
    // faces differ: with thickness 0.2, a segment 3 long that ends in a right-angled turn to the
    // right has its right face end at 2.9 and its left at 3.1.
    auto faceRange = [&](size_t k, int side, double& from, double& to) {
        const P2 a = points[k], b = points[(k + 1) % pointCount];
        const V3 start = V3{a.x, 0, a.z} + offsets[k] * side, end = V3{b.x, 0, b.z} + offsets[(k + 1) % pointCount] * side;
        from = Dot(start - V3{a.x, 0, a.z}, along[k]);
        to = Dot(end - V3{a.x, 0, a.z}, along[k]);
    };
    // The openings are optional, so the list may still be null here.
    for (rapidjson::SizeType index = 0; list != nullptr && index < list->Size(); ++index)
    {
        GeneratorReader item((*list)[index], reader.Path("openings") + "[" + std::to_string(index) + "]",
                             reader.Error());
        int64_t segment = 0;
        double at = 0, width = 0, bottom = 0, top = 0;
        if (!item.Valid() || !item.Integer("segment", 0, 0, int64_t(segmentCount) - 1, segment))
            return false;
        if (!item.Has("at"))
            return item.Fail("at", "is required: the opening's centre along its segment");
        if (!item.Number("at", 0, -1e6, 1e6, at) || !item.NumberAbove("width", 1, 0, 1e6, width) ||
            !item.Number("bottom", 0, 0, height, bottom))
            return false;
        if (!item.Has("top"))
            return item.Fail("top", "is required: the height of the opening's lintel");
        if (!item.NumberAbove("top", 0, bottom, height, top) || !item.Finish())
            return false;
        // The range allows a top equal to the wall's height, so that case needs its own check.
        if (top >= height)
            return item.Fail("top", "must stay below the wall's height, which the lintel spans");
        double from0, to0, from1, to1;
        faceRange(size_t(segment), 1, from0, to0);
        faceRange(size_t(segment), -1, from1, to1);
        // The opening goes through both faces, so it must fit in the stretch that they have in
        // common, with a little wall left at either end.
        const double first = std::max(from0, from1), last = std::min(to0, to1);
        if (at - width / 2 <= first + 1e-6 || at + width / 2 >= last - 1e-6)
            return item.Fail("at", "puts the opening outside its segment's straight wall (from " +
                                       std::to_string(first) + " to " + std::to_string(last) + ")");
        // Openings must also leave a gap between them; two that just touch are refused.
        for (const Opening& other : openings[size_t(segment)])
            if (at - width / 2 < other.to + 1e-6 && at + width / 2 > other.from - 1e-6)
                return item.Fail("at", "makes the opening overlap another one");
        openings[size_t(segment)].push_back({at - width / 2, at + width / 2, bottom, top});
    }

    // Length of the segments already built, so u runs on from one segment to the next.
    double pathStart = 0;
    for (size_t k = 0; k < segmentCount; ++k)
    {
        std::vector<Opening>& cuts = openings[k];
        // The faces and the bottom strips below are built from one opening to the next, which
        // needs them in order along the segment.
        std::sort(cuts.begin(), cuts.end(), [](const Opening& a, const Opening& b) { return a.from < b.from; });
        const P2 start2 = points[k];
        const V3 a{start2.x, 0, start2.z};
        const V3 up{0, 1, 0};
        // The point at distance s and height y on the right face (side 1) or the left (side -1).
        auto at = [&](int side, double s, double y) { return a + along[k] * s + right[k] * (side * half) + up * y; };
        // Pieces without size are skipped, such as the strip under a door that starts at the
        // floor.
        auto face = [&](int side, double s0, double s1, double y0, double y1) {
            if (s1 - s0 < 1e-9 || y1 - y0 < 1e-9)
                return;
            const V3 corners[4] = {at(side, s0, y0), at(side, s0, y1), at(side, s1, y1), at(side, s1, y0)};
            // On the left face u runs backwards, since that face is seen from the other side;
            // without the sign its texture would be mirrored.
            const double u0 = side * (pathStart + s0), u1 = side * (pathStart + s1);
            const double uv[4][2] = {{u0, y0}, {u0, y1}, {u1, y1}, {u1, y0}};
            builder.FlatQuad(corners, right[k] * side, uv);
        };
        for (int side : {1, -1})
        {
            double from = 0, to = 0;
            faceRange(k, side, from, to);
            double previous = from;
            // Each opening adds the full-height wall before it and the pieces below and above it.
            // A window from 1 to 2 in a face from 0 to 4 makes four quads: 0 to 1, under, over,
            // and 2 to 4.
            for (const Opening& cut : cuts)
            {
                face(side, previous, cut.from, 0, height);
                face(side, cut.from, cut.to, 0, cut.bottom);
                face(side, cut.from, cut.to, cut.top, height);
                previous = cut.to;
            }
            face(side, previous, to, 0, height);
        }
        // The opening's own faces: its jambs, sill and lintel.
        for (const Opening& cut : cuts)
        {
            const double across[4][2] = {{0, cut.bottom}, {0, cut.top}, {thickness, cut.top}, {thickness, cut.bottom}};
            for (int end = 0; end < 2; ++end)
            {
                // The jamb at the opening's start looks along the segment and the one at its end
                // looks back, so both face into the hole.
                const double s = end == 0 ? cut.from : cut.to;
                const V3 corners[4] = {at(1, s, cut.bottom), at(1, s, cut.top), at(-1, s, cut.top), at(-1, s, cut.bottom)};
                builder.FlatQuad(corners, along[k] * (end == 0 ? 1.0 : -1.0), across);
            }
            for (int level = 0; level < 2; ++level)
            {
                const double y = level == 0 ? cut.bottom : cut.top;
                // An opening down to the floor has no sill.
                if (level == 0 && y <= 0)
                    continue;
                const V3 corners[4] = {at(1, cut.from, y), at(1, cut.to, y), at(-1, cut.to, y), at(-1, cut.from, y)};
                const double uv[4][2] = {{cut.from, 0}, {cut.to, 0}, {cut.to, thickness}, {cut.from, thickness}};
                builder.FlatQuad(corners, up * (level == 0 ? 1.0 : -1.0), uv);
            }
        }
        // The top, and the bottom when asked for (not under a door): strips between the mitred ends.
        const P2 end2 = points[(k + 1) % pointCount];
        const V3 b{end2.x, 0, end2.z};
        const V3 offsetA = offsets[k], offsetB = offsets[(k + 1) % pointCount];
        for (int level = 0; level < (bottomCap ? 2 : 1); ++level)
        {
            const double y = level == 0 ? height : 0;
            // Pairs of points across the wall, the right face's first. The outer pairs use the
            // mitred offsets, so that neighbouring segments' strips meet without gap or overlap.
            std::vector<std::pair<V3, V3>> edges{{a + offsetA + up * y, a - offsetA + up * y}};
            for (const Opening& cut : cuts)
                if (level == 1 && cut.bottom <= 0)
                {
                    edges.push_back({at(1, cut.from, 0), at(-1, cut.from, 0)});
                    edges.push_back({at(1, cut.to, 0), at(-1, cut.to, 0)});
                }
            edges.push_back({b + offsetB + up * y, b - offsetB + up * y});
            // Going in steps of two leaves out the stretch between a door's own pair of edges.
            // With a door from 1 to 2 in a segment from 0 to 4 the edges are at 0, 1, 2 and 4, and
            // the strips run from 0 to 1 and from 2 to 4.
            for (size_t e = 0; e + 1 < edges.size(); e += 2)
            {
                const V3 corners[4] = {edges[e].first, edges[e + 1].first, edges[e + 1].second, edges[e].second};
                double uv[4][2];
                for (int c = 0; c < 4; ++c)
                {
                    // The UVs are the position on the ground, so the texture runs on across the
                    // mitres.
                    uv[c][0] = corners[c].x;
                    uv[c][1] = level == 0 ? corners[c].z : -corners[c].z;
                }
                builder.FlatQuad(corners, up * (level == 0 ? 1.0 : -1.0), uv);
            }
        }
        pathStart += lengths[k];
    }
    // A closed wall has no ends to cover.
    if (!closed)
        for (int end = 0; end < 2; ++end)
        {
            const size_t i = end == 0 ? 0 : pointCount - 1;
            const V3 p{points[i].x, 0, points[i].z}, up{0, height, 0};
            const V3 corners[4] = {p + offsets[i], p + offsets[i] + up, p - offsets[i] + up, p - offsets[i]};
            const double uv[4][2] = {{0, 0}, {0, height}, {thickness, height}, {thickness, 0}};
            builder.FlatQuad(corners, along[end == 0 ? 0 : segmentCount - 1] * (end == 0 ? -1.0 : 1.0), uv);
        }
    return true;
}

// Every triangle its own three vertices, with its face's normal.
void MakeFlat(GeneratedMesh& mesh)
{
    // Builds a new mesh, because a vertex shared by several triangles has to become one vertex for
    // each of them. Bone weights are not carried over, which is why GenerateShape refuses flat
    // normals for a skinned body.
    GeneratedMesh flat;
    const bool coloured = !mesh.colors.empty();
    for (const std::vector<uint32_t>& indices : mesh.subMeshes)
    {
        flat.subMeshes.emplace_back();
        for (size_t t = 0; t + 2 < indices.size(); t += 3)
        {
            const V3 a = PositionOf(mesh, indices[t]);
            // The order of the corners already agrees with the smooth normals, so this normal
            // points to the same side.
            const V3 n = Normalize(Cross(PositionOf(mesh, indices[t + 1]) - a, PositionOf(mesh, indices[t + 2]) - a));
            for (int k = 0; k < 3; ++k)
            {
                const uint32_t source = indices[t + size_t(k)];
                flat.subMeshes.back().push_back(uint32_t(flat.VertexCount()));
                flat.positions.insert(flat.positions.end(), mesh.positions.begin() + source * 3,
                                      mesh.positions.begin() + source * 3 + 3);
                for (double c : {n.x, n.y, n.z})
                    flat.normals.push_back(float(c));
                flat.uv0.insert(flat.uv0.end(), mesh.uv0.begin() + source * 2, mesh.uv0.begin() + source * 2 + 2);
                // The copies keep their patch, so the second UV set still holds a curved surface
                // together in one cell.
                flat.patches.push_back(mesh.patches[source]);
                if (coloured)
                    flat.colors.insert(flat.colors.end(), mesh.colors.begin() + source * 4,
                                       mesh.colors.begin() + source * 4 + 4);
            }
        }
    }
    mesh = std::move(flat);
}

// Tangents along the first UV set's u, square to the normal; w is the side the v direction lies on.
void ComputeTangents(GeneratedMesh& mesh)
{
    const size_t count = mesh.VertexCount();
    std::vector<V3> sDirection(count, V3{0, 0, 0}), tDirection(count, V3{0, 0, 0});
    for (const std::vector<uint32_t>& indices : mesh.subMeshes)
        for (size_t t = 0; t + 2 < indices.size(); t += 3)
        {
            const uint32_t i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
            const V3 e1 = PositionOf(mesh, i1) - PositionOf(mesh, i0), e2 = PositionOf(mesh, i2) - PositionOf(mesh, i0);
            const double du1 = mesh.uv0[i1 * 2] - mesh.uv0[i0 * 2], dv1 = mesh.uv0[i1 * 2 + 1] - mesh.uv0[i0 * 2 + 1];
            const double du2 = mesh.uv0[i2 * 2] - mesh.uv0[i0 * 2], dv2 = mesh.uv0[i2 * 2 + 1] - mesh.uv0[i0 * 2 + 1];
            // Twice the triangle's signed area in UV space. Near 0 the UVs give no direction, and
            // the triangle adds nothing.
            const double r = du1 * dv2 - du2 * dv1;
            if (std::fabs(r) < 1e-12)
                continue;
            // Solves e1 = s * du1 + tt * dv1 and e2 = s * du2 + tt * dv2: how the position moves
            // as u and v grow by 1. The sums at shared vertices blend the directions of the
            // triangles around them.
            const V3 s = (e1 * dv2 - e2 * dv1) * (1 / r), tt = (e2 * du1 - e1 * du2) * (1 / r);
            for (uint32_t i : {i0, i1, i2})
            {
                sDirection[i] = sDirection[i] + s;
                tDirection[i] = tDirection[i] + tt;
            }
        }
    mesh.tangents.clear();
    for (size_t i = 0; i < count; ++i)
    {
        const V3 n = NormalOf(mesh, uint32_t(i));
        // Takes out the part along the normal, which leaves the tangent square to it.
        V3 tangent = Normalize(sDirection[i] - n * Dot(n, sDirection[i]));
        // Without usable UVs a direction square to the normal is made from the y axis, or from the
        // x axis when the normal is too close to y for the cross product to hold.
        if (Length(tangent) == 0)
            tangent = Normalize(Cross(std::fabs(n.y) < 0.9 ? V3{0, 1, 0} : V3{1, 0, 0}, n));
        // Mirrored UVs make v run against n cross tangent, which gives -1.
        const double w = Dot(Cross(n, tangent), tDirection[i]) < 0 ? -1 : 1;
        for (double c : {tangent.x, tangent.y, tangent.z, w})
            mesh.tangents.push_back(float(c));
    }
}

// The second UV set: each surface stretched into its own cell of a square grid, with a margin.
void ComputeAtlasUVs(GeneratedMesh& mesh)
{
    uint32_t patchCount = 0;
    for (uint32_t patch : mesh.patches)
        patchCount = std::max(patchCount, patch + 1);
    // The smallest square grid with room for all the patches: a box's 6 need 3 columns. At least
    // one column keeps an empty mesh from dividing by 0 below.
    const uint32_t columns = std::max(1u, uint32_t(std::ceil(std::sqrt(double(patchCount)))));
    std::vector<double> low(patchCount * 2, 1e30), high(patchCount * 2, -1e30);
    for (size_t i = 0; i < mesh.VertexCount(); ++i)
        for (int c = 0; c < 2; ++c)
        {
            // Collects each patch's range of first UVs, which may lie anywhere, as a wall's run on
            // with its length.
            low[mesh.patches[i] * 2 + c] = std::min(low[mesh.patches[i] * 2 + c], double(mesh.uv0[i * 2 + c]));
            high[mesh.patches[i] * 2 + c] = std::max(high[mesh.patches[i] * 2 + c], double(mesh.uv0[i * 2 + c]));
        }
    const double cell = 1.0 / columns, margin = cell / 16;
    mesh.uv1.resize(mesh.uv0.size());
    for (size_t i = 0; i < mesh.VertexCount(); ++i)
    {
        const uint32_t patch = mesh.patches[i];
        // With 3 columns patch 4 goes to column 1, row 1, so its cell starts at 0.333. The margin
        // is 1/48, and the patch fills 0.354 to 0.646 both ways.
        const double origin[2] = {(patch % columns) * cell, (patch / columns) * cell};
        for (int c = 0; c < 2; ++c)
        {
            const double span = high[patch * 2 + c] - low[patch * 2 + c];
            // A patch whose UVs do not vary on this axis goes to the middle of its cell.
            const double t = span > 0 ? (mesh.uv0[i * 2 + c] - low[patch * 2 + c]) / span : 0.5;
            mesh.uv1[i * 2 + size_t(c)] = float(origin[c] + margin + t * (cell - 2 * margin));
        }
    }
}

// Rises from 0 at edge0 to 1 at edge1, level at both ends. The edges must differ.
double SmoothStep01(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Adds weights per vertex for the vertices made since first: pairs of (bone, weight), normalised, the four
// strongest kept.
void Weigh(GeneratedMesh& mesh, size_t first, const std::vector<std::pair<int, double>>& weights)
{
    // All the vertices from first on get the same weights, so this has to be called once after
    // each group, before the next is added. That keeps both bone arrays at four entries a vertex.
    std::vector<std::pair<int, double>> sorted(weights);
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    sorted.resize(std::min<size_t>(4, sorted.size()));
    double sum = 0;
    // Dividing by the sum of the weights kept makes them add up to 1 even when weaker ones were
    // cut; the sum must be above 0.
    for (const auto& entry : sorted)
        sum += entry.second;
    for (size_t v = first; v < mesh.VertexCount(); ++v)
        for (size_t k = 0; k < 4; ++k)
        {
            mesh.boneWeights.push_back(k < sorted.size() ? float(sorted[k].second / sum) : 0.0f);
            mesh.boneIndices.push_back(k < sorted.size() ? sorted[k].first : 0);
        }
}

bool GenerateFigureBody(GeneratorReader& reader, GeneratedMesh& mesh)
{
    const Json* description = reader.Member("figure");
    if (description == nullptr)
        return reader.Fail("figure", "is required: the figure whose body to make");
    Figure figure;
    if (!GenerateFigure(*description, reader.Path("figure"), figure, reader.Error()))
        return false;
    ShapeBuilder builder(mesh);
    const int segments = 10;
    auto at = [&](int bone) { return V3{figure.bones[size_t(bone)].world[0], figure.bones[size_t(bone)].world[1],
                                        figure.bones[size_t(bone)].world[2]}; };
    auto firstChild = [&](int bone) {
        // Only the first child gets a tube from its parent; further children have just the ball at
        // their own joint. The search starts at 1 because bone 0 is nobody's child.
        for (size_t i = 1; i < figure.bones.size(); ++i)
            if (figure.bones[i].parent == bone)
                return int(i);
        return -1;
    };
    // Bone 0 gets no body of its own, and a bone directly under it is treated as having no parent.
    // Its name and bind pose are still written below.
    for (int bone = 1; bone < int(figure.bones.size()); ++bone)
    {
        const FigureBone& b = figure.bones[size_t(bone)];
        const int parent = b.parent > 0 ? b.parent : -1;
        const int child = firstChild(bone);
        const V3 start = at(bone);
        // A ball at the joint, shared with the bone above it.
        {
            const size_t first = mesh.VertexCount();
            builder.Grid(segments, 6, [&](int i, int j, V3& p, V3& n, double& u, double& v) {
                const double around = 2 * kPi * i / segments, latitude = -kPi / 2 + kPi * j / 6;
                n = {std::cos(latitude) * std::cos(around), std::sin(latitude), std::cos(latitude) * std::sin(around)};
                p = start + n * b.radius;
                u = double(i) / segments;
                v = double(j) / 6;
            });
            if (parent > 0)
                Weigh(mesh, first, {{bone, 0.5}, {parent, 0.5}});
            else
                Weigh(mesh, first, {{bone, 1.0}});
        }
        if (child < 0)
            continue;
        // A tube to the child, its ends shared with the bones across the joints.
        const V3 end = at(child), axis = end - start;
        const double length = Length(axis);
        // A child at the same place gives no direction to build a tube along.
        if (length < 1e-9)
            continue;
        const V3 direction = axis * (1 / length);
        // Two directions square to the tube span its rings. The helper axis changes to x when the
        // tube runs nearly along y, where the cross product would be close to zero.
        const V3 side = Normalize(Cross(std::fabs(direction.y) < 0.9 ? V3{0, 1, 0} : V3{1, 0, 0}, direction));
        const V3 other = Cross(direction, side);
        const double endRadius = figure.bones[size_t(child)].radius;
        const int rings = 4;
        for (int j = 0; j <= rings; ++j)
        {
            // Rings one by one, so each gets its own weights.
            const double s = double(j) / rings;
            const size_t first = mesh.VertexCount();
            builder.NewPatch();
            for (int i = 0; i <= segments; ++i)
            {
                const double around = 2 * kPi * i / segments;
                const V3 n = side * std::cos(around) + other * std::sin(around);
                // The radius goes evenly from this bone's to the child's, so the tube ends as wide
                // as the balls it meets.
                builder.Vertex(start + axis * s + n * (b.radius + (endRadius - b.radius) * s), n, double(i) / segments, s);
            }
            // The middle of the tube follows its bone alone. Over the last 0.3 the child's share
            // rises to a half, and over the first 0.3 the parent's falls from a half, so each end
            // has the same weights as the ball at its joint and bends with it.
            const double toChild = 0.5 * SmoothStep01(0.7, 1.0, s);
            const double toParent = parent > 0 ? 0.5 * (1 - SmoothStep01(0.0, 0.3, s)) : 0.0;
            Weigh(mesh, first, {{bone, 1 - toChild - toParent}, {child, toChild}, {parent > 0 ? parent : bone, toParent}});
            if (j > 0)
                for (int i = 0; i < segments; ++i)
                {
                    // The previous ring's vertices come right before this one's, 11 to a ring with
                    // 10 segments, so nothing else may be added between rings.
                    const uint32_t a = uint32_t(first - size_t(segments + 1) + size_t(i)), c = uint32_t(first + size_t(i));
                    builder.Quad(a, c, c + 1, a + 1);
                }
        }
    }
    // Merged weights: a bone listed twice (a parent-less joint) counts once.
    for (size_t v = 0; v < mesh.VertexCount(); ++v)
        for (size_t k = 0; k < 4; ++k)
            for (size_t m = k + 1; m < 4; ++m)
                if (mesh.boneWeights[v * 4 + m] > 0 && mesh.boneIndices[v * 4 + m] == mesh.boneIndices[v * 4 + k])
                {
                    // The weight moves to the first entry, so the vertex's total stays the same.
                    mesh.boneWeights[v * 4 + k] += mesh.boneWeights[v * 4 + m];
                    mesh.boneWeights[v * 4 + m] = 0;
                    mesh.boneIndices[v * 4 + m] = 0;
                }
    // Goes over all the bones, bone 0 included, so that the indices stored in boneIndices match
    // the positions in these lists.
    for (const FigureBone& bone : figure.bones)
    {
        // The bind pose takes the figure's space to the bone's: bones are unturned, so it only moves.
        const float pose[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, float(-bone.world[0]), float(-bone.world[1]),
                                float(-bone.world[2]), 1};
        mesh.bindPoses.insert(mesh.bindPoses.end(), pose, pose + 16);
        mesh.boneNames.push_back(bone.name);
    }
    return true;
}

// The order is that of the cases in GenerateShape, with "figure" taken by its default; a new kind
// has to go into both at the same place.
const char* const kKinds[] = {"box",   "plane", "cylinder", "cone",  "sphere", "capsule",
                              "torus", "extrude", "wall",   "merge", "figure", nullptr};
const char* const kNormalModes[] = {"smooth", "flat", nullptr};

// Declared ahead because merges and shapes call each other.
bool GenerateShape(const Json& description, const std::string& path, GeneratedMesh& mesh, std::string& error,
                   bool outermost, int depth);

// Rotation by Euler angles in degrees, about z, then x, then y.
V3 Rotate(V3 p, const double (&degrees)[3])
{
    const double x = degrees[0] * kPi / 180, y = degrees[1] * kPi / 180, z = degrees[2] * kPi / 180;
    // Each step works on the result of the one before, so their order matters. A turn of 90
    // degrees about y alone takes (1,0,0) to (0,0,-1).
    p = {p.x * std::cos(z) - p.y * std::sin(z), p.x * std::sin(z) + p.y * std::cos(z), p.z};
    p = {p.x, p.y * std::cos(x) - p.z * std::sin(x), p.y * std::sin(x) + p.z * std::cos(x)};
    return {p.x * std::cos(y) + p.z * std::sin(y), p.y, -p.x * std::sin(y) + p.z * std::cos(y)};
}

bool GenerateMerge(GeneratorReader& reader, GeneratedMesh& mesh, int depth)
{
    const Json* parts = nullptr;
    if (!reader.List("parts", parts))
        return false;
    if (parts->Empty())
        return reader.Fail("parts", "needs at least one part");
    // The outermost merge has depth 0, so eight levels pass and a ninth is refused, which bounds
    // the recursion.
    if (depth >= 8)
        return reader.FailHere("nests merges more than 8 deep");
    // Drops the empty sub-mesh that GenerateShape's builder put in; here the parts' own numbers
    // make the list grow.
    mesh.subMeshes.clear();
    for (rapidjson::SizeType index = 0; index < parts->Size(); ++index)
    {
        GeneratorReader part((*parts)[index], reader.Path("parts") + "[" + std::to_string(index) + "]",
                             reader.Error());
        if (!part.Valid())
            return false;
        const Json* generate = part.Member("generate");
        if (generate == nullptr)
            return part.Fail("generate", "is required: the part's own shape");
        GeneratedMesh shape;
        const double zero[3] = {0, 0, 0}, one[3] = {1, 1, 1};
        const uint8_t white[4] = {255, 255, 255, 255};
        double position[3], rotation[3], scale[3];
        int64_t subMesh = 0;
        uint8_t colour[4];
        const bool coloured = part.Has("color");
        // Parts are not outermost: they take no tangents or second UVs, which are made once for
        // the joined mesh, and no figure, since the joining below carries no bone weights.
        if (!GenerateShape(*generate, part.Path("generate"), shape, reader.Error(), false, depth + 1) ||
            !part.Numbers("position", 3, zero, -1e6, 1e6, position) ||
            !part.Numbers("rotation", 3, zero, -36000, 36000, rotation) ||
            !part.Numbers("scale", 3, one, 1e-6, 1e6, scale) || !part.Integer("subMesh", 0, 0, 15, subMesh) ||
            !part.Colour("color", white, colour) ||
            !part.Finish())
            return false;
        const uint32_t firstVertex = uint32_t(mesh.VertexCount());
        const uint32_t firstPatch = mesh.patches.empty() ? 0 : mesh.patches.back() + 1;
        for (size_t i = 0; i < shape.VertexCount(); ++i)
        {
            // The part is scaled first, then turned, then moved, so the scale acts along its own
            // axes. Scales are above 0, so a part is never mirrored and its triangles keep facing
            // outward.
            const V3 p = Rotate({shape.positions[i * 3] * scale[0], shape.positions[i * 3 + 1] * scale[1],
                                 shape.positions[i * 3 + 2] * scale[2]},
                                rotation) +
                         V3{position[0], position[1], position[2]};
            // Normals take the inverse of the scale, so they stay square to a stretched surface.
            const V3 n = Normalize(Rotate({shape.normals[i * 3] / scale[0], shape.normals[i * 3 + 1] / scale[1],
                                           shape.normals[i * 3 + 2] / scale[2]},
                                          rotation));
            for (double c : {p.x, p.y, p.z})
                mesh.positions.push_back(float(c));
            for (double c : {n.x, n.y, n.z})
                mesh.normals.push_back(float(c));
            mesh.patches.push_back(firstPatch + shape.patches[i]);
        }
        mesh.uv0.insert(mesh.uv0.end(), shape.uv0.begin(), shape.uv0.end());
        // Colours are stored only once some part has them. The parts before it are then filled in
        // as white, so that the array has four values for every vertex.
        if (coloured || !shape.colors.empty() || !mesh.colors.empty())
        {
            mesh.colors.resize(size_t(firstVertex) * 4, 255);
            for (size_t i = 0; i < shape.VertexCount(); ++i)
                for (int c = 0; c < 4; ++c)
                {
                    const int own = shape.colors.empty() ? 255 : shape.colors[i * 4 + size_t(c)];
                    mesh.colors.push_back(uint8_t(coloured ? own * colour[c] / 255 : own));
                }
        }
        for (size_t j = 0; j < shape.subMeshes.size(); ++j)
        {
            // A part that is itself a merge keeps its sub-meshes apart: with "subMesh" 2, its own
            // 0 and 1 go to 2 and 3.
            const size_t target = size_t(subMesh) + j;
            if (mesh.subMeshes.size() <= target)
                mesh.subMeshes.resize(target + 1);
            for (uint32_t index : shape.subMeshes[j])
                mesh.subMeshes[target].push_back(firstVertex + index);
        }
    }
    if (!mesh.colors.empty())
        mesh.colors.resize(mesh.VertexCount() * 4, 255);
    // Numbers have to be used without gaps: parts in 0 and 2 alone leave sub-mesh 1 empty and are
    // refused.
    for (size_t j = 0; j < mesh.subMeshes.size(); ++j)
        if (mesh.subMeshes[j].empty())
            return reader.Fail("parts", "leave sub-mesh " + std::to_string(j) + " without a part");
    return true;
}

bool GenerateShape(const Json& description, const std::string& path, GeneratedMesh& mesh, std::string& error,
                   bool outermost, int depth)
{
    GeneratorReader reader(description, path, error);
    if (!reader.Valid())
        return false;
    if (!reader.Has("kind"))
        return reader.Fail("kind", "is required: box, plane, cylinder, cone, sphere, capsule, torus, extrude, wall "
                                   "or merge");
    int kind = 0, normals = 0;
    const double one[2] = {1, 1};
    double uvScale[2];
    uint8_t colour[4];
    const uint8_t white[4] = {255, 255, 255, 255};
    const bool coloured = reader.Has("color");
    if (!reader.Choice("kind", kKinds, 0, kind) || !reader.Choice("normals", kNormalModes, 0, normals) ||
        !reader.Numbers("uvScale", 2, one, -1e6, 1e6, uvScale) || !reader.Colour("color", white, colour))
        return false;
    // The shape is built apart and moved out only at the end, so a failure on the way leaves the
    // caller's mesh alone.
    GeneratedMesh shape;
    ShapeBuilder builder(shape);
    bool made = false;
    switch (kind)
    {
    case 0: made = GenerateBox(reader, builder); break;
    case 1: made = GeneratePlane(reader, builder); break;
    case 2: made = GenerateCylinderOrCone(reader, builder, false); break;
    case 3: made = GenerateCylinderOrCone(reader, builder, true); break;
    case 4: made = GenerateSphere(reader, builder); break;
    case 5: made = GenerateCapsule(reader, builder); break;
    case 6: made = GenerateTorus(reader, builder); break;
    case 7: made = GenerateExtrusion(reader, builder, shape); break;
    case 8: made = GenerateWall(reader, builder); break;
    case 9: made = GenerateMerge(reader, shape, depth); break;
    default:
        if (!outermost)
            return reader.Fail("kind", "\"figure\" is a whole skinned body, not a part");
        made = GenerateFigureBody(reader, shape);
        break;
    }
    bool tangents = false, secondUVs = false;
    // Finish comes after the kind's generator and these last keys have been read. The test of made
    // goes first, so a generator's failure ends the work with its own message.
    if (!made || (outermost && (!reader.Bool("tangents", true, tangents) || !reader.Bool("uv1", false, secondUVs))) ||
        !reader.Finish())
        return false;
    if (normals == 1 && !shape.boneWeights.empty())
        return reader.Fail("normals", "cannot be flat on a skinned body, whose vertices carry their weights");
    if (normals == 1)
        MakeFlat(shape);
    // Even entries are u and odd ones v. A part's scale applies to it first and the merge's own
    // scale on top.
    for (size_t i = 0; i < shape.uv0.size(); ++i)
        shape.uv0[i] = float(shape.uv0[i] * uvScale[i % 2]);
    if (coloured)
    {
        if (shape.colors.empty())
            shape.colors.assign(shape.VertexCount() * 4, 255);
        // Multiplies by the shape's colour over whatever its parts brought, rounding down: 200
        // under a colour of 128 becomes 100.
        for (size_t i = 0; i < shape.colors.size(); ++i)
            shape.colors[i] = uint8_t(shape.colors[i] * colour[i % 4] / 255);
    }
    // Follows the flat normals and the UV scale, because tangents belong to the final vertices and
    // a negative scale turns them around.
    if (tangents)
        ComputeTangents(shape);
    if (secondUVs)
        ComputeAtlasUVs(shape);
    mesh = std::move(shape);
    return true;
}
} // namespace

bool GenerateMesh(const rapidjson::Value& description, const std::string& path, GeneratedMesh& mesh,
                  std::string& error)
{
    // Anything left in the mesh from before is dropped, so it is empty if the shape fails.
    mesh = GeneratedMesh();
    if (!GenerateShape(description, path, mesh, error, true, 0))
        return false;
    // The limit is on the whole mesh, not on each sub-mesh. Flat normals reach it sooner: a plane
    // of 110 x 110 segments has 12321 vertices when smooth but 72600 when flat.
    if (mesh.VertexCount() > 65535)
    {
        error = "\"" + path + "\" makes " + std::to_string(mesh.VertexCount()) +
                " vertices, more than the 65535 a mesh's 16-bit indices reach; use fewer segments";
        return false;
    }
    return true;
}
