/*
 * Checks the mesh generator at two depths. The geometry tests call it directly on a small JSON
 * text and measure the arrays it returns: bounds, normals, winding, enclosed volume, tangents and
 * second UVs. The others go through the description parser and writer, to check error messages,
 * that equal input gives equal bytes, that a written mesh reads back, and that a failed run leaves
 * no output file. The small vector helpers serve only the geometry checks, which work from the
 * triangles themselves and so do not depend on the generator's own idea of what is right.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Tools/DataWriter/DataDescription.h"
#include "Tools/DataWriter/Generators/MeshGenerator.h"
#include "Tools/DataWriter/Tests/DataWriterTestTypes.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

namespace
{
// Doubles, although the mesh stores floats, so that the checks add little rounding of their own to
// tolerances as tight as 1e-6.
struct MeshGeneratorVector
{
    double x, y, z;
};
// Takes a vertex number, not an offset into the array: vertex 2 is read from elements 6, 7 and 8.
// There is no range check, so i must be below a third of the array's size.
MeshGeneratorVector MeshGeneratorAt(const std::vector<float>& values, uint32_t i)
{
    return {values[i * 3], values[i * 3 + 1], values[i * 3 + 2]};
}
// The order of the arguments matters: swapping them negates the result, and both the volume and
// the winding checks rest on that sign.
MeshGeneratorVector MeshGeneratorCross(MeshGeneratorVector a, MeshGeneratorVector b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
MeshGeneratorVector MeshGeneratorMinus(MeshGeneratorVector a, MeshGeneratorVector b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double MeshGeneratorDot(MeshGeneratorVector a, MeshGeneratorVector b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The text is the generator object itself, without the surrounding "objects" list, and "generate"
// is the name handed on for the generator's messages. A typing slip in a test's JSON is reported
// as such and does not look like a generator error.
bool GenerateFromText(const char* json, GeneratedMesh& mesh, std::string& error)
{
    rapidjson::Document document;
    document.Parse(json);
    if (document.HasParseError())
    {
        error = "the test's JSON does not parse";
        return false;
    }
    return GenerateMesh(document, "generate", mesh, error);
}

// The enclosed volume by the divergence theorem: positive only when the faces turn outwards.
double SignedVolume(const GeneratedMesh& mesh)
{
    double volume = 0;
    // Each triangle adds the signed volume of the tetrahedron it forms with the origin, p0 . (p1 x
    // p2) / 6; the corners (1,0,0), (0,1,0), (0,0,1) add 1/6. Faces turned towards the origin
    // subtract, so the sum is right wherever a closed mesh stands. All sub-meshes are summed
    // together because the surface may be closed only as a whole. For an open surface the sum
    // means nothing.
    for (const std::vector<uint32_t>& indices : mesh.subMeshes)
        for (size_t t = 0; t + 2 < indices.size(); t += 3)
            volume += MeshGeneratorDot(MeshGeneratorAt(mesh.positions, indices[t]),
                                       MeshGeneratorCross(MeshGeneratorAt(mesh.positions, indices[t + 1]),
                                                          MeshGeneratorAt(mesh.positions, indices[t + 2]))) /
                      6;
    return volume;
}

// How many triangles wind against their own vertices' normals, and how many normals are not unit long.
void CountFaults(const GeneratedMesh& mesh, int& againstNormals, int& badNormals)
{
    againstNormals = 0;
    badNormals = 0;
    for (const std::vector<uint32_t>& indices : mesh.subMeshes)
        for (size_t t = 0; t + 2 < indices.size(); t += 3)
        {
            const MeshGeneratorVector a = MeshGeneratorAt(mesh.positions, indices[t]);
            // Left at its natural length, since only the sign of the products below is used.
            const MeshGeneratorVector face =
                MeshGeneratorCross(MeshGeneratorMinus(MeshGeneratorAt(mesh.positions, indices[t + 1]), a),
                                   MeshGeneratorMinus(MeshGeneratorAt(mesh.positions, indices[t + 2]), a));
            // Counts corners, so a fully reversed triangle adds three. A triangle without area has
            // a zero face vector and is counted as well, because the test is for 0 or less.
            for (int k = 0; k < 3; ++k)
                if (MeshGeneratorDot(face, MeshGeneratorAt(mesh.normals, indices[t + size_t(k)])) <= 0)
                    ++againstNormals;
        }
    for (size_t i = 0; i < mesh.VertexCount(); ++i)
    {
        const MeshGeneratorVector n = MeshGeneratorAt(mesh.normals, uint32_t(i));
        // Compares the squared length, which saves a root: 1e-4 here allows the length itself to
        // be off by about 5e-5.
        if (std::fabs(MeshGeneratorDot(n, n) - 1) > 1e-4)
            ++badNormals;
    }
}

// One row of the table: the generator text, the corners of the expected bounding box and the
// expected volume.
struct MeshKindCase
{
    const char* json;
    double low[3], high[3];
    // 0 for an open surface.
    double volume;
    // A fraction of the volume, not an absolute amount. Round kinds need it because their facets
    // cut inside the true curve: a circle of 96 segments has about 0.07% less area than the real
    // one.
    double volumeTolerance;
};

const double kPiForMeshes = 3.14159265358979323846;
} // namespace

// Every kind: its bounds, unit normals that its triangles' winding agrees with, and (closed kinds) the
// volume it encloses, positive because every face turns outwards.
TEST(MeshGenerator, EveryKindHasItsBoundsNormalsWindingAndVolume)
{
    const double pi = kPiForMeshes;
    // The expected volumes are worked out by hand. The bevelled unit box is a 0.8 core (0.512),
    // six slabs of 0.8 x 0.8 x 0.1 (0.384), twelve quarter cylinders along the edges and eight
    // corners that make up one sphere of radius 0.1. The capsule's height of 3 includes its caps,
    // leaving a cylinder of 2. The two extrusions trace the same outline in opposite directions
    // and must both turn outwards. The first wall is 4 x 3 x 0.2 = 2.4, less 0.2 for the window
    // and 0.4 for the door.
    const MeshKindCase cases[] = {
        {R"({"kind": "box", "size": [2, 1, 3]})", {-1, -0.5, -1.5}, {1, 0.5, 1.5}, 6, 1e-6},
        {R"({"kind": "box", "bevel": 0.1, "bevelSegments": 8})", {-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5},
         0.512 + 0.384 + 12 * 0.8 * pi * 0.01 / 4 + 4.0 / 3 * pi * 0.001, 0.003},
        {R"({"kind": "plane", "size": [10, 4], "segments": [5, 2]})", {-5, 0, -2}, {5, 0, 2}, 0, 0},
        {R"({"kind": "cylinder", "radius": 0.5, "height": 2, "segments": 96})", {-0.5, -1, -0.5}, {0.5, 1, 0.5},
         pi * 0.25 * 2, 0.01},
        {R"({"kind": "cone", "radius": 1, "height": 3, "segments": 96})", {-1, -1.5, -1}, {1, 1.5, 1}, pi, 0.01},
        {R"({"kind": "cone", "radius": 1, "topRadius": 0.5, "height": 1, "segments": 96})", {-1, -0.5, -1},
         {1, 0.5, 1}, pi / 3 * (1 + 0.5 + 0.25), 0.01},
        {R"({"kind": "sphere", "radius": 1, "segments": 96, "rings": 48})", {-1, -1, -1}, {1, 1, 1}, 4 * pi / 3,
         0.01},
        {R"({"kind": "capsule", "radius": 0.5, "height": 3, "segments": 96, "rings": 24})", {-0.5, -1.5, -0.5},
         {0.5, 1.5, 0.5}, pi * 0.25 * 2 + 4 * pi / 3 * 0.125, 0.01},
        {R"({"kind": "torus", "radius": 1, "tube": 0.25, "segments": 96, "tubeSegments": 48})",
         {-1.25, -0.25, -1.25}, {1.25, 0.25, 1.25}, 2 * pi * pi * 0.0625, 0.01},
        {R"({"kind": "extrude", "points": [[0, 0], [2, 0], [2, 1], [1, 1], [1, 2], [0, 2]], "height": 0.5})",
         {0, 0, 0}, {2, 0.5, 2}, 1.5, 1e-6},
        {R"({"kind": "extrude", "points": [[0, 0], [0, 2], [1, 2], [1, 1], [2, 1], [2, 0]], "height": 0.5})",
         {0, 0, 0}, {2, 0.5, 2}, 1.5, 1e-6},
        // A straight wall with a window and a door, and a closed room whose mitred corners fit.
        {R"({"kind": "wall", "points": [[0, 0], [4, 0]], "thickness": 0.2, "height": 3, "bottom": true,
             "openings": [{"at": 1, "width": 1, "bottom": 1, "top": 2}, {"at": 3, "width": 1, "top": 2}]})",
         {0, 0, -0.1}, {4, 3, 0.1}, 2.4 - 0.2 - 0.4, 1e-6},
        {R"({"kind": "wall", "points": [[0, 0], [4, 0], [4, 4], [0, 4]], "closed": true, "thickness": 0.2,
             "height": 1, "bottom": true})",
         {-0.1, 0, -0.1}, {4.1, 1, 4.1}, 16 * 0.2, 1e-6},
        {R"({"kind": "wall", "points": [[0, 0], [2, 0], [2, 2]], "thickness": 0.2, "height": 1, "bottom": true,
             "openings": [{"segment": 1, "at": 1, "width": 0.5, "bottom": 0.25, "top": 0.75}]})",
         {0, 0, -0.1}, {2.1, 1, 2}, 4 * 0.2 - 0.5 * 0.5 * 0.2, 1e-6},
        // Parts moved, turned and stretched; the second sits in its own sub-mesh.
        {R"({"kind": "merge", "parts": [
              {"generate": {"kind": "box"}, "position": [0, 0.5, 0]},
              {"generate": {"kind": "box", "size": [1, 2, 1]}, "rotation": [0, 0, 90], "scale": [1, 1, 2],
               "position": [3, 0, 0], "subMesh": 1}]})",
         {-0.5, -0.5, -1}, {4, 1, 1}, 1 + 4, 1e-6},
    };
    for (const MeshKindCase& test : cases)
    {
        // Adds the row's JSON to a failure message, which otherwise would not tell which kind
        // failed.
        SCOPED_TRACE(test.json);
        GeneratedMesh mesh;
        std::string error;
        // An assertion ends the whole test, so the rows after a kind that cannot be generated are
        // not run.
        ASSERT_TRUE(GenerateFromText(test.json, mesh, error)) << error;
        ASSERT_GT(mesh.VertexCount(), 0u);
        // Starts inside out, so that the first vertex sets both ends on each axis.
        double low[3] = {1e9, 1e9, 1e9}, high[3] = {-1e9, -1e9, -1e9};
        for (size_t i = 0; i < mesh.positions.size(); ++i)
        {
            // Positions are packed x, y, z, so the remainder by 3 is the axis.
            low[i % 3] = std::min(low[i % 3], double(mesh.positions[i]));
            high[i % 3] = std::max(high[i % 3], double(mesh.positions[i]));
        }
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_NEAR(low[c], test.low[c], 1e-5) << c;
            EXPECT_NEAR(high[c], test.high[c], 1e-5) << c;
        }
        int against = 0, badNormals = 0;
        CountFaults(mesh, against, badNormals);
        EXPECT_EQ(against, 0);
        EXPECT_EQ(badNormals, 0);
        // The open plane is marked by a volume of 0 and skipped. The floor of 1e-6 keeps the
        // tolerance from shrinking to nothing for small volumes.
        if (test.volume > 0)
            EXPECT_NEAR(SignedVolume(mesh), test.volume, std::max(1e-6, test.volume * test.volumeTolerance));
        // Tangents are made by default: unit long, square to the normal, w telling the side of v.
        ASSERT_EQ(mesh.tangents.size(), mesh.VertexCount() * 4);
        // Four floats to a vertex: the direction in the first three, and in the fourth a sign that
        // must be exactly 1 or -1.
        for (size_t i = 0; i < mesh.VertexCount(); ++i)
        {
            const MeshGeneratorVector t{mesh.tangents[i * 4], mesh.tangents[i * 4 + 1], mesh.tangents[i * 4 + 2]};
            EXPECT_NEAR(MeshGeneratorDot(t, t), 1, 1e-4);
            EXPECT_NEAR(MeshGeneratorDot(t, MeshGeneratorAt(mesh.normals, uint32_t(i))), 0, 1e-4);
            EXPECT_EQ(std::fabs(mesh.tangents[i * 4 + 3]), 1.0f);
        }
    }
}

// Generates the same sphere twice, smooth and flat, and checks that flat shading splits the
// vertices without changing the shape.
TEST(MeshGenerator, FlatNormalsGiveEveryTriangleItsOwnFace)
{
    GeneratedMesh smooth, flat;
    std::string error;
    ASSERT_TRUE(GenerateFromText(R"({"kind": "sphere", "segments": 8, "rings": 4})", smooth, error)) << error;
    ASSERT_TRUE(GenerateFromText(R"({"kind": "sphere", "segments": 8, "rings": 4, "normals": "flat"})", flat,
                                 error))
        << error;
    ASSERT_EQ(flat.subMeshes.size(), 1u);
    // Flat shading keeps the number of triangles and gives each index a vertex of its own, so
    // vertices and indices become equal in number.
    EXPECT_EQ(flat.subMeshes[0].size(), smooth.subMeshes[0].size());
    EXPECT_EQ(flat.VertexCount(), flat.subMeshes[0].size());
    // Equal volumes show that the split moved no corner and turned no triangle over.
    EXPECT_NEAR(SignedVolume(flat), SignedVolume(smooth), 1e-5);
    const std::vector<uint32_t>& indices = flat.subMeshes[0];
    for (size_t t = 0; t + 2 < indices.size(); t += 3)
    {
        const MeshGeneratorVector n0 = MeshGeneratorAt(flat.normals, indices[t]);
        for (int k = 1; k < 3; ++k)
        {
            const MeshGeneratorVector n = MeshGeneratorAt(flat.normals, indices[t + size_t(k)]);
            // Two unit vectors have a dot product of 1 only when they point the same way, so the
            // three corners share one normal.
            EXPECT_NEAR(MeshGeneratorDot(n0, n), 1, 1e-6);
        }
    }
}

// The second UV set keeps each surface in its own cell: no two surfaces' rectangles overlap.
TEST(MeshGenerator, SecondUVSetsKeepEverySurfaceApart)
{
    GeneratedMesh mesh;
    std::string error;
    ASSERT_TRUE(GenerateFromText(R"({"kind": "cylinder", "uv1": true, "color": [255, 128, 0]})", mesh, error))
        << error;
    ASSERT_EQ(mesh.uv1.size(), mesh.VertexCount() * 2);
    std::vector<std::vector<double>> boxes;
    for (size_t i = 0; i < mesh.VertexCount(); ++i)
    {
        const uint32_t patch = mesh.patches[i];
        // Patch numbers are used as indices, and the list grows when a higher one turns up. A box
        // holds the lowest u and v and then the highest u and v, starting inside out so that the
        // first vertex sets all four.
        if (boxes.size() <= patch)
            boxes.resize(patch + 1, {1e9, 1e9, -1e9, -1e9});
        for (int c = 0; c < 2; ++c)
        {
            EXPECT_GE(mesh.uv1[i * 2 + size_t(c)], 0.0f);
            EXPECT_LE(mesh.uv1[i * 2 + size_t(c)], 1.0f);
            boxes[patch][size_t(c)] = std::min(boxes[patch][size_t(c)], double(mesh.uv1[i * 2 + size_t(c)]));
            boxes[patch][size_t(c) + 2] = std::max(boxes[patch][size_t(c) + 2], double(mesh.uv1[i * 2 + size_t(c)]));
        }
    }
    ASSERT_EQ(boxes.size(), 3u); // the side and two caps
    // Two rectangles are apart when one ends before the other begins along u or along v. Touching
    // edges are allowed.
    for (size_t a = 0; a < boxes.size(); ++a)
        for (size_t b = a + 1; b < boxes.size(); ++b)
            EXPECT_TRUE(boxes[a][2] <= boxes[b][0] || boxes[b][2] <= boxes[a][0] || boxes[a][3] <= boxes[b][1] ||
                        boxes[b][3] <= boxes[a][1])
                << a << " and " << b;
    ASSERT_EQ(mesh.colors.size(), mesh.VertexCount() * 4);
    // One colour for the whole mesh is spread over its vertices, and the fourth value, which the
    // description leaves out, becomes 255.
    EXPECT_EQ(mesh.colors[0], 255);
    EXPECT_EQ(mesh.colors[1], 128);
    EXPECT_EQ(mesh.colors[2], 0);
    EXPECT_EQ(mesh.colors[3], 255);
}

// A bad key or an impossible value names the object and the key; nothing is written.
TEST(MeshGenerator, BadDescriptionsNameTheObjectAndTheKey)
{
    RegisterDataWriterTestTypes();
    // Each row breaks one rule and gives the part of the message that must appear. Several sit
    // just past a limit: a bevel of 0.6 is more than half of a box 1 wide, a capsule of radius 1
    // needs a height of 2, and a plane of 256 x 256 segments needs 257 * 257 = 66049 vertices.
    // Errors inside a merge must carry the whole path to the part, such as
    // parts[1].generate.radius.
    const struct
    {
        const char* generate;
        const char* message;
    } cases[] = {
        {R"({"kind": "sphere", "radius": -1})", "\"mesh.generate.radius\" must be above 0"},
        {R"({"kind": "blob"})", "\"mesh.generate.kind\" must be one of"},
        {R"({"size": [1, 1, 1]})", "\"mesh.generate.kind\" is required"},
        {R"({"kind": "box", "sise": [1, 1, 1]})", "\"mesh.generate.sise\" is not a key"},
        {R"({"kind": "box", "bevel": 0.6})", "\"mesh.generate.bevel\" must be at most half"},
        {R"({"kind": "capsule", "radius": 1, "height": 1})", "\"mesh.generate.height\" must be at least twice"},
        {R"({"kind": "torus", "radius": 1, "tube": 1})", "\"mesh.generate.tube\""},
        {R"({"kind": "cylinder", "topRadius": 0.2})", "\"mesh.generate.topRadius\" belongs to a cone"},
        {R"({"kind": "sphere", "segments": 1000})", "\"mesh.generate.segments\" must be from 3 to 256"},
        {R"({"kind": "plane", "segments": [256, 256]})", "more than the 65535"},
        {R"({"kind": "extrude", "points": [[0, 0], [1, 1], [1, 0], [0, 1]]})", "\"mesh.generate.points\" cross"},
        {R"({"kind": "wall", "points": [[0, 0], [2, 0]], "openings": [{"at": 1.8, "width": 1, "top": 2}]})",
         "\"mesh.generate.openings[0].at\" puts the opening outside"},
        {R"({"kind": "wall", "points": [[0, 0], [4, 0]], "openings": [{"at": 1, "top": 2},
             {"at": 1.5, "top": 2}]})",
         "\"mesh.generate.openings[1].at\" makes the opening overlap"},
        {R"({"kind": "wall", "points": [[0, 0], [4, 0]], "openings": [{"at": 1, "top": 3}]})",
         "\"mesh.generate.openings[0].top\""},
        {R"({"kind": "merge", "parts": [{"generate": {"kind": "box"}},
             {"generate": {"kind": "sphere", "radius": 0}}]})",
         "\"mesh.generate.parts[1].generate.radius\" must be above 0"},
        {R"({"kind": "merge", "parts": [{"generate": {"kind": "box", "tangents": false}}]})",
         "\"mesh.generate.parts[0].generate.tangents\" is not a key"},
        {R"({"kind": "merge", "parts": [{"generate": {"kind": "box"}, "subMesh": 2}]})",
         "\"mesh.generate.parts\" leave sub-mesh 0 without a part"},
        {R"({"kind": "merge", "parts": [{"generate": {"kind": "box"}, "scale": [1, 0, 1]}]})",
         "\"mesh.generate.parts[0].scale\""},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.generate);
        const std::string json = std::string(R"({"objects": [{"localIdentifier": 5, "classID": 43, "className": "Mesh",
            "version": 8, "mesh": {"name": "bad", "generate": )") +
                                 test.generate + "}}]}";
        DataDescription description;
        std::string error;
        EXPECT_FALSE(ParseDataDescription(json, description, error));
        // Searching backwards from position 0 can only match at the very start, so the object has
        // to be named first.
        EXPECT_EQ(error.rfind("object 5: ", 0), 0u) << error;
        EXPECT_NE(error.find(test.message), std::string::npos) << error;
    }
    // Generated and written-out geometry exclude each other; the message names the written-out
    // key.
    DataDescription description;
    std::string error;
    EXPECT_FALSE(ParseDataDescription(R"({"objects": [{"localIdentifier": 5, "classID": 43, "className": "Mesh",
        "mesh": {"generate": {"kind": "box"}, "vertices": [[0, 0, 0]]}}]})",
                                      description, error));
    EXPECT_NE(error.find("\"mesh.vertices\" does not go with \"generate\""), std::string::npos) << error;
}

// A written-out mesh's colours are bytes: fractions or numbers past a byte are refused by name instead of
// wrapping into another colour.
TEST(MeshGenerator, WrittenOutColoursMustBeBytes)
{
    RegisterDataWriterTestTypes();
    // The refused rows cover a fraction, a number too high and a negative one. Cut down to a byte,
    // 300 would become 44 and -1 would become 255.
    const struct
    {
        const char* colour;
        bool accepted;
    } cases[] = {{"[255, 128, 0, 255]", true}, {"[1, 0.5, 0, 1]", false}, {"[0, 0, 300, 255]", false},
                 {"[0, -1, 0, 255]", false}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.colour);
        // The same colour goes to all three vertices, so the list matches the vertex count and
        // only the values can be at fault.
        const std::string colour = test.colour;
        const std::string json = R"({"objects": [{"localIdentifier": 5, "classID": 43, "className": "Mesh",
            "version": 8, "mesh": {"name": "tinted", "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]],
            "colors": [)" + colour + ", " + colour + ", " + colour + R"(],
            "subMeshes": [{"indices": [0, 1, 2], "topology": 0}]}}]})";
        DataDescription description;
        std::string error;
        EXPECT_EQ(test.accepted, ParseDataDescription(json, description, error)) << error;
        if (!test.accepted)
            EXPECT_NE(error.find("\"colors\" holds a value that is not a byte from 0 to 255"), std::string::npos)
                << error;
    }
}

// Through the writer: the mesh read back holds the generated vertices, bounds and sub-meshes, and the
// same description gives the same bytes.
TEST(MeshGenerator, GeneratedMeshesAreWrittenAsMeshesAndAlwaysTheSame)
{
    RegisterDataWriterTestTypes();
    // Created before anything is parsed or written, so the check for an empty log at the end
    // covers the whole test.
    LogCapture log;
    const std::string json = R"({"objects": [{"localIdentifier": 5, "classID": 43, "className": "Mesh", "version": 8,
        "mesh": {"name": "post", "generate": {"kind": "merge", "uv1": true, "parts": [
          {"generate": {"kind": "cylinder", "radius": 0.1, "height": 2, "segments": 12}, "position": [0, 1, 0]},
          {"generate": {"kind": "box", "size": [0.6, 0.4, 0.05], "bevel": 0.01}, "position": [0, 1.8, 0.1],
           "color": [200, 40, 40, 255], "subMesh": 1}]}}}]})";
    dynamic_array<uint8_t> first(kMemSerialization), second(kMemSerialization);
    // Parsing is repeated as well as writing, so a difference arising in either step would show in
    // the bytes.
    for (dynamic_array<uint8_t>* bytes : {&first, &second})
    {
        DataDescription description;
        std::string error;
        ASSERT_TRUE(ParseDataDescription(json, description, error)) << error;
        ASSERT_TRUE(WriteDataDescription(description, *bytes, error)) << error;
    }
    // The sizes must be equal first: std::equal reads as many bytes from the second buffer as the
    // first one holds.
    ASSERT_EQ(first.size(), second.size());
    EXPECT_TRUE(std::equal(first.begin(), first.end(), second.begin()));

    LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
    MemoryCacheReader* cacher = PLIMO_NEW(MemoryCacheReader, kMemSerialization)(first);
    ASSERT_EQ(file->OpenWithCacher(cacher, nullptr, 0, 0, -1), kSerializedFileOpenSucceeded);
    auto* mesh = static_cast<Mesh*>(Object::CreateObjectOfType(Mesh::GetClassTypeRecord(), 0, kMemBaseObject));
    bool found = false;
    EXPECT_TRUE(file->ReadObject(5, 0, false, nullptr, &found, *mesh));
    EXPECT_TRUE(found);
    EXPECT_STREQ(mesh->GetName(), "post");
    EXPECT_EQ(mesh->GetSubMeshCount(), 2);
    const AABB& bounds = mesh->GetBounds();
    // The cylinder, 2 high and centred at y = 1, spans 0 to 2, and the box from 1.6 to 2.0 lies
    // within that, giving a centre of 1 and an extent of 1. Along x the box is the wider part:
    // half of 0.6 is 0.3, against a radius of 0.1.
    EXPECT_NEAR(bounds.m_Center.y, 1.0f, 1e-5f);
    EXPECT_NEAR(bounds.m_Extent.y, 1.0f, 1e-5f);
    EXPECT_NEAR(bounds.m_Extent.x, 0.3f, 1e-5f);
    // One bit for each vertex channel. Only the box part has a colour, yet the merged mesh must
    // carry the colour channel as a whole.
    const uint32_t channels = mesh->GetGeometry().vertexData.GetChannelMask();
    for (int channel : {kVertexChannelPosition, kVertexChannelNormal, kVertexChannelTexCoord0,
                        kVertexChannelTexCoord1, kVertexChannelTangent, kVertexChannelColor})
        EXPECT_NE(channels & (1u << channel), 0u) << channel;
    Object::DestroyAndFree(mesh);
    file->Release();

    // The README's example of every kind.
    std::ifstream example(std::string(PLIMO_DATAWRITER_EXAMPLES) + "/generated-meshes.json");
    std::stringstream text;
    text << example.rdbuf();
    DataDescription description;
    std::string error;
    ASSERT_TRUE(ParseDataDescription(text.str(), description, error)) << error;
    // A count kept by hand: adding an object to the example file means changing it here.
    EXPECT_EQ(description.objects.size(), 10u);
    dynamic_array<uint8_t> bytes(kMemSerialization);
    EXPECT_TRUE(WriteDataDescription(description, bytes, error)) << error;
    EXPECT_TRUE(log.Entries().empty());
}

// A description that fails leaves no output beside it: neither a part written nor an earlier run's file.
TEST(MeshGenerator, AFailedDescriptionLeavesNoOutputFile)
{
    RegisterDataWriterTestTypes();
    // A writable array, because mkdtemp replaces the X characters in place with the name it
    // picked.
    char folder[] = "/tmp/plimo-generated-mesh-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string input = std::string(folder) + "/props.json", output = std::string(folder) + "/props";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // writer opens the file.
    std::ofstream(input) << R"({"objects": [{"localIdentifier": 3, "classID": 43, "className": "Mesh", "version": 8,
        "mesh": {"generate": {"kind": "box", "size": [1, 1, 1]}}}]})";
    std::string error;
    ASSERT_TRUE(WriteSerializedFileFromDescription(input, output, error)) << error;
    // Shows that the first run did leave a file; without that, its absence after the second run
    // would prove nothing.
    EXPECT_EQ(access(output.c_str(), F_OK), 0);
    // Opening the same path again empties it, so the failing description takes the place of the
    // good one while the earlier output still stands.
    std::ofstream(input) << R"({"objects": [{"localIdentifier": 3, "classID": 43, "className": "Mesh", "version": 8,
        "mesh": {"generate": {"kind": "cylinder", "radius": -0.5}}}]})";
    EXPECT_FALSE(WriteSerializedFileFromDescription(input, output, error));
    // Compared as a whole, so the wording, the limits and the printed value are all fixed by this
    // line.
    EXPECT_EQ(error, "object 3: \"mesh.generate.radius\" must be above 0 and at most 1e+06 (it is -0.5)");
    EXPECT_NE(access(output.c_str(), F_OK), 0);
    // The other name that must not remain is the output's own with ".part" added.
    EXPECT_NE(access((output + ".part").c_str(), F_OK), 0);
    // rmdir removes only an empty folder, so the input has to go first.
    unlink(input.c_str());
    rmdir(folder);
}
