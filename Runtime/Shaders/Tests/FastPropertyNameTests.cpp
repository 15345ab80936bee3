/*
 * Checks that a property name maps to one ID per distinct text, whether it arrives as a C string,
 * as a UTF16String through Shader::PropertyToID, or from two threads at once. IDs are compared
 * with each other, not with fixed numbers; a registered name just has to get 0 or more, which
 * leaves -1 free to mean no name.
 */
#include "Runtime/Core/Containers/UTF16String.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace
{
TEST(FastPropertyName, SameNameSameIdDifferentNamesDifferentIds)
{
    FastPropertyName a;
    a.Init("_MainTex");
    FastPropertyName b;
    b.Init("_MainTex");
    FastPropertyName c;
    c.Init("_Color");
    EXPECT_GE(a.index, 0);
    EXPECT_EQ(a.index, b.index);
    EXPECT_NE(a.index, c.index);
    EXPECT_STREQ(FastPropertyName::GetName(c.index), "_Color");
    EXPECT_EQ(FastPropertyName::GetName(-1), nullptr);
}

TEST(ShaderPropertyToID, NullStringGivesMinusOneAndTextMatchesTheNativeName)
{
    EXPECT_EQ(Shader::PropertyToID(nullptr), -1);
    UTF16String name("_GUIClipTexture", kMemTempAlloc);
    FastPropertyName native;
    native.Init("_GUIClipTexture");
    EXPECT_EQ(Shader::PropertyToID(&name), native.index);
    // Non-ASCII text goes through UTF-8 unchanged.
    UTF16String accented("_T\xC3\xA9nte", kMemTempAlloc);
    FastPropertyName accentedNative;
    accentedNative.Init("_T\xC3\xA9nte");
    EXPECT_EQ(Shader::PropertyToID(&accented), accentedNative.index);
    // Unlike a null pointer, an empty string counts as a name and gets an ID of its own.
    UTF16String empty("", kMemTempAlloc);
    EXPECT_GE(Shader::PropertyToID(&empty), 0);
}

TEST(FastPropertyName, NamesRegisteredFromTwoThreadsAgree)
{
    int32_t fromOther[64];
    std::thread other(
        [&]
        {
            for (int i = 0; i < 64; ++i)
            {
                char name[16];
                std::snprintf(name, sizeof(name), "_P%d", i);
                FastPropertyName p;
                p.Init(name);
                fromOther[i] = p.index;
            }
        });
    int32_t mine[64];
    // Counting down while the other thread counts up lets either thread be the first to register a
    // given name.
    for (int i = 63; i >= 0; --i)
    {
        char name[16];
        std::snprintf(name, sizeof(name), "_P%d", i);
        FastPropertyName p;
        p.Init(name);
        mine[i] = p.index;
    }
    other.join();
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(mine[i], fromOther[i]);
}
} // namespace
