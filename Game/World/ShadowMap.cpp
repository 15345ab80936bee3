/*
 * Bake fills a grid of integers by casting a ray from each cell's centre towards the light, and
 * IsInShadow turns a world point into a cell of that grid. Cells lie row by row at x + width * z,
 * so a changed width calls for a new bake. Reading and writing find the cell alike but differ at
 * the border: reads clamp to the edge, writes are dropped.
 */
#include "Game/World/ShadowMap.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/World/ShadowLight.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Managed/PlimoEngine/Physics/Physics.h"
#include "Managed/PlimoEngine/Rendering/Gizmos.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <cstdio>

using brenic::Ref;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace Marrowtide
{
namespace
{
// The integer part, as the cell index takes it.
int32_t CellIndex(float local, float cellSize)
{
    // Cells are centred on multiples of the cell size, so half a cell is added before the cut:
    // with size 0.5, a local 0.7 gives 1.4 + 0.5 = 1.9, cell 1.
    return static_cast<int32_t>(local / cellSize + 0.5f);
}

// Needs a count of at least 1, as a count of 0 would give -1; HasCells makes sure of that before
// the lookup.
int32_t Clamped(int32_t value, int32_t count)
{
    return value < 0 ? 0 : (value >= count ? count - 1 : value);
}
} // namespace

void ShadowMap::Ctor()
{
    // The defaults cover 10 by 10 cells of half a unit, 5 by 5 units in all.
    cellSize = 0.5f;
    width = 10;
    height = 10;
}

// The width is tested before it divides, and dividing avoids a product that could overflow. With
// width 10 and height 10, 95 cells make only 9 full rows, so the grid is refused.
bool ShadowMap::HasCells()
{
    // The cells come from the scene file: a grid they do not fill reads as lit.
    return cells && width > 0 && height > 0 && cells->GetLength() / width >= height;
}

bool ShadowMap::IsInShadow(Vector3 point)
{
    if (!HasCells())
        return false;
    const Vector3 local = get_CachedTransform()->InverseTransformPoint(point);
    const int32_t x = Clamped(CellIndex(local.x, cellSize), width);
    const int32_t z = Clamped(CellIndex(local.z, cellSize), height);
    return (*cells)[x + width * z] != 0;
}

void ShadowMap::SetCell(int32_t value, Vector3 point)
{
    if (!HasCells())
        return;
    const Vector3 local = get_CachedTransform()->InverseTransformPoint(point);
    const int32_t x = CellIndex(local.x, cellSize);
    const int32_t z = CellIndex(local.z, cellSize);
    // Clamping here instead would let points outside overwrite the edge cells.
    if (x < 0 || x >= width || z < 0 || z >= height)
        return;
    (*cells)[x + width * z] = value;
}

void ShadowMap::Bake()
{
    // The new array starts out as zeros, which read as lit, and it replaces the old cells before
    // the light is looked for, so no earlier bake survives a failed one.
    cells = brenic::NewArrayOf<int32_t>(width > 0 && height > 0 ? width * height : 0);
    Ref<ShadowLight> light = ShadowLight::get_Instance();
    if (PE::Object::op_Equality(light, nullptr))
    {
        PE::Debug::LogError(
            brenic::Strings::FromUtf8("No ShadowLight in the scene to bake the shadow map against"));
        return;
    }
    // Forward is the way the light shines, so the ray goes against it.
    const Vector3 towardsLight = Vector3::op_Multiply(light->get_Forward(), -1.0f);
    const Vector3 origin = get_Position();
    for (int32_t x = 0; x < width; ++x)
    {
        for (int32_t z = 0; z < height; ++z)
        {
            const Vector3 centre =
                Vector3::op_Addition(origin, Vector3::New(static_cast<float>(x) * cellSize, sampleHeight,
                                                          static_cast<float>(z) * cellSize));
            // An occluder further off than the ray's length casts no baked shadow.
            const bool hit = PE::Physics::Raycast(centre, towardsLight, kBakeRayLength, kOccluderLayerMask);
            SetCell(hit ? 1 : 0, centre);
        }
    }
    char text[64];
    snprintf(text, sizeof text, "Baked %d shadow map cells", width * height);
    PE::Debug::Log(brenic::Strings::FromUtf8(text));
}

void ShadowMap::OnDrawGizmos()
{
    const Vector3 at = get_Position();
    const Vector3 snapped =
        Vector3::New(PE::Mathf::Round(at.x), PE::Mathf::Round(at.y), PE::Mathf::Round(at.z));
    // Drawing the gizmo also moves the map: its position is snapped to whole units.
    set_Position(snapped);
    const Vector3 size =
        Vector3::New(cellSize * static_cast<float>(width), 0.0f, cellSize * static_cast<float>(height));
    PE::Gizmos::set_color(PE::Color::get_yellow());
    // The cube is drawn around its centre, so half the size is added to make it start at the map's
    // position.
    PE::Gizmos::DrawWireCube(Vector3::op_Addition(snapped, Vector3::op_Multiply(size, 0.5f)), size);
}
} // namespace Marrowtide

using Marrowtide::ShadowMap;
PLIMO_DESCRIBE(ShadowMap, kMarrowtideImage, "", "ShadowMap")
{
    d.Field("cellSize", &ShadowMap::cellSize, brenic::kFieldPublic)
        .Field("width", &ShadowMap::width, brenic::kFieldPublic)
        .Field("height", &ShadowMap::height, brenic::kFieldPublic)
        .Field("sampleHeight", &ShadowMap::sampleHeight, brenic::kFieldPublic)
        .Field("cells", &ShadowMap::cells, brenic::kFieldPublic);
    d.Method("IsInShadow", &ShadowMap::IsInShadow);
    d.Method("SetCell", &ShadowMap::SetCell);
    d.Method("Bake", &ShadowMap::Bake);
}
