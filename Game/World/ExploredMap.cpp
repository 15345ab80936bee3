/*
 * Keeps a grid of explored cells in this transform's local space and turns it into an alpha
 * texture, with a camera for the map view. The tracked character's movement reveals cells around
 * it; those cells wait in a pending list until GetTexture paints them. The grid has to be built
 * before loading, because saved flags are matched to cells by index. Saving stores just the flags,
 * and the picture is painted again from them.
 */
#include "Game/World/ExploredMap.h"

#include "Game/Characters/Character.h"
#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/VectorUtil.h"
#include "Game/Flow/SaveData.h"
#include "Game/Progress/PrefsArrays.h"
#include "Game/World/NavMover.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <cmath>

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
const char* const ExploredMap::kSaveKeyFormat = "ExploredMap{0}";
const char* const ExploredMap::kBadGridLine =
    "ExploredMap: columns, rows and textureSize must be at least 1; the map stays unexplored";
Ref<ExploredMap> ExploredMap::instance;

namespace
{
// Toward zero as the managed conversion does: NaN is 0 and values out of range saturate.
int64_t Truncated(float value)
{
    // NaN is the one value that differs from itself.
    if (!(value == value))
        return 0;
    // The literal rounds up to 2147483648 as a float, so this catches 2 to the 31st and above, and
    // the final cast sees only values that fit 32 bits.
    if (value >= 2147483647.0f)
        return 2147483647;
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<int64_t>(value);
}

// Needs a count of at least 1, as a count of 0 would give -1. GetCell makes sure of it by
// returning early on an empty grid.
int32_t ClampIndex(int64_t value, int32_t count)
{
    return static_cast<int32_t>(value < 0 ? 0 : (value >= count ? count - 1 : value));
}
} // namespace

void ExploredMap::Ctor()
{
    cellSize = 1.0f;
    columns = 10;
    rows = 10;
    textureSize = 512;
    revealRadius = 3;
    pending = brenic::New<CellList>();
    brushCache = brenic::New<BrushCache>();
}

Ref<ExploredMap> ExploredMap::get_Instance()
{
    if (PE::Object::op_Equality(instance, nullptr))
        instance = PE::Object::FindObjectOfType<ExploredMap>();
    return instance;
}

Ref<System::String> ExploredMap::GetSaveKey()
{
    return SaveData::FormatKey(kSaveKeyFormat);
}

void ExploredMap::add_Changed(Ref<MapHandler> handler)
{
    AddHandler(Changed, handler);
}

void ExploredMap::remove_Changed(Ref<MapHandler> handler)
{
    RemoveHandler(Changed, handler);
}

bool ExploredMap::BuildGrid()
{
    // The products are formed in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and pass the
    // test.
    if (columns < 1 || rows < 1 || textureSize < 1 ||
        static_cast<int64_t>(columns) * rows > 2147483647 ||
        static_cast<int64_t>(textureSize) * textureSize > 2147483647)
    {
        PE::Debug::LogError(brenic::Strings::FromUtf8(kBadGridLine));
        // An empty array lets Reveal, GetCell and Save leave through their length tests.
        cells = brenic::NewArrayOf<Ref<ExploredCell>>(0);
        return false;
    }
    cells = brenic::NewArrayOf<Ref<ExploredCell>>(columns * rows);
    const float size = static_cast<float>(textureSize);
    const int32_t last = textureSize - 1;
    const int32_t b = brushBorder;
    // Sizes are rounded once, but origins come from the unrounded step, so the error does not add
    // up. For 512 pixels and 10 columns the width is 51, yet column 9 starts at 461, not 459.
    const int32_t cellWidth = PE::Mathf::RoundToInt(size / static_cast<float>(columns));
    const int32_t cellHeight = PE::Mathf::RoundToInt(size / static_cast<float>(rows));
    for (int32_t i = 0; i < columns; ++i)
        for (int32_t j = 0; j < rows; ++j)
        {
            Ref<ExploredCell> cell = brenic::New<ExploredCell>();
            // Row by row: column 3 of row 2 in a grid of 10 columns is 23. Reveal, GetCell and the
            // saved flags depend on this order.
            cell->index = i + j * columns;
            // Centres are in the map's local units, so points must go through
            // InverseTransformPoint before they are compared.
            cell->center = PE::Vector3::New((static_cast<float>(i) + 0.5f) * cellSize, 0,
                                            (static_cast<float>(j) + 0.5f) * cellSize);
            // Starting at 1 and stopping short of the last pixel keeps the texture's rim clear, so
            // Clamp wrapping repeats clear pixels outside the map.
            const int32_t x0 =
                PE::Mathf::Clamp(PE::Mathf::RoundToInt(size / static_cast<float>(columns) * static_cast<float>(i)) - b, 1, last);
            const int32_t y0 =
                PE::Mathf::Clamp(PE::Mathf::RoundToInt(size / static_cast<float>(rows) * static_cast<float>(j)) - b, 1, last);
            // The border is added on both sides. With 512 pixels, 10 columns and a border of 8,
            // column 0 runs from 1 to 68 and column 9 from 453 to 511, the end not included.
            const int32_t x1 = cellWidth + x0 + 2 * b < last ? cellWidth + x0 + 2 * b : last;
            const int32_t y1 = cellHeight + y0 + 2 * b < last ? cellHeight + y0 + 2 * b : last;
            // A negative border can cross the edges: such a rectangle paints nothing.
            cell->SetPixelRect(x0, y0, x1 > x0 ? x1 - x0 : 0, y1 > y0 ? y1 - y0 : 0, b);
            (*cells)[cell->index] = cell;
        }
    texture = PE::Texture2D::New(textureSize, textureSize, PE::TextureFormat::Alpha8, false);
    texture->set_wrapMode(PE::TextureWrapMode::Clamp);
    // The whole texture is written at the start, because painting adds to the alpha already there.
    texture->SetPixels(brenic::NewArrayOf<PE::Color>(textureSize * textureSize));
    texture->Apply();
    return true;
}

void ExploredMap::Start()
{
    // Load queues the saved cells, and GetTexture paints them now instead of at the first viewing.
    if (BuildGrid() && Load())
        GetTexture();
    Ref<SaveData> data = SaveData::get_Instance();
    if (PE::Object::op_Inequality(data, nullptr))
    {
        data->add_CharacterAttached(brenic::NewDelegate<SaveData::CharacterHandler>(
            Ref<System::Object>(this), brenic::FindMethod(brenic::ClassOf<ExploredMap>(), "Track", 2)));
        // A character attached before this start is tracked at once: its attaching was not heard.
        if (Ref<Character> attached = data->get_PlayerCharacter(); PE::Object::op_Inequality(attached, nullptr))
            Track(data, attached);
    }
    if (PE::Object::op_Inequality(mapCamera, nullptr))
        cameraTransform = mapCamera->get_transform();
    // The view begins by following the character, with the camera off until ShowView turns it on.
    SetMode(0);
    ShowView(false);
}

void ExploredMap::LateUpdate()
{
    // In other modes the camera stays where SetCameraPosition last put it.
    if (mode == 0 && PE::Object::op_Inequality(saveData, nullptr))
        SetCameraPosition(saveData->get_CharacterPosition());
}

void ExploredMap::Track(Ref<SaveData>, Ref<Character> character)
{
    character->mover->add_Moved(brenic::NewDelegate<NavMover::MovedHandler>(
        Ref<System::Object>(this), brenic::FindMethod(brenic::ClassOf<ExploredMap>(), "OnMoverMoved", 2)));
    const PE::Vector3 position = character->get_Position();
    // Revealed here because a character that stands still sends no move. Storing the cell
    // afterwards makes moves within it cost no further reveal.
    Reveal(true, revealRadius, position);
    lastCell = GetCell(position);
}

void ExploredMap::OnMoverMoved(Ref<NavMover>, PE::Vector3 position)
{
    Ref<ExploredCell> cell = GetCell(position);
    // Compares identity, so work is done only on entering another cell. On an empty grid both are
    // null and the move is ignored.
    if (cell.GetObject() == lastCell.GetObject())
        return;
    Reveal(true, revealRadius, position);
    lastCell = cell;
}

void ExploredMap::Reveal(bool value, int32_t radius, PE::Vector3 point)
{
    if (!cells || cells->GetLength() == 0)
        return;
    const PE::Vector3 local = get_CachedTransform()->InverseTransformPoint(point);
    // Kept in 64 bits, so adding or subtracting the radius cannot overflow even when the position
    // saturated.
    const int64_t c = Truncated(local.x / cellSize);
    const int64_t r = Truncated(local.z / cellSize);
    // A radius of 0 or less touches the one cell that holds the point. Indexes off the grid are
    // dropped here, not clamped as in GetCell.
    if (radius < 1)
    {
        if (c < 0 || c >= columns || r < 0 || r >= rows)
            return;
        Ref<ExploredCell> cell = (*cells)[static_cast<int32_t>(c + r * columns)];
        if (cell->explored == value)
            return;
        cell->explored = value;
        RaiseEvent(Changed, Ref<ExploredMap>(this));
        return;
    }
    // The square of candidates is trimmed by distance: radius 3 with cell size 1 visits at most 49
    // cells and keeps those whose centres pass the range test for 3.
    const float reach = static_cast<float>(radius) * cellSize;
    bool changed = false;
    for (int64_t i = c - radius; i <= c + radius; ++i)
    {
        if (i < 0 || i >= columns)
            continue;
        for (int64_t j = r - radius; j <= r + radius; ++j)
        {
            if (j < 0 || j >= rows)
                continue;
            Ref<ExploredCell> cell = (*cells)[static_cast<int32_t>(i + j * columns)];
            // Skipping cells that already have the value keeps them from being queued again, which
            // would add their soft borders twice.
            if (cell->explored == value || !VectorUtil::IsWithinRangeXZ(cell->center, local, reach))
                continue;
            cell->explored = value;
            pending->Add(cell);
            changed = true;
        }
    }
    // Raised once after the loops, so handlers see the finished state however many cells changed.
    if (changed)
        RaiseEvent(Changed, Ref<ExploredMap>(this));
}

Ref<ExploredCell> ExploredMap::GetCell(PE::Vector3 point)
{
    if (!cells || cells->GetLength() == 0)
        return nullptr;
    const PE::Vector3 local = get_CachedTransform()->InverseTransformPoint(point);
    // Clamped on each axis, so a point off the map answers with a border cell: local x 12.4 with
    // cell size 1 and 10 columns gives column 9.
    const int32_t column = ClampIndex(Truncated(local.x / cellSize), columns);
    const int32_t row = ClampIndex(Truncated(local.z / cellSize), rows);
    return (*cells)[column + row * columns];
}

bool ExploredMap::IsExplored(PE::Vector3 point)
{
    Ref<ExploredCell> cell = GetCell(point);
    // The cell is null while there is no grid, which counts as unexplored.
    return cell && cell->explored;
}

Ref<PE::Texture2D> ExploredMap::GetTexture()
{
    if (pending->get_Count() == 0)
        return texture;
    while (pending->get_Count() > 0)
    {
        Ref<ExploredCell> cell = pending->get_Item(0);
        pending->RemoveAt(0);
        // The cell has already left the queue, so an empty rectangle is not tried again.
        if (cell->pixelWidth <= 0 || cell->pixelHeight <= 0)
            continue;
        ExploredCell::ColorArray pixels =
            texture->GetPixels(cell->pixelX, cell->pixelY, cell->pixelWidth, cell->pixelHeight);
        // These three numbers are all that BuildBrush depends on, so cells of equal shape share
        // one brush. AddAlpha leaves the brush unchanged, which makes the sharing possible.
        const PE::Vector3 key = PE::Vector3::New(static_cast<float>(cell->pixelWidth),
                                                 static_cast<float>(cell->pixelHeight), static_cast<float>(cell->border));
        ExploredCell::ColorArray brush;
        if (!brushCache->TryGetValue(key, brush))
        {
            brush = ExploredCell::BuildBrush(cell->pixelWidth, cell->pixelHeight, cell->border);
            brushCache->set_Item(key, brush);
        }
        // Added, not overwritten: where neighbouring borders overlap, 0.4 and 0.5 give 0.9, which
        // closes the seam between them.
        ExploredCell::AddAlpha(pixels, brush);
        texture->SetPixels(cell->pixelX, cell->pixelY, cell->pixelWidth, cell->pixelHeight, pixels);
    }
    // Applied once for the whole batch, as uploading the texture is the expensive step.
    texture->Apply();
    return texture;
}

PE::Vector2 ExploredMap::GetMapSize()
{
    // Computed from the grid, whereas clamping, dragging and the whole-map view use mapWidth and
    // mapDepth. The two pairs are set separately, so change them together.
    return PE::Vector2::New(cellSize * static_cast<float>(columns), cellSize * static_cast<float>(rows));
}

Ref<PE::RenderTexture> ExploredMap::GetViewTexture()
{
    // Needs a camera; GetMarkers tests for one first and returns null without it.
    return mapCamera->get_targetTexture();
}

PE::Vector3 ExploredMap::ClampedLocal(PE::Vector3 point)
{
    // The height passes through unclamped, so ClampToMap keeps a point's local height.
    PE::Vector3 local = get_CachedTransform()->InverseTransformPoint(point);
    local.x = PE::Mathf::Clamp(local.x, 0.0f, mapWidth);
    local.z = PE::Mathf::Clamp(local.z, 0.0f, mapDepth);
    return local;
}

PE::Vector2 ExploredMap::WorldToMap(PE::Vector3 point)
{
    const PE::Vector3 local = ClampedLocal(point);
    return PE::Vector2::New(local.x, local.z);
}

PE::Vector3 ExploredMap::MapToLocal(float u, float v)
{
    // Takes fractions of the map: u 0.5 is half of mapWidth. It does not reverse WorldToMap, which
    // returns local units, and the result still needs TransformPoint to become a world position.
    return PE::Vector3::New(u * mapWidth, 0, v * mapDepth);
}

PE::Vector3 ExploredMap::ClampToMap(PE::Vector3 point)
{
    return get_CachedTransform()->TransformPoint(ClampedLocal(point));
}

void ExploredMap::SetMode(int32_t value)
{
    // Stored even without a camera. A value other than 0 or 1 is kept too, but leaves the camera's
    // settings alone.
    mode = value;
    if (PE::Object::op_Equality(mapCamera, nullptr))
        return;
    if (value == 0)
    {
        mapCamera->set_cullingMask(kFollowMask);
        // An orthographic size is half the visible height, so a view height of 30 needs 15. The
        // whole-map case halves the depth for the same reason.
        mapCamera->set_orthographicSize(followViewHeight * 0.5f);
    }
    else if (value == 1)
    {
        mapCamera->set_cullingMask(kWholeMapMask);
        mapCamera->set_orthographicSize(mapDepth * 0.5f);
    }
}

void ExploredMap::SetCameraPosition(PE::Vector3 point)
{
    // Follows x and z in world space; the height is held at 20 whatever the point's own height.
    if (PE::Object::op_Inequality(cameraTransform, nullptr))
        cameraTransform->set_position(PE::Vector3::New(point.x, 20, point.z));
}

Ref<PE::Texture> ExploredMap::GetMarkers()
{
    if (PE::Object::op_Equality(mapCamera, nullptr))
        return nullptr;
    return GetViewTexture();
}

void ExploredMap::ShowView(bool shown)
{
    if (PE::Object::op_Inequality(mapCamera, nullptr))
        mapCamera->set_enabled(shown);
}

PE::Vector2 ExploredMap::DragToOffset(float dx, float dy)
{
    // Guards the divisions below.
    if (textureSize <= 0)
        return PE::Vector2::New(0.0f, 0.0f);
    const float pixels = static_cast<float>(textureSize);
    // Scales pixels to map units: a drag of 128 on a 512 texture with a mapWidth of 40 gives 10.
    return PE::Vector2::New(dx * mapWidth / pixels, dy * mapDepth / pixels);
}

void ExploredMap::Save()
{
    // With no grid nothing is written, so flags stored earlier are not replaced by an empty array.
    if (!cells || cells->GetLength() == 0)
        return;
    const int32_t count = cells->GetLength();
    Ref<brenic::Array<bool>> flags = brenic::NewArrayOf<bool>(count);
    for (int32_t k = 0; k < count; ++k)
        (*flags)[k] = (*cells)[k]->explored;
    PrefsArrays::SetBoolArray(GetSaveKey(), flags);
}

bool ExploredMap::Load()
{
    Ref<System::String> key = GetSaveKey();
    if (!PE::PlayerPrefs::HasKey(key) || !cells)
        return false;
    Ref<brenic::Array<bool>> flags = PrefsArrays::GetBoolArray(key);
    const int32_t count = cells->GetLength();
    // Another count means another grid, where the same index would name a different place, so the
    // saved flags are left unused.
    if (flags->GetLength() != count)
        return false;
    for (int32_t k = 0; k < count; ++k)
        if ((*flags)[k])
        {
            (*cells)[k]->explored = true;
            // Queued as in Reveal, so the next GetTexture paints the cell. No Changed event is
            // raised here.
            pending->Add((*cells)[k]);
        }
    return true;
}
} // namespace Marrowtide

using Marrowtide::ExploredMap;
PLIMO_DESCRIBE(ExploredMap, kMarrowtideImage, "", "ExploredMap")
{
    d.Field("Changed", &ExploredMap::Changed)
        .Field("mapCamera", &ExploredMap::mapCamera, brenic::kFieldPublic)
        .Field("saveData", &ExploredMap::saveData, brenic::kFieldPublic)
        .Field("cellSize", &ExploredMap::cellSize, brenic::kFieldPublic)
        .Field("columns", &ExploredMap::columns, brenic::kFieldPublic)
        .Field("rows", &ExploredMap::rows, brenic::kFieldPublic)
        .Field("mapWidth", &ExploredMap::mapWidth, brenic::kFieldPublic)
        .Field("mapDepth", &ExploredMap::mapDepth, brenic::kFieldPublic)
        .Field("followViewHeight", &ExploredMap::followViewHeight, brenic::kFieldPublic)
        .Field("textureSize", &ExploredMap::textureSize, brenic::kFieldPublic)
        .Field("brushBorder", &ExploredMap::brushBorder, brenic::kFieldPublic)
        .Field("revealRadius", &ExploredMap::revealRadius, brenic::kFieldPublic)
        .Field("texture", &ExploredMap::texture)
        .Field("pending", &ExploredMap::pending)
        .Field("brushCache", &ExploredMap::brushCache)
        .Field("cells", &ExploredMap::cells)
        .Field("lastCell", &ExploredMap::lastCell)
        .Field("mode", &ExploredMap::mode)
        .Field("cameraTransform", &ExploredMap::cameraTransform);
    d.StaticField("instance", &ExploredMap::instance);
    d.Method("get_Instance", &ExploredMap::get_Instance);
    d.Method("GetSaveKey", &ExploredMap::GetSaveKey);
    d.Method("add_Changed", &ExploredMap::add_Changed);
    d.Method("remove_Changed", &ExploredMap::remove_Changed);
    d.Method("Start", &ExploredMap::Start);
    d.Method("LateUpdate", &ExploredMap::LateUpdate);
    // Track and OnMoverMoved are looked up by name with two parameters when their delegates are
    // made, so a rename or a new parameter has to be carried into those lookups.
    d.Method("Track", &ExploredMap::Track);
    d.Method("OnMoverMoved", &ExploredMap::OnMoverMoved);
    d.Method("Reveal", &ExploredMap::Reveal);
    d.Method("GetCell", &ExploredMap::GetCell);
    d.Method("IsExplored", &ExploredMap::IsExplored);
    d.Method("GetTexture", &ExploredMap::GetTexture);
    d.Method("GetMapSize", &ExploredMap::GetMapSize);
    d.Method("GetViewTexture", &ExploredMap::GetViewTexture);
    d.Method("ShowView", &ExploredMap::ShowView);
    d.Method("WorldToMap", &ExploredMap::WorldToMap);
    d.Method("MapToLocal", &ExploredMap::MapToLocal);
    d.Method("ClampToMap", &ExploredMap::ClampToMap);
    d.Method("SetMode", &ExploredMap::SetMode);
    d.Method("SetCameraPosition", &ExploredMap::SetCameraPosition);
    d.Method("GetMarkers", &ExploredMap::GetMarkers);
    d.Method("DragToOffset", &ExploredMap::DragToOffset);
    d.Method("ViewOffset", &ExploredMap::ViewOffset);
    d.Method("Save", &ExploredMap::Save);
    d.Method("Load", &ExploredMap::Load);
}
