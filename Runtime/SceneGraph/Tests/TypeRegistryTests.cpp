/*
 * Checks how the type registry numbers classes, finds them, reports clashes and orders their
 * callbacks. Most cases build a small class tree in a registry of their own, so classes registered
 * elsewhere can't change the result. The records sit beside that registry, and the checks compare
 * their addresses as well as their contents. Only the name lookup and engine class cases read the
 * global registry.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// A small class tree registered into a registry of the test's own, base classes after derived ones:
//   Object
//   +-- Collider (abstract): BoxCollider, CapsuleCollider, MeshCollider, SphereCollider
//   +-- Behaviour (abstract): Camera
//   value type: int
struct SmallTree
{
    // These are the homes handed to the registry, and the tests read the assigned indices back
    // from them. The registry is declared after them and so is destroyed first, while the records
    // still exist.
    TypeRecord object, collider, box, capsule, mesh, sphere, behaviour, camera, integer;
    TypeRegistry registry;

    // The base may be a record that isn't registered yet, as with collider below; only its address
    // is passed on.
    void Register(TypeRecord& home, const char* name, int32_t id, const TypeRecord* base, bool isAbstract)
    {
        TypeRegistrationDescriptor descriptor;
        descriptor.record.base = base;
        descriptor.record.className = name;
        descriptor.record.persistentTypeID = id;
        descriptor.record.size = 8;
        descriptor.record.isAbstract = isAbstract;
        descriptor.home = &home;
        registry.RegisterType(descriptor);
    }

    SmallTree()
    {
        // Neither this order nor the class IDs match the name order the tests expect:
        // SphereCollider comes first here, and MeshCollider has a lower ID than BoxCollider. A
        // registry that kept either order would fail the numbering test.
        Register(sphere, "SphereCollider", 135, &collider, false);
        Register(camera, "Camera", 20, &behaviour, false);
        Register(box, "BoxCollider", 65, &collider, false);
        Register(mesh, "MeshCollider", 64, &collider, false);
        Register(capsule, "CapsuleCollider", 136, &collider, false);
        Register(collider, "Collider", 56, &object, true);
        Register(behaviour, "Behaviour", 8, &object, true);
        Register(object, "Object", 0, nullptr, true);
        registry.RegisterBuiltinValueType(100000, &integer, "int", "");
        // Must follow all registrations, since a class's index and descendant count depend on the
        // complete tree.
        registry.AssignRuntimeTypeIndices();
    }
};

TEST(TypeRegistry, NumbersThePreOrderWalkWithSiblingsByName)
{
    SmallTree tree;
    struct Expected
    {
        const TypeRecord* record;
        uint32_t index;
        int32_t descendants;
    };
    // The descendant count includes the class itself, so a leaf has 1. Collider has index 3 and
    // count 5, which covers indices 3 to 7: itself and its four children. The value type has no
    // base and comes after the whole Object tree, at 8.
    const Expected table[] = {
        {&tree.object, 0, 8},   {&tree.behaviour, 1, 2}, {&tree.camera, 2, 1},
        {&tree.collider, 3, 5}, {&tree.box, 4, 1},       {&tree.capsule, 5, 1},
        {&tree.mesh, 6, 1},     {&tree.sphere, 7, 1},    {&tree.integer, 8, 1},
    };
    for (const Expected& row : table)
    {
        EXPECT_EQ(row.record->runtimeTypeIndex, row.index) << row.record->className;
        EXPECT_EQ(row.record->descendantCount, row.descendants) << row.record->className;
        EXPECT_EQ(tree.registry.GetRuntimeType(row.index), row.record);
    }
    // Eight classes and one value type.
    EXPECT_EQ(tree.registry.GetRuntimeTypeCount(), 9u);
}

TEST(TypeRegistry, ClassTestIsOneRangeComparison)
{
    SmallTree tree;
    struct Case
    {
        const TypeRecord* type;
        const TypeRecord* base;
        bool derived;
    };
    // Never registered, so it is expected to derive from nothing, not even from itself, while a
    // registered class such as collider counts as derived from itself.
    TypeRecord placeholder;
    // The expected answers follow from the index ranges. Collider covers 3 to 7, so box at 4 is
    // inside and camera at 2 is not. Object covers 0 to 7, which leaves out int at 8.
    const Case cases[] = {
        {&tree.box, &tree.collider, true},      {&tree.sphere, &tree.collider, true},
        {&tree.collider, &tree.collider, true}, {&tree.camera, &tree.collider, false},
        {&tree.collider, &tree.box, false},     {&tree.camera, &tree.object, true},
        {&tree.integer, &tree.object, false},   {&tree.box, &tree.behaviour, false},
        {&placeholder, &tree.object, false},    {&tree.box, &placeholder, false},
        {&placeholder, &placeholder, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.type->IsDerivedFrom(c.base), c.derived)
            << c.type->className << " / " << c.base->className;
}

TEST(TypeRegistry, DuplicateClassIDIsReportedAndTheLaterRegistrationWins)
{
    // Starts before the tree is built, so the single entry expected below also shows that the tree
    // itself registers without a message.
    LogCapture log;
    SmallTree tree;
    TypeRecord second;
    // ID 65 already belongs to BoxCollider. The message names the newcomer first and the earlier
    // holder second.
    tree.Register(second, "Replacement", 65, &tree.collider, false);
    const auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "ClassID 65 (Replacement) conflicts with that of another class "
                                  "(BoxCollider). Please resolve the conflict.");
    EXPECT_EQ(entries[0].mode, 32785);
    EXPECT_EQ(tree.registry.FindTypeByClassID(65), &second);
}

TEST(TypeRegistry, PlaceholdersAreMadeOncePerUnregisteredClassID)
{
    SmallTree tree;
    const TypeRecord* first = tree.registry.FindOrCreateUnregisteredType(12345);
    EXPECT_EQ(tree.registry.FindOrCreateUnregisteredType(12345), first);
    EXPECT_STREQ(first->className, "[UNREGISTERED]");
    EXPECT_EQ(first->persistentTypeID, 12345);
    EXPECT_FALSE(first->IsRegistered());
    // The plain lookup must go on missing the ID after its placeholder exists; only the lookup
    // that asks for placeholders returns it.
    EXPECT_EQ(tree.registry.FindTypeByClassID(12345), nullptr);
    EXPECT_EQ(tree.registry.FindTypeOrPlaceholderByClassID(12345), first);
    // Looking up an ID creates nothing. This has to run before the last line, which does make a
    // placeholder for -1.
    EXPECT_EQ(tree.registry.FindTypeOrPlaceholderByClassID(-1), nullptr);
    EXPECT_EQ(tree.registry.FindTypeOrPlaceholderByClassID(65), &tree.box);
    EXPECT_NE(tree.registry.FindOrCreateUnregisteredType(-1), nullptr);
}

TEST(TypeRegistry, NameLookupIsExactUnlessAskedOtherwise)
{
    SmallTree tree;
    EXPECT_EQ(tree.registry.FindTypeByName("MeshCollider"), &tree.mesh);
    EXPECT_EQ(tree.registry.FindTypeByName("meshcollider"), nullptr);
    // The second argument turns on matching that ignores case.
    EXPECT_EQ(tree.registry.FindTypeByName("meshcollider", true), &tree.mesh);
    EXPECT_EQ(tree.registry.FindTypeByName(nullptr), nullptr);
    EXPECT_EQ(GetTypeRegistry().FindTypeByName("gameobject", true), GameObject::GetClassTypeRecord());
    EXPECT_EQ(GetTypeRegistry().FindTypeByName("gameobject"), nullptr);
}

TEST(TypeRegistry, FindAllDerivedClassesCanSkipAbstractOnes)
{
    SmallTree tree;
    dynamic_array<const TypeRecord*> all(kMemTest);
    // The result starts with the class asked about and then follows the index order.
    tree.registry.FindAllDerivedClasses(&tree.collider, all, false);
    EXPECT_EQ(
        std::vector<const TypeRecord*>(all.begin(), all.end()),
        (std::vector<const TypeRecord*>{&tree.collider, &tree.box, &tree.capsule, &tree.mesh, &tree.sphere}));
    dynamic_array<const TypeRecord*> concrete(kMemTest);
    // Collider is abstract and drops out, which leaves its four children with BoxCollider first.
    tree.registry.FindAllDerivedClasses(&tree.collider, concrete, true);
    EXPECT_EQ(concrete.size(), 4u);
    EXPECT_EQ(concrete[0], &tree.box);
    dynamic_array<const TypeRecord*> none(kMemTest);
    // A null base gives an empty result, not every class.
    tree.registry.FindAllDerivedClasses(nullptr, none, false);
    EXPECT_TRUE(none.empty());
}

// The callbacks below are lambdas without captures, so they need a variable at namespace scope to
// write to.
std::vector<std::string> s_Callbacks;
TEST(TypeRegistry, ClassCallbacksRunByClassIDAndCleanupsInReverse)
{
    // The list outlives the test, so a repeated run would otherwise start with old entries.
    s_Callbacks.clear();
    TypeRegistry registry;
    TypeRecord a, b;
    TypeRegistrationDescriptor late;
    late.record.className = "Late";
    late.record.persistentTypeID = 300;
    late.home = &a;
    late.initializer = [] { s_Callbacks.push_back("init300"); };
    late.cleanup = [] { s_Callbacks.push_back("clean300"); };
    // Starts as a copy of late, so any field not replaced below would still be that of the other
    // class.
    TypeRegistrationDescriptor early = late;
    early.record.className = "Early";
    early.record.persistentTypeID = 3;
    early.home = &b;
    early.initializer = [] { s_Callbacks.push_back("init3"); };
    early.postInitializer = [] { s_Callbacks.push_back("post3"); };
    early.cleanup = [] { s_Callbacks.push_back("clean3"); };
    // The higher ID is registered first, so init3 ahead of init300 can only come from sorting by
    // ID.
    registry.RegisterType(late);
    registry.RegisterType(early);
    registry.CallClassInitializers();
    registry.CallClassPostInitializers();
    registry.CallClassCleanups();
    // Initializers run from 3 to 300 and cleanups from 300 to 3. Only the early class has a
    // post-initializer, so a class without one is simply passed over.
    EXPECT_EQ(s_Callbacks, (std::vector<std::string>{"init3", "init300", "post3", "clean300", "clean3"}));
}

TEST(TypeRegistry, EngineClassesAreRegisteredWithTheirIDsAndFlags)
{
    TypeRegistry& registry = GetTypeRegistry();
    // The numbers the engine's class list gives are the player's to check; this program registers
    // the scene graph's classes and its own stand-ins.
    EXPECT_EQ(Object::GetClassTypeRecord()->runtimeTypeIndex, 0u);
    EXPECT_EQ(registry.FindTypeByClassID(0), Object::GetClassTypeRecord());
    EXPECT_EQ(registry.FindTypeByClassID(1), GameObject::GetClassTypeRecord());
    EXPECT_EQ(registry.FindTypeByClassID(2), Component::GetClassTypeRecord());
    EXPECT_EQ(registry.FindTypeByClassID(18), EditorExtension::GetClassTypeRecord());
    EXPECT_STREQ(Component::GetClassTypeRecord()->classNamespace, "Plimo");
    EXPECT_FALSE(Component::GetClassTypeRecord()->isAbstract);
    EXPECT_TRUE(EditorExtension::GetClassTypeRecord()->isAbstract);
    // An abstract class can't be created, so it has no factory.
    EXPECT_EQ(EditorExtension::GetClassTypeRecord()->factory, nullptr);
    EXPECT_EQ(GameObject::GetClassTypeRecord()->base, EditorExtension::GetClassTypeRecord());
    EXPECT_EQ(registry.FindTypeByClassID(100011), &BuiltinValueTypes::Void);
    // A value type has size 0 yet counts as registered, and it stands outside the Object tree.
    EXPECT_EQ(BuiltinValueTypes::Int.size, 0);
    EXPECT_TRUE(BuiltinValueTypes::Int.IsRegistered());
    EXPECT_FALSE(BuiltinValueTypes::Int.IsDerivedFrom(Object::GetClassTypeRecord()));
}
} // namespace
