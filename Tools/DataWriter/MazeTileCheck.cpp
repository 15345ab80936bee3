/*
 * Refuses a set of objects in which a maze builder lacks a tile prefab for a shape its maze can
 * take. CheckMazeTileSets finds the builders by their script, gathers the codes their prefabs hold
 * and compares them with MazeShapeCodes. That function runs the maze generator many times with
 * supplied draws, turns each cell into a shape code and gathers the codes in a set. The codes
 * depend on nothing but the columns and rows.
 */
#include "Tools/DataWriter/MazeTileCheck.h"

#include "Tools/DataWriter/DescribedObject.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace
{
// Wall bits of one cell. The shape codes of ShapeOf number the sides differently: there 0x2 is the
// bottom and 0x8 the top.
constexpr int32_t kTop = 2, kRight = 4, kBottom = 8, kLeft = 16;

// Gives the first field of that name, or null. The pointer leads into `fields` and holds only
// while that vector is unchanged.
const DescribedField* Member(const std::vector<DescribedField>& fields, const char* name)
{
    for (const DescribedField& field : fields)
        if (field.name == name)
            return &field;
    return nullptr;
}

// The fallback also covers a field that is present but not a basic value.
int64_t Integer(const DescribedObject& object, const char* name, int64_t fallback)
{
    const DescribedField* field = Member(object.fields, name);
    return field != nullptr && field->kind == DescribedField::kBasic ? field->integer : fallback;
}

// The maze generator's walls, its draws answered by `draw` (true: above one half).
template <typename Draw>
std::vector<int32_t> Generate(int32_t columns, int32_t rows, Draw&& draw)
{
    // A set of -1 marks a cell that has none yet. There must be at least two rows, since the last
    // one is made from the row above it.
    std::vector<int32_t> walls(size_t(columns) * rows, 0), sets(walls.size(), -1);
    const auto at = [&](int32_t c, int32_t r) { return size_t(r) * columns + c; };
    int32_t nextSet = 0;
    for (int32_t r = 0; r < rows; ++r)
    {
        // The last row makes no draws: it copies the side walls above, closes the bottom, then
        // opens sides between cells of different sets.
        if (r == rows - 1)
        {
            for (int32_t c = 0; c < columns; ++c)
            {
                const size_t above = at(c, r - 1), cell = at(c, r);
                if (walls[above] & kBottom)
                {
                    walls[cell] |= kTop;
                    sets[cell] = nextSet++;
                }
                else
                    sets[cell] = sets[above];
                walls[cell] = (walls[cell] | kBottom) & ~(kLeft | kRight);
                walls[cell] |= walls[above] & (kLeft | kRight);
            }
            for (int32_t c = 1; c < columns; ++c)
            {
                const size_t left = at(c - 1, r), cell = at(c, r);
                // A side wall is stored on both cells, so both bits go together. The outer walls
                // stay, as only sides between two columns are looked at.
                if ((walls[left] & kRight) && sets[left] != sets[cell])
                {
                    walls[left] &= ~kRight;
                    walls[cell] &= ~kLeft;
                }
            }
            break;
        }
        for (int32_t c = 0; c < columns; ++c)
        {
            const size_t cell = at(c, r);
            // Under a wall the set stays -1, and the next loop gives the cell a new number; an
            // open top carries the set down.
            if (r == 0 || (walls[at(c, r - 1)] & kBottom))
                walls[cell] |= kTop;
            else
                sets[cell] = sets[at(c, r - 1)];
            walls[cell] &= ~(kLeft | kRight);
            walls[cell] |= (c == 0 ? kLeft : 0) | (c == columns - 1 ? kRight : 0);
        }
        for (int32_t c = 0; c < columns; ++c)
            if (sets[at(c, r)] < 0)
                sets[at(c, r)] = nextSet++;
        for (int32_t c = 1; c < columns; ++c)
        {
            const size_t left = at(c - 1, r), cell = at(c, r);
            // Cells already in one set get a wall without a draw, since an opening would close a
            // loop. The number of draws therefore differs from maze to maze.
            if (sets[left] == sets[cell] || draw())
            {
                walls[left] |= kRight;
                walls[cell] |= kLeft;
            }
            else
                sets[cell] = sets[left];
        }
        for (int32_t first = 0; first < columns; ++first)
        {
            const int32_t set = sets[at(first, r)];
            bool seen = false;
            // Each set is handled once, at its leftmost cell in the row.
            for (int32_t c = 0; c < first && !seen; ++c)
                seen = sets[at(c, r)] == set;
            if (seen)
                continue;
            int32_t last = first, size = 0;
            for (int32_t c = first; c < columns; ++c)
                if (sets[at(c, r)] == set)
                {
                    last = c;
                    ++size;
                }
            // A set with one cell keeps its open bottom, without a draw; a wall would cut it off
            // from the rows below.
            if (size < 2)
                continue;
            int32_t kept = 0;
            for (int32_t c = first; c < columns; ++c)
            {
                // If all earlier cells of the set got a bottom wall, the last stays open without a
                // draw, so each set has a way down. For a set in columns 0, 1 and 3 with two draws
                // above one half, column 3 stays open.
                if (sets[at(c, r)] != set || (kept == 0 && c == last))
                    continue;
                if (draw())
                    walls[at(c, r)] |= kBottom;
                else
                    ++kept;
            }
        }
    }
    return walls;
}

// The builder's shape code of cell (i, k).
int32_t ShapeOf(const std::vector<int32_t>& walls, int32_t columns, int32_t i, int32_t k)
{
    const auto w = [&](int32_t c, int32_t r) { return walls[size_t(r) * columns + c]; };
    // The neighbour reads below stay inside the grid because Generate gives every border cell its
    // outer wall, and a neighbour is read only where there is no wall.
    const int32_t cell = w(i, k);
    int32_t shape = 0;
    // 0x20, 0x40, 0x80 and 0x100 are the bottom left, bottom right, top left and top right
    // corners. A wall fills both its corners; without one, a neighbour's wall ending at the corner
    // still fills it. Top and left walls alone give 0x8 | 0x80 | 0x100 | 0x10 | 0x20 = 0x1b8.
    if (cell & kBottom)
        shape |= 0x2 | 0x20 | 0x40;
    else
        shape |= ((w(i, k + 1) & kLeft) ? 0x20 : 0) | ((w(i, k + 1) & kRight) ? 0x40 : 0);
    if (cell & kTop)
        shape |= 0x8 | 0x80 | 0x100;
    else
        shape |= ((w(i, k - 1) & kLeft) ? 0x80 : 0) | ((w(i, k - 1) & kRight) ? 0x100 : 0);
    if (cell & kLeft)
        shape |= 0x10 | 0x20 | 0x80;
    else
        shape |= ((w(i - 1, k) & kTop) ? 0x80 : 0) | ((w(i - 1, k) & kBottom) ? 0x20 : 0);
    if (cell & kRight)
        shape |= 0x4 | 0x40 | 0x100;
    else
        shape |= ((w(i + 1, k) & kTop) ? 0x100 : 0) | ((w(i + 1, k) & kBottom) ? 0x40 : 0);
    return shape;
}

std::string Hex(int32_t code)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%x", unsigned(code));
    return text;
}
} // namespace

std::vector<int32_t> MazeShapeCodes(int32_t columns, int32_t rows)
{
    std::set<int32_t> codes;
    // The product is taken in 64 bits so that it cannot overflow. A size outside these limits
    // gives an empty list. A maze of 1 x 2 makes no draws and gives 0x1f6 and 0x1fc.
    if (columns < 1 || rows < 2 || int64_t(columns) * rows > 4096)
        return {};
    const auto collect = [&](const std::vector<int32_t>& walls)
    {
        for (int32_t i = 0; i < columns; ++i)
            for (int32_t k = 0; k < rows; ++k)
                codes.insert(ShapeOf(walls, columns, i, k));
    };
    // Each row but the last makes at most columns - 1 draws for sides and columns for bottoms. So
    // 3 x 5 has at most 4 * 5 = 20 and is run through in full, while 4 x 4 with 3 * 7 = 21 is
    // sampled.
    if (int64_t(rows - 1) * (2 * columns - 1) <= 20)
    {
        // Depth first through the draws' outcomes: a run answers its draws from the outcomes so far, below
        // one half past their end; the next run turns the last outcome still below to above.
        std::vector<bool> outcomes;
        for (;;)
        {
            size_t used = 0;
            collect(Generate(columns, rows,
                             [&]
                             {
                                 if (used == outcomes.size())
                                     outcomes.push_back(false);
                                 return bool(outcomes[used++]);
                             }));
            outcomes.resize(used);
            // With two draws a maze the runs go below-below, below-above, above-below,
            // above-above; then everything is popped and the loop ends.
            while (!outcomes.empty() && outcomes.back())
                outcomes.pop_back();
            if (outcomes.empty())
                break;
            outcomes.back() = true;
        }
    }
    else
    {
        // The state carries on from run to run, so the mazes differ, while the fixed start gives
        // the same codes on each call.
        uint32_t state = 20261228u;
        for (int run = 0; run < 65536; ++run)
            collect(Generate(columns, rows,
                             [&]
                             {
                                 state ^= state << 13;
                                 state ^= state >> 17;
                                 state ^= state << 5;
                                 return (state & 0x80000000u) != 0;
                             }));
    }
    return std::vector<int32_t>(codes.begin(), codes.end());
}

bool CheckMazeTileSets(const std::vector<DescribedObject>& objects, const std::set<int64_t>& gapsAllowed,
                       std::string& error)
{
    std::map<int64_t, const DescribedObject*> byIdentifier;
    std::set<int64_t> builderScripts;
    for (const DescribedObject& object : objects)
    {
        byIdentifier[object.localIdentifier] = &object;
        const DescribedField* name = Member(object.fields, "m_ClassName");
        if (object.className == "MonoScript" && name != nullptr && name->text == "MazeBuilder")
            builderScripts.insert(object.localIdentifier);
    }
    for (const DescribedObject& builder : objects)
    {
        const DescribedField* script = Member(builder.fields, "m_Script");
        // Only a script in the same file (fileID 0) can match, as the identifiers gathered above
        // are local ones.
        if (builder.className != "MonoBehaviour" || script == nullptr || script->fileID != 0 ||
            !builderScripts.count(script->pathID) || Integer(builder, "useSingleTile", 0) != 0 ||
            gapsAllowed.count(builder.localIdentifier))
            continue;
        const DescribedField* prefabs = Member(builder.fields, "tilePrefabs");
        std::set<int32_t> held;
        if (prefabs != nullptr && prefabs->kind == DescribedField::kArray)
            for (const DescribedField& prefab : prefabs->children)
            {
                // A prefab in another file is looked up as identifier 0 instead of its own pathID,
                // which could otherwise match an unrelated object here.
                const auto tile = byIdentifier.find(prefab.fileID == 0 ? prefab.pathID : 0);
                const DescribedField* openings =
                    tile != byIdentifier.end() ? Member(tile->second->fields, "openings") : nullptr;
                const DescribedField* bits =
                    openings != nullptr ? Member(openings->children, "bits") : nullptr;
                if (bits != nullptr)
                    held.insert(int32_t(bits->integer));
            }
        const int64_t columns = Integer(builder, "columns", 0), rows = Integer(builder, "rows", 0);
        std::string missing;
        // Clamped before narrowing: 4294967298 columns would otherwise turn into 2. A missing size
        // counts as 0, which yields no codes and so nothing missing.
        for (int32_t code : MazeShapeCodes(int32_t(std::clamp<int64_t>(columns, 0, 4096)),
                                           int32_t(std::clamp<int64_t>(rows, 0, 4096))))
            if (!held.count(code))
                missing += (missing.empty() ? "" : ", ") + Hex(code);
        if (!missing.empty())
        {
            error = "the maze builder " + std::to_string(builder.localIdentifier) + " of " +
                    std::to_string(columns) + " x " + std::to_string(rows) +
                    " cells has no tile prefab for the shape codes " + missing +
                    ", whose squares it would leave empty";
            return false;
        }
    }
    return true;
}
