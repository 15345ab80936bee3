/*
 * Checks that text appended in pieces fills fixed-size blocks without gaps and that Join returns
 * it whole and in order.
 */
#include "Runtime/Core/Strings/ChunkedStringBuilder.h"

#include <gtest/gtest.h>

#include <string>

TEST(ChunkedStringBuilder, AppendsAcrossBlocksAndJoinsInOrder)
{
    std::string expected;
    // 512 is not a multiple of 26, so the pattern would break visibly if the blocks were joined in
    // the wrong order.
    for (int i = 0; i < 1000; ++i)
        expected.push_back(static_cast<char>('a' + i % 26));

    ChunkedStringBuilder builder(512, kMemTempAlloc);
    EXPECT_EQ(builder.Join().size(), 0u);
    builder.Append(expected.data(), 1000);
    EXPECT_EQ(builder.GetBlockCount(), 2u);
    EXPECT_EQ(builder.GetLength(), 1000u);
    const core::string joined = builder.Join();
    EXPECT_EQ(std::string(joined.c_str(), joined.size()), expected);
}

TEST(ChunkedStringBuilder, SmallAppendsFillBlocksExactly)
{
    // Pieces that straddle a block end, and one that ends exactly on it.
    ChunkedStringBuilder builder(8, kMemTempAlloc);
    builder.Append("{\"a\":");
    builder.Append("123");
    // Five and three characters fill the block of 8 exactly, and no second block is opened early.
    // The next 12 make 20, held as 8 + 8 + 4.
    EXPECT_EQ(builder.GetBlockCount(), 1u);
    builder.Append("4567,\"b\":[]}");
    const core::string joined = builder.Join();
    EXPECT_STREQ(joined.c_str(), "{\"a\":1234567,\"b\":[]}");
    EXPECT_EQ(builder.GetBlockCount(), 3u);
    EXPECT_EQ(builder.GetLength(), 20u);
    builder.Append("", 0);
    EXPECT_EQ(builder.GetBlockCount(), 3u);
}
