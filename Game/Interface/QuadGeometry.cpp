/*
 * Computes the arrays for a textured rectangle without creating a mesh. New makes a blank object
 * and CtorQuad fills it, with corners and texture coordinates in the same order so that one index
 * in the triangle list serves both. Translate can then shift the corners away from the origin.
 */
#include "Game/Interface/QuadGeometry.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/NewBlank.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
// Clockwise seen from the camera looking down +z: bottom left, top left, top right, bottom right.
constexpr int32_t kQuadTriangles[6] = {0, 1, 2, 0, 2, 3};
} // namespace

Ref<QuadGeometry> QuadGeometry::New(float height, float aspect, PE::Rect sourceRect)
{
    Ref<QuadGeometry> made = NewBlank<QuadGeometry>();
    made->CtorQuad(height, aspect, sourceRect);
    return made;
}

// Height 2 with aspect 0.5 gives width 1 and corners at x -0.5 and 0.5, y -1 and 1.
void QuadGeometry::CtorQuad(float height_, float aspect, PE::Rect sourceRect)
{
    width = height_ * aspect;
    height = height_;
    const float hw = width / 2.0f;
    const float hh = height / 2.0f;
    vertices = brenic::NewArrayOf<PE::Vector3>(4);
    (*vertices)[0] = PE::Vector3::New(-hw, -hh, 0);
    (*vertices)[1] = PE::Vector3::New(-hw, hh, 0);
    (*vertices)[2] = PE::Vector3::New(hw, hh, 0);
    (*vertices)[3] = PE::Vector3::New(hw, -hh, 0);
    // The cut is the aspect's share of the rectangle's width, with the remainder split evenly
    // between both sides. For x 0, width 1 and aspect 0.5, u is 0.5 and x0 is 0.25, so the cut
    // runs from 0.25 to 0.75.
    const float u = sourceRect.width * aspect;
    const float x0 = sourceRect.x + (sourceRect.width - u) / 2.0f;
    // The rectangle hangs down from y: a y of 1 and a height of 1 put the bottom at 0.
    const float bottom = sourceRect.y - sourceRect.height;
    uvs = brenic::NewArrayOf<PE::Vector2>(4);
    (*uvs)[0] = PE::Vector2{x0, bottom};
    (*uvs)[1] = PE::Vector2{x0, sourceRect.y};
    (*uvs)[2] = PE::Vector2{x0 + u, sourceRect.y};
    (*uvs)[3] = PE::Vector2{x0 + u, bottom};
    triangles = brenic::NewArrayOf<int32_t>(6);
    for (int32_t i = 0; i < 6; ++i)
        (*triangles)[i] = kQuadTriangles[i];
}

// Changes the stored corners in place, so repeated calls add up; width, height and texture
// coordinates stay as they were.
void QuadGeometry::Translate(PE::Vector3 offset)
{
    for (int32_t i = 0; i < vertices->GetLength(); ++i)
        (*vertices)[i] = PE::Vector3::op_Addition((*vertices)[i], offset);
}
} // namespace Marrowtide

using Marrowtide::QuadGeometry;
PLIMO_DESCRIBE(QuadGeometry, kMarrowtideImage, "", "QuadGeometry")
{
    d.Field("vertices", &QuadGeometry::vertices)
        .Field("uvs", &QuadGeometry::uvs)
        .Field("triangles", &QuadGeometry::triangles)
        .Field("width", &QuadGeometry::width)
        .Field("height", &QuadGeometry::height);
    d.Method("Translate", &QuadGeometry::Translate);
    d.Method("get_Width", &QuadGeometry::get_Width);
    d.Method("get_Height", &QuadGeometry::get_Height);
}
