#include "Platform/Brenic/Runtime.h"
#include "Runtime/Mono/Scripting/ScriptingRuntimeServices.h"
#include "Runtime/SceneGraph/Objects/ManagedObjectHandle.h"

#include <gtest/gtest.h>

namespace
{
// The runtime as the player has it: started, with engine objects' handles going to it.
class ScriptingEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(brenic::Initialize());
        SetScriptingHandleHooks(MakeBrenicScriptingHandleHooks());
    }
    void TearDown() override
    {
        SetScriptingHandleHooks(ScriptingHandleHooks());
        brenic::DrainFinalizers();
    }
};

testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ScriptingEnvironment);
} // namespace
