#include "Managed/PlimoEngine/Platform/StackTraceUtility.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/FileSystem/Tests/FileSystemTestSupport.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingExceptions.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"

#include <gtest/gtest.h>

// The bridge with the engine's own managed image: an exception escaping an engine-to-script call is
// logged with the message and trace the engine API's StackTraceUtility makes of it.

namespace BridgeTests
{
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
__attribute__((noinline)) void EngineFrameTwo(int depth)
{
    Scripting::RaiseArgumentException("deep %d", depth);
}

__attribute__((noinline)) void EngineFrameOne(int depth)
{
    EngineFrameTwo(depth + 1);
}
} // namespace

void Thrower::ThroughEngine()
{
    EngineFrameOne(1);
}
} // namespace BridgeTests

PLIMO_DESCRIBE(BridgeTests::Thrower, BridgeTests::kBridgeTestImage, "BridgeTests", "Thrower")
{
    d.Method("ThroughEngine", &BridgeTests::Thrower::ThroughEngine);
}

namespace
{
// The runtime with the engine's image first in the scripting manager's list, as the player loads it;
// escaping exceptions come back to the caller.
class ManagedBridgeEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(brenic::Initialize());
        Scripting::OverrideFatalScriptExceptions(false);
        const ScriptingImagePtr images[] = {brenic::FindImage("PlimoEngine.dll"),
                                            &BridgeTests::kBridgeTestImage};
        ASSERT_NE(images[0], nullptr);
        SetScriptingManager(&m_Manager);
        m_Manager.SetAssemblyImages(images, 2);
        FillCoreScriptingClasses();
    }
    void TearDown() override
    {
        SetScriptingManager(nullptr);
        brenic::DrainFinalizers();
    }

private:
    ScriptingManager m_Manager{kMemManager};
};

testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ManagedBridgeEnvironment);

std::string Utf8(brenic::Ref<System::String> text)
{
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
    call.SetContextInstanceID(31);
    ScriptingObjectPtr exception = nullptr;
    EXPECT_EQ(call.Invoke(&exception), nullptr);
    ASSERT_NE(exception, nullptr);

    const std::vector<LogCapture::Entry> entries = log.Entries();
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
    PlimoEngine::StackTraceUtility::ExtractStringFromExceptionInternal(
        brenic::Ref<System::Object>::FromObject(exception), message, trace);
    EXPECT_EQ(entry.stackTrace, Utf8(trace));
    EXPECT_NE(entry.stackTrace.find("Thrower"), std::string::npos) << entry.stackTrace;
    EXPECT_NE(entry.stackTrace.find("ThroughEngine"), std::string::npos) << entry.stackTrace;
    EXPECT_EQ(entry.processedStackTrace,
              Utf8(PlimoEngine::StackTraceUtility::PostprocessStacktrace(trace, true)));
}
