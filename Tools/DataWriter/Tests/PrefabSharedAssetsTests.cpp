#include "Tools/DataWriter/DataDescription.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

// A prefab placed by several scenes of a bundle keeps its assets in the bundle's shared file, once: the
// scenes hold the copies' own objects and their scripts and refer to the rest there.

namespace prefabsharedassetstests
{
namespace fs = std::filesystem;

// A crate: a mesh, a sound and a script of assets; a game object whose mesh filter shows the mesh and
// whose behaviour holds the sound.
const char kCratePrefab[] = R"({"objects": [
{"localIdentifier": 1, "classID": 43, "className": "Mesh", "version": 8, "mesh": {"name": "Crate", "generate": {"kind": "box", "size": [1, 1, 1]}}},
{"localIdentifier": 2, "classID": 83, "className": "AudioClip", "version": 1, "sound": {"m_Name": "Crate Knock", "resource": "crates.resS", "tone": {"frequency": 440, "seconds": 0.05, "rate": 8000, "channels": 1, "format": "wav"}}},
{"localIdentifier": 3, "classID": 115, "className": "MonoScript", "version": 4, "fields": [{"name": "m_Name", "type": "string", "align": true, "value": "Knocker"}]},
{"localIdentifier": 10, "classID": 1, "className": "GameObject", "version": 5, "fields": [{"name": "m_Name", "type": "string", "value": "Crate"}]},
{"localIdentifier": 11, "classID": 33, "className": "MeshFilter", "version": 1, "fields": [
  {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 10}},
  {"name": "m_Mesh", "type": "PPtr<Mesh>", "value": {"fileID": 0, "pathID": 1}}]},
{"localIdentifier": 12, "classID": 114, "className": "MonoBehaviour", "version": 1, "fields": [
  {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 10}},
  {"name": "m_Script", "type": "PPtr<MonoScript>", "value": {"fileID": 0, "pathID": 3}},
  {"name": "knock", "type": "PPtr<$AudioClip>", "value": {"fileID": 0, "pathID": 2}}]},
{"localIdentifier": 13, "classID": 82, "className": "AudioSource", "version": 4, "fields": [
  {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 10}},
  {"name": "m_Enabled", "type": "UInt8", "align": true, "value": 1},
  {"name": "m_audioClip", "type": "PPtr<AudioClip>", "value": {"fileID": 0, "pathID": 2}}]}
]})";

class PrefabSharedAssets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Folder = fs::temp_directory_path() /
                   ("PrefabSharedAssets-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_Folder);
        fs::create_directories(m_Folder);
        std::ofstream(m_Folder / "crate.json") << kCratePrefab;
    }
    void TearDown() override { fs::remove_all(m_Folder); }

    // A scene placing the crate at each x, its assets in the shared file (the second external).
    // With an output, the copies' sources play through that group of the shared file.
    std::string Scene(std::initializer_list<int> xs, const char* shared = "sharedassets0.assets", int output = 0) const
    {
        std::string objects;
        int copy = 0;
        for (int x : xs)
            objects += std::string(objects.empty() ? "" : ",") + R"({"prefab": {"file": "crate.json", "identifiers": )" +
                       std::to_string(20000 + 1000 * copy++) + R"(, "assets": 10000, "position": [)" + std::to_string(x) +
                       R"(, 0, 0])" + (*shared ? std::string(R"(, "shared": ")") + shared + "\"" : std::string()) +
                       (output ? R"(, "output": )" + std::to_string(output) : std::string()) + "}}";
        return R"({"externals": [{"path": "globalgamemanagers.assets"}, {"path": "sharedassets0.assets"}], "objects": [)" +
               objects + "]}";
    }
    bool Parse(const std::string& json, DataDescription& description, std::string& error) const
    {
        return ParseDataDescription(json, description, error, m_Folder.string());
    }

    fs::path m_Folder;
};

int CountOfClass(const DataDescription& description, int classID)
{
    return int(std::count_if(description.objects.begin(), description.objects.end(),
                             [classID](const DescribedObject& o) { return o.classID == classID; }));
}

const DescribedField* FieldOf(const DataDescription& description, int64_t object, const char* name)
{
    for (const DescribedObject& o : description.objects)
        if (o.localIdentifier == object)
            for (const DescribedField& field : o.fields)
                if (field.name == name)
                    return &field;
    return nullptr;
}

// Two scenes, one placing the crate twice: neither holds its mesh or its sound, each its script once, and
// every copy refers to the shared file's mesh and sound; the shared file holds each asset once however
// often its entry comes, and the sound's samples lie beside it alone.
TEST_F(PrefabSharedAssets, ScenesReferToTheSharedFilesOneCopyOfThePrefabsAssets)
{
    DataDescription first, second, shared;
    std::string error;
    ASSERT_TRUE(Parse(Scene({0, 2}), first, error)) << error;
    ASSERT_TRUE(Parse(Scene({5}), second, error)) << error;
    const std::string sharedJson =
        R"({"objects": [{"prefabAssets": {"file": "crate.json", "assets": 10000}}, {"prefabAssets": {"file": "crate.json", "assets": 10000}}]})";
    ASSERT_TRUE(Parse(sharedJson, shared, error)) << error;

    for (const DataDescription* scene : {&first, &second})
    {
        EXPECT_EQ(CountOfClass(*scene, 43), 0);
        EXPECT_EQ(CountOfClass(*scene, 83), 0);
        EXPECT_EQ(CountOfClass(*scene, 115), 1);
        EXPECT_TRUE(scene->resources.empty());
    }
    EXPECT_EQ(CountOfClass(first, 1), 2);
    for (const int64_t copy : {20000, 21000})
    {
        const DescribedField* mesh = FieldOf(first, copy + 11, "m_Mesh");
        ASSERT_NE(mesh, nullptr) << copy;
        EXPECT_EQ(mesh->fileID, 2) << copy;
        EXPECT_EQ(mesh->pathID, 10001) << copy;
        const DescribedField* knock = FieldOf(first, copy + 12, "knock");
        ASSERT_NE(knock, nullptr) << copy;
        EXPECT_EQ(knock->fileID, 2) << copy;
        EXPECT_EQ(knock->pathID, 10002) << copy;
        const DescribedField* script = FieldOf(first, copy + 12, "m_Script");
        ASSERT_NE(script, nullptr) << copy;
        EXPECT_EQ(script->fileID, 0) << "scripts stay with the scene";
        EXPECT_EQ(script->pathID, 10003) << copy;
    }

    ASSERT_EQ(shared.objects.size(), 2u);
    EXPECT_EQ(CountOfClass(shared, 43), 1);
    EXPECT_EQ(CountOfClass(shared, 83), 1);
    EXPECT_EQ(shared.objects[0].localIdentifier, 10001);
    EXPECT_EQ(shared.objects[1].localIdentifier, 10002);
    ASSERT_EQ(shared.resources.count("crates.resS"), 1u);
    EXPECT_GT(shared.resources.at("crates.resS").size(), 0u);

    // Without an output the copies' sources name no group: they play straight to the master.
    EXPECT_EQ(FieldOf(first, 20013, "OutputAudioMixerGroup"), nullptr);

    // Without "shared" a scene keeps the assets itself, once for both copies.
    DataDescription own;
    std::string plain = Scene({0, 2});
    for (size_t at; (at = plain.find(R"(, "shared": "sharedassets0.assets")")) != std::string::npos;)
        plain.erase(at, std::string(R"(, "shared": "sharedassets0.assets")").size());
    ASSERT_TRUE(Parse(plain, own, error)) << error;
    EXPECT_EQ(CountOfClass(own, 43), 1);
    EXPECT_EQ(CountOfClass(own, 83), 1);
    EXPECT_EQ(FieldOf(own, 20011, "m_Mesh")->fileID, 0);
}

// Placed with an output, every copy's audio source plays through that mixer group of the shared file, the
// group's field stored after m_Enabled where a source keeps it.
TEST_F(PrefabSharedAssets, ACopysAudioSourcesPlayThroughTheOutputGroupOfTheSharedFile)
{
    DataDescription scene;
    std::string error;
    ASSERT_TRUE(Parse(Scene({0, 2}, "sharedassets0.assets", 300003), scene, error)) << error;
    for (const int64_t copy : {20013, 21013})
    {
        const DescribedField* group = FieldOf(scene, copy, "OutputAudioMixerGroup");
        ASSERT_NE(group, nullptr) << copy;
        EXPECT_EQ(group->fileID, 2) << copy;
        EXPECT_EQ(group->pathID, 300003) << copy;
        const auto source = std::find_if(scene.objects.begin(), scene.objects.end(),
                                         [copy](const DescribedObject& o) { return o.localIdentifier == copy; });
        ASSERT_NE(source, scene.objects.end());
        ASSERT_EQ(source->fields.size(), 4u);
        EXPECT_EQ(source->fields[1].name, "m_Enabled");
        EXPECT_EQ(source->fields[2].name, "OutputAudioMixerGroup");
        EXPECT_EQ(source->fields[3].name, "m_audioClip");
    }
}

// A shared file the scene does not name, and entries that hold more than the prefab, are refused with a
// message naming what is wrong.
TEST_F(PrefabSharedAssets, ASharedFileThatIsNoExternalOrAnOverfullEntryIsRefused)
{
    const struct
    {
        std::string json;
        const char* message;
    } cases[] = {
        {Scene({0}, "sharedassets1.assets"), "sharedassets1.assets, which is not among the file's externals"},
        {Scene({0}, "", 300003), "names a mixer group of the shared file, and needs \"shared\""},
        {R"({"objects": [{"prefabAssets": {"file": "crate.json", "assets": 10000}, "localIdentifier": 4}]})",
         "a \"prefabAssets\" entry stands for the prefab's assets and holds nothing else"},
        {R"({"objects": [{"prefabAssets": {"file": "crate.json", "assets": 10000, "position": [0, 0, 0]}}]})", "position"},
        {R"({"objects": [{"prefabAssets": {"file": "missing.json"}}]})", "prefab missing.json: cannot read"},
    };
    for (const auto& each : cases)
    {
        DataDescription description;
        std::string error;
        EXPECT_FALSE(Parse(each.json, description, error)) << each.json;
        EXPECT_NE(error.find(each.message), std::string::npos) << error;
    }
}
} // namespace prefabsharedassetstests
