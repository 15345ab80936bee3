/*
 * Reports drags over a rectangle as fractions of its size and shows a movable window onto larger
 * textures on its quad. Touches only raise Dragged; they do not scroll the picture, which moves
 * when SetCentre is called. SetView must come before SetCentre, since the offset is worked out
 * from the view and world sizes it stores. The material is fetched on first need and shared by all
 * the texture setters.
 */
#include "Game/Interface/UiDragPad.h"

#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/SliceMeshFactory.h"
#include "Game/Interface/UiTouchPanel.h"
#include "Managed/PlimoEngine/Math/QuaternionAndMatrix.h"
#include "Managed/PlimoEngine/Rendering/Material.h"
#include "Managed/PlimoEngine/Rendering/Mesh.h"
#include "Managed/PlimoEngine/Rendering/Renderer.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
const char* const UiDragPad::kMainTextureName = "_MainTex";
const char* const UiDragPad::kSecondTextureName = "_SecondTex";
const char* const UiDragPad::kThirdTextureName = "_ThirdTex";

void UiDragPad::add_Dragged(Ref<DragHandler> handler)
{
    AddHandler(Dragged, handler);
}

void UiDragPad::remove_Dragged(Ref<DragHandler> handler)
{
    RemoveHandler(Dragged, handler);
}

PE::Rect UiDragPad::GetRect()
{
    const PE::Vector3 at = GetPosition();
    return PE::Rect::New(at.x - width / 2.0f, at.y - height / 2.0f, width, height);
}

bool UiDragPad::HitTest(PE::Ray ray)
{
    if (!IsShown())
        return false;
    const PE::Vector3 origin = ray.get_origin();
    return UiRectContains(GetRect(), origin.x, origin.y);
}

bool UiDragPad::HandleTouch(UiTouch touch)
{
    const PE::Vector3 origin = touch.ray.get_origin();
    switch (touch.phase)
    {
    case UiTouch::kBegan:
        // A touch that begins only sets the reference point; the first event comes with the first
        // move.
        dragging = true;
        lastPoint = origin;
        break;
    case UiTouch::kMoved:
        if (dragging)
        {
            // Each event carries the step since the previous move, not since the start. On a pad
            // 200 wide, a move of 10 to the right gives 0.05, so width and height must not be
            // zero.
            const PE::Vector3 d = PE::Vector3::op_Subtraction(origin, lastPoint);
            // Updated before the event is raised, so the next step starts here whatever the
            // handlers do.
            lastPoint = origin;
            RaiseEvent(Dragged, Ref<UiDragPad>(this), PE::Vector2::New(d.x / width, d.y / height));
        }
        break;
    case UiTouch::kEnded:
    // Both phases just stop the drag; a last change of position that came with the end is not
    // reported.
    case UiTouch::kCancelled:
        dragging = false;
        break;
    default:
        break;
    }
    return true;
}

void UiDragPad::Start()
{
    EnsureMaterial();
    BuildMesh();
}

Ref<PE::Material> UiDragPad::EnsureMaterial()
{
    // Fetched here rather than only in Start, so the view and texture setters also work when
    // called earlier. Without a renderer the result stays null and those setters leave the picture
    // alone.
    if (!PE::Object::op_Implicit(material) && PE::Object::op_Implicit(quadRenderer))
        material = quadRenderer->get_material();
    return material;
}

void UiDragPad::BuildMesh()
{
    Ref<PE::Mesh> mesh = SliceMeshFactory::CreateQuad(PE::Vector2::New(width, height),
                                                      PE::Vector4::New(0.0f, 0.0f, 1.0f, 1.0f));
    Ref<brenic::Array<PE::Vector2>> uv = mesh->get_uv();
    // The second set keeps the unturned coordinates, so it has to be taken before the first set is
    // replaced below.
    mesh->set_uv2(uv);
    const PE::Quaternion turn = PE::Quaternion::Euler(0.0f, 0.0f, uvRotation);
    const PE::Vector3 centre = PE::Vector3::New(0.5f, 0.5f, 0.0f);
    Ref<brenic::Array<PE::Vector2>> turned = brenic::NewArrayOf<PE::Vector2>(uv->GetLength());
    for (int32_t i = 0; i < uv->GetLength(); ++i)
    {
        const PE::Vector3 p = PE::Vector3::New((*uv)[i].x, (*uv)[i].y, 0.0f);
        // Subtracting the centre, turning and adding it back makes (0.5, 0.5) the fixed point;
        // turning about (0, 0) would swing the coordinates out of the unit square. A quarter turn
        // carries each corner onto a neighbouring one.
        const PE::Vector3 q = PE::Vector3::op_Addition(
            centre, PE::Quaternion::op_Multiply(turn, PE::Vector3::op_Subtraction(p, centre)));
        (*turned)[i] = PE::Vector2::New(q.x, q.y);
    }
    mesh->set_uv(turned);
    // Without a filter the mesh is built but attached to nothing.
    if (PE::Object::op_Implicit(quadFilter))
        quadFilter->set_mesh(mesh);
}

void UiDragPad::SetView(float viewWidth_, float viewHeight_, float worldWidth_, float worldHeight_)
{
    // The sizes are kept even when there is no material yet, because SetCentre needs them later.
    // Setting them does not by itself scale a material that turns up afterwards.
    viewWidth = viewWidth_;
    viewHeight = viewHeight_;
    worldWidth = worldWidth_;
    worldHeight = worldHeight_;
    Ref<PE::Material> target = EnsureMaterial();
    if (!PE::Object::op_Implicit(target))
        return;
    // The scale is the share of the world in view: 200 of 1000 gives 0.2, a fifth of the texture.
    // Both world sizes must be nonzero.
    const PE::Vector2 scale = PE::Vector2::New(viewWidth / worldWidth, viewHeight / worldHeight);
    target->SetTextureScale(brenic::Strings::FromUtf8(kMainTextureName), scale);
    target->SetTextureScale(brenic::Strings::FromUtf8(kSecondTextureName), scale);
}

void UiDragPad::SetCentre(float x, float y)
{
    Ref<PE::Material> target = EnsureMaterial();
    if (!PE::Object::op_Implicit(target))
        return;
    // The offset is the view's lower corner as a share of the world, not its centre. With x 500, a
    // view 200 wide and a world of 1000 it is 0.4, and the scale of 0.2 takes the window to 0.6.
    // Nothing clamps it, so a centre near the edge gives an offset below 0 or a window past 1.
    const PE::Vector2 offset =
        PE::Vector2::New((x - viewWidth / 2.0f) / worldWidth, (y - viewHeight / 2.0f) / worldHeight);
    target->SetTextureOffset(brenic::Strings::FromUtf8(kMainTextureName), offset);
    target->SetTextureOffset(brenic::Strings::FromUtf8(kSecondTextureName), offset);
}

void UiDragPad::SetSecondTexture(Ref<PE::Texture> texture)
{
    // EnsureMaterial fills the material field, which is why the field can be used directly
    // afterwards.
    if (PE::Object::op_Implicit(EnsureMaterial()))
        material->SetTexture(brenic::Strings::FromUtf8(kSecondTextureName), texture);
}

void UiDragPad::SetThirdTexture(Ref<PE::Texture> texture)
{
    // SetView and SetCentre leave this texture's scale and offset alone, unlike those of the main
    // and second ones.
    if (PE::Object::op_Implicit(EnsureMaterial()))
        material->SetTexture(brenic::Strings::FromUtf8(kThirdTextureName), texture);
}
} // namespace Marrowtide

using Marrowtide::UiDragPad;
PLIMO_DESCRIBE(UiDragPad, kMarrowtideImage, "", "UiDragPad")
{
    d.Implements<Marrowtide::IUiTouchReceiver>();
    d.Field("Dragged", &UiDragPad::Dragged)
        .Field("quadRenderer", &UiDragPad::quadRenderer, brenic::kFieldPublic)
        .Field("quadFilter", &UiDragPad::quadFilter, brenic::kFieldPublic)
        .Field("width", &UiDragPad::width, brenic::kFieldPublic)
        .Field("height", &UiDragPad::height, brenic::kFieldPublic)
        .Field("uvRotation", &UiDragPad::uvRotation, brenic::kFieldPublic)
        .Field("lastPoint", &UiDragPad::lastPoint)
        .Field("material", &UiDragPad::material)
        .Field("viewWidth", &UiDragPad::viewWidth)
        .Field("viewHeight", &UiDragPad::viewHeight)
        .Field("worldWidth", &UiDragPad::worldWidth)
        .Field("worldHeight", &UiDragPad::worldHeight)
        .Field("dragging", &UiDragPad::dragging);
    d.Method("add_Dragged", &UiDragPad::add_Dragged);
    d.Method("remove_Dragged", &UiDragPad::remove_Dragged);
    d.Method("GetRect", &UiDragPad::GetRect);
    d.Method("HitTest", &UiDragPad::HitTest);
    d.Method("HandleTouch", &UiDragPad::HandleTouch);
    d.Method("BuildMesh", &UiDragPad::BuildMesh);
    d.Method("SetView", &UiDragPad::SetView);
    d.Method("SetCentre", &UiDragPad::SetCentre);
    d.Method("SetSecondTexture", &UiDragPad::SetSecondTexture);
    d.Method("SetThirdTexture", &UiDragPad::SetThirdTexture);
}
