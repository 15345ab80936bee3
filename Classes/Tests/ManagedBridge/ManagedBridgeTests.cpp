/*
 * Runs engine-to-script calls, class lookups, attribute queries and script assets against the
 * engine's managed image plus a small test image described here. The global environment starts the
 * runtime once, gives the scripting manager both images and fills the core class record; the tests
 * then share that state. The classes in BridgeTests supply what the tests look for: one throws
 * through native frames, the others carry attributes and a nested class. Expected traces are taken
 * from StackTraceUtility itself, so the log is compared with what the utility returns for the same
 * exception.
 */
#include "Managed/PlimoEngine/Core/ComponentAttributes.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/ScriptingAttributes.h"
#include "Managed/PlimoEngine/Platform/StackTraceUtility.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/FileSystem/Tests/FileSystemTestSupport.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingExceptions.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager/ManagedAttributeManager.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Mono/Scripts/MonoScriptCache.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

// The bridge with the engine's own managed image: an exception escaping an engine-to-script call is
// logged with the message and trace the engine API's StackTraceUtility makes of it.

namespace BridgeTests
{
// A const at namespace scope has internal linkage unless it was declared extern first; this
// declaration gives the image record external linkage.
extern const brenic::ImageRecord kBridgeTestImage;
const brenic::ImageRecord kBridgeTestImage = {"ManagedBridgeTests.dll"};

class Thrower : public System::Object
{
    PLIMO_CLASS(Thrower, System::Object)
public:
    // Reaches the engine, which raises two native frames down.
    void ThroughEngine();
};

namespace
{
// Kept out of line so the exception really crosses a separate native function instead of one
// folded into its caller.
__attribute__((noinline)) void EngineFrameTwo(int depth)
{
    Scripting::RaiseArgumentException("deep %d", depth);
}

__attribute__((noinline)) void EngineFrameOne(int depth)
{
    // Adding one makes the path visible in the message: ThroughEngine passes 1, this passes 2, and
    // the log must read "deep 2".
    EngineFrameTwo(depth + 1);
}
} // namespace

void Thrower::ThroughEngine()
{
    EngineFrameOne(1);
}

// Scripts whose attributes the engine API reads.
class Single : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(Single, PlimoEngine::MonoBehaviour)
};
// Carries its own attributes but not SingleComponent, which it has only through its base. That
// lets a test tell a search of the base classes from a look at the class alone.
class Ordered : public Single
{
    PLIMO_CLASS(Ordered, Single)
public:
    // Has a class around it, so its script name must be the path Ordered/Inner and not just Inner.
    class Inner : public PlimoEngine::MonoBehaviour
    {
        PLIMO_CLASS(Inner, PlimoEngine::MonoBehaviour)
    };
};
} // namespace BridgeTests

PLIMO_DESCRIBE(BridgeTests::Thrower, BridgeTests::kBridgeTestImage, "BridgeTests", "Thrower")
{
    // ManagedCall finds the method by this string, so it has to match the name used in the
    // throwing test.
    d.Method("ThroughEngine", &BridgeTests::Thrower::ThroughEngine);
}
PLIMO_DESCRIBE(BridgeTests::Single, BridgeTests::kBridgeTestImage, "BridgeTests", "Single")
{
    d.ClassAttr<PlimoEngine::SingleComponent>();
}
PLIMO_DESCRIBE(BridgeTests::Ordered, BridgeTests::kBridgeTestImage, "BridgeTests", "Ordered")
{
    // The callback runs the attribute's constructor with its argument; -50 is the order the
    // attribute and script cache checks expect back.
    d.ClassAttr<PlimoEngine::DefaultExecutionOrder>([](PlimoEngine::DefaultExecutionOrder* a)
                                                    { a->CtorOrder(-50); });
    // The required type is given as a type object, which the test turns back into a class before
    // comparing.
    d.ClassAttr<PlimoEngine::RequiredComponent>(
        [](PlimoEngine::RequiredComponent* a) { a->CtorType(brenic::TypeObjectOf<BridgeTests::Single>()); });
}
PLIMO_DESCRIBE(BridgeTests::Ordered::Inner, BridgeTests::kBridgeTestImage, "BridgeTests", "Inner")
{
    // This link supplies the enclosing part of the name; the description itself says only "Inner".
    d.NestedIn<BridgeTests::Ordered>();
}

namespace
{
// The runtime with the engine's image first in the scripting manager's list, as the player loads it;
// escaping exceptions come back to the caller.
class ManagedBridgeEnvironment : public testing::Environment
{
public:
    // The order matters: the runtime has to be up before an image can be found, classes are
    // registered before their type indices are assigned, and the manager needs its images before
    // the core classes are looked up in them.
    void SetUp() override
    {
        ASSERT_TRUE(brenic::Initialize());
        // With fatal script exceptions on, the throwing test could not get its exception back from
        // Invoke and inspect it.
        Scripting::OverrideFatalScriptExceptions(false);
        RegisterStaticClasses();
        GetTypeRegistry().AssignRuntimeTypeIndices();
        const ScriptingImagePtr images[] = {brenic::FindImage("PlimoEngine.dll"),
                                            &BridgeTests::kBridgeTestImage};
        ASSERT_NE(images[0], nullptr);
        SetScriptingManager(&m_Manager);
        m_Manager.SetAssemblyImages(images, 2);
        FillCoreScriptingClasses();
    }
    void TearDown() override
    {
        // The manager is a member of this environment, so the global pointer is cleared before the
        // object goes away.
        SetScriptingManager(nullptr);
        brenic::DrainFinalizers();
    }

private:
    ScriptingManager m_Manager{kMemManager};
};

// The initializer runs before main and registers the environment with GoogleTest, which then owns
// and deletes it. SetUp runs once, before the first test of the whole program.
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ManagedBridgeEnvironment);

std::string Utf8(brenic::Ref<System::String> text)
{
    // The characters are copied into the std::string before the temporary engine string is
    // destroyed at the end of the statement.
    return ScriptingStringToCpp(text.Get()).c_str();
}
} // namespace

TEST(ManagedBridge, TheEngineApiRecordHoldsTheStackTraceEntryPoints)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    EXPECT_TRUE(core.extractStackTrace);
    EXPECT_TRUE(core.postprocessStacktrace);
    EXPECT_TRUE(core.extractStringFromExceptionInternal);
    EXPECT_TRUE(core.setProjectFolder);
    EXPECT_EQ(core.plimoException,
              brenic::FindClass(brenic::FindImage("PlimoEngine.dll"), "PlimoEngine", "PlimoException"));
}

TEST(ManagedBridge, AThrowThroughTwoEngineFramesIsLoggedOnceWithTheUtilitysTrace)
{
    fstest::ConsoleCapture quiet;
    LogCapture log;
    ManagedCall call(ScriptingObjectNew(brenic::ClassOf<BridgeTests::Thrower>()), "ThroughEngine");
    // The number has no meaning of its own; it has to turn up again as the log entry's instanceID.
    call.SetContextInstanceID(31);
    ScriptingObjectPtr exception = nullptr;
    EXPECT_EQ(call.Invoke(&exception), nullptr);
    ASSERT_NE(exception, nullptr);

    const std::vector<LogCapture::Entry> entries = log.Entries();
    // One throw gives exactly one entry, although it passed two native frames and the bridge.
    ASSERT_EQ(entries.size(), 1u);
    const LogCapture::Entry& entry = entries[0];
    EXPECT_EQ(entry.message, "ArgumentException: deep 2");
    EXPECT_EQ(entry.instanceID, 31);
    EXPECT_EQ(entry.mode, 0x20104);
    EXPECT_EQ(entry.file, "currently not available on brenic");
    EXPECT_EQ(entry.line, -1);

    // What the utility makes of the same exception, asked directly.
    brenic::Ref<System::String> message = nullptr;
    brenic::Ref<System::String> trace = nullptr;
    // Fills message and trace from the exception the call handed back, so the expected text need
    // not be written out here.
    PlimoEngine::StackTraceUtility::ExtractStringFromExceptionInternal(
        brenic::Ref<System::Object>::FromObject(exception), message, trace);
    EXPECT_EQ(entry.stackTrace, Utf8(trace));
    // Equality alone would also hold for two empty traces; these two searches make sure the
    // script's class and method are really in it.
    EXPECT_NE(entry.stackTrace.find("Thrower"), std::string::npos) << entry.stackTrace;
    EXPECT_NE(entry.stackTrace.find("ThroughEngine"), std::string::npos) << entry.stackTrace;
    EXPECT_EQ(entry.processedStackTrace,
              Utf8(PlimoEngine::StackTraceUtility::PostprocessStacktrace(trace, true)));
}

// Every slot of the engine API's record that must resolve does in the engine's own image, and filling it
// logs nothing.
TEST(ManagedBridge, EveryRequiredSlotOfTheEngineApiRecordResolves)
{
    // Capturing starts before the record is filled again, so a complaint about a missing class or
    // method would be caught.
    LogCapture log;
    FillCoreScriptingClasses();
    // GoogleTest evaluates the streamed part only on failure, so Entries()[0] is not touched while
    // the list is empty.
    EXPECT_TRUE(log.Entries().empty()) << log.Entries()[0].message;
    const char* record = reinterpret_cast<const char*>(&GetCoreScriptingClasses());
    // Pins the size of the slot table: adding or removing a slot means changing this number too.
    ASSERT_EQ(CoreScriptingClasses::kSlotCount, 149u);
    for (size_t i = 0; i < CoreScriptingClasses::kSlotCount; ++i)
    {
        const ScriptingRecordSlot& slot = CoreScriptingClasses::kSlots[i];
        if (!slot.required)
            continue;
        void* handle = nullptr;
        // Each slot is read as one pointer at its byte offset; copying the bytes avoids reading
        // the record through an unrelated type.
        std::memcpy(&handle, record + slot.offset, sizeof(handle));
        // A slot without a method name stands for the class itself, hence the null check before it
        // is printed.
        EXPECT_NE(handle, nullptr) << slot.namespaze << "." << slot.className << " "
                                   << (slot.methodName != nullptr ? slot.methodName : "");
    }
}

// The attribute queries ask the engine API's helper, which reads the script's attributes.
TEST(ManagedBridge, AttributeQueriesAnswerFromTheScriptsAttributes)
{
    ManagedAttributeManager::Create();
    ASSERT_NE(ManagedAttributeManager::Get(), nullptr);
    ScriptingClassPtr ordered = brenic::ClassOf<BridgeTests::Ordered>();
    ScriptingClassPtr single = brenic::ClassOf<BridgeTests::Single>();
    EXPECT_EQ(ManagedAttributeManager::GetDefaultExecutionOrderFor(ordered), -50);
    // A class without the attribute answers 0.
    EXPECT_EQ(ManagedAttributeManager::GetDefaultExecutionOrderFor(single), 0);
    // The answer is the class that carries the attribute, here the base Single, not the class
    // asked about.
    EXPECT_EQ(ManagedAttributeManager::GetParentTypeDisallowingMultipleInclusion(ordered), single);
    EXPECT_EQ(ManagedAttributeManager::GetParentTypeDisallowingMultipleInclusion(
                  brenic::ClassOf<BridgeTests::Thrower>()),
              nullptr);
    ScriptingArrayPtr required = ManagedAttributeManager::GetRequiredComponents(ordered);
    ASSERT_NE(required, nullptr);
    ASSERT_GE(GetScriptingArrayLength(required), 1);
    EXPECT_EQ(ScriptingClassFromSystemTypeObject(ScriptingArrayGetObjectElement(required, 0)), single);
    // No requirement gives null, not an empty array, so a caller has to check before taking the
    // length.
    EXPECT_EQ(ManagedAttributeManager::GetRequiredComponents(single), nullptr);

    // A script cache takes the declared order when it is given none.
    MonoScriptCache* cache = BuildScriptMethodCache(ordered, nullptr, 0);
    EXPECT_EQ(cache->scriptType, kScriptTypeMonoBehaviour);
    EXPECT_EQ(cache->executionOrder, -50);
    // The cache is released before the attribute manager that supplied its order is destroyed.
    cache->Release();
    ManagedAttributeManager::Destroy();
    EXPECT_EQ(ManagedAttributeManager::Get(), nullptr);
}

// A script asset made for a class names it by assembly file, namespace and the path of enclosing
// classes, is registered, and binds the class again.
TEST(ManagedBridge, AScriptAssetMadeForAClassNamesAndBindsIt)
{
    struct Case
    {
        ScriptingClassPtr klass;
        const char* className;
    };
    const Case cases[] = {
        {brenic::ClassOf<BridgeTests::Ordered>(), "Ordered"},
        {brenic::ClassOf<BridgeTests::Ordered::Inner>(), "Ordered/Inner"},
    };
    for (const Case& c : cases)
    {
        MonoScript* script = MonoScript::CreateForClass(c.klass);
        ASSERT_NE(script, nullptr);
        EXPECT_EQ(script->GetScriptClassName(), c.className);
        EXPECT_EQ(script->GetNameSpace(), "BridgeTests");
        EXPECT_EQ(script->GetAssemblyName(), "ManagedBridgeTests.dll");
        EXPECT_FALSE(script->IsEditorScript());
        EXPECT_TRUE(script->GetText().empty());
        EXPECT_EQ(script->GetClass(), c.klass);
        // The manager lists scripts by instance ID, so this is the check that the new asset was
        // registered.
        EXPECT_NE(std::find(GetScriptingManagerPtr()->GetScripts().begin(),
                            GetScriptingManagerPtr()->GetScripts().end(), script->GetInstanceID()),
                  GetScriptingManagerPtr()->GetScripts().end());
        // The test created the asset and destroys it before trying the next class.
        Object::DestroyAndFree(script);
    }
}
