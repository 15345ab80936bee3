/*
 * Looks up property IDs from UTF-16 strings and expects the same number as the native UTF-8 name
 * gives, with -1 for null and 0 for the empty string.
 */
#include "Runtime/Core/Containers/UTF16String.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Shader.h"

#include <gtest/gtest.h>

namespace
{
TEST(ShaderPropertyToID, NullStringGivesMinusOneAndTextMatchesTheNativeName)
{
    EXPECT_EQ(Shader::PropertyToID(nullptr), -1);
    UTF16String name("_GUIClipTexture", kMemTempAlloc);
    EXPECT_EQ(Shader::PropertyToID(&name), FastPropertyName::IDFromString("_GUIClipTexture"));
    // Non-ASCII text goes through UTF-8 unchanged.
    UTF16String accented("_T\xC3\xA9nte", kMemTempAlloc);
    EXPECT_EQ(Shader::PropertyToID(&accented), FastPropertyName::IDFromString("_T\xC3\xA9nte"));
    UTF16String empty("", kMemTempAlloc);
    EXPECT_EQ(Shader::PropertyToID(&empty), 0);
    UTF16String builtin("_Time", kMemTempAlloc);
    // The ID comes back signed, so it is cast before the comparison with 0x40000000 | 73, which is
    // 0x40000049.
    EXPECT_EQ(static_cast<uint32_t>(Shader::PropertyToID(&builtin)), 0x40000000u | 73);
}
} // namespace
