#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct DescribedObject;

// A maze builder leaves a cell whose shape code none of its tile prefabs has empty, which cuts the level:
// the writer refuses a file whose generating builder (a "MazeBuilder" component without "useSingleTile")
// lacks a prefab for a code its maze can produce, naming the builder and the missing codes. A builder in
// `gapsAllowed` (its entry says "emptySquares": true) may leave them empty.
bool CheckMazeTileSets(const std::vector<DescribedObject>& objects, const std::set<int64_t>& gapsAllowed,
                       std::string& error);

// The shape codes a maze of columns x rows can produce, ascending: every maze of that size is made, each
// draw of the generator taken as above and as below one half in turn; past 20 draws a maze, 65536 mazes
// of a fixed stream's draws stand for them all.
std::vector<int32_t> MazeShapeCodes(int32_t columns, int32_t rows);
