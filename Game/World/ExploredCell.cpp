/*
 * Holds a cell's pixel rectangle and makes the alpha brush that paints it. BuildBrush fills an
 * array row by row for a given size and border, and AddAlpha lays such an array over pixels of the
 * same layout, so that overlapping borders add up.
 */
#include "Game/World/ExploredCell.h"

#include "Game/Core/MarrowtideImage.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"

#include <cmath>

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
// Clamping t keeps distances past the edge at the end value: Fade(1, 0, 1.4) is 0, not -0.4.
float Fade(float from, float to, float t)
{
    return from + (to - from) * PE::Mathf::Clamp01(t);
}
} // namespace

void ExploredCell::SetPixelRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t border_)
{
    pixelX = x;
    pixelY = y;
    pixelWidth = width;
    pixelHeight = height;
    border = border_;
}

ExploredCell::ColorArray ExploredCell::BuildBrush(int32_t w, int32_t h, int32_t c)
{
    const int32_t width = w > 0 ? w : 0;
    const int32_t height = h > 0 ? h : 0;
    ColorArray brush = brenic::NewArrayOf<PE::Color>(width * height);
    PE::Color* out = brush->Data();
    // Used as a divisor only in the fade branches. A c of 0 or less enters none of them, so the
    // brush is solid.
    const float edge = static_cast<float>(c);
    for (int32_t j = 0; j < height; ++j)
    {
        const float fj = static_cast<float>(j);
        const bool low = j < c;
        const bool high = j > h - c;
        // Distances into the lower and upper fades.
        const float below = edge - fj;
        // With h 10 and c 3, rows 8 and 9 get about 0.67 and 0.33 and row 7 is opaque, while rows
        // 0 to 2 get 0, 0.33 and 0.67.
        const float above = fj - static_cast<float>(h - c);
        for (int32_t i = 0; i < width; ++i)
        {
            const float fi = static_cast<float>(i);
            float a;
            if (i < c)
            {
                // Corners fade by distance from the inner corner. With c 4, pixel (3, 3) lies 1.41
                // away and gets about 0.65, and pixel (0, 0) lies 5.66 away and gets 0.
                const float left = edge - fi;
                if (low)
                    a = Fade(1, 0, std::sqrt(left * left + below * below) / edge);
                else if (high)
                    a = Fade(1, 0, std::sqrt(left * left + above * above) / edge);
                else
                    a = Fade(0, 1, fi / edge);
            }
            else if (i > w - c)
            {
                const float u = fi - static_cast<float>(w - c);
                if (low)
                    a = Fade(1, 0, std::sqrt(u * u + below * below) / edge);
                else if (high)
                    a = Fade(1, 0, std::sqrt(u * u + above * above) / edge);
                else
                    a = Fade(1, 0, u / edge);
            }
            else if (low)
                a = Fade(0, 1, fj / edge);
            else if (high)
                a = Fade(1, 0, above / edge);
            else
                a = 1.0f;
            // The colour is a filler, since AddAlpha reads nothing but the alpha.
            out[i + j * width] = PE::Color::New(0, 0, 0, a);
        }
    }
    return brush;
}

void ExploredCell::AddAlpha(ColorArray pixels, ColorArray brush)
{
    // The shorter array sets the limit, so surplus pixels stay as they were.
    const int32_t count = pixels->GetLength() < brush->GetLength() ? pixels->GetLength() : brush->GetLength();
    PE::Color* to = pixels->Data();
    const PE::Color* from = brush->Data();
    for (int32_t k = 0; k < count; ++k)
        to[k].a = PE::Mathf::Clamp01(to[k].a + from[k].a);
}
} // namespace Marrowtide

using Marrowtide::ExploredCell;
PLIMO_DESCRIBE(ExploredCell, kMarrowtideImage, "", "ExploredCell")
{
    d.Field("index", &ExploredCell::index, brenic::kFieldPublic)
        .Field("center", &ExploredCell::center, brenic::kFieldPublic)
        .Field("explored", &ExploredCell::explored, brenic::kFieldPublic)
        .Field("pixelX", &ExploredCell::pixelX, brenic::kFieldPublic)
        .Field("pixelY", &ExploredCell::pixelY, brenic::kFieldPublic)
        .Field("pixelWidth", &ExploredCell::pixelWidth, brenic::kFieldPublic)
        .Field("pixelHeight", &ExploredCell::pixelHeight, brenic::kFieldPublic)
        .Field("border", &ExploredCell::border, brenic::kFieldPublic);
    d.Method("SetPixelRect", &ExploredCell::SetPixelRect);
    d.Method("BuildBrush", &ExploredCell::BuildBrush);
    d.Method("AddAlpha", &ExploredCell::AddAlpha);
}
