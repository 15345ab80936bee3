/*
 * Reads the sample's default resource description as plain JSON and checks the geometry of three
 * meshes in it, without going through the data writer. One helper measures how far a mesh's face
 * planes lie from a chosen point, and the test turns that distance into a statement about
 * enclosure and winding.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace
{
// The nearest any face plane of the mesh description's triangles comes to the centre, negative when a
// face turns towards it.
double NearestFacePlane(const rapidjson::Value& mesh, const double centre[3])
{
    const rapidjson::Value& vertices = mesh["vertices"];
    const rapidjson::Value& indices = mesh["subMeshes"][0]["indices"];
    double nearest = 1e9;
    for (rapidjson::SizeType i = 0; i + 2 < indices.Size(); i += 3)
    {
        double p[3][3];
        // Moving the centre to the origin makes the distance to the plane simply n dot p0 over the
        // length of n.
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 3; ++c)
                p[k][c] = vertices[indices[i + k].GetUint()][c].GetDouble() - centre[c];
        const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        const double v[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        // u x v follows the winding, so reversing a triangle's corners flips the sign of its
        // distance.
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        const double distance = (n[0] * p[0][0] + n[1] * p[0][1] + n[2] * p[0][2]) / length;
        nearest = std::min(nearest, distance);
    }
    return nearest;
}
} // namespace

// The light volumes: both spheres enclose the unit sphere with outward faces, and the spot's pyramid has
// its apex at the origin and its square base over -1..1 at z = 1.
TEST(DataWriterSample, TheLightVolumeMeshesEncloseTheirLights)
{
    std::ifstream in(std::string(PLIMO_SAMPLE_DESCRIPTIONS) + "/plimo default resources.json");
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document document;
    document.Parse(text.str().c_str());
    ASSERT_FALSE(document.HasParseError());
    std::map<int64_t, const rapidjson::Value*> meshes;
    // The map points into the document, so the document has to outlive it.
    for (const rapidjson::Value& object : document["objects"].GetArray())
        if (object.HasMember("mesh"))
            meshes[object["localIdentifier"].GetInt64()] = &object["mesh"];
    ASSERT_EQ(meshes.count(10211), 1u);
    ASSERT_EQ(meshes.count(10212), 1u);
    ASSERT_EQ(meshes.count(10213), 1u);
    const double origin[3] = {0, 0, 0};
    // A flat face dips below its corners, so the planes, not the vertices, must stay 1 or more
    // from the centre.
    EXPECT_GE(NearestFacePlane(*meshes[10211], origin), 1.0);
    EXPECT_GE(NearestFacePlane(*meshes[10212], origin), 1.0);
    EXPECT_GT((*meshes[10211])["vertices"].Size(), (*meshes[10212])["vertices"].Size());
    const rapidjson::Value& pyramid = (*meshes[10213])["vertices"];
    double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
    for (const rapidjson::Value& vertex : pyramid.GetArray())
        for (int c = 0; c < 3; ++c)
        {
            lo[c] = std::min(lo[c], vertex[c].GetDouble());
            hi[c] = std::max(hi[c], vertex[c].GetDouble());
        }
    EXPECT_EQ(lo[0], -1.0);
    EXPECT_EQ(hi[0], 1.0);
    EXPECT_EQ(lo[1], -1.0);
    EXPECT_EQ(hi[1], 1.0);
    EXPECT_EQ(lo[2], 0.0);
    EXPECT_EQ(hi[2], 1.0);
    // The apex is at the origin, which lies on the side planes and would measure 0. From 0.75 up
    // the axis the base is 0.25 away and the sides 0.75 / sqrt(2), about 0.53.
    const double inside[3] = {0, 0, 0.75};
    EXPECT_GT(NearestFacePlane(*meshes[10213], inside), 0.0);
}
