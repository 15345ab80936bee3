/*
 * Lets transform tests run against fake scenes and see which messages reached which game object.
 * The scene callbacks read two file-level pointers, so a scene must be installed before a test
 * creates or moves roots. Recorders append to one shared log, which the fixture clears before each
 * case. Objects are built by hand, a game object with its transform, and the fixture tears down
 * the remaining roots before it removes the scenes.
 */
#include "Runtime/SceneGraph/Tests/TransformTestSupport.h"

#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"

#include <algorithm>
#include <cstdio>

PLIMO_REGISTER_CLASS(TransformMessageRecorder, 900007,
                     .initializer = &TransformMessageRecorder::InitializeClass);

namespace
{
FakeScene* s_Active = nullptr;
// Points at the test's own pointer, not at a scene, so a test can start or end loading after
// installation by changing that pointer.
FakeScene** s_Loading = nullptr;

// The receiver must be a Component, because the cast is unchecked. With flags 0x1A, a game object
// named A gives "A:Changed:1A".
void Log(Object* receiver, const char* message, int flags, bool withFlags)
{
    const char* name = static_cast<Component*>(receiver)->GetName();
    std::string line = std::string(name) + ":" + message;
    if (withFlags)
    {
        char text[16];
        std::snprintf(text, sizeof(text), ":%X", flags);
        line += text;
    }
    TransformMessageLog().push_back(line);
}

void OnChanged(Object* receiver, int, MessageData& data)
{
    Log(receiver, "Changed", data.GetInt(), true);
}
void OnBeforeParent(Object* receiver, int, MessageData&)
{
    Log(receiver, "BeforeParent", 0, false);
}
void OnParent(Object* receiver, int, MessageData&)
{
    Log(receiver, "Parent", 0, false);
}
void OnChildren(Object* receiver, int, MessageData&)
{
    Log(receiver, "Children", 0, false);
}

PlimoScene* LoadingScene()
{
    // The outer pointer is null when nothing is installed, the inner one when no scene is loading.
    return s_Loading != nullptr && *s_Loading != nullptr ? (*s_Loading)->AsScene() : nullptr;
}
PlimoScene* ActiveScene()
{
    return s_Active != nullptr ? s_Active->AsScene() : nullptr;
}
SceneRootList* RootList(PlimoScene* scene)
{
    // Undoes the cast in AsScene, so it is valid only for pointers that came from a FakeScene.
    return &reinterpret_cast<FakeScene*>(scene)->roots;
}
uint64_t CullingMask(PlimoScene* scene)
{
    return reinterpret_cast<FakeScene*>(scene)->cullingMask;
}

// Lists a parent before its children and the children in sibling order. Teardown, activation and
// the invariant check all rely on this order.
void CollectPreOrder(Transform* t, std::vector<Transform*>& out)
{
    out.push_back(t);
    for (int i = 0; i < t->GetChildrenCount(); ++i)
        CollectPreOrder(&t->GetChild(i), out);
}
} // namespace

std::vector<std::string>& TransformMessageLog()
{
    // Built on first call, so it is ready no matter which code asks for it first.
    static std::vector<std::string> log;
    return log;
}

void TransformMessageRecorder::InitializeClass()
{
    MessageDispatchTable& table = GetMessageHandler();
    // Only this message is registered with an int payload, which is why OnChanged alone reads its
    // data.
    table.RegisterClassCallback(GetClassTypeRecord(), kOnTransformChanged, &OnChanged,
                                &BuiltinValueTypes::Int);
    table.RegisterClassCallback(GetClassTypeRecord(), kOnBeforeTransformParentChanged, &OnBeforeParent);
    table.RegisterClassCallback(GetClassTypeRecord(), kOnTransformParentChanged, &OnParent);
    table.RegisterClassCallback(GetClassTypeRecord(), kOnTransformChildrenChanged, &OnChildren);
}

void InstallFakeScenes(FakeScene* active, FakeScene** loading)
{
    s_Active = active;
    s_Loading = loading;
    SceneRootAccess scenes;
    scenes.getLoadingScene = &LoadingScene;
    scenes.getActiveScene = &ActiveScene;
    scenes.getRootList = &RootList;
    scenes.getSceneCullingMask = &CullingMask;
    SetSceneRootAccess(scenes);
}

void UninstallFakeScenes()
{
    // The callbacks are replaced before the pointers they read are cleared. The pointers refer to
    // fixture members and must not outlive them.
    SetSceneRootAccess(SceneRootAccess());
    s_Active = nullptr;
    s_Loading = nullptr;
}

void TransformFixture::SetUp()
{
    InstallFakeScenes(&m_ActiveScene, &m_LoadingScene);
    TransformMessageLog().clear();
}

void TransformFixture::TearDown()
{
    // DestroyTree takes its root out of m_Roots, and that is what ends this loop.
    while (!m_Roots.empty())
        DestroyTree(m_Roots.back());
    UninstallFakeScenes();
}

GameObject* TransformFixture::MakeGameObject(const char* name)
{
    GameObject* gameObject = static_cast<GameObject*>(
        Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
    gameObject->SetName(name);
    Transform* transform = static_cast<Transform*>(
        Object::CreateObjectOfType(Transform::GetClassTypeRecord(), 0, kMemBaseObject));
    transform->ResetDefaults();
    gameObject->AddComponentInternal(transform);
    return gameObject;
}

Transform* TransformFixture::Make(const char* name, Transform* parent)
{
    Transform* transform = MakeGameObject(name)->QueryComponent<Transform>();
    // Only a transform made without a parent is listed. A child goes with the tree above it, so
    // listing it as well would destroy it twice.
    if (parent != nullptr)
        transform->SetParent(parent, false);
    else
        m_Roots.push_back(transform);
    return transform;
}

TransformMessageRecorder* TransformFixture::AddRecorder(Transform* transform)
{
    TransformMessageRecorder* recorder = static_cast<TransformMessageRecorder*>(
        Object::CreateObjectOfType(TransformMessageRecorder::GetClassTypeRecord(), 0, kMemBaseObject));
    transform->GetGameObject().AddComponentInternal(recorder);
    return recorder;
}

void TransformFixture::DestroyTree(Transform* root)
{
    m_Roots.erase(std::remove(m_Roots.begin(), m_Roots.end(), root), m_Roots.end());
    // The tree is flattened first because children can't be walked once their parents are freed.
    std::vector<Transform*> tree;
    CollectPreOrder(root, tree);
    // Every game object is told of its destruction while the whole tree still exists.
    for (Transform* t : tree)
        t->GetGameObject().WillDestroyGameObject();
    root->RemoveFromParent();
    for (Transform* t : tree)
    {
        // Fetched before the loop because t is itself one of the components freed there.
        GameObject* gameObject = &t->GetGameObject();
        // Runs from the last index down to 0: with two components it frees index 1, then index 0.
        for (int i = gameObject->GetComponentCount(); i-- > 0;)
            Object::DestroyAndFree(&gameObject->GetComponentAtIndex(i));
        Object::DestroyAndFree(gameObject);
    }
}

void TransformFixture::ActivateTree(Transform* root)
{
    std::vector<Transform*> tree;
    CollectPreOrder(root, tree);
    for (Transform* t : tree)
        t->GetGameObject().Activate();
}

std::vector<std::string> TransformFixture::Names(const std::vector<Transform*>& transforms)
{
    std::vector<std::string> names;
    for (Transform* t : transforms)
        names.push_back(t->GetName());
    return names;
}

void TransformFixture::ExpectHierarchyInvariants(Transform* root)
{
    // An ASSERT here leaves only this helper, so the calling test carries on after a failure.
    ASSERT_EQ(root->GetParent(), nullptr);
    TransformHierarchy* h = root->GetHierarchy();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(root->GetNodeIndex(), 0u);
    std::vector<Transform*> expected;
    CollectPreOrder(root, expected);
    ASSERT_EQ(h->GetNodeCount(), expected.size());
    ASSERT_LE(expected.size(), h->capacity);

    // The used list from node 0 is the pre-order of the tree.
    std::vector<bool> seen(h->capacity, false);
    // n is a slot in the arrays and i a place in the pre-order; the two may differ. If the links
    // run 0, 2, 1, the expected previous values are -1, 0, 2.
    int32_t n = 0;
    int32_t previous = -1;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        ASSERT_NE(n, -1) << "list ends early at " << i;
        Transform* t = expected[i];
        EXPECT_EQ(h->transforms[n], t) << t->GetName();
        EXPECT_EQ(h->previous[n], previous);
        EXPECT_EQ(t->GetHierarchy(), h);
        EXPECT_EQ(t->GetNodeIndex(), static_cast<uint32_t>(n));
        EXPECT_EQ(h->parentIndices[n],
                  t->GetParent() != nullptr ? static_cast<int32_t>(t->GetParent()->GetNodeIndex()) : -1);
        EXPECT_EQ(h->deepChildCount[n], static_cast<uint32_t>(t->CountTransformsInTree())) << t->GetName();
        seen[n] = true;
        previous = n;
        n = h->next[n];
    }
    // A list longer than the tree would leave n on another slot here.
    EXPECT_EQ(n, -1);

    // The free list holds every other slot.
    size_t freeCount = 0;
    previous = -1;
    for (int32_t f = h->freeHead; f != -1; f = h->next[f])
    {
        // Free slots are marked too, so a free list that loops back on itself stops here instead
        // of running on.
        ASSERT_FALSE(seen[f]) << "slot " << f << " is both used and free";
        EXPECT_EQ(h->previous[f], previous);
        seen[f] = true;
        previous = f;
        ++freeCount;
        ASSERT_LE(freeCount, h->capacity);
    }
    // With a capacity of 8 and 3 transforms, 5 slots must be free; any other count means a slot
    // was lost.
    EXPECT_EQ(freeCount + expected.size(), h->capacity);
}
