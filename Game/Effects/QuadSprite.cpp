/*
 * Builds and patches the four-cornered mesh that shows one cell of a sprite sheet. Size, frame and
 * colour are stored first and the mesh is made from them, so setters may be called in any order,
 * even before Start. Once there is a mesh, a setter replaces just the vertices, UVs or colours it
 * concerns. Vertices, UVs and colours share one corner order, on which the triangles rely too.
 */
#include "Game/Effects/QuadSprite.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Array;
using brenic::Ref;
namespace PE = PlimoEngine;
using PE::Vector2;
using PE::Vector3;

namespace Marrowtide
{
void QuadSprite::Ctor()
{
    grid = SpriteGrid::New(2, 2);
    color = PE::Color::get_white();
}

Ref<PE::Renderer> QuadSprite::get_Renderer()
{
    // Looked up on first use and again if the cached one no longer exists. The material and
    // visibility accessors go through here, so the object needs a renderer before they are called.
    if (!Exists(cachedRenderer))
        cachedRenderer = GetComponent<PE::Renderer>();
    return cachedRenderer;
}

void QuadSprite::set_SharedMaterial(Ref<PE::Material> value)
{
    get_Renderer()->set_sharedMaterial(value);
}

Ref<PE::Material> QuadSprite::get_Material()
{
    return get_Renderer()->get_material();
}

bool QuadSprite::get_Visible()
{
    return get_Renderer()->get_enabled();
}

void QuadSprite::set_Visible(bool value)
{
    get_Renderer()->set_enabled(value);
}

Ref<QuadSprite> QuadSprite::CreateCopy(Ref<QuadSprite> prefab, Ref<PE::Transform> parent)
{
    Ref<QuadSprite> copy = CastCopy<QuadSprite>(PE::Object::Instantiate(Ref<PE::Object>(prefab)));
    // Instantiating gives the copy a name of its own, so the prefab's is put back.
    copy->get_gameObject()->set_name(prefab->get_gameObject()->get_name());
    copy->set_Parent(parent);
    return copy;
}

Ref<QuadSprite> QuadSprite::CreateNew(Ref<PE::Transform> parent, float size)
{
    Ref<PE::GameObject> owner = PE::GameObject::New(brenic::Strings::FromUtf8(kNewObjectName));
    // Filter and renderer go on before the sprite, because BuildMesh fetches the filter and
    // get_Renderer the renderer from the same object.
    owner->AddComponent<PE::MeshFilter>();
    owner->AddComponent<PE::MeshRenderer>();
    Ref<QuadSprite> sprite = owner->AddComponent<QuadSprite>();
    sprite->set_Parent(parent);
    // Written to the field and not through SetSize, which would build the mesh at once; this
    // leaves it to Start or the first setter.
    sprite->size = size;
    return sprite;
}

void QuadSprite::Start()
{
    // A setter called before Start has already built the mesh, with the stored values.
    if (!HasMesh())
        BuildMesh();
}

bool QuadSprite::HasMesh()
{
    return Exists(mesh);
}

void QuadSprite::SetFrame(int32_t index)
{
    if (!HasMesh())
    {
        // Stored before the build, which reads the frame from the field; nothing is left to patch
        // afterwards.
        frame = index;
        BuildMesh();
        return;
    }
    // Tested only after the mesh check, so that asking for the stored frame still builds a missing
    // mesh.
    if (index == frame)
        return;
    frame = index;
    mesh->set_uv(MakeUvs(frame, grid->columns, grid->rows));
}

void QuadSprite::SetSize(float value)
{
    size = value;
    if (!HasMesh())
    {
        BuildMesh();
        return;
    }
    mesh->set_vertices(MakeVertices(Vector3::get_zero(), size));
    // The bounds do not follow from new vertices by themselves and would keep the old edge.
    mesh->RecalculateBounds();
}

void QuadSprite::SetColor()
{
    SetColor(PE::Color::get_white());
}

void QuadSprite::SetColor(PE::Color value)
{
    color = value;
    if (!HasMesh())
    {
        BuildMesh();
        return;
    }
    mesh->set_colors(MakeColors(4, color));
}

void QuadSprite::Rebuild()
{
    // With the mesh dropped, SetSize builds a whole new one from the stored values. SetFrame then
    // finds its frame unchanged and returns, so there is just one build.
    mesh = nullptr;
    SetSize(size);
    SetFrame(frame);
}

void QuadSprite::BuildMesh()
{
    Ref<PE::Mesh> built = PE::Mesh::New();
    // Vertices go in first, since the UVs, triangle indices and colours all refer to them.
    built->set_vertices(MakeVertices(Vector3::get_zero(), size));
    built->set_uv(MakeUvs(frame, grid->columns, grid->rows));
    built->set_triangles(MakeTriangles(0));
    built->set_colors(MakeColors(4, color));
    built->RecalculateNormals();
    mesh = built;
    GetComponent<PE::MeshFilter>()->set_sharedMesh(mesh);
}

Ref<Array<Vector3>> QuadSprite::MakeVertices(Vector3 center, float edge)
{
    // An edge of 2 around the origin gives corners at -1 and 1 on x and z, with y left at the
    // centre's.
    const float half = edge / 2;
    Ref<Array<Vector3>> vertices = brenic::NewArrayOf<Vector3>(4);
    (*vertices)[0] = Vector3::New(center.x - half, center.y, center.z - half);
    (*vertices)[1] = Vector3::New(center.x - half, center.y, center.z + half);
    (*vertices)[2] = Vector3::New(center.x + half, center.y, center.z + half);
    (*vertices)[3] = Vector3::New(center.x + half, center.y, center.z - half);
    return vertices;
}

Ref<Array<Vector2>> QuadSprite::MakeUvs(int32_t index, int32_t columns, int32_t rows)
{
    // Scene data may give an empty grid; a division by it would stop the program.
    if (columns < 1 || rows < 1)
        columns = rows = 1;
    // In a grid of 4 columns and 2 rows a cell is 0.25 wide and 0.5 high. Index 5 is column 1 of
    // row 1, so its UVs run from (0.25, 0.5) to (0.5, 1).
    const float cellWidth = 1.0f / static_cast<float>(columns);
    const float cellHeight = 1.0f / static_cast<float>(rows);
    const float u = static_cast<float>(index % columns) * cellWidth;
    // Rows are counted from v = 0 upwards. The index is not limited: in that grid, 8 would start
    // at v = 1, beyond the sheet.
    const float v = static_cast<float>(index / columns) * cellHeight;
    Ref<Array<Vector2>> uvs = brenic::NewArrayOf<Vector2>(4);
    (*uvs)[0] = Vector2::New(u, v);
    (*uvs)[1] = Vector2::New(u, v + cellHeight);
    (*uvs)[2] = Vector2::New(u + cellWidth, v + cellHeight);
    (*uvs)[3] = Vector2::New(u + cellWidth, v);
    return uvs;
}

Ref<Array<PE::Color>> QuadSprite::MakeColors(int32_t count, PE::Color value)
{
    // Marks are recoloured often: one array per sprite.
    if (!vertexColors)
        vertexColors = brenic::NewArrayOf<PE::Color>(count);
    // Goes by the array's length, as count matters only when the array is made; both callers pass
    // 4. The array is overwritten in place, so whoever got it from get_VertexColors sees each
    // later colour.
    for (int32_t i = 0; i < vertexColors->GetLength(); ++i)
        (*vertexColors)[i] = value;
    return vertexColors;
}

Ref<Array<int32_t>> QuadSprite::MakeTriangles(int32_t first)
{
    // Two triangles sharing the diagonal from corner 0 to corner 2. Their winding decides which
    // side faces up and the normals computed from it, so both must keep the same direction.
    static const int32_t kOrder[6] = {0, 1, 2, 2, 3, 0};
    Ref<Array<int32_t>> triangles = brenic::NewArrayOf<int32_t>(6);
    // The offset moves the indices to another group of four corners: a first of 4 would give 4, 5,
    // 6, 6, 7, 4.
    for (int32_t i = 0; i < 6; ++i)
        (*triangles)[i] = first + kOrder[i];
    return triangles;
}
} // namespace Marrowtide

using Marrowtide::QuadSprite;
PLIMO_DESCRIBE(QuadSprite, kMarrowtideImage, "", "QuadSprite")
{
    d.Field("size", &QuadSprite::size, brenic::kFieldPublic)
        .Field("frame", &QuadSprite::frame, brenic::kFieldPublic)
        .Field("grid", &QuadSprite::grid, brenic::kFieldPublic)
        .Field("color", &QuadSprite::color, brenic::kFieldPublic)
        .Field("mesh", &QuadSprite::mesh)
        .Field("vertexColors", &QuadSprite::vertexColors)
        .Field("cachedRenderer", &QuadSprite::cachedRenderer);
    d.Method("get_Renderer", &QuadSprite::get_Renderer);
    d.Method("set_SharedMaterial", &QuadSprite::set_SharedMaterial);
    d.Method("get_Material", &QuadSprite::get_Material);
    d.Method("get_Visible", &QuadSprite::get_Visible);
    d.Method("set_Visible", &QuadSprite::set_Visible);
    d.Method("CreateCopy", &QuadSprite::CreateCopy);
    d.Method("CreateNew", &QuadSprite::CreateNew);
    d.Method("SetFrame", &QuadSprite::SetFrame);
    d.Method("SetSize", &QuadSprite::SetSize);
    // The cast picks the overload that takes a colour; the bare name would be ambiguous.
    d.Method("SetColor", static_cast<void (QuadSprite::*)(PE::Color)>(&QuadSprite::SetColor));
    d.Method("Rebuild", &QuadSprite::Rebuild);
}
