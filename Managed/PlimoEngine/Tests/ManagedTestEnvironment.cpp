#include "Platform/Brenic/Runtime.h"

#include <gtest/gtest.h>

// The runtime starts once for the interface's test program.
namespace
{
class ManagedEnvironment : public testing::Environment
{
public:
    void SetUp() override { ASSERT_TRUE(brenic::Initialize()); }
    void TearDown() override { brenic::DrainFinalizers(); }
};

testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ManagedEnvironment);
} // namespace
