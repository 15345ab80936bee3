/*
 * Checks how the scripting manager loads assemblies, brings scripting up, stores its state and
 * finds scripts and classes, and how TextAsset and MonoScript are stored. Cases that need a
 * manager of their own wrap it in ManagerCase, which puts the previous one back afterwards; the
 * others work on the environment's manager. Storage cases build the expected bytes by hand with
 * PutInt and PutString and compare them with what Write produces, then feed bytes to Read.
 * Start-up steps append their names to one shared list, so their order can be compared as a whole.
 */
#include "Platform/Brenic/Describe.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager/MonoManager.h"
#include "Runtime/Mono/ScriptingManager/ScriptingRuntime.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Mono/Scripts/MonoScriptCache.h"
#include "Runtime/Mono/Tests/BridgeTestClasses.h"
#include "Runtime/Mono/Tests/ScriptingTestClasses.h"
#include "Runtime/Serialization/Settings/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

// The engine API's start-up calls of the stand-in record the order scripting comes up in.
namespace
{
// The list lives as long as the process and is shared by all start-up steps, so a case clears it
// before the steps it wants to observe.
std::vector<std::string>& StartOrder()
{
    static std::vector<std::string> order;
    return order;
}
} // namespace

namespace PlimoEngineStandIn
{
// Like the handler class below, it does nothing but note that it was called. The manager reaches
// both through the engine API image by class and method name, so the names in the descriptions
// must match.
class PlimoSynchronizationContext : public System::Object
{
    PLIMO_CLASS(PlimoSynchronizationContext, System::Object)
public:
    static void InitializeSynchronizationContext() { StartOrder().push_back("synchronization context"); }
};
class UnhandledExceptionHandler : public System::Object
{
    PLIMO_CLASS(UnhandledExceptionHandler, System::Object)
public:
    static void RegisterUECatcher() { StartOrder().push_back("exception catcher"); }
};
} // namespace PlimoEngineStandIn

PLIMO_DESCRIBE(PlimoEngineStandIn::PlimoSynchronizationContext, kEngineStandInImage, "PlimoEngine",
               "PlimoSynchronizationContext")
{
    d.Method("InitializeSynchronizationContext",
             &PlimoEngineStandIn::PlimoSynchronizationContext::InitializeSynchronizationContext);
}
PLIMO_DESCRIBE(PlimoEngineStandIn::UnhandledExceptionHandler, kEngineStandInImage, "PlimoEngine",
               "UnhandledExceptionHandler")
{
    d.Method("RegisterUECatcher", &PlimoEngineStandIn::UnhandledExceptionHandler::RegisterUECatcher);
}

namespace
{
dynamic_array<core::string> Names(std::initializer_list<const char*> names)
{
    dynamic_array<core::string> list(kMemTempAlloc);
    for (const char* name : names)
        list.push_back(core::string(name));
    return list;
}

// A manager made for one case; the environment's manager is back when it goes.
class ManagerCase
{
public:
    // m_Previous is declared before m_Manager and so is read first. That order matters, because
    // constructing a MonoManager makes it the current one, and reading afterwards would save the
    // new manager as the previous one.
    ManagerCase() : m_Previous(GetScriptingManagerPtr()), m_Manager(kMemManager, kCreateObjectDefault) {}
    // The body runs before the members are destroyed, so the current pointer has already moved off
    // m_Manager when that goes away.
    ~ManagerCase() { SetScriptingManager(m_Previous); }
    MonoManager& Get() { return m_Manager; }

private:
    ScriptingManager* m_Previous;
    MonoManager m_Manager;
};

// Returns the bytes that the object's own transfer produces, as a standard vector that gtest can
// compare and print. It takes any Object, so managers and assets share it.
std::vector<uint8_t> Write(Object& manager)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter writer(bytes);
    BlockWriteTransfer transfer(kReadWriteFromSerializedFile);
    transfer.SetCacheWriter(writer);
    manager.VirtualRedirectTransfer(transfer);
    // Writing has to be completed before the bytes are copied out, since the writer may still hold
    // data that is not yet in the array.
    transfer.CompleteWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Fills the object from the bytes and also checks that the transfer consumed exactly all of them,
// so a field that is read too short or too long fails even if the values look right.
void Read(Object& manager, const std::vector<uint8_t>& data)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data.data(), data.data() + data.size());
    MemoryCacheReader reader(bytes);
    BlockReadTransferNative transfer(kReadWriteFromSerializedFile);
    transfer.SetCacheReader(reader, 0, bytes.size());
    manager.VirtualRedirectTransfer(transfer);
    EXPECT_EQ(transfer.EndReading(), bytes.size());
}

// Appends the value lowest byte first, whatever the byte order of the machine: 3 becomes 03 00 00
// 00.
void PutInt(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Appends the length, the characters without a terminator, and zeros up to the next multiple of
// four. In an empty buffer "notes" takes 4 + 5 = 9 bytes and three zeros, 12 in all. The padding
// is counted from the start of the buffer, so the buffer must begin where the stored object
// begins. An empty string is only its length of 0.
void PutString(std::vector<uint8_t>& out, const char* text)
{
    const std::string s(text);
    PutInt(out, static_cast<uint32_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
    while (out.size() % 4 != 0)
        out.push_back(0);
}
} // namespace

TEST(MonoManager, AssemblyNamesAreStoredAlignedAndTheAssemblyTypesReadAndDropped)
{
    ManagerCase made;
    MonoManager& manager = made.Get();
    std::vector<uint8_t> stored;
    PutInt(stored, 0); // no scripts
    PutInt(stored, 3);
    PutString(stored, "PlimoEngine.dll");
    PutString(stored, "");
    PutString(stored, "Marrowtide.dll");
    // The two byte streams part here. The one that is read carries two assembly types, 11 and 12;
    // the one expected back has a count of 0 in their place.
    std::vector<uint8_t> withTypes = stored;
    PutInt(withTypes, 2);
    PutInt(withTypes, 11);
    PutInt(withTypes, 12);
    PutInt(stored, 0);

    Read(manager, withTypes);
    ASSERT_EQ(manager.GetAssemblyNames().size(), 3u);
    EXPECT_EQ(manager.GetAssemblyNames()[0], "PlimoEngine.dll");
    EXPECT_TRUE(manager.GetAssemblyNames()[1].empty());
    EXPECT_EQ(manager.GetAssemblyNames()[2], "Marrowtide.dll");
    EXPECT_EQ(Write(manager), stored) << "the types are written empty";
}

// Only images compiled into the program are taken, by assembly name or file name; an empty name and a
// missing assembly keep a null image in their place.
TEST(MonoManager, AssembliesAreTheCompiledInImagesTheNamesSelect)
{
    ManagerCase made;
    MonoManager& manager = made.Get();
    // The names cover the cases in turn: a file name, an empty name, an assembly name without
    // extension, a missing assembly, a wrong extension and the core library.
    manager.SetAssemblyNames(
        Names({"ScriptingTests.dll", "", "PlimoEngine", "Missing.dll", "ScriptingTests.exe", "mscorlib"}));
    manager.LoadAssemblies();
    const ScriptingImagePtr expected[] = {
        &kScriptingTestImage, nullptr, &kEngineStandInImage, nullptr, nullptr, ScriptingGetCorlibImage()};
    // Names that give no image still count, so the index of an assembly stays equal to the
    // position of its name.
    ASSERT_EQ(manager.GetAssemblyCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(manager.GetAssemblyImage(i), expected[i]) << i;
    // An index one past the end gives null and is not an error.
    EXPECT_EQ(manager.GetAssemblyImage(6), nullptr);
    EXPECT_EQ(manager.GetAssemblyIndex(&kEngineStandInImage), 2);
    // Searching for null finds the first place without an image, here the empty name at 1, so a
    // result of 0 or more does not prove that an image was given.
    EXPECT_EQ(manager.GetAssemblyIndex(nullptr), 1);
}

TEST(MonoManager, PostLoadBringsScriptingUpInOrder)
{
    StartOrder().clear();
    // Declared static so that the lambdas below can use it without capturing anything.
    static auto record = [](const char* step) { StartOrder().push_back(step); };
    RegisterScriptingInitAndCleanup([] { record("scripting-initialise list"); }, [] {});
    SetTransferCommandTableInitializer([] { record("transfer command tables"); });
    EngineCallbackHub::Get().didLoadScriptAssemblies.Register([] { record("scripting ready"); });
    {
        LogCapture log;
        ManagerCase made;
        MonoManager& manager = made.Get();
        EXPECT_EQ(GetMonoManagerPtr(), &manager);
        // The engine API image has to be among the names: the first two expected steps are methods
        // of classes in it.
        manager.SetAssemblyNames(Names({"PlimoEngine.dll", "ScriptingTests.dll"}));
        manager.PostLoad(kPostLoadFromFile);
        // The engine API's own two calls come first, then the initialise list, then the transfer
        // command tables, and the ready callback last, when the earlier steps are done. Comparing
        // whole vectors also catches a step that is missing or runs twice.
        const std::vector<std::string> expected = {"synchronization context", "exception catcher",
                                                   "scripting-initialise list", "transfer command tables",
                                                   "scripting ready"};
        EXPECT_EQ(StartOrder(), expected);
        EXPECT_NE(manager.GetCommonClasses().string, nullptr);
        EXPECT_EQ(manager.GetCommonClasses().engineImage, &kEngineStandInImage);
        EXPECT_EQ(manager.GetScriptingClassOfEngineType(Object::GetClassTypeRecord()),
                  brenic::ClassOf<PlimoEngineStandIn::Object>());
        // Every core-library class is there; the stand-in engine API lacks most of the engine's.
        for (const LogCapture::Entry& entry : log.Entries())
            EXPECT_EQ(entry.message.find("corlib"), std::string::npos) << entry.message;
    }
    // The inner block has ended, so the case's manager is gone and the environment's is current
    // again; that one is not reported as a MonoManager.
    EXPECT_EQ(GetMonoManagerPtr(), nullptr);
    EngineCallbackHub::Get().didLoadScriptAssemblies.Unregister([] { record("scripting ready"); });
    SetTransferCommandTableInitializer(nullptr);
}

TEST(ScriptingManager, ScriptsAreKeptOnceInOrderAndFoundByNameOrClass)
{
    ManagerCase made;
    MonoManager& manager = made.Get();
    struct Named
    {
        const char* namespaze;
        const char* className;
    };
    // Three of the four share the class name Player and differ in namespace, one of them having
    // none, which is what makes the bare name ambiguous below.
    const Named named[] = {{"Game", "Player"}, {"", "Player"}, {"A.B", "C"}, {"Other", "Player"}};
    std::vector<MonoScript*> scripts;
    for (const Named& n : named)
    {
        MonoScript* script = NewTestObject<MonoScript>();
        script->Init(core::string(), core::string(n.className), core::string(n.namespaze),
                     core::string("ScriptingTests.dll"), false);
        scripts.push_back(script);
    }
    // The scripts are already registered by now, so this second registration must not add an
    // entry.
    manager.RegisterScript(*scripts[0]);
    ASSERT_EQ(manager.GetScripts().size(), scripts.size()) << "each registered once";
    // Strictly ascending order also rules out duplicates, since two equal neighbours would fail
    // the comparison.
    for (size_t i = 1; i < manager.GetScripts().size(); ++i)
        EXPECT_LT(manager.GetScripts()[i - 1], manager.GetScripts()[i]);

    // Scripts are walked in instance-ID order.
    auto first = [](std::initializer_list<MonoScript*> candidates)
    {
        // Works out the expected script by lowest instance ID instead of by creation order,
        // because the case does not assume that IDs rise as objects are made.
        MonoScript* found = nullptr;
        for (MonoScript* s : candidates)
            if (s != nullptr && (found == nullptr || s->GetInstanceID() < found->GetInstanceID()))
                found = s;
        return found;
    };
    struct Case
    {
        const char* name;
        MonoScript* expected;
    };
    // A bare name matches a class in any namespace, and the lowest instance ID wins. A dotted name
    // needs the whole namespace: "A.B.C" is class C in A.B, while "B.C" finds nothing. Case
    // matters, so "player" finds nothing either.
    const Case cases[] = {
        {"Game.Player", scripts[0]},
        {"Player", first({scripts[0], scripts[1], scripts[3]})},
        {"Other.Player", scripts[3]},
        {"A.B.C", scripts[2]},
        {"B.C", nullptr},
        {"player", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(manager.FindScriptByName(c.name), c.expected) << c.name;

    // A destroyed script is skipped.
    const int32_t goneID = scripts[0]->GetInstanceID();
    Object::DestroyAndFree(scripts[0]);
    EXPECT_EQ(manager.FindScriptByName("Game.Player"), nullptr);
    // With the first script gone, the bare name falls to the lowest ID among the remaining two
    // called Player.
    EXPECT_EQ(manager.FindScriptByName("Player"), first({scripts[1], scripts[3]}));
    EXPECT_EQ(manager.FindScriptByClass(nullptr), first({scripts[1], scripts[2], scripts[3]}))
        << "scripts of missing classes have none";
    (void)goneID;
    // Starts at 1 because the first script was destroyed above.
    for (size_t i = 1; i < scripts.size(); ++i)
        Object::DestroyAndFree(scripts[i]);
}

// Two threads asking for the core record at once: it is filled exactly once, and both see it filled.
TEST(CoreScriptingClasses, TheFirstFillRunsOnceWhenTwoThreadsRace)
{
    // Counted atomically, because both threads may add to it. The expectation is checked on this
    // thread after the join, when neither is still counting.
    std::atomic<int> empty{0};
    auto use = [&]
    {
        if (GetCoreScriptingClasses().plimoException == nullptr)
            ++empty;
    };
    std::thread other(use);
    use();
    other.join();
    EXPECT_EQ(empty.load(), 0);
}

TEST(TextAsset, TextKeepsItsZeroBytesAndAnEmptyTextIsOnlyItsLength)
{
    struct Case
    {
        std::string text;
    };
    // The lengths 3, 0 and 4 cover one byte of padding, no content at all and content that needs
    // no padding. The first text is given its length explicitly, because a plain C string would
    // end at the zero byte.
    const Case cases[] = {{std::string("a\0b", 3)}, {std::string()}, {std::string("four")}};
    for (const Case& c : cases)
    {
        TextAsset* asset = NewTestObject<TextAsset>();
        asset->SetName("notes");
        asset->SetText(core::string(c.text.data(), c.text.size()));
        std::vector<uint8_t> expected;
        PutString(expected, "notes");
        // Written out by hand because PutString takes a C string and would store "a\0b" as the
        // single character a. Here it becomes the length 3, the bytes a, 0, b and one zero of
        // padding.
        PutInt(expected, static_cast<uint32_t>(c.text.size()));
        expected.insert(expected.end(), c.text.begin(), c.text.end());
        while (expected.size() % 4 != 0)
            expected.push_back(0);
        const std::vector<uint8_t> written = Write(*asset);
        EXPECT_EQ(written, expected) << c.text.size();

        TextAsset* read = NewTestObject<TextAsset>();
        Read(*read, written);
        EXPECT_EQ(read->GetText().size(), c.text.size());
        // Built with the stored size, so the comparison covers the bytes after an embedded zero
        // too.
        EXPECT_EQ(std::string(read->GetText().c_str(), read->GetText().size()), c.text);
        EXPECT_STREQ(read->GetName(), "notes");
        Object::DestroyAndFree(asset);
        Object::DestroyAndFree(read);
    }
}

TEST(MonoScript, StoredFieldsFollowTheNameAndTheTextIsNotStored)
{
    MonoScript* script = NewTestObject<MonoScript>();
    script->SetName("Player");
    script->Init(core::string("source text"), core::string("Player"), core::string("Game"),
                 core::string("Marrowtide.dll"), false);
    script->SetExecutionOrder(-20);
    std::vector<uint8_t> expected;
    PutString(expected, "Player");
    // A negative order is stored as its two's complement: -20 is FFFFFFEC, written EC FF FF FF.
    PutInt(expected, static_cast<uint32_t>(-20));
    // The hash is sixteen raw bytes without a length in front. They are all zero here because the
    // case sets no hash.
    expected.insert(expected.end(), 16, 0); // properties hash
    PutString(expected, "Player");
    PutString(expected, "Game");
    PutString(expected, "Marrowtide.dll");
    expected.push_back(0); // editor script
    const std::vector<uint8_t> written = Write(*script);
    // Only the leading bytes are compared, so whatever follows the editor-script flag is left
    // open. The minimum keeps the range inside the written data if that is shorter; the sizes then
    // differ and the expectation fails instead of reading past the end.
    EXPECT_EQ(
        std::vector<uint8_t>(written.begin(), written.begin() + std::min(written.size(), expected.size())),
        expected);

    MonoScript* read = NewTestObject<MonoScript>();
    Read(*read, written);
    EXPECT_EQ(read->GetExecutionOrder(), -20);
    EXPECT_EQ(read->GetScriptClassName(), "Player");
    EXPECT_EQ(read->GetNameSpace(), "Game");
    EXPECT_EQ(read->GetAssemblyName(), "Marrowtide.dll");
    // The first script was given "source text", so an empty text here shows that reading does not
    // bring it back.
    EXPECT_TRUE(read->GetText().empty());
    Object::DestroyAndFree(script);
    Object::DestroyAndFree(read);
}

// A script asset binds the class its three names give, through the loaded assemblies, and shares the
// class's cache; a class that is not there leaves it without one.
TEST(MonoScript, RebindingTakesTheSharedCacheOfTheNamedClass)
{
    MonoScript* found = NewTestObject<MonoScript>();
    found->Init(core::string(), core::string("Square"), core::string("ScriptingTests"),
                core::string("ScriptingTests.dll"), false);
    // Init only sets the names; the case asks for the class after RebindClass has looked it up in
    // the environment's manager.
    found->RebindClass();
    EXPECT_EQ(found->GetClass(), brenic::ClassOf<ScriptingTests::Square>());
    MonoScript* missing = NewTestObject<MonoScript>();
    missing->Init(core::string(), core::string("Nothing"), core::string("ScriptingTests"),
                  core::string("ScriptingTests.dll"), false);
    missing->RebindClass();
    EXPECT_EQ(missing->GetClass(), nullptr);
    ASSERT_NE(missing->GetScriptCache(), nullptr);
    // Even without a class the script has a cache object, so callers look at its scriptType
    // instead of testing for null.
    EXPECT_EQ(missing->GetScriptCache()->scriptType, kScriptTypeNoClass);
    Object::DestroyAndFree(found);
    Object::DestroyAndFree(missing);
    // With the script destroyed, the manager no longer finds a cache for Square: the entry goes
    // with its last user. Another script still bound to Square at this point would keep it and
    // fail the case.
    EXPECT_EQ(
        GetScriptingManagerPtr()->FindScriptCache(ScriptCacheKey(brenic::ClassOf<ScriptingTests::Square>())),
        nullptr);
}

// Only a class found under the type's own name stands for the type; a type served by its base's class
// adds no pair, and an engine class name that is not a wrapper class is ignored.
TEST(ScriptingManager, ClassesStandForTheEngineTypesOfTheirOwnName)
{
    // Uses the environment's manager, so the engine API image must have been loaded before this
    // case runs.
    const ScriptingManager& manager = *GetScriptingManagerPtr();
    struct Case
    {
        ScriptingClassPtr klass;
        const TypeRecord* type;
    };
    // The lookup runs from managed class to engine type. WrapTestIgnored exists on both sides
    // under one name and still gives null, and Square has no engine type at all.
    const Case cases[] = {
        {brenic::ClassOf<PlimoEngineStandIn::Object>(), Object::GetClassTypeRecord()},
        {brenic::ClassOf<PlimoEngineStandIn::WrapTestAsset>(), WrapTestAsset::GetClassTypeRecord()},
        {brenic::ClassOf<PlimoEngineStandIn::WrapTestIgnored>(), nullptr},
        {brenic::ClassOf<ScriptingTests::Square>(), nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(manager.FindEngineTypeOfClass(c.klass), c.type) << ScriptingClassGetName(c.klass);
    // The free function has to agree with the manager's own lookup for the same class.
    EXPECT_EQ(Scripting::ClassToEngineType(brenic::ClassOf<PlimoEngineStandIn::WrapTestAsset>()),
              WrapTestAsset::GetClassTypeRecord());
}

// The start-up method lists name classes by assembly: only assemblies the manager loaded are searched.
TEST(MonoManager, RuntimeInitializeMethodsComeOnlyFromLoadedAssemblies)
{
    ManagerCase made;
    MonoManager& manager = made.Get();
    manager.SetAssemblyNames(Names({"PlimoEngine.dll", "Missing.dll"}));
    // The hooks answer from the loaded images and not from the names alone, so loading has to come
    // before the questions below.
    manager.LoadAssemblies();
    const RuntimeInitializeMethodHooks hooks = MakeRuntimeInitializeMethodHooks();
    EXPECT_TRUE(hooks.isLoadedScriptAssembly("PlimoEngine.dll"));
    EXPECT_FALSE(hooks.isLoadedScriptAssembly("Missing.dll")) << "named but not there";
    EXPECT_FALSE(hooks.isLoadedScriptAssembly("ScriptingTests.dll")) << "there but not named";
    // Square is compiled into the program and could be found through its image; null shows that
    // the search is limited to this manager's assemblies.
    EXPECT_EQ(hooks.findClass("ScriptingTests.dll", "ScriptingTests", "Square"), nullptr);
    // Classes and methods cross the hooks as untyped pointers, which the caller only passes back:
    // klass goes to findMethod, and both go to invokeStatic. The 0 given to findMethod is the
    // number of parameters.
    void* klass = hooks.findClass("PlimoEngine.dll", "PlimoEngine", "PlimoSynchronizationContext");
    ASSERT_EQ(klass, brenic::ClassOf<PlimoEngineStandIn::PlimoSynchronizationContext>());
    void* method = hooks.findMethod(klass, "InitializeSynchronizationContext", 0);
    ASSERT_NE(method, nullptr);
    // Cleared just before the call, so the single entry expected below can only come from
    // invokeStatic.
    StartOrder().clear();
    hooks.invokeStatic(klass, method);
    EXPECT_EQ(StartOrder(), std::vector<std::string>{"synchronization context"});
}
