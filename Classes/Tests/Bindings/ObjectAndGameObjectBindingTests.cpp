/*
 * Calls the script bindings of objects, game objects, components and transforms as a script would,
 * and compares the answers with the native objects behind the wrappers. Most cases make a native
 * object, wrap it, drive it through the bindings and then feed in null, out-of-range or destroyed
 * arguments. Failures show in two ways that are checked apart: exceptions, collected by RaisedBy,
 * and messages, collected by LogCapture. A wrapper outlives its native object, so several checks
 * destroy the object first and then go on using the handle.
 */
#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/SceneGraph/Behaviours/Behaviour.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Serialization/Scenes/RuntimeSceneManager.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// All three names stand for the same type. They tell the reader what a binding expects, but the
// compiler will accept a transform handle where a game object handle is meant.
typedef ScriptingObjectPtr ObjectHandle;
typedef ScriptingObjectPtr GameObjectHandle;
typedef ScriptingObjectPtr TransformHandle;
typedef ScriptingStringPtr (*NameGetter)(ObjectHandle);
typedef ScriptingStringPtr (*TagGetter)(GameObjectHandle);

} // namespace

TEST(ObjectBindings, IdentityAndExistence)
{
    GameObject& gameObject = NewGameObject("Hero");
    // The binding gives a byte offset into the native object, and the four bytes found there must
    // be its instance ID. A change in the native layout that the offset does not follow shows up
    // here.
    const int32_t offset =
        BINDING("PlimoEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject()", int32_t(*)())();
    int32_t stored;
    // Copied with memcpy because the address is computed from raw bytes, which avoids reading an
    // int32_t through a cast pointer.
    std::memcpy(&stored, reinterpret_cast<const char*>(&gameObject) + offset, sizeof stored);
    EXPECT_EQ(stored, gameObject.GetInstanceID());

    auto exists =
        BINDING("PlimoEngine.Object::DoesObjectWithInstanceIDExist(System.Int32)", bool (*)(int32_t));
    const int32_t id = gameObject.GetInstanceID();
    EXPECT_FALSE(exists(0));
    EXPECT_TRUE(exists(id));

    ObjectHandle transform = Wrapper(&TransformOf(gameObject));
    auto toString = BINDING("PlimoEngine.Object::ToString()", NameGetter);
    // A component has no name of its own: it answers with that of its game object, followed by its
    // managed type in brackets.
    EXPECT_EQ(Utf8(toString(transform)), "Hero (PlimoEngine.Transform)");
    EXPECT_EQ(Utf8(toString(nullptr)), "null");

    auto setName =
        BINDING("PlimoEngine.Object::set_name(System.String)", void (*)(ObjectHandle, ScriptingStringPtr));
    setName(Wrapper(&gameObject), Text("Renamed"));
    // Set through the game object and read through the transform, so both must reach the same
    // stored name.
    EXPECT_EQ(Utf8(BINDING("PlimoEngine.Object::get_name()", NameGetter)(transform)), "Renamed");
    // A character beyond U+FFFF crosses both ways whole: a surrogate pair in the script, four bytes in
    // the engine.
    setName(Wrapper(&gameObject), Text("Crate \xf0\x9f\x93\xa6"));
    EXPECT_STREQ(gameObject.GetName(), "Crate \xf0\x9f\x93\xa6");
    ScriptingStringPtr name = BINDING("PlimoEngine.Object::get_name()", NameGetter)(transform);
    // "Crate " takes six UTF-16 units, at index 0 to 5, and the last character takes two, which
    // makes 8. That character is U+1F4E6: less 0x10000 it is 0xF4E6, whose top bits 0x3D give
    // 0xD83D and whose low ten bits 0x0E6 give 0xDCE6.
    ASSERT_EQ(name->GetLength(), 8);
    EXPECT_EQ(name->GetChars()[6], 0xD83D);
    EXPECT_EQ(name->GetChars()[7], 0xDCE6);
    EXPECT_EQ(Utf8(name), "Crate \xf0\x9f\x93\xa6");

    DestroyImmediate(&gameObject);
    EXPECT_FALSE(exists(id));
    // The transform died with its game object. ToString treats the dead wrapper like null and
    // answers "null", whereas get_name raises, so scripts can print a destroyed object but not ask
    // for its name.
    EXPECT_EQ(Utf8(toString(transform)), "null");
    Raised raised = RaisedBy([&] { BINDING("PlimoEngine.Object::get_name()", NameGetter)(transform); });
    EXPECT_EQ(raised.type, "System.NullReferenceException");
    EXPECT_EQ(raised.message, "");
}

TEST(ObjectBindings, HideFlagsAreTheSevenBitsOnly)
{
    GameObject& gameObject = NewGameObject("Flags");
    ObjectHandle wrapper = Wrapper(&gameObject);
    gameObject.SetIsPersistent(true);
    BINDING("PlimoEngine.Object::set_hideFlags(PlimoEngine.HideFlags)", void (*)(ObjectHandle, int32_t))
    (wrapper, 0x7F);
    // 0x7F has bits 0 to 6 set, so all seven flags go in at once and must come back unchanged.
    EXPECT_EQ(BINDING("PlimoEngine.Object::get_hideFlags()", int32_t(*)(ObjectHandle))(wrapper), 0x7F);
    gameObject.SetIsPersistent(false);
    DestroyImmediate(&gameObject);
}

TEST(ObjectBindings, ClonesAreNamedAfterTheirSource)
{
    GameObject& crate = NewGameObject("Crate");
    auto clone = BINDING("PlimoEngine.Object::Internal_CloneSingle(PlimoEngine.Object)",
                         ObjectHandle(*)(ObjectHandle));
    ObjectHandle first = clone(Wrapper(&crate));
    // Cloning the clone shows that the suffix is appended to whatever name the source has, so it
    // piles up and is not replaced.
    ObjectHandle second = clone(first);
    auto name = BINDING("PlimoEngine.Object::get_name()", NameGetter);
    EXPECT_EQ(Utf8(name(first)), "Crate(Clone)");
    EXPECT_EQ(Utf8(name(second)), "Crate(Clone)(Clone)");

    // With a parent and a pose.
    GameObject& parent = NewGameObject("Shelf");
    const Vector3f position(4, 5, 6);
    const Quaternionf rotation(0, 0, 0, 1);
    ObjectHandle placed =
        BINDING("PlimoEngine.Object::INTERNAL_CALL_Internal_InstantiateSingleWithParent(PlimoEngine.Object,"
                "PlimoEngine.Transform,PlimoEngine.Vector3&,PlimoEngine.Quaternion&)",
                ObjectHandle(*)(ObjectHandle, TransformHandle, Vector3f*, Quaternionf*))(
            Wrapper(&crate), Wrapper(&TransformOf(parent)), V(&position), Q(&rotation));
    GameObject* placedObject = static_cast<GameObject*>(Scripting::GetCachedNativePointer((placed)));
    ASSERT_NE(placedObject, nullptr);
    EXPECT_EQ(TransformOf(*placedObject).GetParent(), &TransformOf(parent));
    // Compared with a tolerance, since the position may pick up rounding on its way through the
    // parent's transform.
    EXPECT_NEAR(TransformOf(*placedObject).GetPosition().y, 5.0f, 1e-4f);

    // A null source or parent raises with an empty message.
    Raised noSource = RaisedBy([&] { clone(nullptr); });
    EXPECT_EQ(noSource.type, "System.NullReferenceException");
    // The source is a live object here, so the exception can only come from the null parent.
    Raised noParent = RaisedBy(
        [&]
        {
            BINDING(
                "PlimoEngine.Object::Internal_CloneSingleWithParent(PlimoEngine.Object,PlimoEngine.Transform,"
                "System.Boolean)",
                ObjectHandle(*)(ObjectHandle, TransformHandle, bool))
            (Wrapper(&crate), nullptr, true);
        });
    EXPECT_EQ(noParent.type, "System.NullReferenceException");
    EXPECT_EQ(noParent.message, "");

    // The two plain clones have no parent and go one by one. The placed copy is a child of the
    // shelf and is destroyed along with it.
    for (ObjectHandle copy : {first, second})
        DestroyImmediate(Scripting::GetCachedNativePointer((copy)));
    DestroyImmediate(&parent);
    DestroyImmediate(&crate);
}

TEST(ObjectBindings, OnlyRootsSurviveSceneLoads)
{
    GameObject& root = NewGameObject("Root");
    GameObject& child = NewGameObject("Child");
    TransformOf(child).SetParent(&TransformOf(root));
    auto keep =
        BINDING("PlimoEngine.Object::DontDestroyOnLoad(PlimoEngine.Object)", void (*)(ScriptingObjectPtr));
    // The scene is kept by address, and the checks below compare identity: an object has moved
    // only if its transform reports this very scene.
    PlimoScene* kept = &GetSceneManagerPtr()->GetDontDestroyOnLoadScene();
    {
        LogCapture log;
        // The child is refused with a warning and stays in its own scene. The call does not move
        // its root in its place.
        keep(Wrapper(child.GetTransformComponent()));
        EXPECT_TRUE(log.Contains(
            "DontDestroyOnLoad only work for root GameObjects or components on root GameObjects.",
            kLogModeWarning));
        EXPECT_NE(TransformOf(child).GetScene(), kept);
    }
    // A component stands for its game object; null and destroyed objects are nothing to do.
    keep(Wrapper(root.GetTransformComponent()));
    EXPECT_EQ(TransformOf(root).GetScene(), kept);
    keep(nullptr);
    // The wrapper has to be taken while root is alive, as the reference names no object after the
    // destroy. The child goes with its parent.
    ScriptingObjectPtr gone = Wrapper(&root);
    DestroyImmediate(&root);
    // A fresh capture, so the warning from the child above cannot be counted here. Not a single
    // message is allowed for the destroyed object.
    LogCapture log;
    keep(gone);
    EXPECT_TRUE(log.Entries().empty());
}

TEST(ObjectBindings, MainThreadGuardRaisesElsewhere)
{
    auto ensure = BINDING("PlimoEngine.Object::EnsureRunningOnMainThread()", void (*)());
    // An empty type means that nothing was raised, so the main thread passes the guard.
    EXPECT_EQ(RaisedBy(ensure).type, "");
    Raised offMain;
    // RaisedBy has to run inside the lambda, because an exception must be caught on the thread
    // that raised it. The result goes out by reference and is read only after the call returns.
    RunOnOtherThread([&] { offMain = RaisedBy(ensure); });
    EXPECT_EQ(offMain.type, "PlimoEngine.PlimoException");
    EXPECT_EQ(offMain.message, "EnsureRunningOnMainThread can only be called from the main thread");
}

TEST(GameObjectBindings, LayerTagAndActiveState)
{
    GameObject& gameObject = NewGameObject("Tagged");
    GameObjectHandle wrapper = Wrapper(&gameObject);
    auto setLayer =
        BINDING("PlimoEngine.GameObject::set_layer(System.Int32)", void (*)(GameObjectHandle, int32_t));
    auto getLayer = BINDING("PlimoEngine.GameObject::get_layer()", int32_t(*)(GameObjectHandle));
    {
        LogCapture log;
        setLayer(wrapper, 31);
        EXPECT_EQ(getLayer(wrapper), 31);
        // The values just outside both ends of the range. Each is logged and dropped, so the layer
        // stays at 31 and the message is counted twice.
        for (int32_t refused : {32, -1})
            setLayer(wrapper, refused);
        EXPECT_EQ(getLayer(wrapper), 31);
        EXPECT_EQ(
            log.Count("A game object can only be in one layer. The layer needs to be in the range [0...31]"),
            2);
    }

    auto setTag = BINDING("PlimoEngine.GameObject::set_tag(System.String)",
                          void (*)(GameObjectHandle, ScriptingStringPtr));
    auto getTag = BINDING("PlimoEngine.GameObject::get_tag()", TagGetter);
    auto compareTag = BINDING("PlimoEngine.GameObject::CompareTag(System.String)",
                              bool (*)(GameObjectHandle, ScriptingStringPtr));
    setTag(wrapper, Text("Player"));
    EXPECT_EQ(Utf8(getTag(wrapper)), "Player");
    EXPECT_TRUE(compareTag(wrapper, Text("Player")));
    // A refused tag together with the message that it must cause. Null and empty text share one
    // message, while an unknown tag is named in its own.
    struct Case
    {
        ScriptingStringPtr tag;
        const char* logged;
    };
    const Case refused[] = {{Text(""), "Tag: tag name is null or empty."},
                            {nullptr, "Tag: tag name is null or empty."},
                            {Text("NoSuchTag"), "Tag: NoSuchTag is not defined."}};
    for (const Case& c : refused)
    {
        LogCapture log;
        setTag(wrapper, c.tag);
        EXPECT_FALSE(compareTag(wrapper, c.tag));
        EXPECT_EQ(Utf8(getTag(wrapper)), "Player");
        // Two messages for each tag, one from setTag and one from compareTag. Both must carry the
        // game object's ID, so that the log can point at the object concerned.
        EXPECT_EQ(log.Count(c.logged), 2) << c.logged;
        for (const LogCapture::Entry& entry : log.Entries())
            EXPECT_EQ(entry.instanceID, gameObject.GetInstanceID());
    }

    auto setActive =
        BINDING("PlimoEngine.GameObject::SetActive(System.Boolean)", void (*)(GameObjectHandle, bool));
    auto activeSelf = BINDING("PlimoEngine.GameObject::get_activeSelf()", bool (*)(GameObjectHandle));
    setActive(wrapper, false);
    EXPECT_FALSE(activeSelf(wrapper));
    setActive(wrapper, true);
    EXPECT_TRUE(activeSelf(wrapper));

    // The tag lookup logs before the destroyed instance raises.
    DestroyImmediate(&gameObject);
    LogCapture log;
    Raised raised = RaisedBy([&] { setTag(wrapper, Text("")); });
    // An empty tag ends the call at the lookup: the message is logged, the dead instance is never
    // reached and nothing is raised. "Player" passes the lookup, so the call goes on to the
    // instance and raises.
    EXPECT_EQ(raised.type, "");
    EXPECT_TRUE(log.Contains("Tag: tag name is null or empty."));
    EXPECT_EQ(RaisedBy([&] { setTag(wrapper, Text("Player")); }).type, "System.NullReferenceException");
}

TEST(GameObjectBindings, CreationTransformAndFind)
{
    auto create =
        BINDING("PlimoEngine.GameObject::Internal_CreateGameObject(PlimoEngine.GameObject,System.String)",
                GameObjectHandle(*)(GameObjectHandle, ScriptingStringPtr));
    // Makes only the managed object, with no native one behind it. The create binding then makes
    // the game object and ties it to this wrapper, so a wrapper from here is of no use to the
    // other bindings until create has run.
    auto newWrapper = [] { return ScriptingObjectNew(brenic::ClassOf<PlimoEngine::GameObject>()); };
    GameObjectHandle unnamed = newWrapper();
    // The binding returns the wrapper it was given and not a new one. A null name is allowed and
    // gives the default name checked below.
    ASSERT_EQ(create(unnamed, nullptr), unnamed);
    auto name = BINDING("PlimoEngine.Object::get_name()", NameGetter);
    EXPECT_EQ(Utf8(name(unnamed)), "New Game Object");
    GameObjectHandle root = newWrapper();
    create(root, Text("Root"));
    GameObjectHandle leaf = newWrapper();
    create(leaf, Text("Leaf"));

    auto transformOf =
        BINDING("PlimoEngine.GameObject::get_transform()", TransformHandle(*)(GameObjectHandle));
    TransformHandle leafTransform = transformOf(leaf);
    BINDING("PlimoEngine.Transform::set_parentInternal(PlimoEngine.Transform)",
            void (*)(TransformHandle, TransformHandle))
    (leafTransform, transformOf(root));
    ScriptingObjectPtr leafComponent = leafTransform;
    // Handles are compared as pointers, so the binding must return the wrapper passed to create
    // earlier and not make another for the same object.
    EXPECT_EQ(BINDING("PlimoEngine.Component::get_gameObject()",
                      GameObjectHandle(*)(ScriptingObjectPtr))(leafComponent),
              leaf);
    // The transform of a transform is itself.
    EXPECT_EQ(BINDING("PlimoEngine.Component::get_transform()",
                      TransformHandle(*)(ScriptingObjectPtr))(leafComponent),
              leafTransform);

    auto find =
        BINDING("PlimoEngine.GameObject::Find(System.String)", GameObjectHandle(*)(ScriptingStringPtr));
    // With or without the leading slash, a path is followed from the parent to the child. "/Leaf"
    // asks for a root object of that name, and Leaf is a child of Root, so it finds nothing. Empty
    // and null names find nothing either and raise no exception.
    EXPECT_EQ(find(Text("Root/Leaf")), leaf);
    EXPECT_EQ(find(Text("/Root/Leaf")), leaf);
    EXPECT_EQ(find(Text("/Leaf")), nullptr);
    EXPECT_EQ(find(Text("")), nullptr);
    EXPECT_EQ(find(nullptr), nullptr);

    // Leaf is not in the list because it was made a child of Root above and is destroyed with it.
    for (GameObjectHandle made : {unnamed, root})
        DestroyImmediate(Scripting::GetCachedNativePointer((made)));
}
