#include "Classes/Tests/PlayerLifeInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The player-life fuzz input holds file names the fuzzer writes into its bundle folder: mutated names must
// never reach outside it.

TEST(PlayerLifeInput, NamedFilesComeBackAndNamesThatLeaveTheFolderAreLeftOut)
{
    playerlife::Bundle bundle;
    bundle.named = true;
    bundle.packed = true;
    bundle.namedFiles = {{"level3", {1, 2, 3}},
                         {"plimo default resources", {}},
                         {"../escape", {4}},
                         {"Data/level0", {5}},
                         {".hidden", {6}},
                         {"", {7}},
                         {playerlife::kPreferencesFile, {8, 9}}};
    const std::vector<uint8_t> input = playerlife::Encode(bundle);
    const playerlife::Bundle decoded = playerlife::Decode(input.data(), input.size());
    EXPECT_TRUE(decoded.named);
    EXPECT_TRUE(decoded.packed);
    ASSERT_EQ(decoded.namedFiles.size(), 3u);
    EXPECT_EQ(decoded.namedFiles[0].first, "level3");
    EXPECT_EQ(decoded.namedFiles[0].second, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(decoded.namedFiles[1].first, "plimo default resources");
    EXPECT_EQ(decoded.namedFiles[2].first, playerlife::kPreferencesFile);

    // Cut anywhere, the input decodes to the files that are whole or cut in their bytes, and no more.
    for (size_t size = 0; size < input.size(); ++size)
    {
        const playerlife::Bundle cut = playerlife::Decode(input.data(), size);
        EXPECT_LE(cut.namedFiles.size(), 3u) << size;
        for (const auto& [name, bytes] : cut.namedFiles)
            EXPECT_TRUE(playerlife::IsPlainFileName(name)) << name;
    }
}

TEST(PlayerLifeInput, UnnamedFilesKeepTheirOrder)
{
    playerlife::Bundle bundle;
    bundle.files[2] = {1, 2};
    bundle.files[5] = {3};
    const std::vector<uint8_t> input = playerlife::Encode(bundle);
    const playerlife::Bundle decoded = playerlife::Decode(input.data(), input.size());
    EXPECT_FALSE(decoded.named);
    for (size_t i = 0; i < playerlife::kFileCount; ++i)
        EXPECT_EQ(decoded.files[i], bundle.files[i]) << playerlife::kFiles[i];
}
