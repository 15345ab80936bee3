/*
 * Builds scene descriptions as JSON text, has the data writer bake navigation into them, and asks
 * the result where an agent can walk. The helpers return JSON pieces that BakedScene joins into a
 * ground, a wall and a surface. BakedNavigation parses and writes that text, reads object 900 back
 * out of the written bytes and loads its tiles into a store for queries. Baking takes place while
 * the description is parsed, so the tests of refused bakes stop at ParseDataDescription and look
 * at its error text. Objects are tied together by number, so the identifiers used in one helper
 * must fit those in the others.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Navigation/Data/NavMeshData.h"
#include "Runtime/Navigation/Query/NavMeshQuery.h"
#include "Runtime/Navigation/Store/NavMesh.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Tools/DataWriter/DataDescription.h"
#include "Tools/DataWriter/Tests/DataWriterTestTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::string Vector3Field(const char* name, float x, float y, float z)
{
    // snprintf cuts whatever passes 255 characters, which would leave broken JSON. The fixed text
    // takes about 170 of them, so some 80 remain for the name and the three numbers.
    char text[256];
    std::snprintf(text, sizeof(text),
                  R"({"name": "%s", "type": "Vector3f", "fields": [{"name": "x", "type": "float"}, {"name": "y", "type": "float"}, {"name": "z", "type": "float"}], "value": {"x": %g, "y": %g, "z": %g}})",
                  name, x, y, z);
    return text;
}

std::string Reference(const char* name, const char* type, int64_t id)
{
    // A fileID of 0 means the same file, and an id of 0 makes the reference null, as for a
    // transform without a parent.
    return std::string(R"({"name": ")") + name + R"(", "type": "PPtr<)" + type + R"(>", "value": {"fileID": 0, "pathID": )" +
           std::to_string(id) + "}}";
}

std::string Int(const char* name, int64_t value, const char* type = "int")
{
    // The type changes just the declared field type. The value is written as a plain number even
    // for a bool or a UInt8.
    return std::string(R"({"name": ")") + name + R"(", "type": ")" + type + R"(", "value": )" + std::to_string(value) + "}";
}

// A game object with a transform at a position (and a parent), on a layer.
std::string SceneObject(int64_t id, const char* name, float x, float y, float z, int layer = 0, bool active = true,
                        int64_t father = 0)
{
    // Uses two identifiers, id for the game object and id + 1 for its transform. The father is
    // therefore a transform's identifier: a child of object 30 passes 31.
    return R"({"localIdentifier": )" + std::to_string(id) + R"(, "classID": 1, "className": "GameObject", "fields": [)" +
           Int("m_Layer", layer, "unsigned int") + R"(, {"name": "m_Name", "type": "string", "value": ")" + name +
           R"("}, )" + Int("m_IsActive", active ? 1 : 0, "bool") + "]},\n" + R"({"localIdentifier": )" +
           std::to_string(id + 1) + R"(, "classID": 4, "className": "Transform", "fields": [)" +
           Reference("m_GameObject", "GameObject", id) +
           R"(, {"name": "m_LocalRotation", "type": "Quaternionf", "fields": [{"name": "x", "type": "float"}, {"name": "y", "type": "float"}, {"name": "z", "type": "float"}, {"name": "w", "type": "float"}], "value": {"x": 0, "y": 0, "z": 0, "w": 1}}, )" +
           Vector3Field("m_LocalPosition", x, y, z) + ", " + Vector3Field("m_LocalScale", 1, 1, 1) + ", " +
           Reference("m_Father", "Transform", father) + "]}";
}

// A shown mesh (render geometry) and a box collider of the same size on the object.
std::string ShownBox(int64_t gameObject, int64_t first, float sx, float sy, float sz)
{
    // Takes four identifiers in a row from first: mesh, filter, renderer and collider, so 12 uses
    // up 12 to 15. The render mesh and the collider describe the same box, which lets a test
    // expect the same obstacle from either geometry source.
    char mesh[256];
    std::snprintf(mesh, sizeof(mesh), R"({"generate": {"kind": "box", "size": [%g, %g, %g]}})", sx, sy, sz);
    return R"({"localIdentifier": )" + std::to_string(first) + R"(, "classID": 43, "className": "Mesh", "version": 8, "mesh": )" +
           mesh + "},\n" + R"({"localIdentifier": )" + std::to_string(first + 1) +
           R"(, "classID": 33, "className": "MeshFilter", "fields": [)" + Reference("m_GameObject", "GameObject", gameObject) +
           ", " + Reference("m_Mesh", "Mesh", first) + "]},\n" + R"({"localIdentifier": )" + std::to_string(first + 2) +
           R"(, "classID": 23, "className": "MeshRenderer", "fields": [)" + Reference("m_GameObject", "GameObject", gameObject) +
           ", " + Int("m_Enabled", 1, "bool") + "]},\n" + R"({"localIdentifier": )" + std::to_string(first + 3) +
           R"(, "classID": 65, "className": "BoxCollider", "fields": [)" + Reference("m_GameObject", "GameObject", gameObject) +
           ", " + Int("m_Enabled", 1, "bool") + ", " + Vector3Field("m_Size", sx, sy, sz) + ", " +
           Vector3Field("m_Center", 0, 0, 0) + "]}";
}

std::string Script(int64_t id, const char* className)
{
    // A behaviour says what it is through its m_Script reference to one of these, so the class
    // name here decides how the object numbered id is understood.
    return R"({"localIdentifier": )" + std::to_string(id) +
           R"(, "classID": 115, "className": "MonoScript", "fields": [{"name": "m_ClassName", "type": "string", "value": ")" +
           className + R"("}]})";
}

// Ground 20 x 20 with its top at y = 0, a wall across x = 0 from z = -4 to 4, and a surface; extra objects
// and surface fields from the case.
std::string BakedScene(const std::string& surfaceFields, const std::string& extra = "", int wallLayer = 0)
{
    // Identifiers in use are 1 to 3 for the scripts, 10 to 15 for the ground, 20 to 25 for the
    // wall, 30 to 32 for the level and its surface, and 900 for the baked data; extra objects need
    // others. Both strings are spliced in as they are, so surfaceFields starts with a comma after
    // the m_Script field and extra with a comma after the surface. The wall is centred at y = 1
    // and 2 high, so it stands on the ground's top, and it reaches from x = -0.5 to 0.5.
    return R"({"objects": [)" + Script(1, "NavMeshSurface") + ",\n" + Script(2, "NavMeshModifier") + ",\n" +
           Script(3, "NavMeshModifierVolume") + ",\n" + SceneObject(10, "Ground", 0, -0.5f, 0) + ",\n" +
           ShownBox(10, 12, 20, 1, 20) + ",\n" + SceneObject(20, "Wall", 0, 1, 0, wallLayer) + ",\n" +
           ShownBox(20, 22, 1, 2, 8) + ",\n" + SceneObject(30, "Level", 0, 0, 0) + ",\n" +
           R"({"localIdentifier": 32, "classID": 114, "className": "MonoBehaviour", "fields": [)" +
           Reference("m_GameObject", "GameObject", 30) + ", " + Int("m_Enabled", 1, "UInt8") + ", " +
           Reference("m_Script", "MonoScript", 1) + surfaceFields + ", " + Reference("bakedData", "NavMeshData", 0) +
           R"(], "bake": {"localIdentifier": 900, "agentRadius": 0.3}})" + extra + "\n]}";
}

// The written file's baked data in a store, with a query over it.
class BakedNavigation
{
public:
    explicit BakedNavigation(const std::string& json)
    {
        // The object types must be registered before the text is parsed and before a NavMeshData
        // is created below.
        RegisterDataWriterTestTypes();
        DataDescription description;
        EXPECT_TRUE(ParseDataDescription(json, description, m_Error)) << m_Error;
        dynamic_array<uint8_t> bytes(kMemSerialization);
        EXPECT_TRUE(WriteDataDescription(description, bytes, m_Error)) << m_Error;
        // Kept so that two bakes of one scene can be compared over the whole file, not just over
        // the navigation data.
        m_Bytes.assign(bytes.begin(), bytes.end());
        // The scene text leaves bakedData null, so a value other than 0 here was put in by the
        // bake during parsing. It stays 0 when there is no surface numbered 32.
        for (const DescribedObject& object : description.objects)
            if (object.localIdentifier == 32)
                for (const DescribedField& field : object.fields)
                    if (field.name == "bakedData")
                        m_BakedData = field.pathID;
        LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
        MemoryCacheReader* cacher = PLIMO_NEW(MemoryCacheReader, kMemSerialization)(bytes);
        EXPECT_EQ(file->OpenWithCacher(cacher, nullptr, 0, 0, -1), kSerializedFileOpenSucceeded);
        // Made apart from the file and filled from object 900, so it can be used after the file is
        // released and is freed by the destructor.
        m_Data = static_cast<NavMeshData*>(
            Object::CreateObjectOfType(NavMeshData::GetClassTypeRecord(), 0, kMemBaseObject));
        bool found = false;
        // Both the return value and the found flag have to be true.
        EXPECT_TRUE(file->ReadObject(900, 0, false, nullptr, &found, *m_Data) && found);
        file->Release();
        // The surface comes first because each tile is added under the number it returns.
        const int32_t surface = m_Store.AddSurface(int(m_Data->GetNavMeshTiles().size()), m_Data->GetBuildSettings(),
                                                   m_Data->GetPosition(), m_Data->GetRotation());
        for (const NavMeshTileData& tile : m_Data->GetNavMeshTiles())
        {
            // The tile bytes are copied into storage of this object. When m_Tiles grows, its inner
            // vectors are moved and keep their buffers, so addresses already given to AddTile stay
            // valid.
            m_Tiles.emplace_back(tile.m_MeshData.begin(), tile.m_MeshData.end());
            NavMeshPolyRef ref = 0;
            EXPECT_EQ(m_Store.AddTile(m_Tiles.back().data(), int32_t(m_Tiles.back().size()), 0, surface, &ref),
                      kNavMeshSuccess);
        }
        m_Query = std::make_unique<NavMeshQuery>(&m_Store, 2048);
    }
    ~BakedNavigation()
    {
        // The query points at m_Store and is dropped before anything it could look at.
        m_Query.reset();
        Object::DestroyAndFree(m_Data);
    }

    NavMeshPolyRef Nearest(Vector3f at, Vector3f extents, int32_t mask = -1) const
    {
        // Stays 0 when no polygon lies within the extents, and the tests read 0 as no ground
        // there. The mask has one bit per area: ~(1 << 3) accepts every area but 3.
        NavMeshPolyRef ref = 0;
        Vector3f point;
        m_Query->FindNearestPoly(at, extents, QueryFilter(mask, -1), &ref, &point);
        return ref;
    }
    // The path's corners from a to b; empty when there is no whole path.
    std::vector<Vector3f> Corners(Vector3f a, Vector3f b) const
    {
        // The search runs in a fixed order: start, step, finish, then copy the polygons out. The
        // corners are worked out from those polygons afterwards.
        const QueryFilter filter(-1, -1);
        const NavMeshPolyRef start = Nearest(a, Vector3f(1, 1, 1)), end = Nearest(b, Vector3f(1, 1, 1));
        // Either end lying off the baked ground already means there is no path.
        if (start == 0 || end == 0 || NavMeshStatusFailed(m_Query->StartFindPath(start, end, a, b, filter)))
            return {};
        m_Query->StepFindPath(100000, nullptr);
        int count = 0;
        const NavMeshStatus finished = m_Query->FinishFindPath(&count);
        // Holds at least one element, so data() points at real storage even when the search found
        // nothing.
        std::vector<NavMeshPolyRef> path(size_t(std::max(count, 1)));
        m_Query->CopyFoundPath(path.data(), &count, count);
        // A search that can't reach the goal may still return the way to the nearest place, so the
        // partial flag and the last polygon are both checked. The count is tested before it is
        // used as an index, because count - 1 would wrap round at 0.
        if ((finished & kNavMeshPartialResult) != 0 || count == 0 || path[size_t(count) - 1] != end)
            return {};
        // Room for 64 corners, the same limit as passed to FindCorners; the vector is then cut to
        // the number found.
        std::vector<Vector3f> corners(64);
        std::vector<uint8_t> flags(64);
        std::vector<NavMeshPolyRef> refs(64);
        int cornerCount = 0;
        m_Query->FindCorners(a, b, path.data(), count, corners.data(), flags.data(), refs.data(), &cornerCount, 64);
        corners.resize(size_t(cornerCount));
        return corners;
    }
    // Whether a straight walk from a to b meets a wall.
    bool StraightWalkBlocked(Vector3f a, Vector3f b) const
    {
        // The hit's t is the part of the way from a to b that was walked: 0.5 means a wall
        // halfway, and below 1 means b was not reached. The zeroed hit starts as blocked. The null
        // path and the 0 ask for no list of visited polygons.
        NavMeshQuery::RayHit hit{};
        int visited = 0;
        m_Query->Raycast(Nearest(a, Vector3f(1, 1, 1)), a, b, QueryFilter(-1, -1), hit, nullptr, &visited, 0);
        return hit.t < 1;
    }

    std::string m_Error;
    std::vector<uint8_t> m_Bytes;
    int64_t m_BakedData = 0;
    // Owned by this object. The unique_ptr member rules out copying, so the data is freed once and
    // the query's pointer to m_Store stays right.
    NavMeshData* m_Data = nullptr;

private:
    NavMesh m_Store;
    std::vector<std::vector<uint8_t>> m_Tiles;
    std::unique_ptr<NavMeshQuery> m_Query;
};

bool GoesAroundTheWall(const std::vector<Vector3f>& corners)
{
    // The wall ends at z = -4 and 4, so a corner beyond either has gone round it. The paths tested
    // start and end at z = 0, so their own ends can't satisfy this.
    for (const Vector3f& corner : corners)
        if (std::fabs(corner.z) > 4)
            return true;
    return false;
}
} // namespace

// The scene's own geometry baked: a path from one side of the wall to the other goes round its end, the
// straight walk through it is blocked and there is no ground under it; the same scene bakes the same bytes.
TEST(NavigationBaker, BakedDataGoesAroundTheObstacleAndNotThroughIt)
{
    // The boxes are the same as render meshes and as colliders, so both sources must give the same
    // answers.
    for (int geometrySource : {0, 1})
    {
        SCOPED_TRACE(geometrySource);
        const std::string json = BakedScene(", " + Int("geometrySource", geometrySource));
        const BakedNavigation baked(json);
        EXPECT_EQ(baked.m_BakedData, 900);
        EXPECT_FALSE(baked.m_Data->GetNavMeshTiles().empty());
        // The data takes the name of the game object that carries the surface, object 30.
        EXPECT_STREQ(baked.m_Data->GetName(), "Level");
        const Vector3f west(-4, 0, 0), east(4, 0, 0);
        const std::vector<Vector3f> corners = baked.Corners(west, east);
        // A straight path has just its two ends, so at least one turn makes three. The assertion
        // also guards the back() below.
        ASSERT_GE(corners.size(), 3u);
        EXPECT_TRUE(GoesAroundTheWall(corners));
        EXPECT_NEAR(corners.back().x, 4, 0.3);
        EXPECT_TRUE(baked.StraightWalkBlocked(west, east));
        // The wall's half width of 0.5 and the agent's radius of 0.3 clear the ground to about x =
        // 0.8 on both sides. The search reaches 0.2 sideways and 0.3 up, so it meets neither that
        // ground nor the wall's top at y = 2.
        EXPECT_EQ(baked.Nearest(Vector3f(0, 0, 0), Vector3f(0.2f, 0.3f, 0.2f)), 0u);
        // The walk beside the wall is clear.
        EXPECT_FALSE(baked.StraightWalkBlocked(Vector3f(-4, 0, 7), Vector3f(4, 0, 7)));
        const BakedNavigation again(json);
        EXPECT_EQ(baked.m_Bytes, again.m_Bytes);
    }
}

// What the surface gathers: a modifier leaves the wall out or gives a volume its area, layers and
// inactive objects leave things out.
TEST(NavigationBaker, ModifiersLayersAndActivityDecideWhatIsBaked)
{
    // Both points lie at z = 0, so the line between them meets the wall whenever the wall was
    // baked.
    const Vector3f west(-4, 0, 0), east(4, 0, 0);
    {
        SCOPED_TRACE("the wall excluded by a modifier");
        const BakedNavigation baked(BakedScene(
            "", ",\n" + std::string(R"({"localIdentifier": 40, "classID": 114, "className": "MonoBehaviour", "fields": [)") +
                    Reference("m_GameObject", "GameObject", 20) + ", " + Int("m_Enabled", 1, "UInt8") + ", " +
                    Reference("m_Script", "MonoScript", 2) + ", " + Int("excludeFromBuild", 1, "bool") + "]}"));
        // With the wall gone from the bake, the ground runs on unbroken beneath it.
        EXPECT_FALSE(baked.StraightWalkBlocked(west, east));
    }
    {
        SCOPED_TRACE("the wall's layer left out");
        // The wall is on layer 8 and the mask has each bit but that one.
        const BakedNavigation baked(BakedScene(", " + Int("includedLayers", ~(1 << 8)), "", 8));
        EXPECT_FALSE(baked.StraightWalkBlocked(west, east));
        // The same wall with every layer included still blocks, so it was the mask above that
        // removed it and not the layer by itself.
        const BakedNavigation included(BakedScene(", " + Int("includedLayers", -1), "", 8));
        EXPECT_TRUE(included.StraightWalkBlocked(west, east));
    }
    {
        SCOPED_TRACE("a volume of area 3");
        // The volume is centred on (5, 0, 5) and 3 wide, so it covers x and z from 3.5 to 6.5 and
        // takes in the ground's top at y = 0.
        const BakedNavigation baked(BakedScene(
            "", ",\n" + SceneObject(50, "Mud", 5, 0, 5) + ",\n" +
                    R"({"localIdentifier": 52, "classID": 114, "className": "MonoBehaviour", "fields": [)" +
                    Reference("m_GameObject", "GameObject", 50) + ", " + Int("m_Enabled", 1, "UInt8") + ", " +
                    Reference("m_Script", "MonoScript", 3) + ", " + Vector3Field("boxSize", 3, 3, 3) + ", " +
                    Vector3Field("boxCenter", 0, 0, 0) + ", " + Int("areaType", 3) + "]}"));
        // The ground in the volume is still walkable, but disappears once area 3 is masked out.
        // The third query uses that same mask outside the volume, which shows that it does not
        // reject all ground.
        EXPECT_NE(baked.Nearest(Vector3f(5, 0, 5), Vector3f(0.2f, 0.5f, 0.2f)), 0u);
        EXPECT_EQ(baked.Nearest(Vector3f(5, 0, 5), Vector3f(0.2f, 0.5f, 0.2f), ~(1 << 3)), 0u);
        EXPECT_NE(baked.Nearest(Vector3f(-5, 0, -5), Vector3f(0.2f, 0.5f, 0.2f), ~(1 << 3)), 0u);
    }
}

// A prefab kept under an inactive holder bakes what its copies will stand on only when its bake says so.
TEST(NavigationBaker, APrefabsSurfaceBakesUnderItsInactiveHolder)
{
    // Needed here because the refused scenes below are parsed without a BakedNavigation to
    // register the types.
    RegisterDataWriterTestTypes();
    // The parents run from the inactive Holder (transform 6) to the Tile (30, transform 31) and on
    // to the Ground (10). The surface sits on the Tile, between the inactive object and the
    // geometry it should gather.
    const auto scene = [](const char* bakeExtra, bool tileActive) {
        return R"({"objects": [)" + Script(1, "NavMeshSurface") + ",\n" +
               SceneObject(5, "Holder", 0, 0, 0, 0, false) + ",\n" + SceneObject(30, "Tile", 0, 0, 0, 0, tileActive, 6) +
               ",\n" + SceneObject(10, "Ground", 0, -0.5f, 0, 0, true, 31) + ",\n" + ShownBox(10, 12, 20, 1, 20) + ",\n" +
               R"({"localIdentifier": 32, "classID": 114, "className": "MonoBehaviour", "fields": [)" +
               Reference("m_GameObject", "GameObject", 30) + ", " + Int("m_Enabled", 1, "UInt8") + ", " +
               Reference("m_Script", "MonoScript", 1) + ", " + Int("collectScope", 2) + ", " +
               Reference("bakedData", "NavMeshData", 0) + R"(], "bake": {"localIdentifier": 900, "agentRadius": 0.3)" +
               bakeExtra + "}}\n]}";
    };
    const BakedNavigation baked(scene(R"(, "prefab": true)", true));
    EXPECT_NE(baked.Nearest(Vector3f(5, 0, 5), Vector3f(0.2f, 0.5f, 0.2f)), 0u);
    // The tile's own activity and the plain bake still count.
    for (const auto& [extra, active] : {std::pair{"", true}, std::pair{R"(, "prefab": true)", false}})
    {
        DataDescription description;
        std::string error;
        // One case lacks the prefab key under the inactive holder; the other has the key, but the
        // tile itself is inactive. Both leave no geometry, which is an error and not an empty
        // bake.
        EXPECT_FALSE(ParseDataDescription(scene(extra, active), description, error)) << extra << active;
        EXPECT_NE(error.find("\"bake\" finds nothing to build on"), std::string::npos) << error;
    }
}

TEST(NavigationBaker, BadBakesNameTheSurfaceAndTheKey)
{
    RegisterDataWriterTestTypes();
    const struct
    {
        std::string json;
        const char* message;
    } cases[] = {
        {BakedScene(", " + Int("collectScope", 7)), "object 32: the surface's \"collectScope\" is 0"},
        {BakedScene(", " + Int("includedLayers", 0)), "object 32: \"bake\" finds nothing to build on"},
    };
    // Messages are looked for as part of the error, so the text around them may change without
    // failing the test.
    for (const auto& test : cases)
    {
        DataDescription description;
        std::string error;
        EXPECT_FALSE(ParseDataDescription(test.json, description, error));
        EXPECT_NE(error.find(test.message), std::string::npos) << error;
    }
    std::string scene = BakedScene("");
    // Each entry swaps one piece of the valid scene's text for a faulty one. Identifier 12 is
    // already the ground's mesh, and the last entry takes away the field that the bake would fill.
    const struct
    {
        const char* from;
        const char* to;
        const char* message;
    } edits[] = {
        {R"("bake": {"localIdentifier": 900, "agentRadius": 0.3})", R"("bake": {"agentRadius": 0.3})",
         "object 32: \"bake.localIdentifier\" is required"},
        {R"("bake": {"localIdentifier": 900, "agentRadius": 0.3})", R"("bake": {"localIdentifier": 12})",
         "object 32: \"bake.localIdentifier\" is the identifier of another object"},
        {R"("bake": {"localIdentifier": 900, "agentRadius": 0.3})", R"("bake": {"localIdentifier": 900, "agentRadius": -1})",
         "object 32: \"bake.agentRadius\" must be above 0"},
        {R"("bake": {"localIdentifier": 900, "agentRadius": 0.3})", R"("bake": {"localIdentifier": 900, "radius": 1})",
         "object 32: \"bake.radius\" is not a key"},
        {R"({"name": "bakedData", "type": "PPtr<NavMeshData>", "value": {"fileID": 0, "pathID": 0}})",
         R"({"name": "other", "type": "int", "value": 0})", "object 32: \"bake\" sets the surface's \"bakedData\""},
    };
    for (const auto& edit : edits)
    {
        SCOPED_TRACE(edit.to);
        // A fresh copy for every entry, so one fault is tested at a time.
        std::string json = scene;
        const size_t at = json.find(edit.from);
        // The text to replace must match what BakedScene writes letter for letter. This stops the
        // test when the wording has moved apart.
        ASSERT_NE(at, std::string::npos);
        json.replace(at, std::strlen(edit.from), edit.to);
        DataDescription description;
        std::string error;
        EXPECT_FALSE(ParseDataDescription(json, description, error));
        EXPECT_NE(error.find(edit.message), std::string::npos) << error;
    }
}

// The README's example: a hut of generated walls on a generated plane; the way in is its door.
TEST(NavigationBaker, TheHutIsEnteredThroughItsDoor)
{
    std::ifstream example(std::string(PLIMO_DATAWRITER_EXAMPLES) + "/baked-navigation.json");
    std::stringstream text;
    text << example.rdbuf();
    const BakedNavigation baked(text.str());
    // BakedNavigation finds this through object 32 and reads object 900, so the example has to
    // keep both identifiers.
    ASSERT_EQ(baked.m_BakedData, 900);
    const std::vector<Vector3f> inside = baked.Corners(Vector3f(-5, 0, -5), Vector3f(0, 0, 0));
    ASSERT_GE(inside.size(), 2u);
    // The corners that lead in pass the door: z = -2, within 0.6 of x = 0.
    bool throughTheDoor = false;
    for (size_t i = 0; i + 1 < inside.size(); ++i)
        if (inside[i].z < -2 && inside[i + 1].z > -2)
        {
            // Finds where the leg crosses z = -2. From (-0.6, -3) to (0, 0) in x and z, t is 1/3
            // and x is -0.4, which is within the door. The leg starts below -2 and ends above it,
            // so the divisor is above 0.
            const float t = (-2 - inside[i].z) / (inside[i + 1].z - inside[i].z);
            throughTheDoor = std::fabs(inside[i].x + (inside[i + 1].x - inside[i].x) * t) < 0.6f;
        }
    EXPECT_TRUE(throughTheDoor);
    // This walk comes from the side at z = 0, where there is wall and no door.
    EXPECT_TRUE(baked.StraightWalkBlocked(Vector3f(-5, 0, 0), Vector3f(0, 0, 0)));
}

// A scene's own navigation settings bake the whole scene into their navigation data.
TEST(NavigationBaker, SceneSettingsStoreTheirOwnBakedData)
{
    // Checked on the description alone, since BakedNavigation looks for the reference on a surface
    // and here it is on the settings.
    std::string json = BakedScene("");
    // The surface's bake moves to the scene's settings.
    const std::string bake = R"(, "bake": {"localIdentifier": 900, "agentRadius": 0.3})";
    // The text removed starts with its comma, so the surface's object remains valid JSON.
    const size_t at = json.find(bake);
    ASSERT_NE(at, std::string::npos);
    json.erase(at, bake.size());
    // The last bracket closes the list of objects, so the settings are added as its last entry.
    json.insert(json.rfind(']'), R"(,
  {"localIdentifier": 950, "classID": 196, "className": "NavMeshSettings", "version": 2, "fields": [
    {"name": "m_NavMeshData", "type": "PPtr<NavMeshData>", "value": {"fileID": 0, "pathID": 0}}],
   "bake": {"localIdentifier": 900, "agentRadius": 0.3}})");
    RegisterDataWriterTestTypes();
    DataDescription description;
    std::string error;
    ASSERT_TRUE(ParseDataDescription(json, description, error)) << error;
    bool pointed = false, baked = false;
    for (const DescribedObject& object : description.objects)
    {
        // m_NavMeshData is the one field given to the settings, hence index 0. The text had it
        // null, so 900 can only come from the bake.
        if (object.localIdentifier == 950)
            pointed = object.fields[0].pathID == 900;
        baked = baked || (object.localIdentifier == 900 && object.className == "NavMeshData");
    }
    EXPECT_TRUE(pointed);
    EXPECT_TRUE(baked);
}
