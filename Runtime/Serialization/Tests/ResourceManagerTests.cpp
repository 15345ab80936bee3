/*
 * Checks the resource manager's path table, its stored form and its preloading of dependencies,
 * and the lookup of built-in resources by name and class. The fixture creates a persistent manager
 * and puts a recording wrapper in front of it, so that loads on demand end up in s_Loaded and
 * produce no object. Tests fill the tables by calls or from bytes in the stored layout, then
 * compare instance IDs, load requests or captured log messages. The wrapper must be in place
 * before the resource manager is made and outlive it.
 */
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/FileSystem/FileSystem.h"
#include "Runtime/SceneGraph/Objects/ObjectPersistence.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Serialization/Resources/BuiltinResourceManager.h"
#include "Runtime/Serialization/Resources/ResourceManager.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileWriter.h"
#include "Runtime/Serialization/Tests/LoadingTestClasses.h"
#include "Runtime/Serialization/Tests/SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<int32_t> s_Loaded;

// The persistent manager's persistence, except that loads on demand are recorded and load nothing.
class RecordingPersistence final : public ObjectPersistence
{
public:
    // Refers to the real persistence without owning it, so the wrapper has to be taken out of use
    // before the persistent manager is destroyed.
    explicit RecordingPersistence(ObjectPersistence& manager) : m_Manager(manager) {}
    void ForgetObject(int32_t id, ReleaseMode mode) override { m_Manager.ForgetObject(id, mode); }
    Object* LoadPersistentObject(int32_t instanceID) override
    {
        // Every request is noted, including repeats for the same ID, since no object ever comes of
        // it. Callers get the null of a failed load.
        s_Loaded.push_back(instanceID);
        return nullptr;
    }
    Object* LoadObjectThreadSafe(int32_t id) override { return m_Manager.LoadObjectThreadSafe(id); }
    Object* ProduceReferencedObject(int32_t id) override { return m_Manager.ProduceReferencedObject(id); }
    bool IsObjectAvailable(int32_t id) override { return m_Manager.IsObjectAvailable(id); }
    int32_t LocalFileAndPathIDToInstanceID(int32_t fileID, int64_t pathID) const override
    {
        return m_Manager.LocalFileAndPathIDToInstanceID(fileID, pathID);
    }
    LocalFileAndPathID InstanceIDToLocalFileAndPathID(int32_t instanceID) const override
    {
        return m_Manager.InstanceIDToLocalFileAndPathID(instanceID);
    }

private:
    ObjectPersistence& m_Manager;
};

class ResourceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureSerializedFileTestClasses();
        // Another user may have created the file system already; the flag makes TearDown destroy
        // it only if this fixture made it.
        if (GetFileSystem() == nullptr)
        {
            CreateFileSystem();
            m_CreatedFileSystem = true;
        }
        CreatePersistentManager();
        // The persistent manager must exist by now, because the wrapper is built around the
        // persistence it provides. SetObjectPersistence returns the one it replaces, which
        // TearDown puts back.
        m_Recording = PLIMO_NEW(RecordingPersistence, kMemDefault)(*GetObjectPersistence());
        m_Saved = SetObjectPersistence(m_Recording);
        s_Loaded.clear();
        m_Manager = NewObject<ResourceManager>();
    }
    void TearDown() override
    {
        SetResourceScriptClass(nullptr);
        // Undone in reverse: the resource manager goes while the wrapper is still in place, the
        // wrapper is unhooked before it is deleted, and the persistent manager it refers to goes
        // last.
        DeleteObject(m_Manager);
        SetObjectPersistence(m_Saved);
        PLIMO_DELETE(m_Recording, kMemDefault);
        DestroyPersistentManager();
        if (m_CreatedFileSystem)
            DestroyFileSystem();
    }

    // A file whose objects 1 and 2 are sample assets and 3 the class that stands for scripts.
    std::vector<int32_t> WriteAssetFile()
    {
        SampleAsset* a = NewSampleAsset();
        SampleAsset* b = NewSampleAsset();
        OtherAsset* script = NewObject<OtherAsset>();
        SerializedFileWriter writer;
        writer.AddObject(1, *a);
        writer.AddObject(2, *b);
        writer.AddObject(3, *script);
        const core::string path(m_Folder.File("resources.assets").c_str());
        EXPECT_TRUE(writer.WriteToFile(path));
        // The live objects are deleted once written, so the returned IDs name objects that exist
        // only in the file. The IDs come back in the order of local IDs 1, 2 and 3.
        for (Object* object :
             {static_cast<Object*>(a), static_cast<Object*>(b), static_cast<Object*>(script)})
            DeleteObject(object);
        std::vector<int32_t> ids;
        for (int64_t local : {1, 2, 3})
            ids.push_back(GetPersistentManager().InstanceIDForPathAndLocalID(path, local));
        return ids;
    }

    LogCapture m_Log;
    TemporaryFolder m_Folder;
    ObjectPersistence* m_Saved = nullptr;
    RecordingPersistence* m_Recording = nullptr;
    ResourceManager* m_Manager = nullptr;
    bool m_CreatedFileSystem = false;
};

// The stored layout, filled out of order as data from elsewhere may be.
struct StoredResourceTable
{
    // Carries the real class's type name and field names, so ResourceManager can read the bytes.
    // The container is a plain array here, which lets a test store "b" ahead of "a".
    DECLARE_SERIALIZE_TYPE("ResourceManager")
    dynamic_array<std::pair<core::string, PPtr<Object>>> m_Container;
    dynamic_array<ResourceManager::Dependency> m_DependentAssets;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferWithTypeString(m_Container, "m_Container", "map");
        TRANSFER(m_DependentAssets);
        transfer.Align();
    }
};

// The range is half-open, so a path without entries, where both ends are equal, gives an empty
// list.
std::vector<int32_t> RangeIDs(const ResourceManager::Range& range)
{
    std::vector<int32_t> ids;
    for (auto it = range.first; it != range.second; ++it)
        ids.push_back(it->second.GetInstanceID());
    return ids;
}
} // namespace

TEST_F(ResourceTest, PathsAreFoundInLowerCaseWithEveryObjectStoredUnderThem)
{
    // Keys are folded to lower case both when added and when looked up, so the first two calls
    // share one key and keep their order, -10 before -12. "ui/iconsX" and the later lookup of "ui"
    // show that whole paths are matched, not prefixes.
    m_Manager->AddResource(core::string("UI/Icons"), -10);
    m_Manager->AddResource(core::string("ui/icons"), -12);
    m_Manager->AddResource(core::string("Units/Knight"), -14);
    m_Manager->AddResource(core::string("ui/iconsX"), -16);
    EXPECT_EQ(RangeIDs(m_Manager->GetPathRange(core::string("UI/ICONS"))), (std::vector<int32_t>{-10, -12}));
    EXPECT_EQ(RangeIDs(m_Manager->GetPathRange(core::string("units/knight"))), (std::vector<int32_t>{-14}));
    EXPECT_TRUE(RangeIDs(m_Manager->GetPathRange(core::string("ui"))).empty());
}

TEST_F(ResourceTest, StoredTablesReadBackSortedAndRemapTouchesOnlyReferences)
{
    StoredResourceTable stored;
    stored.m_Container.push_back({core::string("b"), PPtr<Object>(-20)});
    stored.m_Container.push_back({core::string("a"), PPtr<Object>(-22)});
    ResourceManager::Dependency first;
    first.m_Object.SetInstanceID(-30);
    first.m_Dependencies = {PPtr<Object>(-31), PPtr<Object>(-32)};
    ResourceManager::Dependency second;
    second.m_Object.SetInstanceID(-40);
    second.m_Dependencies = {PPtr<Object>(-41)};
    stored.m_DependentAssets = {first, second};

    // Streamed: container count, key, align, reference; dependency entries.
    dynamic_array<uint8_t> bytes = WriteToBytes(stored);
    // A key takes 4 bytes of length, 1 character and 3 of alignment; a reference takes 12, a
    // 4-byte file ID and an 8-byte path ID. That makes 4 + 40 for the container and 4 + 28 + 40
    // for the dependencies, 116 in all.
    const size_t expectedSize = 4 + 2 * (4 + 1 + 3 + 12) + 4 + (12 + 4 + 12) + (12 + 4 + 24);
    EXPECT_EQ(bytes.size(), expectedSize);

    ResourceManager* read = NewObject<ResourceManager>();
    ReadObjectBytes(*read, bytes);
    ASSERT_EQ(read->GetContainer().size(), 2u);
    EXPECT_STREQ(read->GetContainer()[0].first.c_str(), "a");
    ASSERT_EQ(read->GetDependentAssets().size(), 2u);
    // Entries are sorted by the object's instance ID, so -40 comes before -30 although it was
    // stored second. The dependencies inside an entry keep their stored order.
    EXPECT_EQ(read->GetDependentAssets()[0].m_Object.GetInstanceID(), -40);
    EXPECT_EQ(read->GetDependentAssets()[1].m_Dependencies[1].GetInstanceID(), -32);

    struct Collect : GenerateIDFunctor
    {
        int32_t GenerateInstanceID(int32_t id, uint32_t) override
        {
            // Returns the ID unchanged, so the remap lists the references it meets without
            // altering the table.
            ids.push_back(id);
            return id;
        }
        std::vector<int32_t> ids;
    } collect;
    ReferenceRemapTransfer remap(0, &collect, false);
    TransferObjectData(*read, remap);
    // Container references come first, in key order, then each entry's object followed by its
    // dependencies.
    EXPECT_EQ(collect.ids, (std::vector<int32_t>{-22, -20, -40, -41, -30, -31, -32}));
    DeleteObject(read);
}

TEST_F(ResourceTest, DependenciesLoadScriptsFirstAndVisitEachObjectOncePerPass)
{
    const std::vector<int32_t> ids = WriteAssetFile();
    const int32_t a = ids[0];
    const int32_t b = ids[1];
    const int32_t script = ids[2];
    // Tells the manager which class counts as a script, and so which objects the first pass picks.
    SetResourceScriptClass(OtherAsset::GetClassTypeRecord());
    // root -> a -> script, a -> b -> a (a cycle), root -> script.
    const int32_t root = -50;
    m_Manager->SetDependencies(root, dynamic_array<int32_t>({a, script}, kMemTempAlloc));
    m_Manager->SetDependencies(a, dynamic_array<int32_t>({b, script}, kMemTempAlloc));
    m_Manager->SetDependencies(b, dynamic_array<int32_t>({a}, kMemTempAlloc));

    // Traced for pass 2: under root it asks for a and enters it, asks for b and enters it, asks
    // for a again but does not enter it a second time, then asks for the script under a and last
    // for the one under root. Root itself is never requested.
    m_Manager->PreloadDependencies(root);
    // Pass 1: only the script, found once under a and once under root. Pass 2: everything, each
    // dependency listed once per place, the cycle cut by the visited set.
    EXPECT_EQ(s_Loaded, (std::vector<int32_t>{script, script, a, b, a, script, script}));

    s_Loaded.clear();
    // An ID without stored dependencies requests nothing, not even itself.
    m_Manager->PreloadDependencies(-99);
    EXPECT_TRUE(s_Loaded.empty());
}

namespace
{
// The font of the built-in resources; the other classes are the loading tests' stand-ins.
class Font : public EditorExtension
{
    PLIMO_DECLARE_OBJECT_CLASS(Font, EditorExtension)
public:
    Font(MemLabelIdentifier label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
};
} // namespace

PLIMO_REGISTER_CLASS(Font, 31403);

TEST_F(ResourceTest, BuiltinResourcesAreFoundByNameAndClass)
{
    BuiltinResourceManager& builtin = GetBuiltinResourceManager();
    // The built-in manager is shared, so whatever an earlier user left in it is cleared to get
    // back to the state before initialization.
    builtin.DestroyAllResources();
    builtin.SetReady(false);
    // Before the table exists only the halo texture may be asked for.
    EXPECT_EQ(builtin.GetResource<Texture2D>("Arial.ttf"), nullptr);
    // Not being ready yet is no error for an ordinary name: the answer is null and nothing is
    // logged. "Soft.psd" is looked up even now, so its failure is reported.
    EXPECT_TRUE(m_Log.Entries().empty());
    EXPECT_EQ(builtin.GetResource<Texture2D>("Soft.psd"), nullptr);
    EXPECT_TRUE(m_Log.Contains("The resource Soft.psd could not be loaded from the resource file!"));
    // Cleared so that the counts of 1 further down don't include this first "Soft.psd" message.
    m_Log.Clear();

    InitializeBuiltinResources();
    EXPECT_TRUE(builtin.IsReady());
    EXPECT_STREQ(builtin.GetResourceFile().c_str(), "Library/plimo default resources");
    EXPECT_EQ(builtin.GetEntries().size(), 58u);
    // One name stands for three resources, told apart by class. A class that has no resource of
    // that name gives 0, as the shader lookup below shows.
    const int32_t font = builtin.FindInstanceID(Font::GetClassTypeRecord(), "Arial.ttf");
    const int32_t material = builtin.FindInstanceID(Material::GetClassTypeRecord(), "Arial.ttf");
    const int32_t texture = builtin.FindInstanceID(Texture2D::GetClassTypeRecord(), "Arial.ttf");
    EXPECT_NE(font, 0);
    EXPECT_NE(font, material);
    EXPECT_NE(font, texture);
    EXPECT_EQ(builtin.FindInstanceID(Shader::GetClassTypeRecord(), "Arial.ttf"), 0);
    // The table uses the same instance ID that the persistent manager gives to local ID 10103 in
    // the resource file, so either route leads to the same object.
    EXPECT_EQ(texture, GetPersistentManager().InstanceIDForPathAndLocalID(
                           core::string("Library/plimo default resources"), 10103));

    // As if loaded from the resource file.
    Object* fontObject = Object::CreateObjectOfType(Font::GetClassTypeRecord(), font, kMemBaseObject);
    Object* textureObject =
        Object::CreateObjectOfType(Texture2D::GetClassTypeRecord(), texture, kMemBaseObject);
    EXPECT_EQ(builtin.GetResource<Font>("Arial.ttf"), fontObject);
    EXPECT_EQ(builtin.GetResource<Texture2D>("Arial.ttf"), textureObject);
    EXPECT_TRUE(m_Log.Entries().empty());
    // A missing class, a missing object and an unknown name are reported.
    EXPECT_EQ(builtin.GetResource<Shader>("Soft.psd"), nullptr);
    // The table knows this material, but no object was created for it and the load on demand
    // yields nothing, so it is reported like an unknown name.
    EXPECT_EQ(builtin.GetResource<Material>("Arial.ttf"), nullptr);
    EXPECT_EQ(builtin.GetResource<Font>("Nothing.ttf"), nullptr);
    EXPECT_EQ(m_Log.Count("The resource Soft.psd could not be loaded from the resource file!"), 1);
    EXPECT_EQ(m_Log.Count("The resource Arial.ttf could not be loaded from the resource file!"), 1);
    EXPECT_EQ(m_Log.Count("The resource Nothing.ttf could not be loaded from the resource file!"), 1);

    // Frees the font and texture made above, so the test must not delete them itself. The table is
    // emptied, but the ready flag stays set.
    builtin.DestroyAllResources();
    EXPECT_EQ(Object::FindInstanceIDInMap(font), nullptr);
    EXPECT_EQ(Object::FindInstanceIDInMap(texture), nullptr);
    EXPECT_TRUE(builtin.GetEntries().empty());
    EXPECT_TRUE(builtin.IsReady());
}
