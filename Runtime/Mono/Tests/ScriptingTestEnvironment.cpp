#include "Platform/Brenic/Runtime.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingRuntimeServices.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"
#include "Runtime/Mono/Tests/BridgeTestClasses.h"
#include "Runtime/Mono/Tests/ScriptingTestClasses.h"
#include "Runtime/SceneGraph/Objects/ManagedObjectHandle.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <gtest/gtest.h>

namespace
{
// The runtime as the player has it: started, with engine objects' handles going to it, the engine
// classes numbered and a scripting manager holding the stand-in engine API and the test image.
// Escaping script exceptions come back to the caller instead of ending the program.
class ScriptingEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(brenic::Initialize());
        SetScriptingHandleHooks(MakeBrenicScriptingHandleHooks());
        Scripting::OverrideFatalScriptExceptions(false);

        RegisterStaticClasses();
        GetTypeRegistry().AssignRuntimeTypeIndices();

        const ScriptingImagePtr images[] = {&kEngineStandInImage, &kScriptingTestImage};
        SetScriptingManager(&m_Manager);
        m_Manager.SetAssemblyImages(images, 2);
        m_Manager.BuildEngineTypeTables();
        FillCoreScriptingClasses();
    }
    void TearDown() override
    {
        SetScriptingManager(nullptr);
        SetScriptingHandleHooks(ScriptingHandleHooks());
        brenic::DrainFinalizers();
    }

private:
    ScriptingManager m_Manager{kMemManager};
};

testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ScriptingEnvironment);
} // namespace
