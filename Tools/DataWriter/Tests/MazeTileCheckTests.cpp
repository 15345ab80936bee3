#include "Tools/DataWriter/DataDescription.h"
#include "Tools/DataWriter/MazeTileCheck.h"
#include "Tools/DataWriter/Tests/DataWriterTestTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A scene with a maze builder of columns x rows over tile prefabs of the given shape codes.
std::string MazeScene(int columns, int rows, const std::vector<int>& codes, bool singleTile = false,
                      const char* entryExtra = "")
{
    std::string json = R"({"objects": [
{"localIdentifier": 1, "classID": 115, "className": "MonoScript", "fields": [{"name": "m_ClassName", "type": "string", "value": "MazeBuilder"}]},
{"localIdentifier": 2, "classID": 115, "className": "MonoScript", "fields": [{"name": "m_ClassName", "type": "string", "value": "MazeTile"}]})";
    std::string prefabs;
    for (size_t i = 0; i < codes.size(); ++i)
    {
        const std::string id = std::to_string(100 + i);
        json +=
            R"(,
{"localIdentifier": )" +
            id +
            R"(, "classID": 114, "className": "MonoBehaviour", "fields": [{"name": "m_Script", "type": "PPtr<MonoScript>", "value": {"fileID": 0, "pathID": 2}}, {"name": "openings", "type": "TileOpenings", "fields": [{"name": "bits", "type": "int"}], "value": {"bits": )" +
            std::to_string(codes[i]) + "}}]}";
        prefabs += (prefabs.empty() ? "" : ", ") + std::string(R"({"fileID": 0, "pathID": )") + id + "}";
    }
    return json + R"(,
{"localIdentifier": 50, "classID": 114, "className": "MonoBehaviour", "fields": [{"name": "m_Script", "type": "PPtr<MonoScript>", "value": {"fileID": 0, "pathID": 1}}, {"name": "tilePrefabs", "type": "vector", "element": {"type": "PPtr<$MazeTile>"}, "value": [)" +
           prefabs + R"(]}, {"name": "columns", "type": "int", "value": )" + std::to_string(columns) +
           R"(}, {"name": "rows", "type": "int", "value": )" + std::to_string(rows) +
           R"(}, {"name": "useSingleTile", "type": "bool", "value": )" + (singleTile ? "true" : "false") +
           "}]" + entryExtra + "}\n]}";
}
} // namespace

// The codes a maze can produce, from every maze of its size: a single column has walls on both sides of
// every cell, its first row (to the south) open to the north only and its last row to the south only;
// three by two gives twenty codes, wider mazes more, and every code marks the corners its walls meet.
TEST(MazeTileCheck, ShapeCodesAreThoseEveryMazeOfTheSizeProduces)
{
    EXPECT_EQ(MazeShapeCodes(1, 2), (std::vector<int32_t>{0x1F6, 0x1FC}));
    const std::vector<int32_t> threeByTwo = MazeShapeCodes(3, 2);
    EXPECT_EQ(threeByTwo,
              (std::vector<int32_t>{0x62,  0xe2,  0xf2,  0x162, 0x166, 0x188, 0x1a8, 0x1b8, 0x1c8, 0x1cc,
                                    0x1e2, 0x1e6, 0x1e8, 0x1ea, 0x1ec, 0x1ee, 0x1f2, 0x1f8, 0x1fa, 0x1fc}));
    const std::vector<int32_t> large = MazeShapeCodes(6, 6);
    EXPECT_GT(large.size(), threeByTwo.size());
    for (int32_t code : large)
    {
        // A wall side's corners are marked: north 0x20 and 0x40, east 0x40 and 0x100, south 0x80 and 0x100,
        // west 0x20 and 0x80.
        for (const auto& [side, corners] :
             {std::pair{2, 0x60}, std::pair{4, 0x140}, std::pair{8, 0x180}, std::pair{16, 0xA0}})
        {
            if (code & side)
            {
                EXPECT_EQ(code & corners, corners) << std::hex << code;
            }
        }
    }
    EXPECT_TRUE(MazeShapeCodes(3, 1).empty());
    EXPECT_TRUE(MazeShapeCodes(0, 4).empty());
}

// A tile set lacking a code its maze can produce is refused, naming the builder and every missing code; a
// full set, a single-tile builder, one whose entry allows empty squares and a scene without a builder pass.
TEST(MazeTileCheck, TheWriterRefusesATileSetLackingAShapeCode)
{
    RegisterDataWriterTestTypes();
    std::vector<int> full;
    for (int32_t code : MazeShapeCodes(3, 2))
        full.push_back(code);
    std::vector<int> lacking(full.begin() + 2, full.end());
    DataDescription description;
    std::string error;
    EXPECT_FALSE(ParseDataDescription(MazeScene(3, 2, lacking), description, error));
    EXPECT_NE(
        error.find("the maze builder 50 of 3 x 2 cells has no tile prefab for the shape codes 0x62, 0xe2,"),
        std::string::npos)
        << error;
    for (const std::string& json : {MazeScene(3, 2, full), MazeScene(3, 2, lacking, true),
                                    MazeScene(3, 2, lacking, false, R"(, "emptySquares": true)"),
                                    MazeScene(1, 2, {0x1F6, 0x1FC}), std::string(R"({"objects": []})")})
    {
        DataDescription passing;
        EXPECT_TRUE(ParseDataDescription(json, passing, error)) << error;
    }
}
