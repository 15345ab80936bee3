#include "Tools/DataWriter/DataDescription.h"
#include "Tools/DataWriter/Tests/DataWriterTestTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
std::string ShadowVector(const char* name, float x, float y, float z)
{
    char text[256];
    std::snprintf(text, sizeof(text),
                  R"({"name": "%s", "type": "Vector3f", "fields": [{"name": "x", "type": "float"}, {"name": "y", "type": "float"}, {"name": "z", "type": "float"}], "value": {"x": %g, "y": %g, "z": %g}})",
                  name, x, y, z);
    return text;
}

std::string ShadowReference(const char* name, int64_t id)
{
    return std::string(R"({"name": ")") + name + R"(", "type": "PPtr<Object>", "value": {"fileID": 0, "pathID": )" +
           std::to_string(id) + "}}";
}

std::string ShadowNumber(const char* name, const char* type, double value)
{
    char text[128];
    std::snprintf(text, sizeof(text), R"({"name": "%s", "type": "%s", "value": %g})", name, type, value);
    return text;
}

// A game object on a layer with its transform at a place, turned by a quaternion.
std::string ShadowObject(int64_t id, int layer, float x, float y, float z, const float rotation[4])
{
    char turn[512];
    std::snprintf(turn, sizeof(turn),
                  R"({"name": "m_LocalRotation", "type": "Quaternionf", "fields": [{"name": "x", "type": "float"}, {"name": "y", "type": "float"}, {"name": "z", "type": "float"}, {"name": "w", "type": "float"}], "value": {"x": %g, "y": %g, "z": %g, "w": %g}})",
                  rotation[0], rotation[1], rotation[2], rotation[3]);
    return R"({"localIdentifier": )" + std::to_string(id) + R"(, "classID": 1, "className": "GameObject", "fields": [)" +
           ShadowNumber("m_Layer", "unsigned int", layer) + ", " + ShadowNumber("m_IsActive", "bool", 1) + "]},\n" +
           R"({"localIdentifier": )" + std::to_string(id + 1) + R"(, "classID": 4, "className": "Transform", "fields": [)" +
           ShadowReference("m_GameObject", id) + ", " + turn + ", " + ShadowVector("m_LocalPosition", x, y, z) + ", " +
           ShadowVector("m_LocalScale", 1, 1, 1) + ", " + ShadowReference("m_Father", 0) + "]}";
}

const float kUnturned[4] = {0, 0, 0, 1};
// Turned a quarter round the up axis and then pitched down by 45 degrees: the light shines along
// (1, -1, 0) / sqrt(2), so shadows fall on the +x side of what stands in its way.
const float kLightTurn[4] = {0.2705981f, 0.6532815f, -0.2705981f, 0.6532815f};

enum class Wall
{
    kBox,
    kMesh,
};

struct ShadowScene
{
    float wallHeight = 2;
    int wallLayer = 11;
    Wall wall = Wall::kBox;
    bool light = true;
    bool cellsField = true;
    std::string bakeKeys;
    std::string extra;
};

ShadowScene Walled(float height, int layer = 11, Wall wall = Wall::kBox)
{
    ShadowScene scene;
    scene.wallHeight = height;
    scene.wallLayer = layer;
    scene.wall = wall;
    return scene;
}

// A wall 1 unit thick across x = 0 (z from -4 to 4) standing on y = 0, the light, and a map of 1-unit cells
// from x = -5 to 10 over three rows, sampled 0.1 above the ground.
std::string ShadowSceneJson(const ShadowScene& scene)
{
    std::string objects = R"({"localIdentifier": 1, "classID": 115, "className": "MonoScript", "fields": [{"name": "m_ClassName", "type": "string", "value": "ShadowLight"}]},
{"localIdentifier": 2, "classID": 115, "className": "MonoScript", "fields": [{"name": "m_ClassName", "type": "string", "value": "ShadowMap"}]},
)";
    objects += ShadowObject(10, scene.wallLayer, 0, scene.wallHeight / 2, 0, kUnturned) + ",\n";
    if (scene.wall == Wall::kBox)
        objects += R"({"localIdentifier": 12, "classID": 65, "className": "BoxCollider", "fields": [)" + ShadowReference("m_GameObject", 10) +
                   ", " + ShadowNumber("m_Enabled", "bool", 1) + ", " + ShadowVector("m_Size", 1, scene.wallHeight, 8) + ", " +
                   ShadowVector("m_Center", 0, 0, 0) + "]}";
    else
    {
        char mesh[160];
        std::snprintf(mesh, sizeof(mesh), R"({"generate": {"kind": "box", "size": [1, %g, 8]}})", scene.wallHeight);
        objects += R"({"localIdentifier": 13, "classID": 43, "className": "Mesh", "version": 8, "mesh": )" + std::string(mesh) +
                   "},\n" + R"({"localIdentifier": 12, "classID": 64, "className": "MeshCollider", "fields": [)" +
                   ShadowReference("m_GameObject", 10) + ", " + ShadowNumber("m_Enabled", "bool", 1) + ", " +
                   ShadowReference("m_Mesh", 13) + "]}";
    }
    if (scene.light)
        objects += ",\n" + ShadowObject(20, 0, 0, 10, 0, kLightTurn) + ",\n" +
                   R"({"localIdentifier": 22, "classID": 114, "className": "MonoBehaviour", "fields": [)" + ShadowReference("m_GameObject", 20) +
                   ", " + ShadowReference("m_Script", 1) + ", " + ShadowNumber("shadowDistance", "float", 1) + ", " +
                   ShadowReference("shadowMap", 32) + "]}";
    objects += ",\n" + ShadowObject(30, 0, -5, 0, -1, kUnturned) + ",\n" +
               R"({"localIdentifier": 32, "classID": 114, "className": "MonoBehaviour", "fields": [)" + ShadowReference("m_GameObject", 30) +
               ", " + ShadowReference("m_Script", 2) + ", " + ShadowNumber("cellSize", "float", 1) + ", " +
               ShadowNumber("width", "int", 16) + ", " + ShadowNumber("height", "int", 3) + ", " +
               ShadowNumber("sampleHeight", "float", 0.1) +
               (scene.cellsField ? R"(, {"name": "cells", "type": "vector", "element": {"type": "int"}, "value": []})" : "") +
               R"(], "bakeShadows": {)" + scene.bakeKeys + "}}" + scene.extra;
    return R"({"objects": [)" + objects + "\n]}";
}

// The baked cells of the map, row by row from z = -1, each row's cells from x = -5 as '#' in shadow and '.' lit.
std::string BakedCells(const ShadowScene& scene)
{
    RegisterDataWriterTestTypes();
    DataDescription description;
    std::string error;
    EXPECT_TRUE(ParseDataDescription(ShadowSceneJson(scene), description, error)) << error;
    std::string rows;
    for (const DescribedObject& object : description.objects)
        if (object.localIdentifier == 32)
            for (const DescribedField& field : object.fields)
                if (field.name == "cells")
                    for (size_t i = 0; i < field.children.size(); ++i)
                        rows += std::string(field.children[i].integer != 0 ? "#" : ".") + (i % 16 == 15 ? "|" : "");
    return rows;
}
} // namespace

// Cells behind the wall, seen from the light, are in shadow: the ray from each cell centre towards the light
// meets it. The cell inside the wall starts its ray inside and is lit, as the engine's casts leave it.
TEST(ShadowMapBaker, CellsTheWallHidesFromTheLightAreInShadow)
{
    const struct
    {
        const char* name;
        ShadowScene scene;
        const char* row;
    } cases[] = {
        // From x = 1 and 2 the way up to the light passes under the wall's top at 2; from 3 it passes over.
        {"a box collider", Walled(2), "......##........"},
        {"the same wall as a mesh collider", Walled(2, 11, Wall::kMesh), "......##........"},
        // A wall of 40 hides everything behind it that a ray of 10 units reaches: up to x = 7.
        {"a tall wall, as far as ten units reach", Walled(40), "......#######..."},
        {"a wall on another layer", Walled(2, 0), "................"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        const std::string row = std::string(test.row) + "|";
        EXPECT_EQ(BakedCells(test.scene), row + row + row);
    }
    // The same description written twice gives the same bytes.
    dynamic_array<uint8_t> written[2] = {dynamic_array<uint8_t>(kMemSerialization), dynamic_array<uint8_t>(kMemSerialization)};
    for (dynamic_array<uint8_t>& bytes : written)
    {
        DataDescription description;
        std::string error;
        ASSERT_TRUE(ParseDataDescription(ShadowSceneJson(Walled(2, 11, Wall::kMesh)), description, error)) << error;
        ASSERT_TRUE(WriteDataDescription(description, bytes, error)) << error;
    }
    EXPECT_TRUE(written[0].size() == written[1].size() && std::equal(written[0].begin(), written[0].end(), written[1].begin()));
}

TEST(ShadowMapBaker, BadBakesNameTheMapAndTheKey)
{
    RegisterDataWriterTestTypes();
    ShadowScene noLight;
    noLight.light = false;
    ShadowScene noCells;
    noCells.cellsField = false;
    ShadowScene strayKey;
    strayKey.bakeKeys = R"("rayLength": 20)";
    ShadowScene sphere;
    sphere.extra = ",\n" + std::string(R"({"localIdentifier": 14, "classID": 135, "className": "SphereCollider", "fields": [)") +
                   ShadowReference("m_GameObject", 10) + ", " + ShadowNumber("m_Enabled", "bool", 1) + "]}";
    const struct
    {
        const ShadowScene& scene;
        const char* message;
    } cases[] = {
        {noLight, "object 32: \"bakeShadows\" needs a ShadowLight in the file to bake against"},
        {noCells, "object 32: \"bakeShadows\" needs the map's \"cells\" field"},
        {strayKey, "object 32: \"bakeShadows.rayLength\" is not a key"},
        {sphere, "object 32: \"bakeShadows\" meets the SphereCollider 14 on layer 11"},
    };
    for (const auto& test : cases)
    {
        DataDescription description;
        std::string error;
        EXPECT_FALSE(ParseDataDescription(ShadowSceneJson(test.scene), description, error));
        EXPECT_NE(error.find(test.message), std::string::npos) << error;
    }
}
