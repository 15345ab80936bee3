/*
 * Writes game objects and components to bytes, reads them back directly or through a type tree,
 * and checks that CheckConsistency repairs damaged links. Objects are put together by hand without
 * the usual attach steps, so a test can set up states that normal calls would not leave behind.
 * References are stored as instance IDs, so a read finds the live object, not a copy, and that
 * object must still exist. The fixture destroys whatever its loose game objects list, so a test
 * must empty lists that borrow a component or hold a null entry.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/SceneGraph/GameObjects/ComponentTransfer.h"
#include "Runtime/SceneGraph/Tests/TestEngineClasses.h"
#include "Runtime/SceneGraph/Tests/TransferTestSupport.h"
#include "Runtime/SceneGraph/Tests/TransformTestSupport.h"
#include "Runtime/SceneGraph/Transform/RectTransform.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace
{
// The cast is unchecked and relies on the type record being T's own. The caller has to see to the
// object's destruction, usually by adding it to a loose game object.
template <class T>
T* Produce()
{
    return static_cast<T*>(Object::CreateObjectOfType(T::GetClassTypeRecord(), 0, kMemBaseObject));
}

class SceneSerialization : public TransformFixture
{
protected:
    // A loaded-looking game object: components listed, nothing attached or post-loaded.
    GameObject* Loose(const char* name)
    {
        GameObject* go = Produce<GameObject>();
        go->SetName(name);
        m_Loose.push_back(go);
        return go;
    }
    // With a null owner the transform is in no list that TearDown walks, so the test must destroy
    // it itself.
    Transform* LooseTransform(GameObject* owner)
    {
        Transform* t = Produce<Transform>();
        if (owner != nullptr)
            owner->AppendComponentNoNotify(t);
        return t;
    }
    // Two transforms naming each other as parent and child, as damaged data can.
    void LinkAsParentLoop(Transform* a, Transform* b)
    {
        // A walk up the parents from either one would now go a, b, a and so on without reaching a
        // root.
        a->SetParentLinkInternal(b);
        b->SetParentLinkInternal(a);
        a->AppendChildForClone(b);
        b->AppendChildForClone(a);
    }
    // Every walk to the root ends and the tree builds.
    void ExpectOneBuildableTree(Transform* member, Transform* other)
    {
        Transform* root = member->GetRoot();
        EXPECT_EQ(root->GetParent(), nullptr);
        // A shared root and a count of two show that the repair cut one link and kept the other,
        // instead of pulling the two transforms apart.
        EXPECT_EQ(other->GetRoot(), root);
        EXPECT_EQ(root->CountTransformsInTree(), 2);
        root->EnsureTransformHierarchy();
        ExpectHierarchyInvariants(root);
    }
    void TearDown() override
    {
        // Detaches the transforms while all of them still exist, so that none is destroyed while a
        // parent or child still points at it. That is why destruction waits for a second loop over
        // all game objects.
        for (GameObject* go : m_Loose)
        {
            for (int i = go->GetComponentCount(); i-- > 0;)
            {
                Component& c = go->GetComponentAtIndex(i);
                if (Transform* t = ObjectCast<Transform>(&c))
                    t->RemoveFromParent();
            }
        }
        for (GameObject* go : m_Loose)
        {
            // Counts down so that the remaining indices stay valid even if destroying a component
            // takes it out of the list. Each game object goes after its components.
            for (int i = go->GetComponentCount(); i-- > 0;)
                Object::DestroyAndFree(&go->GetComponentAtIndex(i));
            Object::DestroyAndFree(go);
        }
        // Comes last, so the base fixture cleans up after the loose objects are gone.
        TransformFixture::TearDown();
    }
    std::vector<GameObject*> m_Loose;
};

TEST_F(SceneSerialization, GameObjectStreamedLayoutIsByteExact)
{
    GameObject* go = Loose("Hero");
    Transform* t = LooseTransform(go);
    go->SetLayer(5);
    go->SetTag(7);
    // With one component and a four-letter name the fields start at 0, 4, 16, 20, 24, 28 and 30,
    // which gives 31 bytes. No padding follows the name, because its length is already a multiple
    // of four.
    dynamic_array<uint8_t> bytes = WriteObject(*go);
    // count, one (fileID, pathID), layer, name "Hero", tag, active.
    ASSERT_EQ(bytes.size(), 4u + 12 + 4 + 4 + 4 + 2 + 1);
    int32_t count, fileID, layer, length;
    int64_t pathID;
    // Copies the values out byte by byte instead of casting pointers, so the buffer's alignment
    // does not matter.
    std::memcpy(&count, &bytes[0], 4);
    std::memcpy(&fileID, &bytes[4], 4);
    std::memcpy(&pathID, &bytes[8], 8);
    std::memcpy(&layer, &bytes[16], 4);
    std::memcpy(&length, &bytes[20], 4);
    EXPECT_EQ(count, 1);
    // The file ID field carries the instance ID, and the path ID stays 0.
    EXPECT_EQ(fileID, t->GetInstanceID());
    EXPECT_EQ(pathID, 0);
    EXPECT_EQ(layer, 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&bytes[24]), 4), "Hero");
    // The tag is put together by hand with the low byte first: 7 | (0 << 8) = 7.
    EXPECT_EQ(bytes[28] | (bytes[29] << 8), 7);
}

TEST_F(SceneSerialization, GameObjectAndComponentsRoundTripInEveryReader)
{
    GameObject* go = Loose("Source");
    Transform* t = LooseTransform(go);
    go->SetLayer(3);
    dynamic_array<uint8_t> goBytes = WriteObject(*go);
    dynamic_array<uint8_t> tBytes = WriteObject(*t);

    // Pass 0 reads the bytes in the current layout. Pass 1 goes through a type tree and takes the
    // source object as the model for that layout. Both must give the same result.
    for (int reader = 0; reader < 2; ++reader)
    {
        SCOPED_TRACE(reader);
        GameObject* copy = Loose("");
        Transform* tCopy = Produce<Transform>();
        if (reader == 0)
        {
            ReadObject(*copy, goBytes);
            ReadObject(*tCopy, tBytes);
        }
        else
        {
            ReadObjectByTypeTree(*copy, *go, goBytes);
            ReadObjectByTypeTree(*tCopy, *t, tBytes);
        }
        EXPECT_STREQ(copy->GetName(), "Source");
        EXPECT_EQ(copy->GetLayer(), 3u);
        ASSERT_EQ(copy->GetComponentCount(), 1);
        // The stored reference leads back to the source's own transform, so the copy now lists a
        // component that belongs to another game object.
        EXPECT_EQ(&copy->GetComponentAtIndex(0), t);
        EXPECT_EQ(copy->GetComponentTypeIndexAtIndex(0), t->GetRuntimeTypeIndex());
        EXPECT_EQ(tCopy->GetGameObjectPtr(), go);
        // Leave the borrowed component out of the copy before it is destroyed.
        copy->SetComponentListForClone(GameObject::Container(kMemTempAlloc));
        Object::DestroyAndFree(tCopy);
    }
}

TEST_F(SceneSerialization, AComponentThatCannotBeResolvedIsListedAsANullPair)
{
    GameObject* go = Loose("Source");
    LooseTransform(go);
    dynamic_array<uint8_t> bytes = WriteObject(*go);
    // The component reference names the game object itself, which is no component.
    const int32_t goID = go->GetInstanceID();
    // Offset 4 is the file ID of the first component reference, just after the 4-byte count.
    std::memcpy(&bytes[4], &goID, 4);
    GameObject* copy = Loose("");
    // The entry stays in the list with a null component instead of being dropped, so the count is
    // still 1.
    ReadObject(*copy, bytes);
    ASSERT_EQ(copy->GetComponentCount(), 1);
    // Until the consistency check removes it, no search by type may find the null entry, not even one
    // for the root class, whose range starts at index 0.
    EXPECT_EQ(copy->GetComponentTypeIndexAtIndex(0), UINT32_MAX);
    EXPECT_EQ(copy->FindComponentPairOfType(Object::GetClassTypeRecord()), nullptr);
    // Clears the null entry, because TearDown treats each listed entry as a live component.
    copy->SetComponentListForClone(GameObject::Container(kMemTempAlloc));
}

TEST_F(SceneSerialization, InMemoryCopyLeavesLinksAlone)
{
    GameObject* go = Loose("Named");
    LooseTransform(go);
    go->SetLayer(9);
    // The same flag goes to the write and the read, so both sides agree on which fields are in the
    // bytes.
    dynamic_array<uint8_t> bytes = WriteObject(*go, kInMemoryObjectCopy);
    GameObject* copy = Loose("");
    Transform* own = LooseTransform(copy);
    ReadObject(*copy, bytes, kInMemoryObjectCopy);
    EXPECT_STREQ(copy->GetName(), "Named");
    EXPECT_EQ(copy->GetLayer(), 9u);
    ASSERT_EQ(copy->GetComponentCount(), 1);
    // Had the component list been copied as well, index 0 would now be the source's transform.
    EXPECT_EQ(&copy->GetComponentAtIndex(0), own);
}

TEST_F(SceneSerialization, TypeTreeOfGameObjectHasVersionAndSizes)
{
    GameObject* go = Loose("x");
    TypeTree tree;
    TypeTreeBuildTransfer build(tree, 0);
    TransferObjectData(*go, build);
    TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Type(), "GameObject");
    EXPECT_EQ(root.GetNode().m_Version, 5);
    std::vector<std::pair<std::string, int>> fields;
    for (TypeTreeIterator c = root.Children(); !c.IsNull(); c = c.Next())
        fields.emplace_back(c.Name(), c.GetNode().m_ByteSize);
    // A size of -1 marks a field of variable length. The fixed sizes 4, 2 and 1 match the layer,
    // tag and active flag in the byte layout test.
    const std::vector<std::pair<std::string, int>> expected = {
        {"m_Component", -1}, {"m_Layer", 4}, {"m_Name", -1}, {"m_Tag", 2}, {"m_IsActive", 1}};
    EXPECT_EQ(fields, expected);
    EXPECT_STREQ(root.Children().Type(), "vector");
}

TEST_F(SceneSerialization, BehaviourStoresItsEnabledFlagAfterTheComponent)
{
    GameObject* go = Loose("Switch");
    RecordingBehaviour* behaviour = Produce<RecordingBehaviour>();
    go->AppendComponentNoNotify(behaviour);
    behaviour->SetEnabled(false);
    // The game-object reference, the flag, then padding to 4.
    dynamic_array<uint8_t> bytes = WriteObject(*behaviour);
    // The reference takes 4 + 8 = 12 bytes and the flag one, and three bytes of padding bring the
    // total to 16.
    ASSERT_EQ(bytes.size(), 12u + 4);
    int32_t fileID;
    std::memcpy(&fileID, &bytes[0], 4);
    EXPECT_EQ(fileID, go->GetInstanceID());
    EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 12, bytes.end())), (std::vector<uint8_t>{0, 0, 0, 0}));
    behaviour->SetEnabled(true);
    EXPECT_EQ(WriteObject(*behaviour)[12], 1);

    TypeTree tree;
    BuildTypeTree(*behaviour, tree);
    const TypeTreeIterator enabled = tree.Root().FindPath("m_Enabled");
    ASSERT_FALSE(enabled.IsNull());
    EXPECT_STREQ(enabled.Type(), "UInt8");
    EXPECT_EQ(enabled.GetNode().m_ByteSize, 1);
    // The padding is part of the field's meta flags. A reader that follows the tree learns from
    // them that it must skip to the next multiple of four after the flag.
    EXPECT_EQ(enabled.GetNode().m_MetaFlag, 257u | kMetaAlignAfter);
    // The component's field comes first and the flag is the last field, so the base class data
    // precedes the behaviour's own.
    EXPECT_STREQ(tree.Root().Children().Name(), "m_GameObject");
    EXPECT_TRUE(enabled.Next().IsNull());
}

// Runs both flag values through both readers. Waking the game object must respect the loaded flag
// instead of switching the behaviour on.
TEST_F(SceneSerialization, LoadedBehaviourKeepsItsEnabledFlagWhenItsGameObjectWakes)
{
    for (bool enabled : {false, true})
    {
        for (bool byTypeTree : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "enabled " << enabled << " by type tree " << byTypeTree);
            GameObject* owner = Loose("Owner");
            RecordingBehaviour* original = Produce<RecordingBehaviour>();
            owner->AppendComponentNoNotify(original);
            original->SetEnabled(enabled);
            dynamic_array<uint8_t> bytes = WriteObject(*original);
            // Takes the original out of the list before destroying it, so the owner keeps no
            // dangling entry. The owner itself must live on, since the bytes refer to it.
            owner->RemoveComponentAtIndex(0);
            Object::DestroyAndFree(original);

            RecordingBehaviour* loaded = Produce<RecordingBehaviour>();
            if (byTypeTree)
            {
                // Serves only as the model for the type tree; the values come from the bytes.
                RecordingBehaviour* layout = Produce<RecordingBehaviour>();
                ReadObjectByTypeTree(*loaded, *layout, bytes);
                Object::DestroyAndFree(layout);
            }
            else
                ReadObject(*loaded, bytes);
            ASSERT_EQ(loaded->GetGameObjectPtr(), owner);
            // The behaviour has to be listed before Activate so that waking the owner reaches it.
            owner->AppendComponentNoNotify(loaded);
            owner->Activate();
            EXPECT_EQ(loaded->GetEnabled(), enabled);
            EXPECT_EQ(loaded->IsActiveAndEnabled(), enabled);
            // An enabled behaviour registers exactly once, and a disabled one not at all.
            EXPECT_EQ(loaded->registerCalls, enabled ? 1 : 0);
        }
    }
}

// Starts from the list t, a, a, b and ends with t, a. The second a is a duplicate, b names another
// game object, and the a that stays gets its missing link back.
TEST_F(SceneSerialization, ConsistencyRemovesDuplicatesAndRelinksComponents)
{
    GameObject* go = Loose("G");
    Transform* t = LooseTransform(go);
    TransformMessageRecorder* a = Produce<TransformMessageRecorder>();
    TransformMessageRecorder* b = Produce<TransformMessageRecorder>();
    GameObject* other = Loose("Other");
    other->AppendComponentNoNotify(b);
    go->AppendComponentNoNotify(a);
    go->AppendComponentNoNotify(a);
    go->AppendComponentNoNotify(b);
    // The links are changed after the appends, because appending points a component at the game
    // object that takes it.
    b->SetGameObjectInternal(other); // listed here, names another game object
    a->SetGameObjectInternal(nullptr);

    LogCapture log;
    go->CheckConsistency();
    ASSERT_EQ(go->GetComponentCount(), 2);
    EXPECT_EQ(&go->GetComponentAtIndex(0), t);
    EXPECT_EQ(&go->GetComponentAtIndex(1), a);
    EXPECT_EQ(a->GetGameObjectPtr(), go);
    // Dropping b from this list does not destroy it: it can still be read here, and the other game
    // object still lists it.
    EXPECT_EQ(b->GetHideFlags(), 61u);
    EXPECT_TRUE(log.Contains("Object GameObject (named 'G') has multiple entries of the same "
                             "TransformMessageRecorder component. Removing it!"));
    EXPECT_TRUE(
        log.Contains("Component (TransformMessageRecorder) has a broken GameObject reference. Fixing!"));
    EXPECT_TRUE(log.Contains("Failed to load component (TransformMessageRecorder)! Removing it!"));
}

TEST_F(SceneSerialization, TransformMovesToFrontOrIsAddedWhenMissing)
{
    GameObject* go = Loose("G");
    TransformMessageRecorder* a = Produce<TransformMessageRecorder>();
    TransformMessageRecorder* b = Produce<TransformMessageRecorder>();
    go->AppendComponentNoNotify(a);
    go->AppendComponentNoNotify(b);
    {
        LogCapture log;
        go->CheckConsistency();
        ASSERT_EQ(go->GetComponentCount(), 3);
        EXPECT_NE(ObjectCast<Transform>(&go->GetComponentAtIndex(0)), nullptr);
        EXPECT_TRUE(log.Contains("Transform component could not be found on game object. Adding one!"));
        // The missing transform is the only complaint; the two recorders are in order and cause no
        // message.
        EXPECT_EQ(log.Entries().size(), 1u);
    }
    // Move it to index 2: repair brings it back, others keep their order.
    GameObject::Container list(kMemTempAlloc);
    list.push_back(ComponentPair::FromComponent(a));
    list.push_back(ComponentPair::FromComponent(b));
    list.push_back(ComponentPair::FromComponent(&go->GetComponentAtIndex(0)));
    // Replaces the whole list with the order a, b, transform, without any attach steps.
    go->SetComponentListForClone(list);
    go->CheckConsistency();
    EXPECT_NE(ObjectCast<Transform>(&go->GetComponentAtIndex(0)), nullptr);
    EXPECT_EQ(&go->GetComponentAtIndex(1), a);
    EXPECT_EQ(&go->GetComponentAtIndex(2), b);
}

// The rect transform survives although it was added second. It takes over the plain transform's
// position, rotation, scale and children.
TEST_F(SceneSerialization, DuplicatedTransformsMergeIntoTheRectTransform)
{
    GameObject* go = Loose("G");
    Transform* plain = LooseTransform(go);
    plain->SetSerializedTRS(Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), Vector3f(2, 2, 2));
    Transform* child = LooseTransform(Loose("Child"));
    child->SetParentLinkInternal(plain);
    plain->AppendChildForClone(child);
    RectTransform* rect = Produce<RectTransform>();
    go->AppendComponentNoNotify(rect);

    LogCapture log;
    go->CheckConsistency();
    ASSERT_EQ(go->GetComponentCount(), 1);
    EXPECT_EQ(&go->GetComponentAtIndex(0), rect);
    EXPECT_EQ(rect->GetSerializedLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(rect->GetSerializedLocalScale(), Vector3f(2, 2, 2));
    // The anchored position is derived from x and y of the merged local position (1, 2, 3), while
    // z stays in the local position.
    EXPECT_EQ(rect->GetAnchoredPosition(), Vector2f(1, 2));
    ASSERT_EQ(rect->GetChildrenCount(), 1);
    EXPECT_EQ(&rect->GetChild(0), child);
    // The child's parent link has to follow as well; otherwise it would still point at the
    // transform that was merged away.
    EXPECT_EQ(child->GetParent(), rect);
    EXPECT_TRUE(log.Contains("GameObject has multiple Transform components! Merged into single one."));
}

// On a persistent game object the duplicates are only reported. Both transforms stay in the list,
// unlike in the merge test above.
TEST_F(SceneSerialization, AssetGameObjectKeepsItsTransforms)
{
    GameObject* go = Loose("Prefab");
    go->SetIsPersistent(true);
    LooseTransform(go);
    LooseTransform(go);
    LogCapture log;
    go->CheckConsistency();
    EXPECT_EQ(go->GetComponentCount(), 2);
    EXPECT_TRUE(log.Contains(
        "Prefab has multiple Transform components! Removing them automatically would not be safe."));
    go->SetIsPersistent(false);
}

TEST_F(SceneSerialization, ComponentMissingFromItsListIsAppended)
{
    GameObject* go = Loose("G");
    LooseTransform(go);
    TransformMessageRecorder* a = Produce<TransformMessageRecorder>();
    // Sets only the component's side of the link. Its own check adds it to the end of the list, at
    // index 1 after the transform, and from then on TearDown destroys it too.
    a->SetGameObjectInternal(go);
    LogCapture log;
    a->CheckConsistency();
    EXPECT_EQ(go->GetComponentIndex(a), 1);
    EXPECT_TRUE(log.Contains(
        "CheckConsistency: GameObject does not reference component TransformMessageRecorder. Fixing."));
}

TEST_F(SceneSerialization, TransformStreamedLayout)
{
    GameObject* go = Loose("G");
    Transform* t = LooseTransform(go);
    dynamic_array<uint8_t> bytes = WriteObject(*t);
    // Game-object reference, ten floats, child count 0, father.
    ASSERT_EQ(bytes.size(), 12u + 40 + 4 + 12);
    float w;
    // The rotation comes first after the 12-byte reference, so its w is the fourth float, at 12 +
    // 12 = 24. An unset rotation is stored as the identity.
    std::memcpy(&w, &bytes[12 + 12], 4);
    EXPECT_EQ(w, 1.0f);
    RectTransform* rect = Produce<RectTransform>();
    go->AppendComponentNoNotify(rect);
    // A rect transform adds five pairs of floats after the father reference: 5 * 8 = 40 bytes.
    EXPECT_EQ(WriteObject(*rect).size(), 12u + 40 + 4 + 12 + 40);
}

TEST_F(SceneSerialization, TransformRepairsValuesAndChildLists)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A zero or infinite rotation becomes the identity, and one of length 2 is scaled to unit
    // length. A position that is not a number is replaced per component, so (nan, 2, 3) becomes
    // (0, 2, 3).
    struct Case
    {
        Quaternionf stored;
        Vector3f position;
        Quaternionf expected;
        Vector3f expectedPosition;
    } cases[] = {
        {Quaternionf(0, 0, 0, 0), Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), Vector3f(1, 2, 3)},
        {Quaternionf(0, 0, 0, 2), Vector3f(nan, 2, 3), Quaternionf(0, 0, 0, 1), Vector3f(0, 2, 3)},
        {Quaternionf(0, 0, std::numeric_limits<float>::infinity(), 1), Vector3f(0, 0, 0),
         Quaternionf(0, 0, 0, 1), Vector3f(0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        Transform* t = LooseTransform(Loose("T"));
        t->SetSerializedTRS(c.position, c.stored, Vector3f(1, 1, 1));
        t->CheckConsistency();
        EXPECT_EQ(t->GetSerializedLocalRotation(), c.expected);
        EXPECT_EQ(t->GetSerializedLocalPosition(), c.expectedPosition);
    }
}

TEST_F(SceneSerialization, ChildListRepair)
{
    Transform* parent = LooseTransform(Loose("P"));
    Transform* other = LooseTransform(Loose("O"));
    Transform* a = LooseTransform(Loose("A"));
    Transform* b = LooseTransform(Loose("B"));
    a->SetParentLinkInternal(parent);
    b->SetParentLinkInternal(other);
    // The list a, a, b, null holds one valid child and three faults: a duplicate, a child of
    // another parent and a missing object.
    parent->AppendChildForClone(a);
    parent->AppendChildForClone(a);
    parent->AppendChildForClone(b);
    parent->AppendChildForClone(nullptr);

    LogCapture log;
    parent->CheckConsistency();
    ASSERT_EQ(parent->GetChildrenCount(), 1);
    EXPECT_EQ(&parent->GetChild(0), a);
    const std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(entries.size(), 3u);
    // The faults are reported in list order. A find result of 0 means the message starts with this
    // text; what follows it is not compared.
    EXPECT_EQ(entries[0].message.find("CheckConsistency: Transform child is linked multiple times to parent"),
              0u);
    EXPECT_EQ(entries[0].instanceID, a->GetInstanceID());
    EXPECT_EQ(entries[1].message.find("CheckConsistency: Transform child has another parent"), 0u);
    EXPECT_EQ(entries[1].instanceID, b->GetInstanceID());
    EXPECT_EQ(entries[2].message.find("CheckConsistency: Transform child can't be loaded"), 0u);
    // b's own check puts it into its parent's list.
    b->CheckConsistency();
    EXPECT_EQ(other->GetChildrenCount(), 1);
}

TEST_F(SceneSerialization, ParentLoopIsBrokenAndTheTreeBuilds)
{
    Transform* a = LooseTransform(Loose("A"));
    Transform* b = LooseTransform(Loose("B"));
    LinkAsParentLoop(a, b);

    LogCapture log;
    a->CheckConsistency();
    b->CheckConsistency();
    // Two checks give one message, so the loop is reported once and not again by the other
    // transform.
    EXPECT_EQ(log.Entries().size(), 1u);
    ExpectOneBuildableTree(a, b);
}

TEST_F(SceneSerialization, TransformsMergeBeforeTheirParentLoopIsBroken)
{
    // Game objects are repaired before transforms: the merge meets the loop first.
    GameObject* goA = Loose("A");
    Transform* a = LooseTransform(goA);
    Transform* b = LooseTransform(Loose("B"));
    LinkAsParentLoop(a, b);
    RectTransform* rect = Produce<RectTransform>();
    // The game object now lists two transforms, and the one to be merged away is part of the loop.
    // The rect transform therefore inherits b as both parent and child.
    goA->AppendComponentNoNotify(rect);

    LogCapture log;
    goA->CheckConsistency();
    ASSERT_EQ(goA->GetComponentCount(), 1);
    EXPECT_EQ(&goA->GetComponentAtIndex(0), rect);
    // The merge alone need not leave a sound tree. Only after both remaining transforms have run
    // their own checks is the result tested, with the rect transform in a's place.
    rect->CheckConsistency();
    b->CheckConsistency();
    ExpectOneBuildableTree(b, rect);
}

TEST_F(SceneSerialization, ReferencesOfTheWrongClassBecomeNull)
{
    GameObject* go = Loose("G");
    Transform* t = LooseTransform(go);
    Transform* child = LooseTransform(Loose("C"));
    child->SetParentLinkInternal(t);
    t->AppendChildForClone(child);
    dynamic_array<uint8_t> bytes = WriteObject(*t);
    // Point the child reference at the game object instead.
    const int32_t goID = go->GetInstanceID();
    // Offset 56 is the first child's file ID: 12 bytes of reference, 40 of floats and 4 of child
    // count come before it.
    std::memcpy(&bytes[12 + 40 + 4], &goID, 4);
    Transform* copy = Produce<Transform>();
    ReadObject(*copy, bytes);
    ASSERT_EQ(copy->GetChildrenCount(), 1);
    // The slot is kept as null when reading and only goes away with the check below. It is read
    // through the raw list, because GetChild returns a reference.
    EXPECT_EQ(copy->GetChildren()[0], nullptr);
    EXPECT_EQ(copy->GetParent(), nullptr);
    LogCapture log;
    // The read linked the copy to a game object that does not list it. Without this the check
    // would add the copy to that list, and TearDown would destroy it a second time.
    copy->SetGameObjectInternal(nullptr);
    copy->CheckConsistency();
    EXPECT_EQ(copy->GetChildrenCount(), 0);
    EXPECT_TRUE(log.Contains("CheckConsistency: Transform child can't be loaded"));
    Object::DestroyAndFree(copy);
}

// The layout older data stored: the anchored position under its old name.
struct OldRectTransformData
{
    static const char* GetTypeString() { return "RectTransform"; }
    PPtr<GameObject> gameObject;
    Quaternionf rotation{0, 0, 0, 1};
    Vector3f position{0, 0, 0};
    Vector3f scale{1, 1, 1};
    dynamic_array<PPtr<Transform>> children{kMemTempAlloc};
    PPtr<Transform> father;
    Vector2f anchorMin{0, 0}, anchorMax{1, 1}, oldPosition{7, 8}, sizeDelta{4, 5}, pivot{0, 1};

    // The order and names of these calls define the old layout. Only the name "m_Position" matters
    // to the test; the other names have to match what the current class reads.
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(rotation, "m_LocalRotation");
        transfer.Transfer(position, "m_LocalPosition");
        transfer.Transfer(scale, "m_LocalScale");
        transfer.Transfer(children, "m_Children");
        transfer.Align();
        transfer.Transfer(father, "m_Father");
        transfer.Transfer(anchorMin, "m_AnchorMin");
        transfer.Transfer(anchorMax, "m_AnchorMax");
        transfer.Transfer(oldPosition, "m_Position");
        transfer.Transfer(sizeDelta, "m_SizeDelta");
        transfer.Transfer(pivot, "m_Pivot");
    }
};

TEST_F(SceneSerialization, RectTransformReadsOldAnchoredPositionName)
{
    OldRectTransformData old;
    TypeTree tree;
    dynamic_array<uint8_t> bytes = WriteOldLayout(old, tree);

    RectTransform* copy = Produce<RectTransform>();
    MemoryCacheReader reader(bytes);
    TypeTreeReadTransfer transfer;
    // The tree describes the stored bytes, so fields are matched by name and the old position name
    // can be mapped to the new field.
    transfer.Init(tree.Root(), reader, 0, bytes.size(), 0, kMemBaseObject);
    TransferObjectData(*copy, transfer);
    EXPECT_EQ(copy->GetAnchoredPosition(), Vector2f(7, 8));
    EXPECT_EQ(copy->GetSizeDelta(), Vector2f(4, 5));
    EXPECT_EQ(copy->GetAnchorMax(), Vector2f(1, 1));
    // The loaded values make any rect worked out earlier invalid, so it has to be marked for
    // recalculation.
    EXPECT_TRUE(copy->IsRectDirty());
    Object::DestroyAndFree(copy);
}
// A game object as version 3 wrote it: (class ID, component) pairs and an active flag that assets ignore.
struct OldGameObjectData
{
    static const char* GetTypeString() { return "GameObject"; }
    dynamic_array<std::pair<int32_t, PPtr<Component>>> components{kMemTempAlloc};
    uint32_t layer = 2;
    core::string name{"Old", kMemTempAlloc};
    uint16_t tag = 0;
    bool active = false;

    template <class T>
    void Transfer(T& transfer)
    {
        // The version recorded in the tree lets the reader tell these pairs from the current
        // component list, which belongs to version 5.
        transfer.SetVersion(3);
        transfer.Transfer(components, "m_Component");
        transfer.Align();
        transfer.Transfer(layer, "m_Layer");
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(tag, "m_Tag");
        transfer.Transfer(active, "m_IsActive");
    }
};

TEST_F(SceneSerialization, OldGameObjectsReadPairListsAndAssetsComeActive)
{
    // Belongs to no game object; both passes below borrow it, and the test destroys it at the end.
    Transform* t = LooseTransform(nullptr);
    OldGameObjectData old;
    old.components.push_back({4, PPtr<Component>(t)});
    old.components.push_back({4, PPtr<Component>(0)});
    TypeTree tree;
    dynamic_array<uint8_t> bytes = WriteOldLayout(old, tree);

    // The same bytes are read twice, each time with a fresh reader and transfer. The stored flag
    // is false, so a scene object comes out inactive, while a persistent one ignores the flag and
    // comes out active.
    for (bool persistent : {false, true})
    {
        GameObject* go = Loose("");
        go->SetIsPersistent(persistent);
        MemoryCacheReader reader(bytes);
        TypeTreeReadTransfer transfer;
        transfer.Init(tree.Root(), reader, 0, bytes.size(), 0, kMemBaseObject);
        TransferObjectData(*go, transfer);
        EXPECT_STREQ(go->GetName(), "Old");
        EXPECT_EQ(go->GetLayer(), 2u);
        // The null entry is dropped.
        ASSERT_EQ(go->GetComponentCount(), 1);
        EXPECT_EQ(&go->GetComponentAtIndex(0), t);
        EXPECT_EQ(go->IsActive(), persistent);
        go->SetIsPersistent(false);
        // Empties the list so that TearDown does not destroy the shared transform, which the next
        // pass and the final line still need.
        go->SetComponentListForClone(GameObject::Container(kMemTempAlloc));
    }
    Object::DestroyAndFree(t);
}
} // namespace
