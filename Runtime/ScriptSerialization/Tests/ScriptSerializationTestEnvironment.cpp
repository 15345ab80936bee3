/*
 * Registers a global GoogleTest environment during static initialization; it prepares scripting
 * before the first test and drains finalizers after the last.
 */
#include "Platform/Brenic/Runtime.h"
#include "Runtime/ScriptSerialization/Tests/ScriptSerializationTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class ScriptSerializationEnvironment : public testing::Environment
{
public:
    void SetUp() override { SetUpScriptSerializationEnvironment(); }
    void TearDown() override { brenic::DrainFinalizers(); }
};
// GoogleTest takes ownership and deletes the environment itself.
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ScriptSerializationEnvironment);
} // namespace
