/*
 * Answers which points are revealed and paints the overlay from the same list of revealers, yet
 * the two are separate: point tests read the revealers directly at the moment of the call, while
 * the paint waits for the dirty flag. Registering, notifying and moving set that flag, and Update,
 * after stepping the overlay towards its target, turns it into one Refresh. Refresh paints vertex
 * alphas, hands them to the mesh and then rebuilds the index list from them. Point tests ask
 * IsRevealing and painting asks ClearsFog, so a revealer can count for one and not the other.
 */
#include "Game/World/FogOfWar.h"

#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/World/FogOverlayTriangles.h"
#include "Managed/PlimoEngine/Rendering/Material.h"
#include "Platform/Brenic/Describe.h"

#include <cmath>

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
Ref<FogOfWar> FogOfWar::instance;

void FogOfWar::Ctor()
{
    fogColor = PE::Color::New(0, 0, 0, 1);
    fadeWidth = 1.0f;
    range = 10.0f;
    stepSize = 1.0f;
    // The list exists from construction, so a participant can register before Start has run.
    revealers = brenic::New<RevealerList>();
}

Ref<FogOfWar> FogOfWar::get_Instance()
{
    if (PE::Object::op_Equality(instance, nullptr))
        instance = PE::Object::FindObjectOfType<FogOfWar>();
    return instance;
}

void FogOfWar::add_Moved(Ref<FogHandler> handler)
{
    AddHandler(Moved, handler);
}

void FogOfWar::remove_Moved(Ref<FogHandler> handler)
{
    RemoveHandler(Moved, handler);
}

bool FogOfWar::IsNear(PE::Vector3 point)
{
    const PE::Vector3 at = get_Position();
    // Both comparisons are strict: with range 10, a point 9.9 away on x and z is near, one exactly
    // 10 away on either axis is not.
    return std::fabs(point.x - at.x) < range && std::fabs(point.z - at.z) < range;
}

bool FogOfWar::Notify(Ref<IFogRevealer> participant)
{
    const bool near = IsNear(participant->GetPosition());
    // Only ever sets the flag, since an earlier change may still be waiting for its repaint.
    if (near)
        dirty = true;
    return near;
}

bool FogOfWar::Register(Ref<IFogRevealer> participant)
{
    if (!revealers->Contains(participant))
        revealers->Add(participant);
    // Runs for a participant already listed too, so registering again still asks for a repaint.
    return Notify(participant);
}

bool FogOfWar::Unregister(Ref<IFogRevealer> participant)
{
    const int32_t index = revealers->IndexOf(participant);
    if (index >= 0)
        revealers->RemoveAt(index);
    // Comes after the removal and needs only the participant's position; the next repaint no
    // longer finds it in the list.
    return Notify(participant);
}

void FogOfWar::OnMoved(PE::Vector3 position, PE::Vector3 delta)
{
    if (!(delta.get_magnitude() > 0.0f))
        return;
    if (IsNear(position))
        dirty = true;
    // Handlers run at once, before the overlay is repainted, but a point test made from them
    // already uses the revealers' current positions.
    RaiseEvent(Moved, Ref<FogOfWar>(this));
}

bool FogOfWar::IsInsideAny(PE::Vector3 point)
{
    const int32_t count = revealers->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<IFogRevealer> revealer = revealers->get_Item(i);
        if (!revealer->IsRevealing())
            continue;
        const float radius = revealer->GetRadius();
        // Compares squares to spare the root, and height counts. With radius 5, an offset of (3,
        // 0, 4) gives 25 < 25 and is not inside; a radius of 0 reveals nothing.
        if (PE::Vector3::op_Subtraction(point, revealer->GetPosition()).get_sqrMagnitude() < radius * radius)
            return true;
    }
    return false;
}

bool FogOfWar::AreAllRevealed(Ref<PointList> points)
{
    for (int32_t i = points->get_Count() - 1; i >= 0; --i)
        if (!IsInsideAny(points->get_Item(i)))
            return false;
    return true;
}

void FogOfWar::Start()
{
    // Without an overlay the fog still answers what is revealed.
    if (PE::Object::op_Equality(meshFilter, nullptr))
        return;
    // The mesh and both arrays are kept for the later repaints, which rewrite the colours in
    // place.
    mesh = meshFilter->get_mesh();
    vertices = mesh->get_vertices();
    colors = mesh->get_colors();
    const int32_t vertexCount = vertices->GetLength();
    // A mesh without one colour per vertex gets its own, so that the paint loop stays inside them.
    if (colors->GetLength() != vertexCount)
    {
        colors = brenic::NewArrayOf<PE::Color>(vertexCount);
        PE::Color* paint = colors->Data();
        for (int32_t k = 0; k < vertexCount; ++k)
            paint[k] = fogColor;
    }
    const FogGrid grid = FindFogGrid(vertices->Data(), vertexCount);
    gridLines = grid.lines;
    gridPerLine = grid.perLine;
    // Allocated once and reused by each rebuild, which reports how much of it is filled. With no
    // capacity it stays null, and Refresh leaves the mesh's own triangles alone.
    if (FogTriangleCapacity(grid) > 0)
        triangles = brenic::NewArrayOf<int32_t>(FogTriangleCapacity(grid));
    if (PE::Object::op_Inequality(overlayRenderer, nullptr))
    {
        Ref<PE::Material> material = overlayRenderer->get_material();
        if (PE::Object::op_Inequality(material, nullptr))
            material->set_color(fogColor);
    }
    // Paints the first view directly, without waiting for a step or a dirty mark.
    Refresh();
}

void FogOfWar::Update()
{
    if (PE::Object::op_Equality(followTarget, nullptr))
        return;
    const PE::Vector3 at = get_Position();
    const PE::Vector3 d = PE::Vector3::op_Subtraction(followTarget->get_Position(), at);
    PE::Vector3 step = PE::Vector3::New(0, 0, 0);
    // Moves by whole steps only and leaves the rest for later frames: with stepSize 1 and d.x =
    // -2.7 the step is -2 and -0.7 remains, while a distance of exactly 1 does not move it. The
    // vertices thus keep to the same spacing in the world. Height is not followed.
    if (std::fabs(d.x) > stepSize)
        step.x = std::copysign(stepSize * std::trunc(std::fabs(d.x) / stepSize), d.x);
    if (std::fabs(d.z) > stepSize)
        step.z = std::copysign(stepSize * std::trunc(std::fabs(d.z) / stepSize), d.z);
    if (step.x != 0.0f || step.z != 0.0f)
    {
        set_Position(PE::Vector3::op_Addition(at, step));
        dirty = true;
    }
    if (dirty)
    {
        // Cleared before the repaint, so that a mark set while it runs leads to another one on the
        // next frame.
        dirty = false;
        Refresh();
    }
}

void FogOfWar::Refresh()
{
    // Nothing to paint until Start has fetched the arrays, or when there is no overlay.
    if (!colors || !vertices)
        return;
    PaintOverlay(get_Position());
    mesh->set_colors(colors);
    // The blend over the whole view is the frame's dearest draw; it only needs what the colours show.
    if (triangles && colors->GetLength() == gridLines * gridPerLine)
    {
        // Has to follow the paint, because it drops triangles whose three corners are fully clear
        // and merges cells of one colour. The length check above keeps its reads inside the colour
        // array.
        const int32_t count = BuildFogTriangles({gridLines, gridPerLine}, colors->Data(), triangles->Data());
        // The bounds stay the whole overlay's, as the generator gave them.
        mesh->SetTrianglesImpl(-1, triangles, count, false);
    }
}

void FogOfWar::PaintOverlay(PE::Vector3 at)
{
    PE::Color* paint = colors->Data();
    const int32_t colorCount = colors->GetLength();
    // Starts from full fog each time, so ground that a revealer has left turns dark again.
    for (int32_t k = 0; k < colorCount; ++k)
        paint[k] = fogColor;
    const PE::Vector3* offsets = vertices->Data();
    // The shorter length bounds the loop, as both arrays are read at the same index.
    const int32_t count = vertices->GetLength() < colorCount ? vertices->GetLength() : colorCount;
    const float fogAlpha = fogColor.a;
    const int32_t revealerCount = revealers->get_Count();
    for (int32_t i = 0; i < revealerCount; ++i)
    {
        Ref<IFogRevealer> revealer = revealers->get_Item(i);
        if (!revealer->ClearsFog())
            continue;
        const PE::Vector3 p = revealer->GetPosition();
        // The same strict test as IsNear, but around the point passed in, not the object's own
        // position.
        if (!(std::fabs(p.x - at.x) < range && std::fabs(p.z - at.z) < range))
            continue;
        const float radius = revealer->GetRadius();
        const float clearTo = radius - fadeWidth;
        // Vertex positions relative to the revealer.
        const float baseX = at.x - p.x, baseY = at.y - p.y, baseZ = at.z - p.z;
        for (int32_t k = 0; k < count; ++k)
        {
            // A fully clear vertex cannot get any clearer, so further revealers skip it.
            if (!(paint[k].a > 0.0f))
                continue;
            const float dx = baseX + offsets[k].x;
            const float dz = baseZ + offsets[k].z;
            // A cheap square test before the root: a vertex outside it is at least the radius
            // away, where the fade has already reached full fog.
            if (!(std::fabs(dx) < radius && std::fabs(dz) < radius))
                continue;
            const float dy = baseY + offsets[k].y;
            const float t = (std::sqrt(dx * dx + dy * dy + dz * dz) - clearTo) / fadeWidth;
            // Alpha rises from 0 at clearTo to the fog's own at the radius. With radius 5,
            // fadeWidth 1 and fogAlpha 1, a vertex 4.25 away gets 0.25 and one 3 away gets 0.
            const float a = t < 0.0f ? 0.0f : (t > 1.0f ? fogAlpha : fogAlpha * t);
            // Keeps the lowest alpha, so overlapping circles do not darken each other and the
            // order of the revealers does not matter.
            if (a < paint[k].a)
                paint[k].a = a;
        }
    }
}
} // namespace Marrowtide

using Marrowtide::FogOfWar;
using Marrowtide::IFogRevealer;

PLIMO_DESCRIBE_INTERFACE(IFogRevealer, kMarrowtideImage, "", "IFogRevealer")
{
}

PLIMO_DESCRIBE(FogOfWar, kMarrowtideImage, "", "FogOfWar")
{
    d.Field("Moved", &FogOfWar::Moved)
        .Field("followTarget", &FogOfWar::followTarget, brenic::kFieldPublic)
        .Field("meshFilter", &FogOfWar::meshFilter, brenic::kFieldPublic)
        .Field("overlayRenderer", &FogOfWar::overlayRenderer, brenic::kFieldPublic)
        .Field("fogColor", &FogOfWar::fogColor, brenic::kFieldPublic)
        .Field("fadeWidth", &FogOfWar::fadeWidth, brenic::kFieldPublic)
        .Field("range", &FogOfWar::range, brenic::kFieldPublic)
        .Field("stepSize", &FogOfWar::stepSize, brenic::kFieldPublic)
        .Field("mesh", &FogOfWar::mesh)
        .Field("vertices", &FogOfWar::vertices)
        .Field("colors", &FogOfWar::colors)
        .Field("dirty", &FogOfWar::dirty)
        .Field("revealers", &FogOfWar::revealers)
        .Field("triangles", &FogOfWar::triangles)
        .Field("gridLines", &FogOfWar::gridLines)
        .Field("gridPerLine", &FogOfWar::gridPerLine);
    // This field and Moved are private; the class befriends its description so that they can be
    // named here.
    d.StaticField("instance", &FogOfWar::instance);
    d.Method("get_Instance", &FogOfWar::get_Instance);
    d.Method("add_Moved", &FogOfWar::add_Moved);
    d.Method("remove_Moved", &FogOfWar::remove_Moved);
    // The strings are the names a lookup such as FindMethod goes by, so renaming a method means
    // changing its string and the callers' strings together.
    d.Method("Register", &FogOfWar::Register);
    d.Method("Unregister", &FogOfWar::Unregister);
    d.Method("Notify", &FogOfWar::Notify);
    d.Method("OnMoved", &FogOfWar::OnMoved);
    d.Method("IsInsideAny", &FogOfWar::IsInsideAny);
    d.Method("AreAllRevealed", &FogOfWar::AreAllRevealed);
    d.Method("Start", &FogOfWar::Start);
    d.Method("Update", &FogOfWar::Update);
    d.Method("Refresh", &FogOfWar::Refresh);
    d.Method("PaintOverlay", &FogOfWar::PaintOverlay);
}
