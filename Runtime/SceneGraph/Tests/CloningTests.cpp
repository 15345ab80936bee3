/*
 * Checks that cloning copies the right set of objects and redirects references only within that
 * set. The fixture builds a small transform tree in which a component on A1 refers to B's
 * transform and to an asset, so cloning from different starting points puts B inside or outside
 * the copied set. Clones without a parent are recorded by Track and cloned assets in m_Assets,
 * which is how the teardown finds them. The last test feeds the ID remapping functor a table by
 * hand, without any objects.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/SceneGraph/Cloning/CloneObject.h"
#include "Runtime/SceneGraph/GameObjects/ComponentTransfer.h"
#include "Runtime/SceneGraph/GameObjects/GameObjectQueries.h"
#include "Runtime/SceneGraph/Tests/TransformTestSupport.h"
#include "Runtime/SceneGraph/Transform/RectTransform.h"

#include <cmath>
#include <gtest/gtest.h>

// An asset with a name, a value and a reference.
class CloneTestAsset : public EditorExtension
{
    PLIMO_DECLARE_OBJECT_CLASS(CloneTestAsset, EditorExtension)
public:
    CloneTestAsset(MemLabelIdentifier label, ObjectCreationMode mode)
        : EditorExtension(label, mode), m_Name(label)
    {
    }
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override { m_Name.assign(name); }

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class T>
    void Transfer(T& transfer)
    {
        // The asset test reads both fields back from the clone, so both have to pass through here.
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Value, "m_Value");
    }

    core::string m_Name;
    int32_t m_Value = 0;
};
PLIMO_REGISTER_CLASS(CloneTestAsset, 900160);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(CloneTestAsset)

// A script-like component that references other objects.
class CloneTestReferrer : public Component
{
    PLIMO_DECLARE_OBJECT_CLASS(CloneTestReferrer, Component)
public:
    CloneTestReferrer(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class T>
    void Transfer(T& transfer)
    {
        // The base class's fields go first, ahead of the ones added here.
        Super::Transfer(transfer);
        transfer.Transfer(m_Value, "m_Value");
        // Both references are transferred as PPtr fields, so a clone can exchange their instance
        // IDs for those of copied objects.
        transfer.Transfer(m_Target, "m_Target");
        transfer.Transfer(m_Asset, "m_Asset");
    }

    int32_t m_Value = 0;
    PPtr<Component> m_Target;
    PPtr<CloneTestAsset> m_Asset;
};
PLIMO_REGISTER_CLASS(CloneTestReferrer, 900161);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(CloneTestReferrer)

namespace
{
template <class T>
T* Produce()
{
    return static_cast<T*>(Object::CreateObjectOfType(T::GetClassTypeRecord(), 0, kMemBaseObject));
}

// Compares each axis within 1e-4, for positions computed through a parent or a rotation. Values
// that are copied unchanged are compared exactly instead.
bool Near(const Vector3f& a, const Vector3f& b)
{
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
}

class Cloning : public TransformFixture
{
protected:
    void SetUp() override
    {
        // The base fixture has to be ready before Make is used.
        TransformFixture::SetUp();
        // root -> (a -> a1, b); a1 carries a referrer to b's transform and to an asset.
        root = Make("Root");
        a = Make("A", root);
        a1 = Make("A1", a);
        b = Make("B", root);
        root->SetLocalPosition(Vector3f(10, 0, 0));
        // With the root at (10, 0, 0) and no rotation or scale, A's world position is (11, 2, 3).
        a->SetLocalPosition(Vector3f(1, 2, 3));
        a1->SetLocalScale(Vector3f(2, 2, 2));
        asset = Produce<CloneTestAsset>();
        asset->SetName("Stone");
        asset->m_Value = 42;
        referrer = Produce<CloneTestReferrer>();
        referrer->m_Value = 7;
        // B is part of the set when the root is cloned, but not when A1 is.
        referrer->m_Target = PPtr<Component>(b);
        referrer->m_Asset = PPtr<CloneTestAsset>(asset);
        a1->GetGameObject().AddComponentInternal(referrer);
    }
    void TearDown() override
    {
        TransformFixture::TearDown();
        // Assets hang on no transform, so the fixture frees them one at a time.
        for (Object* object : m_Assets)
            Object::DestroyAndFree(object);
        Object::DestroyAndFree(asset);
    }
    // Accepts a game object or a component and returns its transform. Only a clone without a
    // parent is added to m_Roots; a parented one already belongs to another tree.
    Transform* Track(Object* clone)
    {
        Transform* t = static_cast<Transform*>(GetTransformOf(clone));
        if (t != nullptr && t->GetParent() == nullptr)
            m_Roots.push_back(t);
        return t;
    }

    Transform *root = nullptr, *a = nullptr, *a1 = nullptr, *b = nullptr;
    CloneTestAsset* asset = nullptr;
    CloneTestReferrer* referrer = nullptr;
    std::vector<Object*> m_Assets;
};

TEST_F(Cloning, ComponentCloneCopiesTheWholeTreeWithRemappedReferences)
{
    // Cloning a component returns the matching component of the copy, not the copied game object.
    Object* result = CloneSingle(*referrer);
    ASSERT_NE(result, nullptr);
    CloneTestReferrer* copy = ObjectCast<CloneTestReferrer>(result);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, referrer);
    // The suffix goes on the game object at the top of the copied set.
    EXPECT_STREQ(copy->GetGameObject().GetName(), "A1(Clone)");

    // The clone of a component copies its whole game object, subtree included.
    Transform* cloneA1 = copy->GetGameObject().QueryComponent<Transform>();
    ASSERT_NE(cloneA1, nullptr);
    Track(copy);
    // A1 sits under A, yet its clone starts out as a root.
    EXPECT_EQ(cloneA1->GetParent(), nullptr);
    EXPECT_EQ(cloneA1->GetLocalScale(), Vector3f(2, 2, 2));
    ExpectHierarchyInvariants(cloneA1);

    EXPECT_EQ(copy->m_Value, 7);
    // b is outside the copied set: unchanged; so is the asset.
    EXPECT_EQ(copy->m_Target.GetInstanceID(), b->GetInstanceID());
    EXPECT_EQ(copy->m_Asset.GetInstanceID(), asset->GetInstanceID());
}

// With the root cloned, the referrer and its target are both in the set, so the copied reference
// has to follow to the copied B.
TEST_F(Cloning, TreeCloneRemapsReferencesInsideTheSet)
{
    Object* result = CloneSingle(root->GetGameObject());
    GameObject* copy = ObjectCast<GameObject>(result);
    ASSERT_NE(copy, nullptr);
    Transform* cloneRoot = Track(copy);
    EXPECT_STREQ(copy->GetName(), "Root(Clone)");
    ExpectHierarchyInvariants(cloneRoot);
    // The children keep their order, which lets the test tell A's copy from B's by index.
    ASSERT_EQ(cloneRoot->GetChildrenCount(), 2);
    Transform* cloneA = &cloneRoot->GetChild(0);
    Transform* cloneB = &cloneRoot->GetChild(1);
    // Names below the top of the set get no suffix.
    EXPECT_STREQ(cloneA->GetName(), "A");
    EXPECT_STREQ(cloneB->GetName(), "B");
    EXPECT_NE(cloneA, a);
    EXPECT_EQ(cloneA->GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(cloneRoot->GetLocalPosition(), Vector3f(10, 0, 0));
    CloneTestReferrer* copiedReferrer =
        cloneA->GetChild(0).GetGameObject().QueryComponent<CloneTestReferrer>();
    ASSERT_NE(copiedReferrer, nullptr);
    EXPECT_EQ(copiedReferrer->GetGameObjectPtr(), &cloneA->GetChild(0).GetGameObject());
    // The target was in the set and now names B's copy, while the asset was not and stays shared.
    EXPECT_EQ(copiedReferrer->m_Target.GetInstanceID(), cloneB->GetInstanceID());
    EXPECT_EQ(copiedReferrer->m_Asset.GetInstanceID(), asset->GetInstanceID());
    // The source is untouched.
    EXPECT_EQ(referrer->m_Target.GetInstanceID(), b->GetInstanceID());
    EXPECT_EQ(root->GetChildrenCount(), 2);
    ExpectHierarchyInvariants(root);
}

TEST_F(Cloning, AssetCloneCopiesOneObject)
{
    Object* result = CloneSingle(*asset);
    CloneTestAsset* copy = ObjectCast<CloneTestAsset>(result);
    ASSERT_NE(copy, nullptr);
    // Recorded by hand, because Track finds clones through their transform and an asset has none.
    m_Assets.push_back(copy);
    EXPECT_STREQ(copy->GetName(), "Stone(Clone)");
    EXPECT_EQ(copy->m_Value, 42);
    EXPECT_EQ(copy->GetHideFlags(), 0u);
}

TEST_F(Cloning, ParentVariantsKeepLocalOrWorldPose)
{
    Transform* parent = Make("Parent");
    parent->SetLocalPosition(Vector3f(0, 100, 0));
    parent->SetLocalScale(Vector3f(2, 2, 2));
    // A has local position (1, 2, 3) and world position (11, 2, 3). Under this parent, keeping the
    // local pose puts the clone at (2, 104, 6) in the world; keeping the world pose needs the
    // local position (5.5, -49, 1.5).
    for (bool worldStays : {false, true})
    {
        SCOPED_TRACE(worldStays);
        // Cleared on each pass, so a message from the first clone cannot satisfy the check for the
        // second.
        TransformMessageLog().clear();
        AddRecorder(parent);
        Object* result = CloneSingleWithParent(*a, *parent, worldStays);
        Transform* copy = ObjectCast<Transform>(result);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetParent(), parent);
        EXPECT_STREQ(copy->GetName(), "A(Clone)");
        if (worldStays)
            EXPECT_TRUE(Near(copy->GetPosition(), a->GetPosition()));
        else
            EXPECT_EQ(copy->GetLocalPosition(), a->GetLocalPosition());
        EXPECT_EQ(copy->GetChildrenCount(), 1);
        ExpectHierarchyInvariants(parent);
        // Looks for at least one message instead of an exact count, as each pass adds another
        // recorder to the same parent.
        bool childrenChanged = false;
        for (const std::string& line : TransformMessageLog())
            childrenChanged |= line == "Parent:Children";
        EXPECT_TRUE(childrenChanged);
    }
    // The clone of the first pass is still there: one child from each pass.
    EXPECT_EQ(parent->GetChildrenCount(), 2);
}

TEST_F(Cloning, InstantiatePlacesTheCloneInWorldSpace)
{
    Transform* parent = Make("Parent");
    parent->SetLocalPosition(Vector3f(5, 5, 5));
    // A quarter turn about the y axis: the sine and cosine of 45 degrees.
    const Quaternionf rotation(0, 0.70710678f, 0, 0.70710678f);
    Transform* copy =
        ObjectCast<Transform>(InstantiateSingleWithParent(*b, *parent, Vector3f(1, 2, 3), rotation));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetParent(), parent);
    EXPECT_TRUE(Near(copy->GetPosition(), Vector3f(1, 2, 3)));
    // The parent is neither rotated nor scaled, so the local position is a plain difference: (1,
    // 2, 3) minus (5, 5, 5).
    EXPECT_TRUE(Near(copy->GetLocalPosition(), Vector3f(-4, -3, -2)));

    Transform* loose = Track(InstantiateSingle(*b, Vector3f(9, 9, 9), rotation));
    ASSERT_NE(loose, nullptr);
    EXPECT_TRUE(Near(loose->GetPosition(), Vector3f(9, 9, 9)));
}

TEST_F(Cloning, ParentBeingDestroyedGivesAnUnparentedClone)
{
    Transform* parent = Make("Dying");
    // Marks the game object as being destroyed without freeing it, so the parent can still be
    // passed in and examined afterwards.
    parent->GetGameObject().WillDestroyGameObject();
    LogCapture log;
    Transform* copy =
        Track(InstantiateSingleWithParent(*b, *parent, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1)));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetParent(), nullptr);
    // The refused parent must not keep a half-attached child.
    EXPECT_EQ(parent->GetChildrenCount(), 0);
    EXPECT_TRUE(
        log.Contains("Cannot instantiate objects with a parent which is being destroyed. New object will be "
                     "created without a parent."));
}

TEST_F(Cloning, ActiveStateAndRectTransformsAreCopied)
{
    ActivateTree(root);
    // Switches off A alone; the root stays active, so the copy must carry each object's own state.
    a->GetGameObject().SetActive(false);
    Transform* copy = Track(CloneSingle(root->GetGameObject()));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->GetGameObject().IsActive());
    EXPECT_FALSE(copy->GetChild(0).GetGameObject().IsActive());
    EXPECT_FALSE(copy->GetChild(0).GetGameObject().IsActiveInHierarchy());

    // A rect transform is copied through the transfer, keeping its layout.
    GameObject* go = Produce<GameObject>();
    go->SetName("Panel");
    RectTransform* rect = Produce<RectTransform>();
    rect->ResetDefaults();
    go->AddComponentInternal(rect);
    m_Roots.push_back(rect);
    rect->SetSizeDelta(Vector2f(40, 30));
    rect->SetAnchoredPosition(Vector2f(3, 4));
    RectTransform* rectCopy = ObjectCast<RectTransform>(CloneSingle(*rect));
    ASSERT_NE(rectCopy, nullptr);
    // This clone is added to m_Roots directly, without Track.
    m_Roots.push_back(rectCopy);
    EXPECT_EQ(rectCopy->GetSizeDelta(), Vector2f(40, 30));
    EXPECT_EQ(rectCopy->GetAnchoredPosition(), Vector2f(3, 4));
    EXPECT_EQ(rectCopy->GetRect().width, 40.0f);
    // Without a parent, the anchored position (3, 4) shows up as the local position, with z at 0.
    EXPECT_EQ(rectCopy->GetLocalPosition(), Vector3f(3, 4, 0));
}

TEST(RemapFunctorTest, MapsOnlyIDsOfTheSet)
{
    // The rows run in ascending order of source ID. The lookups cover the first and last row, a
    // gap between two rows (4), an ID past the end (100) and 0, which has to stay 0 so that an
    // empty reference remains empty.
    ClonePairTable table(kMemTempAlloc);
    table.push_back({-8, -100});
    table.push_back({2, -102});
    table.push_back({6, -104});
    RemapFunctorTempRemapTable functor(table);
    EXPECT_EQ(functor.GenerateInstanceID(-8, 0), -100);
    EXPECT_EQ(functor.GenerateInstanceID(6, 0), -104);
    EXPECT_EQ(functor.GenerateInstanceID(4, 0), 4);
    EXPECT_EQ(functor.GenerateInstanceID(0, 0), 0);
    EXPECT_EQ(functor.GenerateInstanceID(100, 0), 100);
}
} // namespace
