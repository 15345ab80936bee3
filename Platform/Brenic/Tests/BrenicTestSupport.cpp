/*
 * Starts the runtime before the first test through a global gtest environment, drains the
 * finalizers after the last, and defines the image record that the test classes are described
 * under.
 */
#include "Platform/Brenic/Tests/BrenicTestSupport.h"

#include "Platform/Brenic/Runtime.h"

#include <gtest/gtest.h>

const brenic::ImageRecord kBrenicTestImage = {"BrenicTests.dll"};

namespace
{
class BrenicEnvironment : public testing::Environment
{
public:
    void SetUp() override { ASSERT_TRUE(brenic::Initialize()); }
    void TearDown() override { brenic::DrainFinalizers(); }
};

// Gtest takes ownership of the environment.
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new BrenicEnvironment);
} // namespace

std::string BrenicTesting::MessageOf(System::Object* exception)
{
    char message[1024];
    brenic::GetExceptionMessage(exception, message, sizeof message);
    return message;
}
