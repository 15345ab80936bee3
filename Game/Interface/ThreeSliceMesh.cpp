/*
 * Shapes a strip of eight vertices into a bar by rewriting its positions and texture coordinates
 * in place. The size, cap, orientation and rectangle live in fields, so RecreateMesh can drop the
 * strip, take a new one for the current orientation and apply the stored values again.
 */
#include "Game/Interface/ThreeSliceMesh.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/SliceMeshFactory.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;
using PE::Vector2;
using PE::Vector3;

namespace Marrowtide
{
namespace
{
// Four pairs: one at each end of the bar and one at each cap's inner edge. A mesh with another
// vertex count is left alone.
constexpr int32_t kStripVertices = 8;
}

void ThreeSliceMesh::Ctor()
{
    size = Vector2::New(64, 64);
    capSize = 16.0f;
    uvRect = PE::Rect::New(0, 0, 1, 1);
    PanelMesh::Ctor();
}

void ThreeSliceMesh::SetCapSize(float value)
{
    capSize = value;
    ApplySize(size);
}

void ThreeSliceMesh::set_Vertical(bool value)
{
    vertical = value;
    RecreateMesh();
}

void ThreeSliceMesh::ApplySize(Vector2 s)
{
    // Stored before the vertex check, so the next RecreateMesh uses it even if this mesh cannot
    // take it.
    size = s;
    Ref<PE::Mesh> mesh = get_CurrentMesh();
    Ref<brenic::Array<Vector3>> vertices = mesh->get_vertices();
    if (vertices->GetLength() != kStripVertices)
        return;
    const float hx = s.x / 2.0f, hy = s.y / 2.0f, c = capSize;
    // Along the bar the pairs step through the caps; across it each pair spans the bar.
    const float along = vertical ? hy : hx;
    const float across = vertical ? hx : hy;
    // A horizontal bar 100 wide with caps of 16 steps through -50, -34, 34 and 50; at 200 wide it
    // is -100, -84, 84 and 100, so only the middle stretches.
    const float steps[4] = {-along, c - along, along - c, along};
    for (int32_t i = 0; i < kStripVertices; ++i)
    {
        const float step = steps[i / 2];
        const float side = i % 2 == 0 ? -across : across;
        (*vertices)[i].x = vertical ? side : step;
        (*vertices)[i].y = vertical ? step : side;
    }
    mesh->set_vertices(vertices);
    mesh->RecalculateBounds();
}

void ThreeSliceMesh::ApplyUvRect(PE::Rect r)
{
    uvRect = r;
    Ref<PE::Mesh> mesh = get_CurrentMesh();
    Ref<brenic::Array<Vector2>> uvs = mesh->get_uv();
    if (uvs->GetLength() != kStripVertices)
        return;
    for (int32_t i = 0; i < kStripVertices; ++i)
    {
        const int32_t pair = i / 2;
        const bool even = i % 2 == 0;
        if (vertical)
        {
            // The rectangle's y counts from the top and v from the bottom. For y 0.2 and height
            // 0.3 the pairs get 0.5, 0.6, 0.7 and 0.8, a third of the rectangle for each segment
            // whatever the cap's length.
            const float v[4] = {1.0f - (r.y + r.height), 1.0f - (r.y + r.height + r.height / -3.0f),
                                1.0f - (r.y + r.height + r.height * -2.0f / 3.0f), 1.0f - r.y};
            (*uvs)[i] = Vector2::New(even ? r.x : r.x + r.width, v[pair]);
        }
        else
        {
            const float u[4] = {r.x, r.x + r.width / 3.0f, r.x + r.width * 2.0f / 3.0f, r.x + r.width};
            // The even vertices lie on the bottom edge: a horizontal bar shows the rectangle upside down.
            (*uvs)[i] = Vector2::New(u[pair], even ? 1.0f - r.y : 1.0f - (r.y + r.height));
        }
    }
    mesh->set_uv(uvs);
}

void ThreeSliceMesh::RecreateMesh()
{
    // The new strip must be in place first, because the calls below write into the current mesh.
    SetMesh(SliceMeshFactory::CreateThreeSlice(vertical));
    ApplySize(size);
    ApplyUvRect(uvRect);
    ApplyAlpha(alpha);
}

void ThreeSliceMesh::Rebuild()
{
    // An existing strip is kept as it is.
    if (!ExistingMesh())
        RecreateMesh();
}
} // namespace Marrowtide

using Marrowtide::ThreeSliceMesh;
PLIMO_DESCRIBE(ThreeSliceMesh, kMarrowtideImage, "", "ThreeSliceMesh")
{
    d.Field("size", &ThreeSliceMesh::size, brenic::kFieldPublic)
        .Field("capSize", &ThreeSliceMesh::capSize, brenic::kFieldPublic)
        .Field("vertical", &ThreeSliceMesh::vertical, brenic::kFieldPublic)
        .Field("uvRect", &ThreeSliceMesh::uvRect, brenic::kFieldPublic);
    d.Method("get_CapSize", &ThreeSliceMesh::get_CapSize);
    d.Method("set_CapSize", &ThreeSliceMesh::set_CapSize);
    d.Method("SetCapSize", &ThreeSliceMesh::SetCapSize);
    d.Method("get_Vertical", &ThreeSliceMesh::get_Vertical);
    d.Method("set_Vertical", &ThreeSliceMesh::set_Vertical);
    d.Method("RecreateMesh", &ThreeSliceMesh::RecreateMesh);
}
