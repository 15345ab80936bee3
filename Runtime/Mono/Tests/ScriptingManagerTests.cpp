/*
 * Checks how the scripting manager maps engine type records to managed classes and finds classes
 * by assembly name. The first test reads the shared manager, while the second fills a manager of
 * its own and installs it as the current one, because the lookup functions take no manager
 * argument. It therefore has to put the usual manager back at the end.
 */
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/ScriptingManager/ScriptingClassLookup.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"
#include "Runtime/Mono/Tests/BridgeTestClasses.h"
#include "Runtime/Mono/Tests/ScriptingTestClasses.h"

#include <gtest/gtest.h>

using brenic::ClassOf;

TEST(ScriptingManager, EngineTypesGetTheClassOfTheirNameOrTheNearestBases)
{
    const ScriptingManager& manager = *GetScriptingManagerPtr();
    ScriptingClassPtr engineObject = ClassOf<PlimoEngineStandIn::Object>();
    ScriptingClassPtr asset = ClassOf<PlimoEngineStandIn::WrapTestAsset>();
    struct Case
    {
        const TypeRecord* type;
        ScriptingClassPtr expected;
    };
    // Object and EditorExtension both expect the Object class, and the three asset types all
    // expect WrapTestAsset, so a type without a class of its own takes that of a base.
    const Case cases[] = {
        {Object::GetClassTypeRecord(), engineObject},   {EditorExtension::GetClassTypeRecord(), engineObject},
        {WrapTestAsset::GetClassTypeRecord(), asset},   {WrapTestDerivedAsset::GetClassTypeRecord(), asset},
        {WrapTestIgnored::GetClassTypeRecord(), asset},
    };
    for (const Case& c : cases)
        EXPECT_EQ(manager.GetScriptingClassOfEngineType(c.type), c.expected) << c.type->className;
    EXPECT_EQ(manager.GetScriptingClassOfEngineType(nullptr), nullptr);
}

TEST(ScriptingManager, AssembliesAreFoundByFileNameOrBareName)
{
    ScriptingManager manager(kMemManager);
    // The null entry keeps its slot: the count stays 3 and the engine image stays at index 2.
    const ScriptingImagePtr images[] = {&kScriptingTestImage, nullptr, &kEngineStandInImage};
    manager.SetAssemblyImages(images, 3);
    EXPECT_EQ(manager.GetAssemblyCount(), 3);
    EXPECT_EQ(manager.GetAssemblyImage(1), nullptr);
    EXPECT_EQ(manager.GetAssemblyImage(2), &kEngineStandInImage);
    EXPECT_EQ(manager.GetAssemblyImage(3), nullptr) << "out of range";
    EXPECT_EQ(manager.GetAssemblyImage(-1), nullptr);

    ScriptingManager* usual = GetScriptingManagerPtr();
    SetScriptingManager(&manager);
    ScriptingClassPtr square = ClassOf<ScriptingTests::Square>();
    EXPECT_EQ(Scripting::FindClassInAssembly("ScriptingTests.dll", "ScriptingTests", "Square"), square);
    EXPECT_EQ(Scripting::FindClassInAssembly("ScriptingTests", "ScriptingTests", "Square"), square);
    // The search is limited to the named assembly, so a class that exists in another image is not
    // found.
    EXPECT_EQ(Scripting::FindClassInAssembly("PlimoEngine.dll", "ScriptingTests", "Square"), nullptr);
    EXPECT_EQ(Scripting::FindClassInAssembly("mscorlib.dll", "System", "String"), ClassOf<System::String>());
    EXPECT_EQ(Scripting::FindClassInAssembly("mscorlib", "System", "String"), ClassOf<System::String>())
        << "the core library without being listed";
    EXPECT_FALSE(Scripting::FindMethodInAssembly("ScriptingTests.dll", "ScriptingTests", "Nothing", "Pick"));
    EXPECT_TRUE(Scripting::FindMethodInAssembly("ScriptingTests.dll", "ScriptingTests", "Square", "Pick"));
    EXPECT_EQ(Scripting::FindClassInAssembly("PlimoEngine", "PlimoEngine", "Object"),
              ClassOf<PlimoEngineStandIn::Object>());
    SetScriptingManager(nullptr);
    EXPECT_EQ(Scripting::FindClassInAssembly("ScriptingTests.dll", "ScriptingTests", "Square"), nullptr)
        << "no manager, no assemblies";
    // The local manager dies with this scope, so the global pointer must be back on the usual one
    // by now.
    SetScriptingManager(usual);
}
