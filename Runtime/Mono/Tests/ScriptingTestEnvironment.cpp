#include "Platform/Brenic/Runtime.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingRuntimeServices.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"
#include "Runtime/Mono/Tests/BridgeTestClasses.h"
#include "Runtime/Mono/Tests/ScriptingTestClasses.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Objects/ManagedObjectHandle.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include "Runtime/Core/Logging/LogEntry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace
{
// The stand-in engine API holds only the classes the cases use: the class records' misses in it are
// expected and kept off the console (cases still see them in the log).
int HideStandInMisses(int, const char* format, va_list args)
{
    char line[512];
    std::vsnprintf(line, sizeof(line), format, args);
    return std::strstr(line, "[PlimoEngine.dll]") != nullptr ? 0 : 1;
}

// The runtime as the player has it: started, with engine objects' handles going to it, the engine
// classes numbered and a scripting manager holding the stand-in engine API and the test image.
// Escaping script exceptions come back to the caller instead of ending the program.
class ScriptingEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        SetConsoleLogHandler(&HideStandInMisses);
        ASSERT_TRUE(brenic::Initialize());
        SetScriptingHandleHooks(MakeBrenicScriptingHandleHooks());
        Scripting::OverrideFatalScriptExceptions(false);

        RegisterBuiltinValueTypes(GetTypeRegistry());
        RegisterStaticClasses();
        GetTypeRegistry().AssignRuntimeTypeIndices();
        GetMessageHandler().Initialize(&GetTypeRegistry(), Object::GetClassTypeRecord());
        GetMessageHandler().BuildSupportedBits();

        const ScriptingImagePtr images[] = {&kEngineStandInImage, &kScriptingTestImage};
        SetScriptingManager(&m_Manager);
        m_Manager.SetAssemblyImages(images, 2);
        m_Manager.BuildEngineTypeTables();
        // The record's first use, which fills it, belongs to no case.
        GetCoreScriptingClasses();
    }
    void TearDown() override
    {
        SetScriptingManager(nullptr);
        SetConsoleLogHandler(nullptr);
        SetScriptingHandleHooks(ScriptingHandleHooks());
        brenic::DrainFinalizers();
    }

private:
    ScriptingManager m_Manager{kMemManager};
};

testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ScriptingEnvironment);
} // namespace
