/*
 * Draws a bar as one quad and changes its length by rewriting four vertices and four UVs. SetFill
 * cuts the texture rectangle and the width by the same fraction, starting each time from uvRect
 * and size, which keep their full values so that cuts never add up. FillBar sits on top: it finds
 * the bar on its own object and passes it a clamped value.
 */
#include "Game/Interface/FillBarMesh.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/SliceMeshFactory.h"
#include "Managed/PlimoEngine/Core/ComponentAttributes.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;
using PE::Vector2;
using PE::Vector3;

namespace Marrowtide
{
void FillBarMesh::Ctor()
{
    uvRect = PE::Rect::New(0, 0, 1, 1);
    size = Vector2::New(64, 64);
    PanelMesh::Ctor();
}

void FillBarMesh::set_UvRect(PE::Rect value)
{
    uvRect = value;
    ApplyUvRect(value);
}

void FillBarMesh::set_Size(Vector2 value)
{
    // Stored first, because ApplyVertices takes the left edge from size.
    size = value;
    ApplyVertices(value.x, value.y);
}

// The rectangle is measured from the top of the texture while v runs from the bottom, hence the 1
// - y. The corners go bottom left, top left, top right, bottom right, as in ApplyVertices. A
// rectangle of (0, 0, 0.5, 0.25) gives u 0 to 0.5 and v 0.75 to 1.
void FillBarMesh::ApplyUvRect(PE::Rect r)
{
    if (!uvCache || uvCache->GetLength() != 4)
        uvCache = get_CurrentMesh()->get_uv();
    // A mesh without exactly four entries is left alone, and the next call fetches the array
    // again.
    if (uvCache->GetLength() != 4)
        return;
    (*uvCache)[0] = Vector2::New(r.x, 1.0f - (r.y + r.height));
    (*uvCache)[1] = Vector2::New(r.x, 1.0f - r.y);
    (*uvCache)[2] = Vector2::New(r.x + r.width, 1.0f - r.y);
    (*uvCache)[3] = Vector2::New(r.x + r.width, 1.0f - (r.y + r.height));
    get_CurrentMesh()->set_uv(uvCache);
}

void FillBarMesh::ApplyVertices(float width, float height)
{
    if (!vertexCache || vertexCache->GetLength() != 4)
        vertexCache = get_CurrentMesh()->get_vertices();
    if (vertexCache->GetLength() != 4)
        return;
    // Taken from the full size, not from width, so the left edge stays put: with size.x 64 and
    // width 32 the quad spans -32 to 0.
    const float left = size.x * -0.5f;
    const float corners[4][2] = {
        {left, -height / 2.0f}, {left, height / 2.0f}, {left + width, height / 2.0f}, {left + width, -height / 2.0f}};
    for (int32_t i = 0; i < 4; ++i)
    {
        (*vertexCache)[i].x = corners[i][0];
        (*vertexCache)[i].y = corners[i][1];
    }
    get_CurrentMesh()->set_vertices(vertexCache);
}

void FillBarMesh::SetFill(float f)
{
    fill = f;
    PE::Rect r = uvRect;
    // Must come before the width is cut. For x 0, width 1 and f 0.25 it moves x to 0.75, so the
    // last quarter shows.
    if (textureAnchor == kRightAnchor)
        r.x = r.x + r.width - r.width * f;
    r.width = r.width * f;
    ApplyUvRect(r);
    ApplyVertices(size.x * f, size.y);
}

void FillBarMesh::Rebuild()
{
    // A mesh that exists is kept as it is; later changes go through SetFill and the setters.
    if (ExistingMesh())
        return;
    SetMesh(SliceMeshFactory::CreateQuad());
    // Follows SetMesh because it writes into the current mesh.
    SetFill(fill);
}

void FillBar::Ctor()
{
    value = 1.0f;
}

Ref<FillBarMesh> FillBar::get_Bar()
{
    if (!PE::Object::op_Implicit(bar))
        bar = get_gameObject()->GetComponent<FillBarMesh>();
    return bar;
}

void FillBar::set_Value(float v)
{
    value = v;
    get_Bar()->SetFill(PE::Mathf::Clamp01(v));
}

float FillBar::get_Alpha()
{
    return get_Bar()->get_Alpha();
}

void FillBar::set_Alpha(float v)
{
    get_Bar()->set_Alpha(v);
}
} // namespace Marrowtide

using Marrowtide::FillBar;
using Marrowtide::FillBarMesh;
PLIMO_DESCRIBE(FillBarMesh, kMarrowtideImage, "", "FillBarMesh")
{
    d.Field("uvRect", &FillBarMesh::uvRect, brenic::kFieldPublic)
        .Field("size", &FillBarMesh::size, brenic::kFieldPublic)
        .Field("fill", &FillBarMesh::fill, brenic::kFieldPublic)
        .Field("textureAnchor", &FillBarMesh::textureAnchor, brenic::kFieldPublic)
        .Field("uvCache", &FillBarMesh::uvCache)
        .Field("vertexCache", &FillBarMesh::vertexCache);
    d.Method("SetFill", &FillBarMesh::SetFill);
}
PLIMO_DESCRIBE(FillBar, kMarrowtideImage, "", "FillBar")
{
    // The methods above use the result of get_Bar unchecked, so they rely on the FillBarMesh this
    // attribute requires on the same object.
    d.ClassAttr<PlimoEngine::RequiredComponent>(
        [](PlimoEngine::RequiredComponent* a) { a->CtorType(brenic::TypeObjectOf<Marrowtide::FillBarMesh>()); });
    d.Field("value", &FillBar::value, brenic::kFieldPublic).Field("bar", &FillBar::bar);
    d.Method("get_Bar", &FillBar::get_Bar);
    d.Method("get_Value", &FillBar::get_Value);
    d.Method("set_Value", &FillBar::set_Value);
    d.Method("get_Alpha", &FillBar::get_Alpha);
    d.Method("set_Alpha", &FillBar::set_Alpha);
}
