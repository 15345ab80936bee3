#include "Game/Tests/Player/GameTestScenes.h"

#include <gtest/gtest.h>

#include <string>

// The screens scene of the game bundle in the real player, driven by a test script of "MarrowtideTests.dll"
// through taps on the screens' buttons.

namespace
{
// After the scene's objects, which end at 1795: the inventory screen 1680, the trade screen 1772, the
// quantity dialog 1794, the five carried items from 1623 (the stack of 3 first) and the trader's 1638.
const char kScreensDriver[] = R"(
[
{"localIdentifier":1796,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"ScreensScript"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"ScreensScript"},{"name":"m_Namespace","type":"string","align":true,"value":""},{"name":"m_AssemblyName","type":"string","align":true,"value":"MarrowtideTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]},
{"localIdentifier":1797,"classID":1,"className":"GameObject","version":5,"fields":[{"name":"m_Component","type":"vector","element":{"type":"ComponentPair","fields":[{"name":"component","type":"PPtr<Component>"}]},"value":[{"component":{"fileID":0,"pathID":1798}},{"component":{"fileID":0,"pathID":1799}}]},{"name":"m_Layer","type":"unsigned int","value":0},{"name":"m_Name","type":"string","value":"Driver"},{"name":"m_Tag","type":"UInt16","value":0},{"name":"m_IsActive","type":"bool","align":true,"value":true}]},
{"localIdentifier":1798,"classID":4,"className":"Transform","version":1,"fields":[{"name":"m_GameObject","type":"PPtr<GameObject>","value":{"fileID":0,"pathID":1797}},{"name":"m_LocalRotation","type":"Quaternionf","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"},{"name":"w","type":"float"}],"value":{"x":0,"y":0,"z":0,"w":1}},{"name":"m_LocalPosition","type":"Vector3f","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"}],"value":{"x":0,"y":0,"z":0}},{"name":"m_LocalScale","type":"Vector3f","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"}],"value":{"x":1,"y":1,"z":1}},{"name":"m_Children","type":"vector","element":{"type":"PPtr<Transform>"},"value":[]},{"name":"m_Father","type":"PPtr<Transform>","value":{"fileID":0,"pathID":0}}]},
{"localIdentifier":1799,"classID":114,"className":"MonoBehaviour","version":1,"fields":[{"name":"m_GameObject","type":"PPtr<GameObject>","value":{"fileID":0,"pathID":1797}},{"name":"m_Enabled","type":"UInt8","align":true,"value":1},{"name":"m_Script","type":"PPtr<MonoScript>","value":{"fileID":0,"pathID":1796}},{"name":"m_Name","type":"string","align":true,"value":""},{"name":"inventory","type":"PPtr<$InventoryScreen>","value":{"fileID":0,"pathID":1680}},{"name":"trade","type":"PPtr<$TradeScreen>","value":{"fileID":0,"pathID":1772}},{"name":"quantity","type":"PPtr<$QuantityDialog>","value":{"fileID":0,"pathID":1794}},{"name":"carried","type":"vector","element":{"type":"PPtr<$Item>"},"value":[{"fileID":0,"pathID":1623},{"fileID":0,"pathID":1626},{"fileID":0,"pathID":1629},{"fileID":0,"pathID":1632},{"fileID":0,"pathID":1635}]},{"name":"wares","type":"vector","element":{"type":"PPtr<$Item>"},"value":[{"fileID":0,"pathID":1638}]}]}
]
)";
} // namespace

// Five items on four slots make two pages; paging forward and back and tapping slot 2 chooses item 2,
// whose primary action carries that index. Two taps on the stack of 3 in a trade leave 1 in the own pane
// and a split-off stack of 2 offered; restoring the splits merges it back into one stack of 3. The
// quantity dialog clamps 25 into 1..10 and reports 10.
TEST(GamePlayer, ScreensSceneInventoryTradeAndQuantity)
{
    BundleFiles files = SampleFiles();
    files["level0"] = GameSceneFileWith("screens.json", kScreensDriver);
    files["globalgamemanagers"] = ManagersWithTestScripts();
    const fs::path bundle = MakeBundle("Screens", files, false);
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 1000");
    EXPECT_EQ(0, run.status) << run.output;
    ExpectInOrder(run.output, {"Selected 0 on page 0", "Inventory page 1/2", "Selected 4 on page 1",
                               "Inventory page 2/2", "Selected 0 on page 0", "Selected 2 on page 0",
                               "Primary 2"});
    ExpectInOrder(run.output, {"Own Bandage:2 Knife:1 Rope:1 Lamp:1 Flask:2 | offered Bandage:1",
                               "Own Bandage:1 Knife:1 Rope:1 Lamp:1 Flask:2 | offered Bandage:2",
                               "Restored Bandage:3 Knife:1 Rope:1 Lamp:1 Flask:2", "Quantity open 1",
                               "Quantity 10"});
    EXPECT_EQ(CountOf(run.output, "Primary 2"), 1u);
    for (const char* unexpected : {"Exception", "rror"})
        EXPECT_EQ(run.output.find(unexpected), std::string::npos) << unexpected << "\n" << run.output;
}
