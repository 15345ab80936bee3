/*
 * Checks that start-up methods listed in a manager run in the right phase and order, and that
 * entries which cannot be resolved are passed over quietly. The fixture replaces the scripting
 * bridge with hook functions that share static lists: they look up assemblies, classes and methods
 * and record each call as text. Fill builds a manager whose tables mix working entries with broken
 * ones. The tests run it directly, through the scene integration callback, and after a round trip
 * through a file. SetUp has to refill the static lists before each test because the hooks read
 * them.
 */
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Serialization/Settings/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Serialization/Tests/SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
typedef RuntimeInitializeOnLoadManager Manager;

// The scripting bridge as the tests see it: classes are "Assembly/Namespace/Class" strings.
std::vector<std::string> s_Calls;
std::vector<std::string> s_Classes;
std::vector<std::string> s_LoadedAssemblies;

bool IsLoaded(const char* assembly)
{
    for (const std::string& loaded : s_LoadedAssemblies)
        if (loaded == assembly)
            return true;
    return false;
}

void* FindClass(const char* assembly, const char* namespaceName, const char* className)
{
    // "Game.dll", "Marrow" and "Boot" give the key "Game.dll/Marrow/Boot". The address of the
    // matching list entry serves as the class handle, so s_Classes must not change while a handle
    // is in use.
    const std::string key = std::string(assembly) + "/" + namespaceName + "/" + className;
    for (std::string& known : s_Classes)
        if (known == key)
            return &known;
    return nullptr;
}

// Holds texts such as "Game.dll/Marrow/Boot.Early"; the address of an entry is the method handle
// that Invoke later turns back into a string.
std::vector<std::string> s_MethodNames;
void* FindMethod(void* scriptClass, const char* methodName, int parameterCount)
{
    // The manager has to ask with -1 as the parameter count. EXPECT is used since the fatal ASSERT
    // macros cannot stand in a function that returns a value.
    EXPECT_EQ(parameterCount, -1);
    if (std::strcmp(methodName, "Missing") == 0)
        return nullptr;
    s_MethodNames.push_back(*static_cast<std::string*>(scriptClass) + "." + methodName);
    return &s_MethodNames.back();
}

void Invoke(void*, void* method)
{
    s_Calls.push_back(*static_cast<std::string*>(method));
}

class RuntimeInitializeOnLoadTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_Calls.clear();
        s_MethodNames.clear();
        // FindMethod hands out pointers into this vector, and a reallocation would leave them
        // dangling; the reserved room keeps the entries in place for up to 64 lookups.
        s_MethodNames.reserve(64);
        s_Classes = {"PlimoEngine.dll/PlimoEngine/Engine", "Game.dll/Marrow/Boot"};
        s_LoadedAssemblies = {"PlimoEngine.dll", "Game.dll"};
        RuntimeInitializeMethodHooks hooks;
        hooks.isLoadedScriptAssembly = &IsLoaded;
        hooks.findClass = &FindClass;
        hooks.findMethod = &FindMethod;
        hooks.invokeStatic = &Invoke;
        SetRuntimeInitializeMethodHooks(hooks);
        m_Manager = NewObject<Manager>();
        Fill(*m_Manager);
    }
    void TearDown() override
    {
        SetRuntimeInitializeMethodHooks(RuntimeInitializeMethodHooks());
        // Clears the slot only if a test installed this manager, and does so before the delete, so
        // the global table never points at a freed object.
        if (GetGameManager(kRuntimeInitializeOnLoadManager) == m_Manager)
            SetGameManager(kRuntimeInitializeOnLoadManager, nullptr);
        DeleteObject(m_Manager);
    }

    static void Fill(Manager& m)
    {
        m.m_AssemblyNames = {core::string("PlimoEngine.dll"), core::string("Game.dll"),
                             core::string("Unloaded.dll")};
        m.m_NamespaceNames = {core::string("PlimoEngine"), core::string("Marrow")};
        Manager::ClassInfo engine;
        // The assembly and namespace indices keep their defaults, which select the first entry of
        // both tables: PlimoEngine.dll and PlimoEngine.
        engine.m_ClassName = "Engine";
        engine.m_IsPlimoClass = true;
        Manager::ClassInfo game;
        game.m_AssemblyNameIndex = 1;
        game.m_NamespaceIndex = 1;
        game.m_ClassName = "Boot";
        Manager::ClassInfo nowhere;
        nowhere.m_AssemblyNameIndex = 1;
        nowhere.m_NamespaceIndex = 1;
        nowhere.m_ClassName = "Nowhere";
        Manager::ClassInfo unloaded;
        // Index 2 is a valid entry, Unloaded.dll, but s_LoadedAssemblies does not contain it.
        unloaded.m_AssemblyNameIndex = 2;
        unloaded.m_ClassName = "Engine";
        Manager::ClassInfo broken;
        // The assembly table has three entries, so index 7 lies outside it.
        broken.m_AssemblyNameIndex = 7;
        broken.m_ClassName = "Engine";
        m.m_ClassInfos = {engine, game, nowhere, unloaded, broken};
        // Each pair is a class index and a method name. The position in this list is the number
        // the execution orders below use: position 3 is Late of class 1, the game's Boot.
        const char* methods[][2] = {{"0", "Before"}, {"1", "Early"},  {"0", "After"},
                                    {"1", "Late"},   {"2", "Lost"},   {"1", "Missing"},
                                    {"3", "Before"}, {"4", "Before"}, {"9", "Before"}};
        m.m_ClassMethodInfos.clear();
        for (const auto& method : methods)
        {
            Manager::ClassMethodInfo info;
            info.m_ClassIndex = std::atoi(method[0]);
            info.m_MethodName = method[1];
            info.m_OrderNumber = -5;
            m.m_ClassMethodInfos.push_back(info);
        }
        // Only 0 leads to a call, Engine.Before. 6 belongs to the unloaded assembly, 7 to the
        // class with assembly index 7, 8 names class 9 of five, and -1 and 99 lie outside the nine
        // methods.
        m.m_BeforePlimoMethodExecutionOrders = {0, 6, 7, 8, -1, 99};
        m.m_AfterPlimoMethodExecutionOrders = {2};
        // The game's method has the lower order number and still runs after the engine's.
        m.m_BeforeMethodExecutionOrders = {1, 4, 5, 1};
        m.m_AfterMethodExecutionOrders = {3};
    }

    LogCapture m_Log;
    TemporaryFolder m_Folder;
    Manager* m_Manager = nullptr;
};
} // namespace

TEST_F(RuntimeInitializeOnLoadTest, PhasesRunEngineMethodsFirstAndSkipWhatCannotBeFound)
{
    // The argument picks the phase: 1 runs the two "before" lists, 0 the two "after" lists.
    m_Manager->RunLoadMethods(1);
    // Duplicates run twice; unknown classes, missing methods, unloaded assemblies and indices outside
    // their tables are skipped without a message.
    EXPECT_EQ(s_Calls,
              (std::vector<std::string>{"PlimoEngine.dll/PlimoEngine/Engine.Before",
                                        "Game.dll/Marrow/Boot.Early", "Game.dll/Marrow/Boot.Early"}));
    s_Calls.clear();
    m_Manager->RunLoadMethods(0);
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"PlimoEngine.dll/PlimoEngine/Engine.After",
                                                 "Game.dll/Marrow/Boot.Late"}));
    EXPECT_TRUE(m_Log.Entries().empty());

    // Without the scripting bridge nothing runs.
    s_Calls.clear();
    SetRuntimeInitializeMethodHooks(RuntimeInitializeMethodHooks());
    m_Manager->RunLoadMethods(1);
    EXPECT_TRUE(s_Calls.empty());

    // A manager with empty lists has to get through both phases without a call.
    Manager* empty = NewObject<Manager>();
    empty->RunLoadMethods(1);
    empty->RunLoadMethods(0);
    EXPECT_TRUE(s_Calls.empty());
    DeleteObject(empty);
}

TEST_F(RuntimeInitializeOnLoadTest, OnlyTheFirstSceneLoadRunsTheBeforePhase)
{
    Manager::InitializeClass();
    SetGameManager(kRuntimeInitializeOnLoadManager, m_Manager);
    EngineCallbackHub& hub = EngineCallbackHub::Get();
    // Modes 0 and 1 must leave the before phase alone; mode 2 starts it.
    for (int mode : {0, 1})
        hub.beforeSceneIntegration.Invoke(nullptr, nullptr, mode);
    EXPECT_TRUE(s_Calls.empty());
    hub.beforeSceneIntegration.Invoke(nullptr, nullptr, 2);
    // Three calls: Engine.Before once and Boot.Early twice.
    EXPECT_EQ(s_Calls.size(), 3u);
    Manager::CleanupClass();
    // After CleanupClass the same callback no longer reaches the manager, so the count stays at
    // three.
    hub.beforeSceneIntegration.Invoke(nullptr, nullptr, 2);
    EXPECT_EQ(s_Calls.size(), 3u);
}

TEST_F(RuntimeInitializeOnLoadTest, ListsSurviveTheFileWithTheirLayout)
{
    Manager* read = NewObject<Manager>();
    ASSERT_TRUE(WriteFileAndReadBack(m_Folder.File("globalgamemanagers"), *m_Manager, *read));
    ASSERT_EQ(read->m_ClassInfos.size(), 5u);
    EXPECT_STREQ(read->m_ClassInfos[1].m_ClassName.c_str(), "Boot");
    EXPECT_TRUE(read->m_ClassInfos[0].m_IsPlimoClass);
    EXPECT_EQ(read->m_ClassInfos[4].m_AssemblyNameIndex, 7);
    ASSERT_EQ(read->m_ClassMethodInfos.size(), 9u);
    EXPECT_STREQ(read->m_ClassMethodInfos[3].m_MethodName.c_str(), "Late");
    EXPECT_EQ(read->m_ClassMethodInfos[3].m_OrderNumber, -5);
    EXPECT_EQ(read->m_BeforeMethodExecutionOrders.size(), 4u);
    EXPECT_EQ(read->m_AfterMethodExecutionOrders[0], 3);
    // The copy resolves the same three calls as the original, which shows that its indices and
    // order lists still fit together.
    read->RunLoadMethods(1);
    EXPECT_EQ(s_Calls.size(), 3u);

    TypeTree tree;
    GenerateTypeTreeForObject(*m_Manager, tree, 0);
    const TypeTreeIterator root = tree.Root();
    EXPECT_EQ(root.GetNode().m_Version, 1);
    const char* paths[] = {"m_ClassInfos.Array.data.m_NamespaceIndex",
                           "m_ClassInfos.Array.data.m_MethodIndex", "m_ClassInfos.Array.data.m_IsPlimoClass",
                           "m_ClassMethodInfos.Array.data.m_OrderNumber", "m_AfterMethodExecutionOrders"};
    for (const char* path : paths)
    {
        // Each path is looked up in the generated type tree, where the node has to carry the flag
        // for alignment after it; losing the flag would change the byte layout of the file.
        const TypeTreeIterator node = root.FindPath(path);
        ASSERT_FALSE(node.IsNull()) << path;
        EXPECT_NE(node.GetNode().m_MetaFlag & kMetaAlignAfter, 0u) << path;
    }
    EXPECT_STREQ(root.FindPath("m_ClassInfos.Array.data").Type(), "ClassInfo");
    DeleteObject(read);
}
