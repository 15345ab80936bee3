/*
 * Builds a four-vertex quad when a mesh is first needed and rewrites its corners or texture
 * coordinates when size or rectangle change. Each Apply method stores its value before asking for
 * the mesh, because that request may run Rebuild, which reads the stored values.
 */
#include "Game/Interface/QuadMesh.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/SliceMeshFactory.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;
using PE::Vector2;
using PE::Vector3;

namespace Marrowtide
{
void QuadMesh::Ctor()
{
    // These are QuadMesh's own size and uvRect, which hide the PanelMesh members of the same
    // names; the base constructor sets just alpha and colour.
    size = Vector2::New(64, 64);
    uvRect = PE::Rect::New(0, 0, 1, 1);
    PanelMesh::Ctor();
}

Ref<QuadMesh> QuadMesh::Create(Ref<PE::GameObject> target, Vector2 size, PE::Rect uvRect)
{
    Ref<QuadMesh> quad = target->AddComponent<QuadMesh>();
    // The fields are written directly because set_Size and set_UvRect would build the mesh here.
    quad->size = size;
    quad->uvRect = uvRect;
    return quad;
}

// Flips the downward rectangle into upward texture coordinates: y 0.25 with height 0.5 gives a top
// of 0.75 and a bottom of 0.25.
void QuadMesh::ApplyUvRect(PE::Rect r)
{
    uvRect = r;
    Ref<PE::Mesh> mesh = get_CurrentMesh();
    Ref<brenic::Array<Vector2>> uvs = mesh->get_uv();
    if (uvs->GetLength() != 4)
        return;
    (*uvs)[0] = Vector2::New(r.x, 1.0f - (r.y + r.height));
    (*uvs)[1] = Vector2::New(r.x, 1.0f - r.y);
    (*uvs)[2] = Vector2::New(r.x + r.width, 1.0f - r.y);
    (*uvs)[3] = Vector2::New(r.x + r.width, 1.0f - (r.y + r.height));
    mesh->set_uv(uvs);
}

void QuadMesh::ApplySize(Vector2 s)
{
    size = s;
    Ref<PE::Mesh> mesh = get_CurrentMesh();
    Ref<brenic::Array<Vector3>> vertices = mesh->get_vertices();
    if (vertices->GetLength() != 4)
        return;
    // The quad is centred, so a size of 64 by 64 puts its corners at -32 and 32; z is left alone.
    const float left = s.x * -0.5f, right = s.x * 0.5f, bottom = s.y * -0.5f, top = s.y * 0.5f;
    const float corners[4][2] = {{left, bottom}, {left, top}, {right, top}, {right, bottom}};
    for (int32_t i = 0; i < 4; ++i)
    {
        (*vertices)[i].x = corners[i][0];
        (*vertices)[i].y = corners[i][1];
    }
    mesh->set_vertices(vertices);
    // The bounds would otherwise still describe the quad's former size.
    mesh->RecalculateBounds();
}

void QuadMesh::Rebuild()
{
    if (ExistingMesh())
        return;
    // The mesh must be on the filter before the Apply calls: they ask for the current mesh and
    // would enter Rebuild again without one.
    SetMesh(SliceMeshFactory::CreateQuad());
    ApplyUvRect(uvRect);
    ApplySize(size);
    ApplyColor(color);
    // Alpha comes after colour, which overwrites the alpha channel: white with an alpha of 0.5
    // ends at 0.5.
    ApplyAlpha(alpha);
}
} // namespace Marrowtide

using Marrowtide::QuadMesh;
PLIMO_DESCRIBE(QuadMesh, kMarrowtideImage, "", "QuadMesh")
{
    d.Field("size", &QuadMesh::size, brenic::kFieldPublic).Field("uvRect", &QuadMesh::uvRect, brenic::kFieldPublic);
    d.Method("Create", &QuadMesh::Create);
    d.Method("ApplyUvRect", &QuadMesh::ApplyUvRect);
    d.Method("ApplySize", &QuadMesh::ApplySize);
}
