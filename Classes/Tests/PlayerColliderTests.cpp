/*
 * Builds level records as JSON text, adds them to the sample level and checks the lines a casting
 * script logs in the player. Small helpers write a field, an object with its transform, and the
 * fields shared by colliders; ColliderObjects joins them into a scene. The pieces are plain string
 * fragments, so each relies on the commas and open brackets its neighbours leave. Identifiers are
 * handed out by hand, three to an object.
 */
#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Writes a complete Vector3f field, layout and value together, with no comma on either side, so
// the caller puts the separators in. std::to_string gives six decimals: 0.1f becomes 0.100000.
std::string Vector(const char* name, float x, float y, float z)
{
    return std::string("{\"name\": \"") + name +
           "\", \"type\": \"Vector3f\", \"fields\": [{\"name\": \"x\", \"type\": \"float\"}, {\"name\": "
           "\"y\", "
           "\"type\": \"float\"}, {\"name\": \"z\", \"type\": \"float\"}], \"value\": {\"x\": " +
           std::to_string(x) + ", \"y\": " + std::to_string(y) + ", \"z\": " + std::to_string(z) + "}}";
}

// Three plain numbers, used alike for positions, scales and box sizes.
struct Placed
{
    float x, y, z;
};

// A game object (id), its transform (id + 1) and its collider or script (id + 2) as records of a level.
std::string LevelObject(int id, const char* name, int layer, Placed at, Placed scale, const std::string& component)
{
    // The record starts with a comma so that it can follow an existing one. The component text has
    // to end inside an open "fields" list; m_GameObject is written there as the first field, and
    // the caller adds the remaining fields and the closing "]}". Since id, id + 1 and id + 2 are
    // all taken, the next object can start at id + 3 at the earliest. The father is the null
    // reference, so local positions are also world positions.
    const std::string self = std::to_string(id);
    return ",\n  {\"localIdentifier\": " + self +
           ", \"classID\": 1, \"className\": \"GameObject\", \"version\": 5, \"fields\": [\n"
           "    {\"name\": \"m_Component\", \"type\": \"vector\", \"element\": {\"type\": \"ComponentPair\", "
           "\"fields\": [{\"name\": \"component\", \"type\": \"PPtr<Component>\"}]}, \"value\": "
           "[{\"component\": "
           "{\"fileID\": 0, \"pathID\": " +
           std::to_string(id + 1) +
           "}}, {\"component\": {\"fileID\": 0, \"pathID\": " + std::to_string(id + 2) +
           "}}]},\n    {\"name\": \"m_Layer\", \"type\": \"unsigned int\", \"value\": " +
           std::to_string(layer) + "},\n    {\"name\": \"m_Name\", \"type\": \"string\", \"value\": \"" +
           name +
           "\"},\n    {\"name\": \"m_Tag\", \"type\": \"UInt16\", \"value\": 0},\n"
           "    {\"name\": \"m_IsActive\", \"type\": \"bool\", \"value\": true, \"align\": true}]},\n"
           "  {\"localIdentifier\": " +
           std::to_string(id + 1) +
           ", \"classID\": 4, \"className\": \"Transform\", \"version\": 1, \"fields\": [\n"
           "    {\"name\": \"m_GameObject\", \"type\": \"PPtr<GameObject>\", \"value\": {\"fileID\": 0, "
           "\"pathID\": " +
           self +
           "}},\n    {\"name\": \"m_LocalRotation\", \"type\": \"Quaternionf\", \"fields\": [{\"name\": "
           "\"x\", "
           "\"type\": \"float\"}, {\"name\": \"y\", \"type\": \"float\"}, {\"name\": \"z\", \"type\": "
           "\"float\"}, "
           "{\"name\": \"w\", \"type\": \"float\"}], \"value\": {\"x\": 0, \"y\": 0, \"z\": 0, \"w\": 1}},\n "
           "   " +
           Vector("m_LocalPosition", at.x, at.y, at.z) + ",\n    " +
           Vector("m_LocalScale", scale.x, scale.y, scale.z) +
           ",\n    {\"name\": \"m_Children\", \"type\": \"vector\", \"element\": {\"type\": "
           "\"PPtr<Transform>\"}, "
           "\"value\": []},\n    {\"name\": \"m_Father\", \"type\": \"PPtr<Transform>\", \"value\": "
           "{\"fileID\": 0, "
           "\"pathID\": 0}}]},\n  {\"localIdentifier\": " +
           std::to_string(id + 2) + ", " + component +
           "\n    {\"name\": \"m_GameObject\", \"type\": "
           "\"PPtr<GameObject>\", \"value\": {\"fileID\": 0, \"pathID\": " +
           self + "}}";
}

// The collider fields every kind stores first, after the game object.
std::string ColliderBase(bool trigger)
{
    // Begins with a comma because m_GameObject stands before it, and ends without one, so each
    // collider adds its own before the next field. The material is a null reference.
    return ",\n    {\"name\": \"m_Material\", \"type\": \"PPtr<PhysicMaterial>\", \"value\": {\"fileID\": 0, "
           "\"pathID\": 0}},\n    {\"name\": \"m_IsTrigger\", \"type\": \"bool\", \"value\": " +
           std::string(trigger ? "true" : "false") +
           "},\n    {\"name\": \"m_Enabled\", \"type\": \"bool\", \"value\": true, \"align\": true}";
}

std::string Box(int id, const char* name, Placed at, Placed scale, Placed size)
{
    // The box is centred on its object, on layer 0 and solid. The "]}" at the end closes the field
    // list and the record that LevelObject left open.
    return LevelObject(id, name, 0, at, scale,
                  "\"classID\": 65, \"className\": \"BoxCollider\", \"version\": 2, \"fields\": [") +
           ColliderBase(false) + ",\n    " + Vector("m_Size", size.x, size.y, size.z) + ",\n    " +
           Vector("m_Center", 0, 0, 0) + "]}";
}

// Ground, a sphere trigger, a capsule on layer 8, three thin boxes in a row and a mirrored box, with the
// script that casts at them.
std::string ColliderObjects()
{
    std::string records;
    // Centre y = -1 and height 2 put the top face at y = 0. The box covers x from 990 to 1010 and
    // z from -10 to 10, so it lies under both the trigger and the capsule.
    records += Box(900, "Ground", {1000, -1, 0}, {1, 1, 1}, {20, 2, 20});
    records += LevelObject(903, "Trigger", 0, {1005, 5, 0}, {1, 1, 1},
                      "\"classID\": 135, \"className\": \"SphereCollider\", \"version\": 2, \"fields\": [") +
               ColliderBase(true) +
               ",\n    {\"name\": \"m_Radius\", \"type\": \"float\", \"value\": 0.5},\n    " +
               Vector("m_Center", 0, 0, 0) + "]}";
    // Direction 1 is the y axis, and the height of 2 includes the round ends, so the capsule
    // reaches from y = 4 to y = 6.
    records += LevelObject(906, "Pill", 8, {995, 5, 0}, {1, 1, 1},
                      "\"classID\": 136, \"className\": \"CapsuleCollider\", \"version\": 1, \"fields\": [") +
               ColliderBase(false) +
               ",\n    {\"name\": \"m_Radius\", \"type\": \"float\", \"value\": 0.5},\n"
               "    {\"name\": \"m_Height\", \"type\": \"float\", \"value\": 2},\n"
               "    {\"name\": \"m_Direction\", \"type\": \"int\", \"value\": 1},\n    " +
               Vector("m_Center", 0, 0, 0) + "]}";
    // Identifiers run 909, 912, 915, and the centres lie at z = 20, 21 and 22. At 0.1 deep the
    // boxes leave gaps of 0.9 between them, so one ray along z can meet three separate colliders.
    // They stand beyond the ground's edge at z = 10.
    for (int i = 0; i < 3; ++i)
        records += Box(909 + 3 * i, "Thin", {1000, 5, 20.0f + float(i)}, {1, 1, 1}, {1, 1, 0.1f});
    // The negative x scale is what brings on the warning. Its identifiers 918 to 920 follow the
    // last thin box, which ends at 917.
    records += Box(918, "Mirrored", {1000, 5, -20}, {-1, 1, 1}, {1, 1, 1});
    // The script's record comes before its behaviour's, with a lower identifier, as the loader resolves it.
    records +=
        ",\n  {\"localIdentifier\": 439, \"classID\": 115, \"className\": \"MonoScript\", \"version\": 4, "
        "\"fields\": [\n"
        "    {\"name\": \"m_Name\", \"type\": \"string\", \"value\": \"ColliderRaycaster\", \"align\": "
        "true},\n"
        "    {\"name\": \"m_ExecutionOrder\", \"type\": \"int\", \"value\": 0},\n"
        "    {\"name\": \"m_ClassName\", \"type\": \"string\", \"value\": \"ColliderRaycaster\", \"align\": "
        "true},\n"
        "    {\"name\": \"m_Namespace\", \"type\": \"string\", \"value\": \"PlimoPlayerTests\", \"align\": "
        "true},\n"
        "    {\"name\": \"m_AssemblyName\", \"type\": \"string\", \"value\": \"PlimoPlayerTests.dll\", "
        "\"align\": true},\n"
        "    {\"name\": \"m_IsEditorScript\", \"type\": \"bool\", \"value\": false}]}";
    // The m_Script reference has to name 439, the identifier of the script record above; the
    // caster itself takes 440 to 442.
    records +=
        LevelObject(440, "Caster", 0, {0, 0, 0}, {1, 1, 1},
               "\"classID\": 114, \"className\": \"MonoBehaviour\", \"version\": 1, \"fields\": [") +
        ",\n    {\"name\": \"m_Enabled\", \"type\": \"UInt8\", \"value\": 1, \"align\": true},\n"
        "    {\"name\": \"m_Script\", \"type\": \"PPtr<MonoScript>\", \"value\": {\"fileID\": 0, \"pathID\": "
        "439}},\n    {\"name\": \"m_Name\", \"type\": \"string\", \"value\": \"\", \"align\": true}]}";
    return records;
}
} // namespace

// The player loads colliders of every kind from the level; a script's rays hit them as the scene queries say,
// and the mirrored box's warning comes once, after the first fixed step.
TEST(PlayerColliders, ScriptRaysHitTheLoadedCollidersAndAMirroredBoxWarnsOnce)
{
    BundleFiles files = SampleFiles();
    std::string level = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "level0.json");
    // The last ']' is taken as the end of the level's object list. The new records begin with a
    // comma, so they need at least one record before them there.
    level.insert(level.rfind(']'), ColliderObjects());
    files["level0"] = Serialize(level);
    const std::string managers = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "globalgamemanagers.json");
    // Adds the test assembly beside the sample's own instead of replacing it. The name has to
    // match m_AssemblyName in the script record.
    files["globalgamemanagers"] =
        Serialize(Replaced(managers, "\"Marrowtide.dll\"", "\"Marrowtide.dll\", \"PlimoPlayerTests.dll\""));
    const fs::path bundle = MakeBundle("PlayerColliders", files, false);
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 600");
    EXPECT_EQ(run.status, 0) << run.output;
    // The distances fit rays going straight down from y = 10: the ground's top at 0 gives 10, the
    // sphere's top at 5.5 gives 4.5 and the capsule's top at 6 gives 4. When the trigger or layer
    // 8 is left out, the ray goes on to the ground and gives 10 again. A ray starting inside the
    // ground is expected to report no hit.
    const char* const expected[] = {
        "cast ground: distance 10.000 normal (0.000, 1.000, 0.000)",
        "cast trigger collide: distance 4.500 normal (0.000, 1.000, 0.000)",
        "cast trigger ignore: distance 10.000",
        "cast capsule all layers: distance 4.000",
        "cast capsule without layer 8: distance 10.000",
        "cast inside ground: none",
        "cast stack: 3 hits",
    };
    for (const char* line : expected)
        EXPECT_EQ(CountOccurrences(run.output, line), 1) << line << "\n" << run.output;
    // The count of one over 600 frames shows that the warning isn't repeated with each step. The
    // second text ends in the object's name, which ties the warning to the mirrored box.
    EXPECT_EQ(CountOccurrences(run.output, "BoxColliders does not support negative scale or size."), 1) << run.output;
    EXPECT_EQ(CountOccurrences(run.output, "the convex MeshCollider. Mirrored"), 1) << run.output;
}
