#pragma once

#include "Game/Interface/UiElement.h"
#include "Game/Interface/UiTouch.h"
#include "Managed/PlimoEngine/Math/Geometry.h"
#include "Platform/Brenic/ClassLibrary/Action.h"

// A textured rectangle that reports finger movement over it as a fraction of its size; its owner
// scrolls the first two textures to a view window of a larger world (the third stays put).

namespace PlimoEngine
{
class Material;
class MeshFilter;
class Renderer;
class Texture;
} // namespace PlimoEngine

namespace Marrowtide
{
class UiDragPad : public UiElement, public IUiTouchReceiver
{
    PLIMO_CLASS(UiDragPad, UiElement)
public:
    using DragHandler = System::Action<brenic::Ref<UiDragPad>, PlimoEngine::Vector2>;

    // The pad's shader names them so.
    static const char* const kMainTextureName;
    static const char* const kSecondTextureName;
    static const char* const kThirdTextureName;

    void add_Dragged(brenic::Ref<DragHandler> handler);
    void remove_Dragged(brenic::Ref<DragHandler> handler);

    PlimoEngine::Rect GetRect();
    int32_t GetOrder() override { return UiElement::GetOrder(); }
    bool HitTest(PlimoEngine::Ray ray) override;
    bool HandleTouch(UiTouch touch) override;

    void BuildMesh();
    void SetView(float viewWidth, float viewHeight, float worldWidth, float worldHeight);
    void SetCentre(float x, float y);
    void SetSecondTexture(brenic::Ref<PlimoEngine::Texture> texture);
    void SetThirdTexture(brenic::Ref<PlimoEngine::Texture> texture);

    brenic::Ref<DragHandler> Dragged;
    brenic::Ref<PlimoEngine::Renderer> quadRenderer;
    brenic::Ref<PlimoEngine::MeshFilter> quadFilter;
    float width;
    float height;
    float uvRotation;
    PlimoEngine::Vector3 lastPoint;
    brenic::Ref<PlimoEngine::Material> material;
    float viewWidth;
    float viewHeight;
    float worldWidth;
    float worldHeight;
    bool dragging;

private:
    void Start();
    brenic::Ref<PlimoEngine::Material> EnsureMaterial();
};
} // namespace Marrowtide
