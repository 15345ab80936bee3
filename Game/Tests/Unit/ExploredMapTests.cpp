/*
 * Each case builds a map and camera through the Map helper, changes settings, then runs one frame
 * so that the component builds its grid from them. After that, Reveal marks cells and raises
 * Changed, which a static handler counts in a shared counter. Cells revealed with a radius above
 * zero also wait in the pending list until GetTexture paints them. Saved flags live in the player
 * preferences, which outlast a map, so each case clears that key before its map starts and again
 * after the map is gone.
 */
#include "Game/Progress/PrefsArrays.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/World/ExploredMap.h"
#include "Game/World/MapRevealer.h"
#include "Game/World/NavMover.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/ClassLibrary/Convert.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Testing/HeldRefs.h"
#include "Runtime/Core/Testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// The explored-area map: its grid of cells and their texture rectangles, revealing around a point, the
// soft brush painted on demand, the flags saved per slot, the map camera's modes, bad grid settings, and
// objects kept hidden until their place is explored.

using brenic::Ref;
using Marrowtide::ExploredCell;
using Marrowtide::ExploredMap;
namespace M = Marrowtide;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace GameExploredMapTests
{
Vector3 V(float x, float y, float z)
{
    return Vector3::New(x, y, z);
}

// Shared by all maps because the handler that raises it is static; the Map constructor sets it
// back to zero, so counts hold for one map at a time.
int changesHeard = 0;

class MapLog : public System::Object
{
    PLIMO_CLASS(MapLog, System::Object)
public:
    static void OnChanged(Ref<ExploredMap>) { ++changesHeard; }
};

Ref<System::String> SaveKey()
{
    return ExploredMap::GetSaveKey();
}

// A map at the origin with its camera, set up by the case before its first frame.
struct Map
{
    // Holds each object made for the case, in creation order; the destructor destroys what is in
    // here, so an object made by other means would stay in the scene.
    brenic::HeldRefs<PE::GameObject> made;
    Ref<ExploredMap> map;

    Map()
    {
        changesHeard = 0;
        map = Made("Map", V(0, 0, 0))->AddComponent<ExploredMap>();
        map->mapCamera = Made("Map camera", V(0, 20, 0))->AddComponent<PE::Camera>();
        map->mapCamera->set_orthographic(true);
        // The delegate has no target object because OnChanged is static. It is looked up by name
        // and parameter count, so it depends on the description of MapLog at the end of the file.
        map->add_Changed(brenic::NewDelegate<ExploredMap::MapHandler>(
            nullptr, brenic::FindMethod(brenic::ClassOf<MapLog>(), "OnChanged", 1)));
    }
    ~Map()
    {
        // Last made goes first, so objects a case added are gone before the map itself. The test
        // comes before the decrement, so the unsigned index ends at 0 without wrapping, also for
        // an empty list.
        for (size_t i = made.size(); i-- > 0;)
            PE::Object::DestroyImmediate(made[i]);
    }
    Ref<PE::GameObject> Made(const char* name, Vector3 at)
    {
        made.push_back(NewObject(name));
        made.back()->get_transform()->set_position(at);
        return made.back();
    }
    // Cells lie row after row: with 10 columns, column 9 of row 9 is index 99. Valid only after
    // the first frame has built the grid.
    Ref<ExploredCell> Cell(int column, int row) { return (*map->cells)[column + row * map->columns]; }
    int Explored()
    {
        int count = 0;
        for (int32_t k = 0; k < map->cells->GetLength(); ++k)
            count += (*map->cells)[k]->explored ? 1 : 0;
        return count;
    }
};

// Declare it before the Map: locals are destroyed in reverse order, so the second delete comes
// after the map is gone and also removes whatever was saved until then.
struct CleanSlot
{
    CleanSlot() { PE::PlayerPrefs::DeleteKey(SaveKey()); }
    ~CleanSlot() { PE::PlayerPrefs::DeleteKey(SaveKey()); }
};

TEST(ExploredMap, TheGridGivesEachCellItsCentreAndAWidenedRectangleInsideTheTextureEdges)
{
    CleanSlot slot;
    struct Case
    {
        int textureSize, columns, border, column;
        int x, width;
    };
    // 512 / 10 = 51.2 pixels a cell, border 2; 100 / 8 = 12.5 rounds to even: 12, and 37.5 to 38.
    const Case cases[] = {{512, 10, 2, 0, 1, 55}, {512, 10, 2, 1, 49, 55}, {512, 10, 2, 5, 254, 55},
                          {512, 10, 2, 9, 459, 52},  {100, 8, 0, 1, 12, 12},   {100, 8, 0, 3, 38, 12},
                          {100, 8, 0, 7, 88, 11}};
    for (const Case& c : cases)
    {
        Map map;
        map.map->textureSize = c.textureSize;
        map.map->columns = c.columns;
        map.map->rows = c.columns;
        map.map->brushBorder = c.border;
        map.map->cellSize = 2;
        RunFrames(1);
        // The same number serves as column and row, so one expected start and one width check both
        // axes of a square grid.
        Ref<ExploredCell> cell = map.Cell(c.column, c.column);
        const std::string label = std::to_string(c.textureSize) + "/" + std::to_string(c.column);
        EXPECT_EQ(cell->index, c.column + c.column * c.columns) << label;
        EXPECT_EQ(cell->pixelX, c.x) << label;
        EXPECT_EQ(cell->pixelY, c.x) << label;
        EXPECT_EQ(cell->pixelWidth, c.width) << label;
        EXPECT_EQ(cell->pixelHeight, c.width) << label;
        EXPECT_EQ(cell->border, c.border) << label;
        EXPECT_EQ(cell->center.x, (c.column + 0.5f) * 2) << label;
        EXPECT_FALSE(cell->explored);
        EXPECT_EQ(map.map->texture->get_width(), c.textureSize);
    }
}

TEST(ExploredMap, RevealingMarksTheCellsWhoseCentresLieInsideTheRadiusAndRaisesOnce)
{
    CleanSlot slot;
    Map map;
    RunFrames(1);
    // Radius 3 around a cell centre: 25 cells; again at the same place changes nothing.
    map.map->Reveal(true, 3, V(5.5f, 0, 5.5f));
    // Centres are one unit apart and must be nearer than 3. Offsets of 2 and 2 give 4 + 4 = 8,
    // below 9, while an offset of 3 gives 9 and fails, which leaves a block of 5 by 5.
    EXPECT_EQ(map.Explored(), 25);
    EXPECT_EQ(map.map->pending->get_Count(), 25);
    EXPECT_EQ(changesHeard, 1);
    EXPECT_TRUE(map.map->IsExplored(V(7.9f, 0, 7.9f)));
    EXPECT_FALSE(map.map->IsExplored(V(8.6f, 0, 5.5f))) << "a centre 3 cells away is not inside";
    map.map->Reveal(true, 3, V(5.5f, 0, 5.5f));
    EXPECT_EQ(changesHeard, 1);

    // Walking inside one cell reveals nothing; into the next it does.
    map.map->lastCell = map.map->GetCell(V(1.5f, 0, 1.5f));
    map.map->OnMoverMoved(nullptr, V(1.9f, 0, 1.1f));
    EXPECT_EQ(changesHeard, 1);
    map.map->OnMoverMoved(nullptr, V(0.5f, 0, 1.5f));
    EXPECT_EQ(changesHeard, 2);
    // This cell was not entered, only its neighbour in row 1 was, so a move reveals an area and
    // not just the cell stepped into.
    EXPECT_TRUE(map.map->IsExplored(V(0.5f, 0, 0.5f)));

    // Radius 0 sets one cell without painting it; points outside answer for the nearest edge cell.
    map.map->pending->Clear();
    map.map->Reveal(true, 0, V(9.5f, 0, 0.5f));
    EXPECT_EQ(changesHeard, 3);
    EXPECT_EQ(map.map->pending->get_Count(), 0);
    // The point is clamped to column 9 of row 0, the cell that was just set.
    EXPECT_TRUE(map.map->IsExplored(V(40, 0, -3)));
    map.map->Reveal(true, 0, V(-0.5f, 0, 0.5f));
    EXPECT_EQ(changesHeard, 3) << "no clamping when revealing";
}

TEST(ExploredMap, TheBrushFadesOverTheBorderAndIsAddedIntoTheEightBitTexture)
{
    // 8 x 6 with border 2: the first column and row at 0, the last at 1/2, rounded corners.
    Ref<brenic::Array<PE::Color>> brush = ExploredCell::BuildBrush(8, 6, 2);
    ASSERT_EQ(brush->GetLength(), 48);
    struct Case
    {
        int i, j;
        float a;
    };
    // Alpha is the distance to the edge divided by the border, capped at 1. Where two borders
    // meet, the shortfalls combine as a length: at 1,1 both are 0.5, so alpha is 1 - sqrt(0.25 +
    // 0.25) = 0.29289. At 0,0 the result would be negative and becomes 0.
    for (const Case& c : {Case{0, 3, 0}, Case{1, 3, 0.5f}, Case{7, 3, 0.5f}, Case{6, 3, 1}, Case{3, 0, 0},
                          Case{3, 5, 0.5f}, Case{0, 0, 0}, Case{1, 1, 0.29289f}, Case{7, 5, 0.29289f},
                          Case{4, 2, 1}})
        EXPECT_NEAR((*brush)[c.i + c.j * 8].a, c.a, 1e-4f) << c.i << "," << c.j;

    CleanSlot slot;
    Map map;
    map.map->textureSize = 64;
    map.map->columns = 4;
    map.map->rows = 4;
    map.map->brushBorder = 2;
    RunFrames(1);
    // Radius 1 at a centre: that cell alone; then its neighbour, whose border overlaps it.
    map.map->Reveal(true, 1, V(1.5f, 0, 1.5f));
    // Asking for the texture is what paints the pending cells; reading pixels before this call
    // would find the cell still blank.
    map.map->GetTexture();
    Ref<ExploredCell> cell = map.Cell(1, 1);
    Ref<brenic::Array<PE::Color>> own =
        ExploredCell::BuildBrush(cell->pixelWidth, cell->pixelHeight, cell->border);
    Ref<brenic::Array<PE::Color>> painted =
        map.map->texture->GetPixels(cell->pixelX, cell->pixelY, cell->pixelWidth, cell->pixelHeight);
    ASSERT_EQ(painted->GetLength(), own->GetLength());
    // The texture was blank here, so adding the brush must give the brush itself, within one step
    // of an eight-bit channel.
    for (int32_t k = 0; k < own->GetLength(); ++k)
        ASSERT_NEAR((*painted)[k].a, (*own)[k].a, 1.0f / 255) << k;
    EXPECT_EQ(map.map->texture->GetPixels(0, 0, 1, 1)->Data()[0].a, 0.0f);

    map.map->Reveal(true, 1, V(2.5f, 0, 1.5f));
    map.map->GetTexture();
    Ref<ExploredCell> next = map.Cell(2, 1);
    // Their shared band: the right edge of the first, the left of the second.
    const int x = next->pixelX + 1, y = cell->pixelY + cell->pixelHeight / 2;
    const float sum = (*own)[(x - cell->pixelX) + (y - cell->pixelY) * cell->pixelWidth].a +
                      (*own)[(x - next->pixelX) + (y - next->pixelY) * next->pixelWidth].a;
    EXPECT_NEAR(map.map->texture->GetPixels(x, y, 1, 1)->Data()[0].a, sum > 1 ? 1 : sum, 2.0f / 255);
}

TEST(ExploredMap, FlagsAreSavedPerSlotAsAPackedBitArrayAndRestoredAndPaintedByTheNextMap)
{
    CleanSlot slot;
    {
        // The inner scope destroys the first map before the second is made, so the saved value is
        // all that passes between them.
        Map map;
        RunFrames(1);
        map.map->Reveal(true, 0, V(0.5f, 0, 0.5f));
        map.map->Reveal(true, 0, V(9.5f, 0, 0.5f));
        map.map->Reveal(true, 0, V(9.5f, 0, 9.5f));
        map.map->Save();
    }
    const std::string text = brenic::Strings::ToUtf8(PE::PlayerPrefs::GetString(SaveKey())).c_str();
    Ref<brenic::Array<uint8_t>> bytes = System::Convert::FromBase64String(brenic::Strings::FromUtf8(text.c_str()));
    // Five leading bytes and 13 for 100 flags make 18. The check has to stop the case on failure,
    // because the next line copies 18 bytes from the raw data.
    ASSERT_EQ(bytes->GetLength(), 18);
    const std::vector<uint8_t> stored(bytes->Data(), bytes->Data() + 18);
    std::vector<uint8_t> expected(18, 0);
    expected[0] = 2;
    expected[1] = 100;
    // Flags start at byte 5, eight to a byte, lowest bit first. Cell 0 is bit 0 of byte 5, cell 9
    // is bit 1 of byte 6, and cell 99 = 12 * 8 + 3 is bit 3 of byte 17.
    expected[5] = 1;
    expected[6] = 2;
    expected[17] = 8;
    EXPECT_EQ(stored, expected);

    Map second;
    RunFrames(1);
    EXPECT_EQ(second.Explored(), 3);
    EXPECT_TRUE(second.map->IsExplored(V(9.5f, 0, 9.5f)));
    EXPECT_EQ(second.map->pending->get_Count(), 0) << "painted at start";
    Ref<ExploredCell> corner = second.Cell(9, 9);
    // The middle of the cell lies beyond the fading border, where the brush is at full alpha.
    EXPECT_GT(second.map->texture->GetPixels(corner->pixelX + corner->pixelWidth / 2,
                                             corner->pixelY + corner->pixelHeight / 2, 1, 1)
                  ->Data()[0]
                  .a,
              0.99f);
}

TEST(ExploredMap, ADamagedOrMismatchedSavedValueRestoresNothing)
{
    struct Case
    {
        std::vector<uint8_t> bytes;
        bool logs;
    };
    std::vector<uint8_t> tagThree(18, 0);
    tagThree[0] = 3;
    tagThree[1] = 100;
    // Set flags make the case meaningful: if this value were accepted, eight cells would show as
    // explored.
    tagThree[5] = 0xff;
    // Well formed, but for 8 cells where the grid has 100. Such a value is passed over without an
    // error, unlike one that cannot be read.
    std::vector<uint8_t> otherSize(6, 0xff);
    otherSize[0] = 2;
    otherSize[1] = 8;
    otherSize[2] = otherSize[3] = otherSize[4] = 0;
    for (const Case& c : {Case{{2, 100, 0, 0}, true}, Case{tagThree, true}, Case{otherSize, false}})
    {
        CleanSlot slot;
        Ref<brenic::Array<uint8_t>> bytes = brenic::NewArrayOf<uint8_t>(int32_t(c.bytes.size()));
        for (size_t k = 0; k < c.bytes.size(); ++k)
            (*bytes)[int32_t(k)] = c.bytes[k];
        PE::PlayerPrefs::SetString(SaveKey(), System::Convert::ToBase64String(bytes));
        // Capturing starts before the map exists, since the saved value is read and any error
        // logged during its first frame.
        LogCapture log;
        Map map;
        RunFrames(1);
        EXPECT_EQ(map.Explored(), 0) << c.bytes.size();
        int errors = 0;
        for (const LogCapture::Entry& entry : log.Entries())
            errors += entry.logType == kLogTypeError ? 1 : 0;
        EXPECT_EQ(errors, c.logs ? 1 : 0) << c.bytes.size();
    }
}

TEST(ExploredMap, GridSettingsBelowOneLogOneErrorAndLeaveEveryPointUnexplored)
{
    CleanSlot slot;
    struct Case
    {
        int columns, rows, textureSize;
    };
    for (const Case& c : {Case{0, 10, 512}, Case{10, -1, 512}, Case{10, 10, 0}})
    {
        LogCapture log;
        Map map;
        map.map->columns = c.columns;
        map.map->rows = c.rows;
        map.map->textureSize = c.textureSize;
        RunFrames(1);
        EXPECT_EQ(log.Count(ExploredMap::kBadGridLine), 1);
        // Without a grid, both forms of Reveal and a move from no known cell must return quietly
        // and raise nothing.
        map.map->Reveal(true, 3, V(1, 0, 1));
        map.map->Reveal(true, 0, V(1, 0, 1));
        map.map->lastCell = nullptr;
        map.map->OnMoverMoved(nullptr, V(2, 0, 2));
        EXPECT_FALSE(map.map->IsExplored(V(1, 0, 1)));
        EXPECT_EQ(changesHeard, 0);
        map.map->Save();
        // The key was deleted at the start of the case, so its absence shows that Save wrote
        // nothing.
        EXPECT_FALSE(PE::PlayerPrefs::HasKey(SaveKey()));
    }
}

TEST(ExploredMap, ModesSetTheMapCameraAndCoordinatesAreClampedToTheMapArea)
{
    CleanSlot slot;
    Map map;
    map.map->followViewHeight = 12;
    map.map->mapWidth = 10;
    map.map->mapDepth = 8;
    map.map->get_transform()->set_position(V(100, 0, 50));
    RunFrames(1);
    Ref<PE::Camera> camera = map.map->mapCamera;
    EXPECT_EQ(camera->get_cullingMask(), 0x3000);
    // The orthographic size is half the visible height: 12 / 2 = 6 while following, and after
    // SetMode(1) the map's depth gives 8 / 2 = 4.
    EXPECT_EQ(camera->get_orthographicSize(), 6);
    map.map->SetMode(1);
    EXPECT_EQ(camera->get_cullingMask(), 8192);
    EXPECT_EQ(camera->get_orthographicSize(), 4);
    map.map->SetMode(7);
    // An unknown mode is stored, but the camera keeps the settings of the mode before it.
    EXPECT_EQ(map.map->mode, 7);
    EXPECT_EQ(camera->get_cullingMask(), 8192);
    map.map->SetCameraPosition(V(3, -5, 4));
    const Vector3 placed = camera->get_transform()->get_position();
    EXPECT_EQ(placed.x, 3);
    // Only x and z are taken from the position passed in; the camera keeps its own height of 20.
    EXPECT_EQ(placed.y, 20);
    EXPECT_EQ(placed.z, 4);

    // Relative to the map's corner at 100, 50 the point is 20, -5, which is clamped to 10, 0 in an
    // area of 10 by 8. ClampToMap applies the same limits but answers in world coordinates, so z
    // becomes 50 + 8 = 58.
    const PE::Vector2 onMap = map.map->WorldToMap(V(120, 3, 45));
    EXPECT_EQ(onMap.x, 10);
    EXPECT_EQ(onMap.y, 0);
    const Vector3 clamped = map.map->ClampToMap(V(104, 3, 70));
    EXPECT_EQ(clamped.x, 104);
    EXPECT_EQ(clamped.y, 3);
    EXPECT_EQ(clamped.z, 58);
    // Fractions of the map's size, without the map's position: 0.5 * 10 = 5 and 0.25 * 8 = 2.
    const Vector3 local = map.map->MapToLocal(0.5f, 0.25f);
    EXPECT_EQ(local.x, 5);
    EXPECT_EQ(local.z, 2);
    EXPECT_EQ(map.map->GetMapSize().x, 10);
}

TEST(MapRevealer, KeepsItsVisualHiddenUntilItsPlaceIsExploredAndThenStopsListening)
{
    CleanSlot slot;
    Map map;
    struct Revealer
    {
        Ref<M::MapRevealer> revealer;
        Ref<PE::GameObject> visual;
    };
    // The visual is an object of its own, so hiding it leaves the revealer active. It is assigned
    // before the next frame runs, when the revealer first decides whether to show it.
    auto make = [&](const char* name, Vector3 at)
    {
        Ref<PE::GameObject> object = map.Made(name, at);
        Ref<PE::GameObject> visual = map.Made("Visual", at);
        Ref<M::MapRevealer> revealer = object->AddComponent<M::MapRevealer>();
        revealer->visual = visual->AddComponent<M::GameBehaviour>();
        return Revealer{revealer, visual};
    };
    RunFrames(1);
    // Explored before either revealer exists, so the first one must find its place already open
    // and cannot rely on hearing a change.
    map.map->Reveal(true, 0, V(0.5f, 0, 0.5f));
    const Revealer seen = make("Seen", V(0.5f, 0, 0.5f));
    const Revealer hidden = make("Hidden", V(7.5f, 0, 7.5f));
    RunFrames(1);
    EXPECT_TRUE(seen.visual->get_activeSelf());
    EXPECT_FALSE(hidden.visual->get_activeSelf());

    // A change elsewhere leaves it hidden; the one that explores its cell shows it.
    map.map->Reveal(true, 0, V(3.5f, 0, 3.5f));
    EXPECT_FALSE(hidden.visual->get_activeSelf());
    map.map->Reveal(true, 0, V(7.5f, 0, 7.5f));
    EXPECT_TRUE(hidden.visual->get_activeSelf());

    // Neither listens any more.
    seen.visual->SetActive(false);
    hidden.visual->SetActive(false);
    // This cell is still unexplored, so Changed is raised; a revealer still listening would switch
    // its visual back on.
    map.map->Reveal(true, 0, V(5.5f, 0, 5.5f));
    EXPECT_FALSE(seen.visual->get_activeSelf());
    EXPECT_FALSE(hidden.visual->get_activeSelf());
}
} // namespace GameExploredMapTests

using GameExploredMapTests::MapLog;
PLIMO_DESCRIBE(MapLog, kGameUnitTestImage, "GameExploredMapTests", "MapLog")
{
    // The name must match the text given to FindMethod in the Map constructor.
    d.Method("OnChanged", &MapLog::OnChanged);
}
