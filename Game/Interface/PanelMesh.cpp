/*
 * Looks after the mesh, colour and alpha that a run-time panel shows through its object's filter.
 * Reads go through ExistingMesh, which reports a missing or dead mesh as null, while
 * get_CurrentMesh calls the virtual Rebuild first to fill the gap. The setters compare with the
 * stored value and hand a real change to ApplyColor or ApplyAlpha, which store it and then rewrite
 * the vertex colours if there is a mesh. A value set before the mesh exists is therefore kept for
 * Rebuild to apply.
 */
#include "Game/Interface/PanelMesh.h"

#include "Game/Core/MarrowtideImage.h"
#include "Managed/PlimoEngine/Core/ComponentAttributes.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void PanelMesh::Ctor()
{
    alpha = 1.0f;
    color = PE::Color::get_white();
}

Ref<PE::MeshFilter> PanelMesh::get_Filter()
{
    // The engine's own existence test is used, so a cached filter that no longer exists is looked
    // up again.
    if (!PE::Object::op_Implicit(meshFilter))
        meshFilter = get_gameObject()->GetComponent<PE::MeshFilter>();
    return meshFilter;
}

Ref<PE::Mesh> PanelMesh::ExistingMesh()
{
    Ref<PE::MeshFilter> filter = get_Filter();
    if (!PE::Object::op_Implicit(filter))
        return nullptr;
    Ref<PE::Mesh> mesh = filter->get_sharedMesh();
    // A mesh that fails the existence test becomes a plain null, which lets callers test the
    // returned Ref directly.
    return PE::Object::op_Implicit(mesh) ? mesh : nullptr;
}

Ref<PE::Mesh> PanelMesh::get_CurrentMesh()
{
    // The base Rebuild does nothing, so the result can still be null for a type that does not
    // override it.
    if (!ExistingMesh())
        Rebuild();
    return get_Filter()->get_sharedMesh();
}

void PanelMesh::SetMesh(Ref<PE::Mesh> mesh)
{
    get_Filter()->set_sharedMesh(mesh);
}

void PanelMesh::RebuildMesh()
{
    // The old mesh has to go first: a Rebuild such as QuadMesh's returns at once while the filter
    // still has one.
    SetMesh(nullptr);
    Rebuild();
}

void PanelMesh::set_Color(PE::Color value)
{
    if (PE::Color::op_Inequality(value, color))
        ApplyColor(value);
}

void PanelMesh::set_Alpha(float value)
{
    if (value != alpha)
        ApplyAlpha(value);
}

// Unlike set_Alpha this does not compare first, so a Rebuild can push the stored alpha into a
// fresh mesh.
void PanelMesh::ApplyAlpha(float value)
{
    alpha = value;
    Ref<PE::Mesh> mesh = ExistingMesh();
    if (!mesh)
        return;
    Ref<brenic::Array<PE::Color>> colors = mesh->get_colors();
    for (int32_t i = 0; i < colors->GetLength(); ++i)
        (*colors)[i].a = value;
    mesh->set_colors(colors);
}

void PanelMesh::ApplyColor(PE::Color value)
{
    color = value;
    Ref<PE::Mesh> mesh = ExistingMesh();
    if (!mesh)
        return;
    Ref<brenic::Array<PE::Color>> colors = mesh->get_colors();
    // The whole colour is replaced, its alpha channel included, so a caller wanting the separate
    // alpha on top applies it afterwards.
    for (int32_t i = 0; i < colors->GetLength(); ++i)
        (*colors)[i] = color;
    mesh->set_colors(colors);
}
} // namespace Marrowtide

using Marrowtide::PanelMesh;
PLIMO_DESCRIBE(PanelMesh, kMarrowtideImage, "", "PanelMesh")
{
    d.ClassAttr<PlimoEngine::RequiredComponent>(
        [](PlimoEngine::RequiredComponent* a)
        { a->CtorType(brenic::TypeObjectOf<PlimoEngine::MeshFilter>()); });
    d.Field("alpha", &PanelMesh::alpha, brenic::kFieldPublic)
        .Field("color", &PanelMesh::color, brenic::kFieldPublic)
        .Field("meshFilter", &PanelMesh::meshFilter)
        .Field("uvRect", &PanelMesh::uvRect)
        .Field("size", &PanelMesh::size);
    d.Method("get_UvRect", &PanelMesh::get_UvRect);
    d.Method("set_UvRect", &PanelMesh::set_UvRect);
    d.Method("get_Size", &PanelMesh::get_Size);
    d.Method("set_Size", &PanelMesh::set_Size);
    d.Method("get_Color", &PanelMesh::get_Color);
    d.Method("set_Color", &PanelMesh::set_Color);
    d.Method("get_Alpha", &PanelMesh::get_Alpha);
    d.Method("set_Alpha", &PanelMesh::set_Alpha);
    d.Method("ApplyAlpha", &PanelMesh::ApplyAlpha);
    d.Method("ApplyColor", &PanelMesh::ApplyColor);
    d.Method("Rebuild", &PanelMesh::Rebuild);
    d.Method("RebuildMesh", &PanelMesh::RebuildMesh);
    d.Method("EnsureMesh", &PanelMesh::EnsureMesh);
}
