/*
 * Checks how script components are written and read: the type tree made for them, raw block reads
 * and writes, reads guided by a type tree with renamed fields, and the animation binding of the
 * enabled flag. Most cases work on the "Scripted" and "Missing" objects that the test engine adds
 * to the first scene. A typical case writes a component to a byte buffer, alters the live field or
 * the tree, reads the buffer back and compares. The scene objects are shared between tests, so a
 * changed field has to end at its stored value again.
 */
#include "Classes/Tests/ScriptComponents/ScriptComponentTestEngine.h"
#include "Classes/Tests/ScriptComponents/ScriptComponentTestScripts.h"
#include "Runtime/Core/Modules/IAnimation.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Behaviours/MonoBehaviourPropertyBinding.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"
#include "Runtime/Transfer/Transfer/BlockReadTransfer.h"
#include "Runtime/Transfer/Transfer/BlockWriteTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeBuildTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ScriptTests;

namespace
{
// The script component of the first scene's game object of that name.
MonoBehaviour* SceneScript(const char* gameObjectName)
{
    dynamic_array<Object*> behaviours(kMemTempAlloc);
    Object::FindObjectsOfType(MonoBehaviour::GetClassTypeRecord(), behaviours);
    for (Object* object : behaviours)
    {
        // The search was made by the MonoBehaviour type, so the unchecked cast holds.
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
        // A MonoBehaviour can exist without a game object, as those made by NewScriptableObject
        // do, so the pointer is tested before the name is read.
        if (behaviour->GetGameObjectPtr() != nullptr &&
            std::string(behaviour->GetGameObjectPtr()->GetName()) == gameObjectName)
            return behaviour;
    }
    // Callers assert on this, so a scene without the object fails the test instead of crashing it.
    return nullptr;
}

// Gives typed access to the live managed fields. It suits "Scripted", whose script asset names the
// SceneFields class; the "Missing" component has no instance to wrap.
brenic::Ref<SceneFields> FieldsOf(MonoBehaviour& behaviour)
{
    return brenic::Ref<SceneFields>::FromObject(behaviour.GetInstance());
}
} // namespace

TEST(ScriptComponentSerialization, TheTypeTreeHoldsTheEngineFieldsThenTheScriptFields)
{
    MonoBehaviour* behaviour = SceneScript("Scripted");
    ASSERT_NE(behaviour, nullptr);
    TypeTree tree(kMemTypeTree);
    GenerateTypeTreeForObject(*behaviour, tree, 0);
    EXPECT_STREQ(tree.Root().Name(), "Base");
    EXPECT_STREQ(tree.Root().Type(), "MonoBehaviour");
    std::vector<std::string> fields;
    // Visits direct children only; the nested nodes of the string, the references and the vector
    // are not listed.
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        fields.push_back(std::string(child.Name()) + ":" + child.Type());
    // The first four entries belong to the component and the last three to the script class. Order
    // matters here, as the block format stores values one after another without names.
    EXPECT_EQ(fields, (std::vector<std::string>{"m_GameObject:PPtr<GameObject>", "m_Enabled:UInt8",
                                                "m_Script:PPtr<MonoScript>", "m_Name:string", "count:int",
                                                "target:PPtr<$Transform>", "values:vector"}));
}

// The script reference points at path ID 99, which the added scene objects do not contain. The
// component still loads, but gets no managed instance.
TEST(ScriptComponentSerialization, AMissingScriptReadsTheEngineFieldsAndSkipsTheScriptData)
{
    MonoBehaviour* behaviour = SceneScript("Missing");
    ASSERT_NE(behaviour, nullptr);
    EXPECT_EQ(behaviour->GetInstance(), nullptr);
    // The scene stores 0 for this component, so a false value shows that the engine fields were
    // read even though the script was not found.
    EXPECT_FALSE(behaviour->GetEnabled()) << "the stored enabled flag";
    TypeTree tree(kMemTypeTree);
    GenerateTypeTreeForObject(*behaviour, tree, 0);
    int fields = 0;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        ++fields;
    // These are m_GameObject, m_Enabled, m_Script and m_Name. The stored "count" of 5 has no place
    // in the tree without a script class.
    EXPECT_EQ(fields, 4) << "engine fields only";
}

TEST(ScriptComponentSerialization, ReadingTheSameScriptUpdatesTheLiveInstanceInPlace)
{
    MonoBehaviour* behaviour = SceneScript("Scripted");
    ASSERT_NE(behaviour, nullptr);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        // The inner scope ends the writer before the buffer is read or its size is taken.
        MemoryCacheWriter cacher(bytes);
        BlockWriteTransfer write(0);
        write.SetCacheWriter(cacher);
        behaviour->VirtualRedirectTransfer(write);
        write.CompleteWriting();
    }
    const ScriptingObjectPtr instance = behaviour->GetInstance();
    // Moves the live value away from the stored 42, so that finding 42 afterwards proves the read
    // reached the field.
    FieldsOf(*behaviour)->count = 1;
    MemoryCacheReader cacher(bytes);
    BlockReadTransferNative read(0, kMemTempAlloc);
    read.SetCacheReader(cacher, 0, bytes.size());
    behaviour->VirtualRedirectTransfer(read);
    EXPECT_FALSE(read.HasError());
    // The read must end exactly at the end of the buffer; a different position would mean that the
    // two directions disagree on the layout.
    EXPECT_EQ(read.EndReading(), bytes.size());
    // Same pointer as before, so managed code that holds the object sees the new values.
    EXPECT_EQ(behaviour->GetInstance(), instance);
    EXPECT_EQ(FieldsOf(*behaviour)->count, 42);
}

// A field stored under an old name reads into its new one under the type that renamed it, and only there.
TEST(ScriptComponentSerialization, OldFieldNamesReadIntoTheirNewFields)
{
    struct Case
    {
        const char* type;
        const char* oldName;
        const char* newName;
        bool renamed;
    };
    // The last row repeats the names of the first under another type, to show that a rename
    // belongs to the type it was registered for.
    const Case cases[] = {{"MonoBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier", true},
                          {"GUISkin", "customStyles", "m_CustomStyles", true},
                          {"Behaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier", false}};
    for (const Case& test : cases)
    {
        core::string stored("Game.Units::Archer");
        TypeTree tree(kMemTypeTree);
        {
            // Builds a tree with a single string field under the old name, matching the bytes
            // written next. Both must describe the same value, because the reader finds its data
            // through the tree.
            TypeTreeBuildTransfer build(tree, 0);
            build.BeginTransfer("Base", test.type, nullptr, 0);
            build.Transfer(stored, test.oldName);
            build.EndTransfer();
        }
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        {
            MemoryCacheWriter cacher(bytes);
            BlockWriteTransfer write(0);
            write.SetCacheWriter(cacher);
            write.Transfer(stored, test.oldName);
            write.CompleteWriting();
        }
        // This text stays in place when no field matches, which tells a field that was not found
        // from one that was read.
        core::string read("unread");
        MemoryCacheReader cacher(bytes);
        TypeTreeReadTransfer reader;
        // No rename table is set on this reader, so the renames under test are the ones it uses by
        // default.
        reader.Init(tree.Root(), cacher, 0, bytes.size(), 0, kMemTempAlloc);
        ASSERT_NE(reader.BeginTransfer("Base", test.type, nullptr, false), 0);
        reader.Transfer(read, test.newName);
        reader.EndTransfer();
        EXPECT_EQ(read, test.renamed ? stored : core::string("unread")) << test.type;
    }
}

// Once the script is bound, script fields are looked up under the renames of the script class; the
// component's own renames no longer reach them.
TEST(ScriptComponentSerialization, ScriptFieldsReadUnderTheRenamesOfTheirClass)
{
    MonoBehaviour* behaviour = SceneScript("Scripted");
    ASSERT_NE(behaviour, nullptr);
    TypeTree tree(kMemTypeTree);
    GenerateTypeTreeForObject(*behaviour, tree, 0);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        MemoryCacheWriter cacher(bytes);
        BlockWriteTransfer write(0);
        write.SetCacheWriter(cacher);
        behaviour->VirtualRedirectTransfer(write);
        write.CompleteWriting();
    }
    // The name changes in the tree alone; the bytes still hold 42 at the same position. The field
    // now looks as if it had been saved under a former name.
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
    {
        if (std::string(child.Name()) == "count")
            tree.SetName(child, "formerCount");
    }
    struct Case
    {
        const char* renamedIn;
        int32_t count;
    };
    // A rename registered for SceneFields finds the value, giving 42. Registered for MonoBehaviour
    // it is not applied to a script field, so the count keeps the 1 set below.
    for (const Case& test : {Case{"SceneFields", 42}, Case{"MonoBehaviour", 1}})
    {
        // Reset in every round, or the 42 read in the first would hide a failed lookup in the
        // second.
        FieldsOf(*behaviour)->count = 1;
        FieldNameConversionTable renames;
        renames.Register(test.renamedIn, "formerCount", "count");
        MemoryCacheReader cacher(bytes);
        TypeTreeReadTransfer reader;
        reader.Init(tree.Root(), cacher, 0, bytes.size(), 0, kMemTempAlloc);
        reader.SetFieldNameConversions(&renames);
        ASSERT_NE(reader.BeginTransfer("Base", "MonoBehaviour", nullptr, false), 0);
        behaviour->VirtualRedirectTransfer(reader);
        reader.EndTransfer();
        EXPECT_FALSE(reader.HasError());
        EXPECT_EQ(FieldsOf(*behaviour)->count, test.count) << test.renamedIn;
    }
    // The last round leaves 1 behind, and other tests on this component expect the stored 42.
    FieldsOf(*behaviour)->count = 42;
}

namespace
{
// The animation module's part: it keeps what classes register.
struct RecordingAnimation : IAnimation, IAnimationBindingRegistry
{
    // Keeps the bare pointers; the recorder does not own the bindings and never deletes them.
    void RegisterBinding(const TypeRecord* type, int bindingKind, IAnimationBinding* binding) override
    {
        registrations.push_back({type, bindingKind, binding});
    }
    struct Registration
    {
        const TypeRecord* type;
        int kind;
        IAnimationBinding* binding;
    };
    std::vector<Registration> registrations;
};
} // namespace

TEST(ScriptComponentSerialization, AnimatedEnabledStateGoesThroughTheClassBinding)
{
    // The engine's own animation interfaces, with the class binding registered in them, come back after.
    IAnimation* const savedAnimation = GetIAnimation();
    IAnimationBindingRegistry* const savedRegistry = GetAnimationBindingRegistry();
    // Serves as both interfaces at once, so that class initialisation finds an animation module
    // and registers its binding here.
    RecordingAnimation animation;
    SetIAnimation(&animation);
    SetAnimationBindingRegistry(&animation);
    MonoBehaviour::InitializeClass();
    // Restored before the first assertion, because a failed assertion leaves the function and the
    // globals would still point at this local object.
    SetAnimationBindingRegistry(savedRegistry);
    SetIAnimation(savedAnimation);
    ASSERT_EQ(animation.registrations.size(), 1u);
    EXPECT_EQ(animation.registrations[0].type, MonoBehaviour::GetClassTypeRecord());
    EXPECT_EQ(animation.registrations[0].kind, 24);
    const IAnimationBinding& binding = *animation.registrations[0].binding;

    GameObject& gameObject = NewGameObject("Animated");
    MonoBehaviour* behaviour = AddScript(gameObject, brenic::ClassOf<StartOnly>());
    ASSERT_NE(behaviour, nullptr);
    BoundCurve bound;
    bound.targetObject = behaviour;
    struct Case
    {
        float value;
        bool enabled;
    };
    // The size of the value decides, not its sign: -1 turns the component on, while 0.0005 and
    // -0.0009 count as zero. The limit lies somewhere between 0.0009 and 0.002.
    const Case cases[] = {{0.0005f, false}, {0.002f, true}, {0.0f, false}, {-1.0f, true}, {-0.0009f, false}};
    for (const Case& c : cases)
    {
        binding.WriteValue(bound, c.value);
        EXPECT_EQ(behaviour->GetEnabled(), c.enabled) << c.value;
        // Reading gives the state and not the number written, so after writing 0.002 the result is
        // 1.
        EXPECT_EQ(binding.ReadValue(bound), c.enabled ? 1.0f : 0.0f) << c.value;
    }
    GenericBinding out;
    EXPECT_TRUE(binding.MatchAttribute(core::string("m_Enabled"), false, out));
    EXPECT_FALSE(binding.MatchAttribute(core::string("m_Enabled"), true, out)) << "a reference curve";
    EXPECT_FALSE(binding.MatchAttribute(core::string("m_Name"), false, out));
    // If the type were unknown, the comparison below could hold with null on both sides.
    ASSERT_NE(GetTypeRegistry().FindTypeByName("bool"), nullptr);
    EXPECT_EQ(binding.ResolveValueType(behaviour, out), GetTypeRegistry().FindTypeByName("bool"));
    EXPECT_EQ(binding.ReadReference(bound), 0);
    EXPECT_TRUE(binding.PathForAttributeName("m_Enabled").empty());
    EXPECT_TRUE(binding.BoundPropertyPath().empty());

    DestroyImmediate(&gameObject);
    // Clears what the script logged, so that it does not show up in a later test.
    TakeEvents();
    // The binding the engine's registry held went with the clean-up; the class registers a new one.
    MonoBehaviour::CleanupClass();
    // The engine's own registry is in place again by now, so this binding goes there and not to
    // the recorder.
    MonoBehaviour::InitializeClass();
}
