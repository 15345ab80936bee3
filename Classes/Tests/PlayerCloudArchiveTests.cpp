/*
 * Runs the player once with a scripted event producer, then checks the disk: one session folder
 * named by a block id and a hash, holding the session header in "s" and the events in "e". The
 * header text serves twice, hashed for the folder name and compared with the file. DataHome is set
 * up before the player starts, and the archive is looked for under that same home.
 */
#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Platform/Sandbox/Sandbox.h"

#include <gtest/gtest.h>
#include <xxhash.h>

#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

// A script's event producer through the real player: the archive it leaves under the persistent data
// path is exactly what the delivery reads on a later run.

namespace
{
} // namespace

TEST(PlayerCloudArchive, AProducerLeavesOneSessionFolderInTheArchive)
{
    const fs::path home = fs::path(PLIMO_TEST_SCRATCH) / "CloudArchiveHome";
    DataHome dataHome(home);
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    files["level0"] = Serialize(SampleLevelWithTestScript("CloudArchiveScript"));
    const fs::path bundle = MakeBundle("CloudArchive", files, false);

    const time_t before = std::time(nullptr);
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 300");
    const time_t after = std::time(nullptr);
    ASSERT_EQ(0, run.status) << run.output;
    const fs::path archive = home / "plimo3d/Documents/Plimo/test/Analytics/ArchivedEvents";
    EXPECT_NE(std::string::npos, run.output.find("CloudArchiveScript: archived in " + archive.string())) << run.output;

    std::vector<fs::path> folders;
    for (const fs::directory_entry& entry : fs::directory_iterator(archive))
        folders.push_back(entry.path());
    ASSERT_EQ(folders.size(), 1u);
    const fs::path folder = folders[0];

    const std::string header = R"({"sessionid":"cloud-archive","platform":"Linux"})";
    uint64_t blockId = 0;
    unsigned hash = 0;
    char tail = 0;
    // The trailing %c has to stay unmatched: a result of 2 means the name ends right after the
    // hash, while 3 would mean more characters follow.
    ASSERT_EQ(std::sscanf(folder.filename().c_str(), "%" SCNu64 ".%8x%c", &blockId, &hash, &tail), 2)
        << folder.filename();
    EXPECT_EQ(hash, XXH32(header.data(), header.size(), 0x8f37154b));
    char name[64];
    // Writing the name back from the parsed numbers catches what sscanf lets through, such as
    // leading spaces, upper-case hex digits or a hash without its leading zeros.
    std::snprintf(name, sizeof(name), "%" PRIu64 ".%08x", blockId, hash);
    EXPECT_EQ(folder.filename().string(), name);
    // The division drops the last five digits and leaves whole seconds: 170000000012345 gives
    // 1700000000, which has to lie between the clock readings taken around the run.
    EXPECT_GE(static_cast<time_t>(blockId / 100000), before);
    EXPECT_LE(static_cast<time_t>(blockId / 100000), after);

    EXPECT_EQ(ReadText(folder / "s"), header);
    EXPECT_EQ(ReadText(folder / "e"),
              "{\"type\":\"first\",\"ts\":1}\n(2){\"type\":\"second\",\"ts\":2}\n{\"type\":\"third\",\"ts\":3}\n");
    EXPECT_FALSE(fs::exists(folder / "g"));
    for (const char* file : {"s", "e"})
        EXPECT_TRUE(IsExcludedFromBackup((folder / file).c_str())) << file;
}
