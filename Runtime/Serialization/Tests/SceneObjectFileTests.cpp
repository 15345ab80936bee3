/*
 * Builds a small parent and child scene, writes it with SerializedFileWriter, and reads it back
 * through the PersistentManager along three paths. The first test drives the read by hand with
 * LoadAll and inspects the raw fields before any wake-up. The second lets the manager load, once
 * on demand and once as a whole file, and checks the finished hierarchy. WriteParentAndChild
 * supplies the input of both, so its local identifiers 1 to 4 and its values are what the tests
 * expect.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/FileSystem/FileSystem.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileWriter.h"
#include "Runtime/Serialization/Tests/SerializedFileTestSupport.h"

#include <gtest/gtest.h>

// Game objects and transforms written to a serialized file and read back: references between them
// go through file and path IDs, and the repair after loading sees the links the file held.
namespace
{
// Googletest constructs a new fixture for each test, so a test starts with its own folder, a new
// PersistentManager and an empty m_Loaded.
class SceneObjectFile : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureSerializedFileTestClasses();
        // A file system that already exists is used as it is. m_CreatedFileSystem records whether
        // this fixture made one, so that TearDown destroys only its own.
        if (GetFileSystem() == nullptr)
        {
            CreateFileSystem();
            m_CreatedFileSystem = true;
        }
        CreatePersistentManager();
        m_Manager = &GetPersistentManager();
        dynamic_array<core::string> trusted(kMemTempAlloc);
        trusted.push_back(core::string(m_Folder.Path().c_str()));
        m_Manager->SetTrustedFolders(trusted);
    }
    void TearDown() override
    {
        // Teardown runs against the order of SetUp: loaded objects go first, while the manager
        // that handed out their instance IDs still exists, then the manager, then the file system.
        for (Object* object : m_Loaded)
            Object::DestroyAndFree(object);
        DestroyPersistentManager();
        if (m_CreatedFileSystem)
            DestroyFileSystem();
    }
    core::string CorePath(const char* name) const { return core::string(m_Folder.File(name).c_str()); }

    // Produces every object of the file first, then reads them, as the loader does.
    void LoadAll(const char* name, const std::vector<std::pair<int64_t, const TypeRecord*>>& objects)
    {
        // The manager's mutex stays held until the function returns, because the slot reference
        // and the active reading file are manager state used across both loops.
        Mutex::AutoLock lock(m_Manager->GetManagerMutex());
        const int32_t index = m_Manager->FindOrAddPath(CorePath(name), true);
        SerializedFileSlot& slot = m_Manager->OpenFileSlot(index);
        // A fatal assertion leaves only this function, not the test. m_Loaded is then still empty,
        // and the caller's check on its size stops the test.
        ASSERT_NE(slot.file, nullptr);
        for (const auto& [local, type] : objects)
        {
            // The instance ID is derived from path and local identifier, so a reference in the
            // file to the same pair finds the object created here.
            const int32_t id = m_Manager->InstanceIDForPathAndLocalID(CorePath(name), local);
            m_Loaded.push_back(Object::CreateObjectOfType(type, id, kMemBaseObject));
        }
        // References in the file are relative to the file being read, so the manager has to know
        // which one that is during the reads. The value -1 clears it afterwards.
        m_Manager->SetActiveReadingFile(index);
        for (size_t i = 0; i < objects.size(); ++i)
        {
            bool found = false;
            // objects[i] and m_Loaded[i] are paired by index, which holds only if m_Loaded was
            // empty on entry: call LoadAll at most once in a test.
            slot.file->ReadObject(objects[i].first, 0, false, nullptr, &found, *m_Loaded[i]);
            // This is a non-fatal check on purpose of order: a missing object is reported, yet the
            // loop goes on and the active reading file is still reset below.
            EXPECT_TRUE(found);
        }
        m_Manager->SetActiveReadingFile(-1);
    }

    // A parent game object with a transform and one child, as objects 1 to 4 of a file.
    void WriteParentAndChild(const char* name)
    {
    GameObject* parentObject = static_cast<GameObject*>(
        Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
    parentObject->SetName("Parent");
    parentObject->SetLayer(4);
    Transform* parent = static_cast<Transform*>(
        Object::CreateObjectOfType(Transform::GetClassTypeRecord(), 0, kMemBaseObject));
    parentObject->AppendComponentNoNotify(parent);
    GameObject* childObject = static_cast<GameObject*>(
        Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
    childObject->SetName("Child");
    Transform* child = static_cast<Transform*>(
        Object::CreateObjectOfType(Transform::GetClassTypeRecord(), 0, kMemBaseObject));
    childObject->AppendComponentNoNotify(child);
    // The link is stored on both sides, as the child's parent and in the parent's child list.
    // Setting just one would write a file whose two halves disagree.
    child->SetParentLinkInternal(parent);
    parent->AppendChildForClone(child);
    child->SetSerializedTRS(Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));

    SerializedFileWriter writer;
    Object* objects[] = {parentObject, parent, childObject, child};
    // All four objects are mapped before the first is added, because references run forward as
    // well as back: transform 2 lists child 4, which is serialized two steps later.
    for (int i = 0; i < 4; ++i)
        writer.MapObject(i + 1, *objects[i]);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(writer.AddObject(i + 1, *objects[i]));
    ASSERT_TRUE(writer.WriteToFile(CorePath(name)));
    // The source objects are destroyed once the file is written, so whatever a test finds later
    // came from the file.
    for (Object* object : objects)
        Object::DestroyAndFree(object);
    }

    TemporaryFolder m_Folder;
    PersistentManager* m_Manager = nullptr;
    bool m_CreatedFileSystem = false;
    // Owns the objects LoadAll created, and TearDown destroys them. Objects loaded by the manager
    // itself must stay out of it when a test destroys them on its own.
    std::vector<Object*> m_Loaded;
};

TEST_F(SceneObjectFile, GameObjectAndTransformsRoundTripThroughAFile)
{
    WriteParentAndChild("scene");

    LoadAll("scene", {{1, GameObject::GetClassTypeRecord()},
                      {2, Transform::GetClassTypeRecord()},
                      {3, GameObject::GetClassTypeRecord()},
                      {4, Transform::GetClassTypeRecord()}});
    ASSERT_EQ(m_Loaded.size(), 4u);
    GameObject* parentObject = static_cast<GameObject*>(m_Loaded[0]);
    Transform* parent = static_cast<Transform*>(m_Loaded[1]);
    Transform* child = static_cast<Transform*>(m_Loaded[3]);
    EXPECT_STREQ(parentObject->GetName(), "Parent");
    EXPECT_EQ(parentObject->GetLayer(), 4u);
    ASSERT_EQ(parentObject->GetComponentCount(), 1);
    EXPECT_EQ(&parentObject->GetComponentAtIndex(0), parent);
    EXPECT_EQ(parent->GetGameObjectPtr(), parentObject);
    ASSERT_EQ(parent->GetChildrenCount(), 1);
    EXPECT_EQ(&parent->GetChild(0), child);
    EXPECT_EQ(child->GetParent(), parent);
    EXPECT_EQ(child->GetSerializedLocalPosition(), Vector3f(1, 2, 3));

    LogCapture log;
    // The capture starts after loading and covers just the repair pass. An empty log shows that
    // the links read from the file were already consistent.
    for (Object* object : m_Loaded)
        object->CheckConsistency();
    EXPECT_TRUE(log.Entries().empty());

    // Leave the links out before destruction frees the objects one by one.
    child->SetParentLinkInternal(nullptr);
    parent->SetParentLinkInternal(nullptr);
}

// The loaders read a game object before the components it lists, and one object alone when a reference
// is dereferenced: either way the links must resolve, and the objects wake with a built hierarchy.
TEST_F(SceneObjectFile, LoadersResolveLinksToObjectsNotReadYet)
{
    // Destroying the tree walks it through the transform class's hooks.
    Transform::InitializeClass();
    for (const bool wholeFile : {false, true})
    {
        SCOPED_TRACE(wholeFile ? "whole file" : "on demand");
        // Each pass has its own file name and therefore its own path, so the second pass cannot
        // meet instance IDs of the first.
        const char* name = wholeFile ? "whole" : "demand";
        WriteParentAndChild(name);
        const core::string path = CorePath(name);
        LogCapture log;
        if (wholeFile)
        {
            ASSERT_EQ(m_Manager->LoadWholeFileNow(path), 0);
        }
        int32_t ids[4];
        for (int i = 0; i < 4; ++i)
            ids[i] = m_Manager->InstanceIDForPathAndLocalID(path, i + 1);
        // In the on-demand pass nothing has been loaded yet, so this lookup of the child game
        // object starts the load. In the whole-file pass the object already exists.
        GameObject* childObject = dynamic_cast<GameObject*>(Object::IDToPointer(ids[2]));
        ASSERT_NE(childObject, nullptr);
        // These lookups search the map of live objects without loading. In the on-demand pass they
        // succeed only if reading the child pulled in its transform, the parent transform and the
        // parent game object.
        GameObject* parentObject = dynamic_cast<GameObject*>(Object::FindInstanceIDInMap(ids[0]));
        Transform* parent = dynamic_cast<Transform*>(Object::FindInstanceIDInMap(ids[1]));
        Transform* child = dynamic_cast<Transform*>(Object::FindInstanceIDInMap(ids[3]));
        ASSERT_NE(parentObject, nullptr);
        ASSERT_NE(parent, nullptr);
        ASSERT_NE(child, nullptr);
        ASSERT_EQ(childObject->GetComponentCount(), 1);
        EXPECT_EQ(&childObject->GetComponentAtIndex(0), child);
        EXPECT_EQ(child->GetParent(), parent);
        EXPECT_EQ(&parentObject->GetComponentAtIndex(0), parent);
        // The parent counts itself, so parent plus one child gives 2.
        EXPECT_EQ(parent->CountTransformsInTree(), 2);
        EXPECT_EQ(child->GetLocalPosition(), Vector3f(1, 2, 3));
        EXPECT_TRUE(log.Entries().empty());
        DestroyGameObjectHierarchy(*parentObject);
        // Destroying the parent has to take the child with it, so all four IDs must be gone from
        // the map.
        for (int32_t id : ids)
            EXPECT_EQ(Object::FindInstanceIDInMap(id), nullptr) << id;
    }
    Transform::CleanupClass();
}
} // namespace
