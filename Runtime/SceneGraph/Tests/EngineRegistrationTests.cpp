/*
 * Checks registration from three sides: persistent class IDs looked up in the global type
 * registry, runtime indices computed by a private registry for two registration orders, and module
 * callbacks fired through a private module registry. The first test registers nothing itself and
 * reads the shared registry as it finds it. The last one writes callbacks into shared per-module
 * slots and empties them before it ends.
 */
#include "Runtime/Core/Callbacks/ModuleRegistry.h"
#include "Runtime/SceneGraph/Behaviours/Behaviour.h"
#include "Runtime/SceneGraph/DelayedCalls/DelayedCallManager.h"
#include "Runtime/SceneGraph/Registration/EngineRegistration.h"
#include "Runtime/SceneGraph/Tags/NamedObject.h"
#include "Runtime/SceneGraph/Tags/TagManager.h"
#include "Runtime/SceneGraph/Tests/TestObjects.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <gtest/gtest.h>

namespace
{
TEST(EngineRegistration, ClassesKeepTheirPersistentIDs)
{
    const TypeRegistry& registry = GetTypeRegistry();
    struct Case
    {
        int32_t id;
        const char* name;
        bool isAbstract;
    };
    // The IDs are written out as literals, so renumbering a class fails here. They have gaps: 7 is
    // looked up below and must give null.
    const Case cases[] = {
        {0, "Object", true},           {1, "GameObject", false},          {2, "Component", false},
        {3, "LevelGameManager", true}, {4, "Transform", false},           {6, "GlobalGameManager", true},
        {8, "Behaviour", true},        {9, "GameManager", true},          {18, "EditorExtension", true},
        {78, "TagManager", false},     {98, "DelayedCallManager", false}, {130, "NamedObject", true},
    };
    for (const Case& c : cases)
    {
        const TypeRecord* type = registry.FindTypeByClassID(c.id);
        ASSERT_NE(type, nullptr) << c.id;
        EXPECT_STREQ(type->className, c.name);
        EXPECT_EQ(type->isAbstract != 0, c.isAbstract) << c.name;
        // A factory exists exactly when the class is concrete: Transform (4) must have one,
        // Behaviour (8) must not.
        EXPECT_EQ(type->factory == nullptr, c.isAbstract) << c.name;
    }
    EXPECT_STREQ(registry.FindTypeByClassID(2)->classNamespace, "Plimo");
    EXPECT_EQ(registry.FindTypeByClassID(7), nullptr);
    EXPECT_EQ(TagManager::GetClassTypeRecord()->base, GlobalGameManager::GetClassTypeRecord());
    EXPECT_EQ(NamedObject::GetClassTypeRecord()->base, EditorExtension::GetClassTypeRecord());
}

TEST(EngineRegistration, RegistrationOrderDoesNotChangeTheNumbering)
{
    // Behaviour before its base, as the engine's list has it, against bases first.
    auto numbering = [](bool behaviourFirst)
    {
        // A fresh registry and fresh records on each call keep the two runs independent. The
        // records are the homes handed to the registry, and the assigned indices are read back
        // from them.
        TypeRegistry registry;
        TypeRecord object, editorExtension, component, behaviour;
        auto describe = [](const char* name, int32_t id, TypeRecord* home, const TypeRecord* base)
        {
            TypeRegistrationDescriptor descriptor;
            descriptor.record.className = name;
            descriptor.record.persistentTypeID = id;
            descriptor.record.base = base;
            descriptor.home = home;
            return descriptor;
        };
        registry.RegisterType(describe("Object", 0, &object, nullptr));
        // With behaviourFirst set, this base points to a record whose class is registered one step
        // later, so numbering can't depend on the base being known at registration.
        const auto b = describe("Behaviour", 8, &behaviour, &component);
        const auto c = describe("Component", 2, &component, &editorExtension);
        const auto e = describe("EditorExtension", 18, &editorExtension, &object);
        if (behaviourFirst)
        {
            registry.RegisterType(b);
            registry.RegisterType(c);
            registry.RegisterType(e);
        }
        else
        {
            registry.RegisterType(e);
            registry.RegisterType(c);
            registry.RegisterType(b);
        }
        registry.AssignRuntimeTypeIndices();
        // Component's descendant count is compared too, so two runs with equal indices but
        // different counts still fail.
        return std::vector<uint32_t>{object.runtimeTypeIndex, editorExtension.runtimeTypeIndex,
                                     component.runtimeTypeIndex, behaviour.runtimeTypeIndex,
                                     static_cast<uint32_t>(component.descendantCount)};
    };
    EXPECT_EQ(numbering(true), numbering(false));
}

TEST(EngineRegistration, ModulesRegisterInTheirFixedOrder)
{
    // The callbacks capture nothing, so they reach the local vector through this static pointer,
    // which must be set before any of them runs.
    static std::vector<int>* s_Order;
    std::vector<int> order;
    s_Order = &order;
    // Audio is set before Kinevra animation, the reverse of the order expected below, so the
    // result can't simply mirror these calls.
    SetEngineModuleCallbacks(
        kModuleAudio, [] { s_Order->push_back(kModuleAudio); }, [] { s_Order->push_back(-kModuleAudio); });
    SetEngineModuleCallbacks(
        kModuleKinevraAnimation, [] { s_Order->push_back(kModuleKinevraAnimation); },
        [] { s_Order->push_back(-kModuleKinevraAnimation); });
    SetEngineModuleCallbacks(
        kModuleImageDecoders, [] { s_Order->push_back(kModuleImageDecoders); }, nullptr);

    ModuleRegistry registry;
    RegisterEngineModulesInto(registry);
    registry.initializeModules.Invoke();
    // Both events fire before the check and three entries come out, so no module initialises
    // twice.
    registry.moduleRegistered.Invoke();
    EXPECT_EQ(order, (std::vector<int>{kModuleKinevraAnimation, kModuleAudio, kModuleImageDecoders}));
    order.clear();
    // Cleanup runs in the same order as initialisation, not backwards, and the null cleanup of the
    // image decoders is skipped.
    registry.cleanupModules.Invoke();
    EXPECT_EQ(order, (std::vector<int>{-kModuleKinevraAnimation, -kModuleAudio}));
    // The slots outlive this test, and a callback left in one would write through s_Order to a
    // vector that is gone.
    for (int i = 0; i < kEngineModuleCount; ++i)
        SetEngineModuleCallbacks(static_cast<EngineModule>(i), nullptr, nullptr);
}
} // namespace
