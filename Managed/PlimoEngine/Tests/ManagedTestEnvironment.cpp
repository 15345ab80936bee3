#include "Managed/PlimoEngine/Tests/MathBindings.h"
#include "Managed/PlimoEngine/Tests/RecordingBindings.h"
#include "Platform/Brenic/Runtime.h"

#include <gtest/gtest.h>

// The runtime starts once for the interface's test program, with the recording bindings in place.
namespace
{
class ManagedEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(brenic::Initialize());
        PlimoEngineTesting::RegisterRecordingBindings();
        PlimoEngineTesting::RegisterMathBindings();
    }
    void TearDown() override { brenic::DrainFinalizers(); }
};

testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ManagedEnvironment);
} // namespace
