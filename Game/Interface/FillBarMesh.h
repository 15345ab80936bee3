#pragma once

#include "Game/Interface/PanelMesh.h"

// A quad showing a fraction of its full width, growing from a left edge that never moves, with the
// texture rectangle cut to match; and FillBar, which holds a value and drives the bar on its object.
// The bar reads the mesh's arrays once and writes the same arrays back on every change, so that a bar
// updated every frame fetches nothing new from the engine.

namespace Marrowtide
{
class FillBarMesh : public PanelMesh
{
    PLIMO_CLASS(FillBarMesh, PanelMesh)
public:
    static constexpr int32_t kRightAnchor = 1;

    void Ctor();

    PlimoEngine::Rect get_UvRect() override { return uvRect; }
    // The full rectangle and the full width show until SetFill runs again.
    void set_UvRect(PlimoEngine::Rect value) override;
    PlimoEngine::Vector2 get_Size() override { return size; }
    void set_Size(PlimoEngine::Vector2 value) override;
    void SetFill(float f);
    void Rebuild() override;

    PlimoEngine::Rect uvRect;
    PlimoEngine::Vector2 size;
    float fill;
    // kRightAnchor: the visible part of the texture is the right-hand part of the rectangle.
    int32_t textureAnchor;

private:
    // Neither stores its value.
    void ApplyUvRect(PlimoEngine::Rect r);
    void ApplyVertices(float width, float height);

    brenic::Ref<brenic::Array<PlimoEngine::Vector2>> uvCache;
    brenic::Ref<brenic::Array<PlimoEngine::Vector3>> vertexCache;

    friend struct brenic::Describe<FillBarMesh>;
};

class FillBar : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(FillBar, PlimoEngine::MonoBehaviour)
public:
    void Ctor();

    brenic::Ref<FillBarMesh> get_Bar();
    float get_Value() { return value; }
    // Stored as given; the bar shows it clamped to 0..1.
    void set_Value(float v);
    float get_Alpha();
    void set_Alpha(float v);

    float value;

private:
    brenic::Ref<FillBarMesh> bar;

    friend struct brenic::Describe<FillBar>;
};
} // namespace Marrowtide
