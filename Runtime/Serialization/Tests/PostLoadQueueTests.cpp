/*
 * Checks how PostLoadQueue sorts loaded objects into numbered queues by class, and in which order
 * it then notifies them. The tests make live objects, add them in an order that differs from the
 * expected one, run a pass and compare the records that the loading test classes leave in
 * LoadingTestLog. PostLoadByInstanceID goes by queue and then by instance ID, while
 * PostLoadInOrder sorts the scripts' queue by execution order. The log, the class execution orders
 * and the script order query are shared by all tests, so the fixture clears the log before a test
 * and resets the orders after it.
 */
#include "Runtime/SceneGraph/Objects/PostLoadQueue.h"
#include "Runtime/SceneGraph/Transform/RectTransform.h"
#include "Runtime/Serialization/Tests/LoadingTestClasses.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
class PostLoadQueueTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureLoadingTestClasses();
        LoadingTestLog::Clear();
    }
    void TearDown() override
    {
        // Only objects from Make are listed here. A test that destroys an object itself must
        // create it another way, because this loop reads the ID through the stored pointer.
        for (Object* object : m_Objects)
            if (Object::FindInstanceIDInMap(object->GetInstanceID()) == object)
                Object::DestroyAndFree(object);
        // Left in place, these settings would leak into later tests: NavMeshAgent would stay in
        // queue 15 and Mesh in queue 1, and ClassesGoToTheirQueues would see the wrong numbers.
        ClearClassExecutionOrders();
        SetScriptExecutionOrderQuery(nullptr);
        s_ScriptOrders.clear();
    }
    template <class T>
    T* Make()
    {
        T* object = MakeLive<T>();
        m_Objects.push_back(object);
        return object;
    }
    std::vector<std::string> NotifiedClasses() const
    {
        std::vector<std::string> names;
        for (const PostLoadRecord& record : LoadingTestLog::postLoads)
            names.push_back(record.className);
        return names;
    }
    std::vector<int32_t> NotifiedIDs() const
    {
        std::vector<int32_t> ids;
        for (const PostLoadRecord& record : LoadingTestLog::postLoads)
            ids.push_back(record.instanceID);
        return ids;
    }

    // Handed over as a plain function pointer, so it must be static, and so must the map it reads.
    // A behaviour without an entry counts as order 0.
    static int32_t ScriptOrder(Object* behaviour)
    {
        const auto found = s_ScriptOrders.find(behaviour->GetInstanceID());
        return found != s_ScriptOrders.end() ? found->second : 0;
    }

    std::vector<Object*> m_Objects;
    static std::map<int32_t, int32_t> s_ScriptOrders;
};
std::map<int32_t, int32_t> PostLoadQueueTest::s_ScriptOrders;

TEST_F(PostLoadQueueTest, ClassesGoToTheirQueues)
{
    struct Case
    {
        const TypeRecord* type;
        int queue;
    };
    // NavMeshAgent is listed with its default queue, 12, so the override below is seen to change
    // the answer for the same class.
    const Case cases[] = {
        {TestLevelManager::GetClassTypeRecord(), 0},
        {ResourceManager::GetClassTypeRecord(), 0},
        {GameObject::GetClassTypeRecord(), 1},
        {Transform::GetClassTypeRecord(), 2},
        {RectTransform::GetClassTypeRecord(), 2},
        {Texture2D::GetClassTypeRecord(), 3},
        {Texture::GetClassTypeRecord(), 3},
        {Shader::GetClassTypeRecord(), 4},
        {Material::GetClassTypeRecord(), 5},
        {TerrainData::GetClassTypeRecord(), 6},
        {Mesh::GetClassTypeRecord(), 7},
        {MonoScript::GetClassTypeRecord(), 7},
        {Camera::GetClassTypeRecord(), 12},
        {MeshRenderer::GetClassTypeRecord(), 12},
        {Animator::GetClassTypeRecord(), 13},
        {MonoBehaviour::GetClassTypeRecord(), 15},
        {NavMeshAgent::GetClassTypeRecord(), 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PostLoadQueue::QueueForClass(c.type), c.queue) << c.type->className;

    // The navigation module's override sends agents to the scripts.
    SetClassExecutionOrder(NavMeshAgent::GetClassTypeRecord(), 15, -100);
    EXPECT_EQ(PostLoadQueue::QueueForClass(NavMeshAgent::GetClassTypeRecord()), 15);
}

TEST_F(PostLoadQueueTest, AfterLoadingQueuesRunInClassOrderEachByInstanceID)
{
    SetScriptExecutionOrderQuery(&ScriptOrder);
    MonoBehaviour* scriptA = Make<MonoBehaviour>();
    MonoBehaviour* scriptB = Make<MonoBehaviour>();
    // Execution order would put A first: after loading it does not count.
    s_ScriptOrders[scriptA->GetInstanceID()] = -50;
    s_ScriptOrders[scriptB->GetInstanceID()] = 50;
    Animator* animator = Make<Animator>();
    Camera* camera = Make<Camera>();
    Mesh* mesh = Make<Mesh>();
    TerrainData* terrain = Make<TerrainData>();
    Material* material = Make<Material>();
    Shader* shader = Make<Shader>();
    Texture2D* texture = Make<Texture2D>();
    TestLevelManager* manager = Make<TestLevelManager>();

    // The objects go in from the highest queue down to the lowest, with scriptB added last.
    // Insertion order therefore can't produce the expected result by accident.
    PostLoadQueue queue(kMemTempAlloc);
    for (Object* object : std::vector<Object*>{scriptA, animator, camera, mesh, terrain, material, shader,
                                               texture, manager, scriptB})
        queue.Add(object);
    queue.PostLoadByInstanceID(kPostLoadFromFile);

    // Run-time IDs fall: B was made after A, so its ID is lower and it runs first.
    EXPECT_EQ(NotifiedClasses(),
              (std::vector<std::string>{"TestLevelManager", "Texture2D", "Shader", "Material", "TerrainData",
                                        "Mesh", "Camera", "Animator", "MonoBehaviour", "MonoBehaviour"}));
    // Eight objects of other classes fill indices 0 to 7, so index 8 is the first script. Both
    // insertion order and execution order (-50 against 50) would put A there; only the ID order
    // gives B.
    EXPECT_EQ(LoadingTestLog::postLoads[8].instanceID, scriptB->GetInstanceID());
    for (const PostLoadRecord& record : LoadingTestLog::postLoads)
        EXPECT_EQ(record.mode, kPostLoadFromFile);
}

TEST_F(PostLoadQueueTest, SendMessageIsRefusedOnlyWhileTheGameObjectQueueRuns)
{
    // A recording class sent to the game objects' queue shows the mask in force there.
    SetClassExecutionOrder(Mesh::GetClassTypeRecord(), 1, 0);
    Mesh* inGameObjectQueue = Make<Mesh>();
    Material* elsewhere = Make<Material>();
    // Starts from an empty mask so the recorded values come from the queue alone. The previous
    // mask is put back at the end of the test.
    const uint32_t before = SetDisallowedCallsMask(0);
    {
        PostLoadQueue queue(kMemTempAlloc);
        // The material, queue 5, is added first, yet the mesh must be notified first because its
        // class now belongs to queue 1.
        queue.Add(elsewhere);
        queue.Add(inGameObjectQueue);
        queue.PostLoadByInstanceID(kPostLoadFromFile);
    }
    ASSERT_EQ(LoadingTestLog::postLoads.size(), 2u);
    EXPECT_EQ(LoadingTestLog::postLoads[0].className, "Mesh");
    EXPECT_EQ(LoadingTestLog::postLoads[0].mask, uint32_t(kDisallowSendMessageToGameObject));
    EXPECT_EQ(LoadingTestLog::postLoads[1].mask, 0u);
    EXPECT_EQ(GetDisallowedCallsMask(), 0u);

    LoadingTestLog::Clear();
    // The same object in the same queue sees no mask here: the refusal belongs to
    // PostLoadByInstanceID, not to the queue number.
    PostLoadQueue inOrder(kMemTempAlloc);
    inOrder.Add(inGameObjectQueue);
    inOrder.PostLoadInOrder(kPostLoadOnActivation);
    EXPECT_EQ(LoadingTestLog::postLoads.at(0).mask, 0u);
    SetDisallowedCallsMask(before);
}

TEST_F(PostLoadQueueTest, InOrderRunsScriptsByExecutionOrderThenLargerIDFirst)
{
    SetScriptExecutionOrderQuery(&ScriptOrder);
    SetClassExecutionOrder(NavMeshAgent::GetClassTypeRecord(), 15, -100);
    MonoBehaviour* late = Make<MonoBehaviour>();
    MonoBehaviour* early = Make<MonoBehaviour>();
    MonoBehaviour* zeroFirstMade = Make<MonoBehaviour>();
    MonoBehaviour* zeroLaterMade = Make<MonoBehaviour>();
    NavMeshAgent* agent = Make<NavMeshAgent>();
    Material* material = Make<Material>();
    Shader* shader = Make<Shader>();
    s_ScriptOrders[late->GetInstanceID()] = 5;
    s_ScriptOrders[early->GetInstanceID()] = -10;

    // zeroLaterMade is added before zeroFirstMade, and late before early, so keeping the insertion
    // order within the scripts' queue would fail the check below.
    PostLoadQueue queue(kMemTempAlloc);
    // Other queues keep insertion order: material before shader only if added so.
    for (Object* object :
         std::vector<Object*>{late, zeroLaterMade, material, agent, early, zeroFirstMade, shader})
        queue.Add(object);
    queue.PostLoadInOrder(kPostLoadCloned);

    // Shader (queue 4) before material (5); then agent -100, early -10, the two 0s with the larger ID first
    // (the first made has the larger run-time ID), late 5.
    EXPECT_EQ(NotifiedIDs(), (std::vector<int32_t>{shader->GetInstanceID(), material->GetInstanceID(),
                                                   agent->GetInstanceID(), early->GetInstanceID(),
                                                   zeroFirstMade->GetInstanceID(),
                                                   zeroLaterMade->GetInstanceID(), late->GetInstanceID()}));
    // Calls the comparison directly on two entries of object, ID and type. The agent has no entry
    // in s_ScriptOrders, so its -100 comes from the class order, and it sorts before the script's
    // -10 from the query.
    EXPECT_TRUE(PostLoadQueue::ScriptOrderLess({agent, agent->GetInstanceID(), agent->GetTypeRecord()},
                                               {early, early->GetInstanceID(), early->GetTypeRecord()}));
}

TEST_F(PostLoadQueueTest, ObjectsGoneBeforeTheirTurnAreSkipped)
{
    Material* kept = Make<Material>();
    // MakeLive instead of Make keeps this object out of m_Objects, since the test frees it before
    // TearDown runs.
    Material* destroyed = MakeLive<Material>();
    PostLoadQueue queue(kMemTempAlloc);
    queue.Add(destroyed);
    queue.Add(kept);
    // Destroyed between Add and the pass, and first in line: the pass has to get past it without
    // notifying it and still reach the object behind it.
    Object::DestroyAndFree(destroyed);
    queue.PostLoadByInstanceID(kPostLoadFromFile);
    EXPECT_EQ(NotifiedIDs(), (std::vector<int32_t>{kept->GetInstanceID()}));
}

TEST_F(PostLoadQueueTest, ProducedObjectsEnterTheMapWhenRegistered)
{
    const int32_t id = 1000002;
    // With the non-main-thread flag the new object is not entered in the instance ID map, so a
    // lookup by its ID finds nothing until the queue registers it.
    Object* produced = Object::CreateObjectOfType(Material::GetClassTypeRecord(), id, kMemBaseObject,
                                                  kCreateObjectFromNonMainThread);
    ASSERT_NE(produced, nullptr);
    EXPECT_EQ(Object::FindInstanceIDInMap(id), nullptr);
    PostLoadQueue queue(kMemTempAlloc);
    queue.Reserve(4);
    queue.Add(produced);
    // Queue 5 is where materials go. Adding and counting work although the object is not yet in
    // the map.
    EXPECT_EQ(queue.GetCount(5), 1u);
    queue.RegisterAllInInstanceIDMap();
    EXPECT_EQ(Object::FindInstanceIDInMap(id), produced);
    // Freed here because the object never went through Make and TearDown doesn't know it.
    Object::DestroyAndFree(produced);
}
} // namespace
