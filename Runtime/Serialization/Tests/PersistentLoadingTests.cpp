/*
 * Loads objects from small serialized files written on the spot and checks what the persistent
 * manager reads and hands over, and how often. A fixture writes a file, turns path and local
 * identifier into instance IDs, then loads by dereference, ID list or whole file. A loaded object
 * passes two stages: it is read and waits as pending, found through the manager, and is then
 * handed over, which enters it in the instance ID map and calls PostLoad. Static logs count reads,
 * PostLoad calls and script attachments, so SetUp clears them before a test loads anything.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/FileSystem/FileSystem.h"
#include "Runtime/SceneGraph/Objects/PostLoadQueue.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileWriter.h"
#include "Runtime/Serialization/Tests/LoadingTestClasses.h"
#include "Runtime/Serialization/Tests/SerializedFileTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
struct AttachCall
{
    int32_t behaviour;
    int32_t scriptID;
    // Null when the script reference named an object of another class; the call is recorded all
    // the same.
    Object* script;
};
// Static because the attachScript hook is a plain function pointer with no user data to carry a
// test's own list.
std::vector<AttachCall> s_AttachCalls;
void RecordAttach(Object* behaviour, int32_t scriptID, Object* script)
{
    s_AttachCalls.push_back({behaviour->GetInstanceID(), scriptID, script});
}

// Expects userData to point at a plain int. The count is not atomic, so a test that loads on
// another thread reads it after joining that thread.
void CountAfterRead(Object*, void* userData)
{
    ++*static_cast<int*>(userData);
}

// One object of a file to write: its class, value and the local identifiers it refers to.
struct FileObject
{
    int64_t local;
    const TypeRecord* type;
    int32_t value;
    // Matched by SetFields against the local identifiers in the same list; a reference that
    // matches none of them adds nothing.
    std::vector<int64_t> refs;
};

class PersistentLoadingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureLoadingTestClasses();
        LoadingTestLog::Clear();
        s_AttachCalls.clear();
        // Another owner may have created the file system already, so the fixture notes whether it
        // made one and TearDown destroys just that.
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
        PersistentManagerScriptHooks hooks;
        hooks.attachScript = &RecordAttach;
        SetPersistentManagerScriptHooks(hooks);
    }
    void TearDown() override
    {
        // Puts back default hooks first, so destroying objects and the manager below cannot lead
        // into RecordAttach.
        SetPersistentManagerScriptHooks(PersistentManagerScriptHooks());
        // Whatever a test handed over goes before the manager does.
        for (int32_t id : m_Known)
        {
            // m_Known may hold an ID twice, or one whose object was never made, so the object is
            // looked up afresh for each entry and null is passed over.
            Object* object = Object::FindInstanceIDInMap(id);
            if (object != nullptr)
                Object::DestroyAndFree(object);
        }
        DestroyPersistentManager();
        if (m_CreatedFileSystem)
            DestroyFileSystem();
    }

    core::string Path(const char* name) const { return core::string(m_Folder.File(name).c_str()); }

    // Writes the listed objects to one file in two passes. A caller that needs raw types or
    // hand-made data in the same file fills a writer first and passes it as writerIn. The function
    // returns void because gtest's ASSERT macros need that.
    void Write(const char* name, const std::vector<FileObject>& objects,
               SerializedFileWriter* writerIn = nullptr)
    {
        SerializedFileWriter ownWriter;
        SerializedFileWriter& writer = writerIn != nullptr ? *writerIn : ownWriter;
        std::vector<Object*> live;
        for (const FileObject& description : objects)
        {
            Object* object = Object::CreateObjectOfType(description.type, 0, kMemBaseObject);
            live.push_back(object);
            // The whole list is mapped before any object is added, so a reference can point
            // forward: in WriteChain object 1 names object 2, which comes later in the list.
            writer.MapObject(description.local, *object);
        }
        for (size_t i = 0; i < objects.size(); ++i)
        {
            SetFields(*live[i], objects[i], live, objects);
            ASSERT_TRUE(writer.AddObject(objects[i].local, *live[i]));
        }
        ASSERT_TRUE(writer.WriteToFile(Path(name)));
        for (Object* object : live)
            Object::DestroyAndFree(object);
    }

    // The test classes share one field layout whatever their base.
    static void SetFields(Object& object, const FileObject& description, const std::vector<Object*>& live,
                          const std::vector<FileObject>& objects)
    {
        int32_t* value;
        dynamic_array<PPtr<Object>>* refs;
        if (object.Is<Component>())
        {
            auto& component = static_cast<Recorded<Component>&>(object);
            value = &component.m_Value;
            refs = &component.m_Refs;
        }
        else
        {
            auto& asset = static_cast<Recorded<EditorExtension>&>(object);
            value = &asset.m_Value;
            refs = &asset.m_Refs;
        }
        *value = description.value;
        // Turns local identifiers into references to the live objects. For the first object of
        // WriteChain, ref 2 equals objects[1].local, so the reference gets the instance ID of
        // live[1], which the writer maps back to local identifier 2.
        for (int64_t ref : description.refs)
            for (size_t j = 0; j < objects.size(); ++j)
                if (objects[j].local == ref)
                    refs->push_back(PPtr<Object>(live[j]->GetInstanceID()));
    }

    // Allocates the instance ID if the pair has none yet and loads nothing. The identifier need
    // not exist in the file, which tests use to name absent objects. The ID is also noted for
    // TearDown, so repeated calls add repeated entries.
    int32_t ID(const char* name, int64_t local)
    {
        const int32_t id = m_Manager->InstanceIDForPathAndLocalID(Path(name), local);
        m_Known.push_back(id);
        return id;
    }
    static int32_t ValueOf(Object* object)
    {
        return object->Is<Component>() ? static_cast<Recorded<Component>*>(object)->m_Value
                                       : static_cast<Recorded<EditorExtension>*>(object)->m_Value;
    }
    // Lists classes in the order their PostLoad calls were recorded, which tests compare with the
    // order of hand-over.
    std::vector<std::string> NotifiedClasses() const
    {
        std::vector<std::string> names;
        for (const PostLoadRecord& record : LoadingTestLog::postLoads)
            names.push_back(record.className);
        return names;
    }

    // Material 1 -> Texture2D 2 -> Shader 3, held as references that script fields would hold.
    void WriteChain(const char* name)
    {
        // The three values differ so that a test can tell from one field whose data an object
        // received.
        Write(name, {{1, Material::GetClassTypeRecord(), 10, {2}},
                     {2, Texture2D::GetClassTypeRecord(), 20, {3}},
                     {3, Shader::GetClassTypeRecord(), 30, {}}});
    }

    TemporaryFolder m_Folder;
    LogCapture m_Log;
    PersistentManager* m_Manager = nullptr;
    bool m_CreatedFileSystem = false;
    // IDs whose objects TearDown destroys. ID() adds to it; a test that receives IDs from a
    // preallocated load must append them itself.
    std::vector<int32_t> m_Known;
};

TEST_F(PersistentLoadingTest, DereferenceLoadsWhatScriptFieldsReachAndHandsItAllOverOnce)
{
    WriteChain("chain.assets");
    const int32_t material = ID("chain.assets", 1);
    const int32_t texture = ID("chain.assets", 2);
    const int32_t shader = ID("chain.assets", 3);
    // Has the references met during a read produce their targets, so dereferencing the material
    // alone brings in the texture and, through it, the shader.
    LoadingTestLog::produceReferenceWhileReading = true;

    Object* loaded = Object::IDToPointer(material);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->Is<Material>());
    EXPECT_EQ(ValueOf(loaded), 10);
    EXPECT_TRUE(loaded->IsPersistent());
    ASSERT_NE(Object::FindInstanceIDInMap(texture), nullptr);
    ASSERT_NE(Object::FindInstanceIDInMap(shader), nullptr);
    EXPECT_EQ(ValueOf(Object::FindInstanceIDInMap(shader)), 30);
    EXPECT_EQ(m_Manager->GetPendingObjectCount(), 0u);
    // Handed over together, in class order, each once.
    EXPECT_EQ(NotifiedClasses(), (std::vector<std::string>{"Texture2D", "Shader", "Material"}));
    for (const PostLoadRecord& record : LoadingTestLog::postLoads)
        EXPECT_EQ(record.mode, kPostLoadFromFile);
    EXPECT_EQ(LoadingTestLog::threadedPostLoads.load(), 3);
    EXPECT_EQ(LoadingTestLog::reads.load(), 3);

    // A second dereference must return the same pointer from the map: the read and PostLoad counts
    // stay at 3.
    EXPECT_EQ(Object::IDToPointer(material), loaded);
    EXPECT_EQ(LoadingTestLog::reads.load(), 3);
    EXPECT_EQ(LoadingTestLog::postLoads.size(), 3u);
}

TEST_F(PersistentLoadingTest, DereferenceWhileReadingIsRefusedAndTheOuterReadGoesOn)
{
    WriteChain("chain.assets");
    const int32_t material = ID("chain.assets", 1);
    const int32_t shader = ID("chain.assets", 3);
    // While the material is being read, the test class tries to dereference the shader. That inner
    // attempt must yield null and one error, yet leave the outer read intact.
    LoadingTestLog::dereferenceWhileReading = shader;
    Object* loaded = Object::IDToPointer(material);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(ValueOf(loaded), 10);
    EXPECT_EQ(LoadingTestLog::dereferenced, nullptr);
    EXPECT_EQ(
        m_Log.Count("Recursive Serialization is not supported. You can't dereference a PPtr while loading. "
                    "(Constructors of C# classes may not load objects either. See stacktrace.)"),
        1);
    // Zero turns the switch off. It has to be cleared before the next load, or reading the shader
    // would attempt the forbidden dereference again.
    LoadingTestLog::dereferenceWhileReading = 0;
    EXPECT_NE(Object::IDToPointer(shader), nullptr);
}

TEST_F(PersistentLoadingTest, BatchFromTheLoadingThreadStaysPendingAndIsHandedOverOneByOne)
{
    WriteChain("chain.assets");
    const int32_t material = ID("chain.assets", 1);
    const int32_t texture = ID("chain.assets", 2);
    const int32_t shader = ID("chain.assets", 3);
    // Gets a valid ID although the file holds no object 99, so the list below contains an entry
    // that cannot be read.
    const int32_t missing = ID("chain.assets", 99);

    // Starts outside the range of reported progress, so an output that was never written would
    // show.
    float output = -1;
    int afterRead = 0;
    LoadProgress progress;
    progress.output = &output;
    progress.scale = 0.9f;
    progress.total = 5;
    progress.afterRead.push_back({&CountAfterRead, &afterRead});
    const int32_t ids[] = {material, 0, missing, texture, shader};
    // The list mixes three readable objects with a zero and a missing one. Loading on a second
    // thread leaves the results pending instead of handing them over.
    std::thread loader([&] { m_Manager->LoadObjectList(ids, 5, progress); });
    loader.join();

    // The zero and missing entries count as steps too: 5 of 5 times 0.9 gives 0.9. The afterRead
    // callback ran just for the 3 objects that were read.
    EXPECT_FLOAT_EQ(output, 0.9f);
    EXPECT_EQ(afterRead, 3);
    // A pending object is not in the instance ID map yet; the manager's own lookup on the next
    // line is the way to find it.
    EXPECT_EQ(Object::FindInstanceIDInMap(material), nullptr);
    EXPECT_NE(m_Manager->FindFinishedPendingObject(shader), nullptr);
    dynamic_array<int32_t> pending(kMemTempAlloc);
    m_Manager->ListPendingInstanceIDs(pending);
    EXPECT_EQ(std::vector<int32_t>(pending.begin(), pending.end()),
              (std::vector<int32_t>{texture, shader, material}));

    // The material's PostLoad reaches the shader, read but not handed over: it is handed over there.
    LoadingTestLog::dereferenceInPostLoad = shader;
    // TakeFinishedObject is called with the pending mutex held and releases it itself, also when
    // it returns null. Hence a fresh Lock before each of the three calls and no Unlock.
    m_Manager->GetPendingObjectsMutex().Lock();
    Object* handed = m_Manager->TakeFinishedObject(material);
    ASSERT_NE(handed, nullptr);
    EXPECT_EQ(Object::FindInstanceIDInMap(material), handed);
    EXPECT_NE(LoadingTestLog::dereferenced, nullptr);
    EXPECT_EQ(Object::FindInstanceIDInMap(shader), LoadingTestLog::dereferenced);
    // Still 3 reads: the dereference inside PostLoad took the shader from the pending objects
    // instead of reading it again.
    EXPECT_EQ(LoadingTestLog::reads.load(), 3);
    // Material comes first here, unlike in a joint hand-over, because the shader is handed over
    // from inside the material's PostLoad.
    EXPECT_EQ(NotifiedClasses(), (std::vector<std::string>{"Material", "Shader"}));
    LoadingTestLog::dereferenceInPostLoad = 0;

    m_Manager->GetPendingObjectsMutex().Lock();
    // The nested dereference already took the shader out of the pending objects, so nothing is
    // left to take.
    EXPECT_EQ(m_Manager->TakeFinishedObject(shader), nullptr);
    m_Manager->GetPendingObjectsMutex().Lock();
    EXPECT_NE(m_Manager->TakeFinishedObject(texture), nullptr);
    EXPECT_EQ(m_Manager->GetPendingObjectCount(), 0u);

    // Everything known now: a second list reads nothing.
    LoadProgress again;
    m_Manager->LoadObjectList(ids, 5, again);
    EXPECT_EQ(LoadingTestLog::reads.load(), 3);
}

TEST_F(PersistentLoadingTest, PreallocatedWholeFileLoadsMakeNewObjectsEachTime)
{
    WriteChain("scene");
    dynamic_array<int64_t> locals(kMemTempAlloc);
    m_Manager->ListLoadableObjects(Path("scene"), locals);
    ASSERT_EQ(locals.size(), 3u);

    std::vector<int32_t> runs[2];
    for (auto& run : runs)
    {
        dynamic_array<int32_t> ids(kMemTempAlloc);
        ids.resize_initialized(locals.size(), 0);
        LoadProgress progress;
        // The fifth argument asks for a preallocated ID range, and ids is filled with the new IDs
        // in the order of locals. With a range starting at 10, local identifiers 1, 2 and 3 would
        // get 12, 14 and 16. A return of 0 means success.
        ASSERT_EQ(m_Manager->LoadWholeFile(Path("scene"), locals.data(), ids.data(), 3, true, progress), 0);
        run.assign(ids.begin(), ids.end());
        for (int32_t id : ids)
        {
            Object* object = m_Manager->FindFinishedPendingObject(id);
            ASSERT_NE(object, nullptr);
            // Objects from a preallocated load are not tied to the file, which is what allows the
            // same file to be loaded again as new copies.
            EXPECT_FALSE(object->IsPersistent());
        }
        m_Manager->PostLoadAllPending();
        // These IDs did not come from ID(), so they are added by hand for TearDown to destroy
        // their objects.
        m_Known.insert(m_Known.end(), ids.begin(), ids.end());
    }
    for (int32_t a : runs[0])
        for (int32_t b : runs[1])
            EXPECT_NE(a, b);
    // IDs inside a range are first + 2 x local identifier.
    EXPECT_EQ(runs[0][1] - runs[0][0], 2);

    // Without preallocation the objects are persistent and a second load finds them all known.
    LoadProgress progress;
    // Null arrays with a count of -1 load all objects of the file, and the call sets
    // progress.total itself, here to 3.
    ASSERT_EQ(m_Manager->LoadWholeFile(Path("scene"), nullptr, nullptr, -1, false, progress), 0);
    EXPECT_FLOAT_EQ(progress.total, 3.0f);
    EXPECT_EQ(m_Manager->GetPendingObjectCount(), 3u);
    m_Manager->PostLoadAllPending();
    const int readsBefore = LoadingTestLog::reads.load();
    LoadProgress second;
    ASSERT_EQ(m_Manager->LoadWholeFile(Path("scene"), nullptr, nullptr, -1, false, second), 0);
    // The objects are live by now, so the second load reads nothing and leaves nothing pending.
    EXPECT_EQ(LoadingTestLog::reads.load(), readsBefore);
    EXPECT_EQ(m_Manager->GetPendingObjectCount(), 0u);
    for (int64_t local = 1; local <= 3; ++local)
        EXPECT_TRUE(Object::FindInstanceIDInMap(ID("scene", local))->IsPersistent());

    LoadProgress none;
    // A file that cannot be opened gives 1, not 0.
    EXPECT_EQ(m_Manager->LoadWholeFile(Path("absent"), nullptr, nullptr, -1, false, none), 1);
}

TEST(LoadProgress, StepsReportDoneTimesScaleOverTotal)
{
    float output = -1;
    LoadProgress empty;
    empty.output = &output;
    // With a total of zero there is no fraction to compute, so one step reports completion as 1.
    empty.Step();
    EXPECT_EQ(output, 1.0f);
    LoadProgress progress;
    progress.output = &output;
    progress.scale = 0.9f;
    progress.total = 10;
    // 5 steps of 10 at scale 0.9 give 5 * 0.9 / 10 = 0.45.
    for (int i = 0; i < 5; ++i)
        progress.Step();
    EXPECT_FLOAT_EQ(output, 0.45f);
    // That makes 25 steps against a total of 10; done stops at the total, so the reported progress
    // cannot pass the scale.
    for (int i = 0; i < 20; ++i)
        progress.Step();
    EXPECT_FLOAT_EQ(progress.done, 10.0f);
}

TEST_F(PersistentLoadingTest, ClassesMissingFromTheBuildAreReportedAndTheRestLoads)
{
    SerializedFileWriter writer;
    // A type tree with just a root node is enough, since no object of this class is ever produced.
    TypeTree tree(kMemTypeTree);
    tree.SetType(tree.Root(), "Stripped");
    tree.SetName(tree.Root(), "Base");
    const int typeIndex = writer.AddType(99999, tree);
    const uint8_t bytes[4] = {};
    writer.AddObjectData(7, typeIndex, bytes, sizeof(bytes));
    // Write adds the two ordinary objects to the writer that already holds the stripped one, so
    // all three end up in one file.
    Write("globalgamemanagers",
          {{1, Material::GetClassTypeRecord(), 1, {}}, {2, Shader::GetClassTypeRecord(), 2, {}}}, &writer);
    ID("globalgamemanagers", 1);
    ID("globalgamemanagers", 2);

    EXPECT_EQ(m_Manager->LoadWholeFileNow(Path("globalgamemanagers")), 0);
    EXPECT_NE(Object::FindInstanceIDInMap(ID("globalgamemanagers", 1)), nullptr);
    EXPECT_NE(Object::FindInstanceIDInMap(ID("globalgamemanagers", 2)), nullptr);
    // Class order again decides the hand-over, not file order, in which the material comes first.
    EXPECT_EQ(NotifiedClasses(), (std::vector<std::string>{"Shader", "Material"}));
    EXPECT_EQ(
        m_Log.Count("Could not produce class with ID 99999.\nThis could be caused by a class being stripped "
                    "from the build even though it is needed. Try disabling 'Strip Engine Code' in Player "
                    "Settings."),
        0);
    // Stripped classes are not listed as loadable; asked for by ID the object is produced and refused.
    EXPECT_EQ(Object::IDToPointer(ID("globalgamemanagers", 7)), nullptr);
    // Exactly one report, so the whole-file load above stayed silent and the request by ID is what
    // logged it.
    EXPECT_EQ(
        m_Log.Count("Could not produce class with ID 99999.\nThis could be caused by a class being stripped "
                    "from the build even though it is needed. Try disabling 'Strip Engine Code' in Player "
                    "Settings."),
        1);
}

TEST_F(PersistentLoadingTest, RereadRestoresDiskStateAndRefusesObjectsNotOnDisk)
{
    WriteChain("chain.assets");
    Object* material = Object::IDToPointer(ID("chain.assets", 1));
    ASSERT_NE(material, nullptr);
    static_cast<Material*>(material)->m_Value = 999;
    // Drops the records of the first load, so that the PostLoad counted below belongs to the
    // reread.
    LoadingTestLog::Clear();
    EXPECT_TRUE(m_Manager->RereadObject(*material));
    // The reread fills the existing object in place: the 999 set above gives way to the stored 10,
    // and PostLoad runs again on it.
    EXPECT_EQ(ValueOf(material), 10);
    ASSERT_EQ(LoadingTestLog::postLoads.size(), 1u);
    EXPECT_EQ(LoadingTestLog::postLoads[0].mode, kPostLoadFromFile);

    // Made at run time with no file behind its ID, which is the first of two refusals. The second,
    // below, has an ID that names a file, but that file has no object 55.
    Material* runtime = MakeLive<Material>();
    EXPECT_FALSE(m_Manager->RereadObject(*runtime));
    EXPECT_TRUE(m_Log.Contains("Trying to reload asset from disk that is not stored on disk"));
    Object::DestroyAndFree(runtime);

    Object* absent =
        Object::CreateObjectOfType(Material::GetClassTypeRecord(), ID("chain.assets", 55), kMemBaseObject);
    EXPECT_FALSE(m_Manager->RereadObject(*absent));
    EXPECT_TRUE(m_Log.Contains("Trying to reload asset but can't find object on disk"));
}

// The stored data of a script component with no references, as the test classes write it.
dynamic_array<uint8_t> BehaviourBytes(TypeTree& tree)
{
    // Fills tree as a second result. Tree and bytes come from the same prototype, so the layout
    // stored in the file describes the data stored beside it.
    MonoBehaviour* prototype = static_cast<MonoBehaviour*>(
        Object::CreateObjectOfType(MonoBehaviour::GetClassTypeRecord(), 0, kMemBaseObject));
    GenerateTypeTreeForObject(*prototype, tree, kReadWriteFromSerializedFile);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        MemoryCacheWriter cacher(bytes);
        BlockWriteTransfer transfer(kReadWriteFromSerializedFile);
        transfer.SetCacheWriter(cacher);
        TransferObjectData(*prototype, transfer);
        transfer.CompleteWriting();
    }
    Object::DestroyAndFree(prototype);
    return bytes;
}

// A component's script is attached when it is made, read then if nothing has read it yet, and never
// read twice; a script reference naming another class attaches no script.
TEST_F(PersistentLoadingTest, ScriptComponentsGetTheirScriptAtProduction)
{
    SerializedFileWriter writer;
    // File 0 means the file being written. The first entry names object 1, a MonoScript, and the
    // second names object 4, a Material.
    const int16_t script = writer.AddScriptType(0, 1);
    const int16_t notScript = writer.AddScriptType(0, 4);
    TypeTree tree(kMemTypeTree);
    const dynamic_array<uint8_t> bytes = BehaviourBytes(tree);
    // The two types share class and layout and differ in their script entry alone, so any
    // difference in attachment comes from that entry.
    const int withScript = writer.AddType(114, tree, script);
    const int withOther = writer.AddType(114, tree, notScript);
    writer.AddObjectData(2, withScript, bytes.data(), bytes.size());
    writer.AddObjectData(3, withOther, bytes.data(), bytes.size());
    writer.AddObjectData(5, withScript, bytes.data(), bytes.size());
    Write("scripts.assets",
          {{1, MonoScript::GetClassTypeRecord(), 0, {}}, {4, Material::GetClassTypeRecord(), 0, {}}},
          &writer);

    const int32_t scriptID = ID("scripts.assets", 1);
    // Script neither live nor pending: read for the component and handed over with it.
    const int readsBefore = LoadingTestLog::reads.load();
    ASSERT_NE(Object::IDToPointer(ID("scripts.assets", 2)), nullptr);
    // Two reads: the component and the script it needs.
    EXPECT_EQ(LoadingTestLog::reads.load() - readsBefore, 2);
    ASSERT_EQ(s_AttachCalls.size(), 1u);
    EXPECT_EQ(s_AttachCalls[0].scriptID, scriptID);
    Object* scriptObject = Object::FindInstanceIDInMap(scriptID);
    ASSERT_NE(scriptObject, nullptr);
    EXPECT_EQ(s_AttachCalls[0].script, scriptObject);
    EXPECT_EQ(Object::IDToPointer(scriptID), scriptObject);
    ASSERT_NE(Object::IDToPointer(ID("scripts.assets", 5)), nullptr);
    ASSERT_EQ(s_AttachCalls.size(), 2u);
    EXPECT_EQ(s_AttachCalls[1].script, scriptObject);
    // The second component adds one read, 2 + 1 = 3, because its script is already live and is
    // reused.
    EXPECT_EQ(LoadingTestLog::reads.load() - readsBefore, 3);

    // Live or not, a Material is no script.
    ASSERT_NE(Object::IDToPointer(ID("scripts.assets", 3)), nullptr);
    ASSERT_NE(Object::IDToPointer(ID("scripts.assets", 4)), nullptr);
    // The hook is still called for the component with the wrong reference: it gets the ID of
    // object 4 but a null script. Loading the Material itself adds no call.
    ASSERT_EQ(s_AttachCalls.size(), 3u);
    EXPECT_EQ(s_AttachCalls[2].scriptID, ID("scripts.assets", 4));
    EXPECT_EQ(s_AttachCalls[2].script, nullptr);
}

// A scene whose first object names a component stored after it, whose script also comes after the first
// object: the script is read when the component is made, and the file's own pass does not read it again.
TEST_F(PersistentLoadingTest, AScriptReadAheadInAWholeFileLoadIsReadOnce)
{
    SerializedFileWriter writer;
    TypeTree tree(kMemTypeTree);
    const dynamic_array<uint8_t> bytes = BehaviourBytes(tree);
    writer.AddObjectData(5, writer.AddType(114, tree, writer.AddScriptType(0, 3)), bytes.data(),
                         bytes.size());
    // Exists to give local identifier 5 an instance ID that first can refer to. It is mapped but
    // never added, because the data of object 5 is the behaviour bytes above.
    Object* named = Object::CreateObjectOfType(Material::GetClassTypeRecord(), 0, kMemBaseObject);
    Material* first =
        static_cast<Material*>(Object::CreateObjectOfType(Material::GetClassTypeRecord(), 0, kMemBaseObject));
    writer.MapObject(5, *named);
    first->m_Refs.push_back(PPtr<Object>(named->GetInstanceID()));
    writer.MapObject(1, *first);
    ASSERT_TRUE(writer.AddObject(1, *first));
    // Both can go before the file is written, since AddObject has already taken the data of first.
    Object::DestroyAndFree(first);
    Object::DestroyAndFree(named);
    Write("scene", {{3, MonoScript::GetClassTypeRecord(), 0, {}}}, &writer);

    // Reading object 1 produces component 5, and making that component reads script 3. When the
    // pass reaches 3 and 5 they are already read, which leaves 3 reads for 3 objects.
    LoadingTestLog::produceReferenceWhileReading = true;
    int64_t locals[] = {1, 3, 5};
    int32_t ids[3] = {};
    LoadProgress progress;
    ASSERT_EQ(m_Manager->LoadWholeFile(Path("scene"), locals, ids, 3, true, progress), 0);
    LoadingTestLog::produceReferenceWhileReading = false;
    EXPECT_EQ(LoadingTestLog::reads.load(), 3);
    ASSERT_EQ(s_AttachCalls.size(), 1u);
    // ids runs parallel to locals, so ids[1] belongs to the script with local identifier 3.
    Object* scriptObject = m_Manager->FindFinishedPendingObject(ids[1]);
    ASSERT_NE(scriptObject, nullptr);
    EXPECT_EQ(s_AttachCalls[0].script, scriptObject);
    EXPECT_FALSE(scriptObject->IsPersistent());
    m_Manager->PostLoadAllPending();
    m_Known.insert(m_Known.end(), ids, ids + 3);
}

TEST_F(PersistentLoadingTest, PendingObjectsMoveIntoTheCallersQueue)
{
    WriteChain("chain.assets");
    const int32_t ids[] = {ID("chain.assets", 1), ID("chain.assets", 2), ID("chain.assets", 3)};
    LoadProgress progress;
    m_Manager->LoadObjectList(ids, 3, progress);
    PostLoadQueue queue(kMemSceneLoad);
    // Takes the first two IDs, material and texture; the shader stays pending with the manager.
    m_Manager->MovePendingObjectsToQueue(ids, 2, queue);
    EXPECT_EQ(queue.GetCount(5), 1u);
    EXPECT_EQ(queue.GetCount(3), 1u);
    EXPECT_EQ(m_Manager->GetPendingObjectCount(), 1u);
    EXPECT_EQ(Object::FindInstanceIDInMap(ids[0]), nullptr);
    // Moving to the queue does not register anything. Both objects enter the map before the first
    // PostLoad, so one can find the other there.
    queue.RegisterAllInInstanceIDMap();
    queue.PostLoadByInstanceID(kPostLoadFromFile);
    EXPECT_EQ(NotifiedClasses(), (std::vector<std::string>{"Texture2D", "Material"}));
    // Hands over the shader left behind, which puts it in the map where TearDown can find and
    // destroy it.
    m_Manager->PostLoadAllPending();
}

// Runs under ThreadSanitizer: the loading thread reads a large batch while the main thread loads on
// demand from another file and looks for finished objects.
TEST_F(PersistentLoadingTest, TwoThreadsBatchAndOnDemandLoadsShareTheTables)
{
    std::vector<FileObject> many;
    for (int64_t i = 1; i <= 400; ++i)
        many.push_back({i, Material::GetClassTypeRecord(), static_cast<int32_t>(i), {}});
    Write("big.assets", many);
    WriteChain("chain.assets");
    std::vector<int32_t> ids;
    // All IDs are allocated on this thread before the loader starts, so ids does not change while
    // both threads read it.
    for (int64_t i = 1; i <= 400; ++i)
        ids.push_back(ID("big.assets", i));
    const int32_t material = ID("chain.assets", 1);

    std::atomic<bool> done{false};
    std::thread loader(
        [&]
        {
            LoadProgress progress;
            progress.total = 400;
            m_Manager->LoadObjectList(ids.data(), 400, progress);
            done = true;
        });
    int found = 0;
    // The index moves on only after a hit: the loop asks for ids[0] until it is finished, then for
    // ids[1], and wraps around after 400 hits.
    while (!done)
        found += m_Manager->FindFinishedPendingObject(ids[found % 400]) != nullptr ? 1 : 0;
    Object* onDemand = Object::IDToPointer(material);
    // Joined before the first ASSERT, because a failing ASSERT leaves the function and destroying
    // a joinable std::thread ends the process.
    loader.join();
    ASSERT_NE(onDemand, nullptr);
    m_Manager->FinishPendingObjects();
    for (int32_t id : ids)
    {
        Object* object = Object::FindInstanceIDInMap(id);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetInstanceID(), id);
    }
    EXPECT_EQ(m_Manager->GetPendingObjectCount(), 0u);
}
} // namespace
