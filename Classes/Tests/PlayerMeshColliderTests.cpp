/*
 * Builds extra level objects as JSON text, splices them into the sample level, runs the player on
 * it and looks for four lines in its log. The helpers nest: the vector and reference builders give
 * single fields, MeshColliderRecord gives an unfinished component, and MeshColliderObject adds a
 * game object and a transform and closes the component. Objects refer to one another by number
 * alone, so the identifiers chosen in MeshColliderObjects must not collide and must follow the
 * numbering that MeshColliderObject uses.
 */
#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Describes a vector field along with its members. The value is JSON text put in unchanged, so it
// must name the same members: x, y and z, and also w when the type is Quaternionf.
std::string MeshColliderVector(const char* name, const char* type, const std::string& value)
{
    // The list is left open here so that w can still be added; the return below closes it.
    std::string fields = "[{\"name\": \"x\", \"type\": \"float\"}, {\"name\": \"y\", \"type\": \"float\"}, "
                         "{\"name\": \"z\", \"type\": \"float\"}";
    if (std::string(type) == "Quaternionf")
        fields += ", {\"name\": \"w\", \"type\": \"float\"}";
    return std::string("{\"name\": \"") + name + "\", \"type\": \"" + type + "\", \"fields\": " + fields +
           "], \"value\": " + value + "}";
}

// A reference to an object of the same file, hence file 0; path 0 stands for no object.
std::string MeshColliderPPtr(const char* name, const char* type, int pathID)
{
    return std::string("{\"name\": \"") + name + "\", \"type\": \"" + type +
           "\", \"value\": {\"fileID\": 0, \"pathID\": " + std::to_string(pathID) + "}}";
}

// A game object (id) with its transform (id + 1) and one more component (id + 2) whose fields follow the
// game object reference; the transform's father is the transform father, 0 for none, child one child transform.
std::string MeshColliderObject(int id, const char* name, const std::string& position, const std::string& rotation,
                               const std::string& scale, int father, int child, const std::string& component)
{
    // One call uses up to three identifiers: 950 makes game object 950, transform 951 and
    // component 952. Callers therefore step by three, and a father or child is given by its
    // transform's number, not its game object's.
    const std::string self = std::to_string(id);
    std::string records =
        ",\n  {\"localIdentifier\": " + self +
        ", \"classID\": 1, \"className\": \"GameObject\", \"version\": 5, \"fields\": [{\"name\": \"m_Component\", "
        "\"type\": \"vector\", \"element\": {\"type\": \"ComponentPair\", \"fields\": [{\"name\": \"component\", "
        "\"type\": \"PPtr<Component>\"}]}, \"value\": [{\"component\": {\"fileID\": 0, \"pathID\": " +
        std::to_string(id + 1) + "}}";
    // This test and the one at the end must agree, or the component list would name an object that
    // is never written. With no component, id + 2 stays unused.
    if (!component.empty())
        records += ", {\"component\": {\"fileID\": 0, \"pathID\": " + std::to_string(id + 2) + "}}";
    records += "]}, {\"name\": \"m_Layer\", \"type\": \"unsigned int\", \"value\": 0}, {\"name\": \"m_Name\", "
               "\"type\": \"string\", \"value\": \"" +
               std::string(name) +
               "\"}, {\"name\": \"m_Tag\", \"type\": \"UInt16\", \"value\": 0}, {\"name\": \"m_IsActive\", \"type\": "
               "\"bool\", \"value\": true, \"align\": true}]}";
    std::string children = "[]";
    if (child != 0)
        children = "[{\"fileID\": 0, \"pathID\": " + std::to_string(child) + "}]";
    records += ",\n  {\"localIdentifier\": " + std::to_string(id + 1) +
               ", \"classID\": 4, \"className\": \"Transform\", \"version\": 1, \"fields\": [" +
               MeshColliderPPtr("m_GameObject", "PPtr<GameObject>", id) + ", " +
               MeshColliderVector("m_LocalRotation", "Quaternionf", rotation) + ", " +
               MeshColliderVector("m_LocalPosition", "Vector3f", position) + ", " +
               MeshColliderVector("m_LocalScale", "Vector3f", scale) +
               ", {\"name\": \"m_Children\", \"type\": \"vector\", \"element\": {\"type\": \"PPtr<Transform>\"}, "
               "\"value\": " +
               children + "}, " + MeshColliderPPtr("m_Father", "PPtr<Transform>", father) + "]}";
    // The component text arrives with its field list still open. The reference back to the game
    // object is added as the last field, and then the list and the record are closed.
    if (!component.empty())
        records += ",\n  {\"localIdentifier\": " + std::to_string(id + 2) + ", " + component + ", " +
                   MeshColliderPPtr("m_GameObject", "PPtr<GameObject>", id) + "]}";
    return records;
}

// Returns the inside of a record without its identifier and with the field list open, because
// MeshColliderObject supplies both ends. It is not valid JSON by itself.
std::string MeshColliderRecord(bool convex, int meshPathID)
{
    return "\"classID\": 64, \"className\": \"MeshCollider\", \"version\": 2, \"fields\": [" +
           std::string("{\"name\": \"m_Material\", \"type\": \"PPtr<PhysicMaterial>\", \"value\": {\"fileID\": 0, "
                       "\"pathID\": 0}}, {\"name\": \"m_IsTrigger\", \"type\": \"bool\", \"value\": false}, "
                       "{\"name\": \"m_Enabled\", \"type\": \"bool\", \"value\": true, \"align\": true}, "
                       "{\"name\": \"m_Convex\", \"type\": \"bool\", \"value\": ") +
           (convex ? "true" : "false") +
           "}, {\"name\": \"m_InflateMesh\", \"type\": \"bool\", \"value\": false, \"align\": true}, "
           "{\"name\": \"m_SkinWidth\", \"type\": \"float\", \"value\": 0.01}, " +
           MeshColliderPPtr("m_Mesh", "PPtr<Mesh>", meshPathID);
}

const char kMeshColliderIdentity[] = "{\"x\": 0, \"y\": 0, \"z\": 0, \"w\": 1}";
const char kMeshColliderUnit[] = "{\"x\": 1, \"y\": 1, \"z\": 1}";

// The sample's quad (mesh 105) as a triangle mesh, a cube as a convex one, and a non-readable quad on a child
// turned 45 degrees inside a parent scaled (1, 2, 1); then the script that casts at them.
std::string MeshColliderObjects()
{
    std::string records;
    // The three shapes stand 10 units apart along x, at 2000, 2010 and 2020, and are about one
    // unit wide, so they don't overlap.
    records += MeshColliderObject(950, "Mesh quad", "{\"x\": 2000, \"y\": 0, \"z\": 0}", kMeshColliderIdentity,
                                  kMeshColliderUnit, 0, 0, MeshColliderRecord(false, 105));
    records += MeshColliderObject(953, "Convex cube", "{\"x\": 2010, \"y\": 0, \"z\": 0}", kMeshColliderIdentity,
                                  kMeshColliderUnit, 0, 0, MeshColliderRecord(true, 990));
    // Only a game object and its transform, 957, which carries the uneven scale. Child 960 is the
    // transform of the next object, 959, and that object names 957 as its father; both ends of the
    // link have to be kept in step.
    records += MeshColliderObject(956, "Stretched parent", "{\"x\": 2020, \"y\": 0, \"z\": 0}",
                                  kMeshColliderIdentity, "{\"x\": 1, \"y\": 2, \"z\": 1}", 0, 960, "");
    // The z and w values are the sine and cosine of 22.5 degrees, half the turn about z. The
    // parent's scale then takes the child's axes (0.71, 0.71) and (-0.71, 0.71) to (0.71, 1.41)
    // and (-0.71, 1.41). Their dot product is 1.5 instead of 0, so the mesh is skewed and no scale
    // along its own axes can describe it.
    records += MeshColliderObject(959, "Turned child", "{\"x\": 0, \"y\": 0, \"z\": 0}",
                                  "{\"x\": 0, \"y\": 0, \"z\": 0.38268343, \"w\": 0.92387953}", kMeshColliderUnit, 957,
                                  0, MeshColliderRecord(false, 991));
    // Eight corners at 0.5 from the centre and 12 triangles. The top lies at y 0.5, so a ray
    // straight down from y 5 travels 4.5, the distance expected below.
    records += ",\n  {\"localIdentifier\": 990, \"classID\": 43, \"className\": \"Mesh\", \"version\": 8, \"mesh\": "
               "{\"name\": \"cube\", \"vertices\": [[-0.5, -0.5, -0.5], [0.5, -0.5, -0.5], [0.5, 0.5, -0.5], "
               "[-0.5, 0.5, -0.5], [-0.5, -0.5, 0.5], [0.5, -0.5, 0.5], [0.5, 0.5, 0.5], [-0.5, 0.5, 0.5]], "
               "\"subMeshes\": [{\"indices\": [0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4, 2, 3, 7, 2, 7, "
               "6, 1, 2, 6, 1, 6, 5, 0, 4, 7, 0, 7, 3], \"topology\": 0}]}}";
    // A quad of the same size as the cube's faces, but marked as not readable. The refusal
    // expected in the log needs this flag together with the skew from the parent.
    records += ",\n  {\"localIdentifier\": 991, \"classID\": 43, \"className\": \"Mesh\", \"version\": 8, \"mesh\": "
               "{\"name\": \"sealed quad\", \"readable\": false, \"vertices\": [[-0.5, -0.5, 0], [0.5, -0.5, 0], "
               "[0.5, 0.5, 0], [-0.5, 0.5, 0]], \"subMeshes\": [{\"indices\": [0, 2, 1, 0, 3, 2], \"topology\": 0}]}}";
    // The script asset that the caster's behaviour points to. It names a class in
    // PlimoPlayerTests.dll, which is why the test also adds that assembly to the managers file.
    records += ",\n  {\"localIdentifier\": 979, \"classID\": 115, \"className\": \"MonoScript\", \"version\": 4, "
               "\"fields\": [{\"name\": \"m_Name\", \"type\": \"string\", \"value\": \"MeshColliderRaycaster\", "
               "\"align\": true}, {\"name\": \"m_ExecutionOrder\", \"type\": \"int\", \"value\": 0}, {\"name\": "
               "\"m_ClassName\", \"type\": \"string\", \"value\": \"MeshColliderRaycaster\", \"align\": true}, "
               "{\"name\": \"m_Namespace\", \"type\": \"string\", \"value\": \"PlimoPlayerTests\", \"align\": true}, "
               "{\"name\": \"m_AssemblyName\", \"type\": \"string\", \"value\": \"PlimoPlayerTests.dll\", \"align\": "
               "true}, {\"name\": \"m_IsEditorScript\", \"type\": \"bool\", \"value\": false}]}";
    // The behaviour is passed as an open fragment too, and becomes object 982 behind game object
    // 980 and transform 981.
    records += MeshColliderObject(
        980, "Mesh caster", "{\"x\": 0, \"y\": 0, \"z\": 0}", kMeshColliderIdentity, kMeshColliderUnit, 0, 0,
        "\"classID\": 114, \"className\": \"MonoBehaviour\", \"version\": 1, \"fields\": [{\"name\": \"m_Enabled\", "
        "\"type\": \"UInt8\", \"value\": 1, \"align\": true}, " +
            MeshColliderPPtr("m_Script", "PPtr<MonoScript>", 979) +
            ", {\"name\": \"m_Name\", \"type\": \"string\", \"value\": \"\", \"align\": true}");
    return records;
}
} // namespace

// The player cooks the level's mesh colliders: a ray names the quad's source triangle and meets the convex
// cube's top, and the non-readable mesh under a skew gets no shape and says why.
TEST(PlayerMeshColliders, RaysHitCookedMeshesAndASkewedNonReadableMeshIsRefused)
{
    BundleFiles files = SampleFiles();
    std::string level = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "level0.json");
    // The last bracket closes the level's object list. Each added record starts with a comma, so
    // the new ones continue the list behind the sample's own objects.
    level.insert(level.rfind(']'), MeshColliderObjects());
    files["level0"] = Serialize(level);
    const std::string managers = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "globalgamemanagers.json");
    files["globalgamemanagers"] =
        Serialize(Replaced(managers, "\"Marrowtide.dll\"", "\"Marrowtide.dll\", \"PlimoPlayerTests.dll\""));
    const fs::path bundle = MakeBundle("PlayerMeshColliders", files, false);
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 600");
    EXPECT_EQ(run.status, 0) << run.output;
    // The quad is cooked as a triangle mesh, so its hit can name a source triangle; the convex
    // cube is cooked into a hull, and its hit reports -1 instead. The last entry is one message
    // split over two literals.
    const char* const expected[] = {
        "mesh cast quad: face 1 distance 5.000 normal (0.000, 0.000, -1.000)",
        "mesh cast cube: face -1 distance 4.500 normal (0.000, 1.000, 0.000)",
        "mesh cast skewed: none",
        ("This MeshCollider requires the mesh to be marked as readable in order to be usable with the given "
         "transform."),
    };
    for (const char* line : expected)
        EXPECT_EQ(CountOccurrences(run.output, line), 1) << line << "\n" << run.output;
}
