#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Strings/CommonStringTable.h"
#include "Runtime/Core/Strings/CommonTypeNameTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// FNV-1a written out byte by byte, independent of the table's own loop.
uint32_t PlainFnv1a(const std::string& text)
{
    uint32_t hash = 0x811c9dc5u;
    for (unsigned char c : text)
        hash = (hash ^ c) * 16777619u;
    return hash;
}
} // namespace

TEST(CommonStringTable, HashesMatchAPlainFnv1a)
{
    for (const char* name : {"Vector4f", "AnimationClip", "", "Type*"})
        EXPECT_EQ(HashCommonString(name), PlainFnv1a(name)) << name;
    EXPECT_EQ(HashCommonString("a"), 0xe40c292cu); // the published FNV-1a value of "a"
}

TEST(CommonStringTable, LookupFindsTableNamesOnly)
{
    CommonStringTable table(kMemString);
    table.Build();

    const std::string vector4f = "Vector4f"; // same text, a pointer outside the table
    const char* found = table.Lookup(vector4f.c_str());
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(IsInCommonTypeNameTable(found));
    EXPECT_STREQ(found, "Vector4f");

    EXPECT_EQ(table.Lookup("Vector5f"), nullptr);
    EXPECT_EQ(table.Lookup("vector4f"), nullptr);
    EXPECT_EQ(table.Lookup(nullptr), nullptr);

    // A pointer already inside the table comes back unchanged, even one into the middle of a name.
    const char* inside = GetCommonTypeName(kCommonStringAnimationClip) + 3;
    EXPECT_EQ(table.Lookup(inside), inside);

    // Every name of the table is filed once, in its hash's bucket.
    int entries = 0;
    for (unsigned b = 0; b < CommonStringTable::kBucketCount; ++b)
        for (const CommonStringTable::Entry& entry : table.GetBucket(b))
        {
            EXPECT_EQ(entry.hash % CommonStringTable::kBucketCount, b);
            EXPECT_EQ(table.Lookup(std::string(entry.text).c_str()), entry.text);
            ++entries;
        }
    EXPECT_EQ(entries, 102); // 101 names and the closing empty entry
}

TEST(CommonStringTable, RuntimeInitialisationBuildsTheSharedTable)
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    const CommonStringTable* table = GetCommonStringTable();
    ASSERT_NE(table, nullptr);
    const std::string transform = "Transform";
    EXPECT_EQ(FindCommonTypeName(transform.c_str()), table->Lookup(transform.c_str()));
    EXPECT_EQ(FindCommonTypeName(transform.c_str()), GetCommonTypeName(kCommonStringTransform));
}
