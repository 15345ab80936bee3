#include "Runtime/ShaderProperties/FastPropertyName.h"

#include <gtest/gtest.h>

#include <cstdio>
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
    EXPECT_GT(a.index, 0);
    EXPECT_EQ(a.index, b.index);
    EXPECT_NE(a.index, c.index);
    EXPECT_FALSE(a.IsBuiltin());
    EXPECT_STREQ(FastPropertyName::GetName(c.index), "_Color");
}

TEST(FastPropertyName, NoninitEmptyAndUnknownIds)
{
    EXPECT_EQ(FastPropertyName::IDFromString("<noninit>"), -1);
    EXPECT_STREQ(FastPropertyName::GetName(-1), "<noninit>");
    EXPECT_EQ(FastPropertyName::IDFromString(""), 0);
    EXPECT_STREQ(FastPropertyName::GetName(0), "");
    EXPECT_STREQ(FastPropertyName::GetName(0x3FFFFFF0), "<noninit>");
    // One past each built-in table.
    EXPECT_STREQ(FastPropertyName::GetName(static_cast<int32_t>(0x40000000u | 114)), "<noninit>");
    EXPECT_STREQ(FastPropertyName::GetName(static_cast<int32_t>(0x80000000u | 19)), "<noninit>");
    EXPECT_STREQ(FastPropertyName::GetName(static_cast<int32_t>(0xC0000000u | 23)), "<noninit>");
}

TEST(FastPropertyName, BuiltinNamesGetTaggedIdsAndPrimaryNames)
{
    struct Case
    {
        const char* name;
        uint32_t id;
        const char* primary;
    } cases[] = {
        {"plimo_MatrixVP", 0x80000003u, "plimo_MatrixVP"},
        {"_Time", 0x40000000u | 73, "_Time"},
        {"white", 0xC0000000u, "white"},
        {"plimo_LightColor", 0x40000000u, "plimo_LightColor0"},
        {"glstate_light0_diffuse", 0x40000000u, "plimo_LightColor0"},
        {"_World2Shadow", 0x80000006u, "plimo_WorldToShadow0"},
        {"plimo_ProbeVolumeSH", 0xC0000000u | 22, "plimo_ProbeVolumeSH"},
        // Also in the per-draw table; the id takes the matrix table's index.
        {"glstate_matrix_projection", 0x80000000u, "glstate_matrix_projection"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FastPropertyName first;
        first.Init(c.name);
        FastPropertyName again;
        again.Init(c.name);
        EXPECT_EQ(static_cast<uint32_t>(first.index), c.id);
        EXPECT_EQ(again.index, first.index);
        EXPECT_TRUE(first.IsBuiltin());
        EXPECT_STREQ(FastPropertyName::GetName(first.index), c.primary);
    }
}

TEST(FastPropertyName, BuiltinNamesTakeNoPlainIdAndCaseMatters)
{
    const int32_t before = FastPropertyName::IDFromString("_PlainBeforeBuiltins");
    EXPECT_TRUE(FastPropertyName{FastPropertyName::IDFromString("_CosTime")}.IsBuiltin());
    const int32_t after = FastPropertyName::IDFromString("_PlainAfterBuiltins");
    EXPECT_EQ(after, before + 1);
    // Per-draw matrices are not property ids of their own.
    const int32_t objectToWorld = FastPropertyName::IDFromString("plimo_ObjectToWorld");
    EXPECT_EQ(objectToWorld, after + 1);
    const int32_t upper = FastPropertyName::IDFromString("_TIME");
    EXPECT_GE(upper, 0);
    EXPECT_EQ(upper, objectToWorld + 1);
    EXPECT_EQ(FastPropertyName::IDFromString("_TIME"), upper);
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
                fromOther[i] = FastPropertyName::IDFromString(name);
            }
        });
    int32_t mine[64];
    for (int i = 63; i >= 0; --i)
    {
        char name[16];
        std::snprintf(name, sizeof(name), "_P%d", i);
        mine[i] = FastPropertyName::IDFromString(name);
    }
    other.join();
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(mine[i], fromOther[i]);
    // 64 names took 64 ids: the next new name comes right after the largest.
    int32_t largest = 0;
    for (int32_t id : mine)
        largest = id > largest ? id : largest;
    EXPECT_EQ(FastPropertyName::IDFromString("_AfterThreads"), largest + 1);
}
} // namespace
