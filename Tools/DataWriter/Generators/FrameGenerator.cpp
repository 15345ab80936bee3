/*
 * Paints a bordered panel picture, smoothing its edges by averaging sixteen samples in each pixel.
 * A sample is classed by its distance from the picture's edges as fill, border, outline or clear.
 * The sums are weighted by alpha and divided back when the pixel is stored. All keys and the size
 * are checked before any pixel is written.
 */
#include "Tools/DataWriter/Generators/FrameGenerator.h"

#include "Tools/DataWriter/Generators/GeneratorReader.h"
#include "Tools/DataWriter/Generators/TextureGenerator.h"

#include <algorithm>
#include <cmath>

bool GenerateFrame(GeneratorReader& reader, GeneratedImage& image)
{
    ImageColour border, fill, outline;
    double outlineWidth = 0, corner = 0, shade = 0;
    if (!ReadImageColour(reader, "border", "4a3a2aff", border) || !ReadImageColour(reader, "fill", "00000000", fill) ||
        !ReadImageColour(reader, "outline", "1a120cff", outline) ||
        !reader.Number("outlineWidth", 0.15, 0, 1, outlineWidth) || !reader.Number("corner", 0.5, 0, 1, corner) ||
        !reader.Number("shade", 0.15, 0, 1, shade))
        return false;
    if (image.width % 3 != 0 || image.height % 3 != 0)
        return reader.FailHere("needs a width and height that are multiples of 3, so the thirds the panel meshes "
                               "cut fall on pixel edges (it is " +
                               std::to_string(image.width) + " x " + std::to_string(image.height) + ")");
    const double thirdX = image.width / 3.0, thirdY = image.height / 3.0;
    const int samples = 4;
    for (int py = 0; py < image.height; ++py)
        for (int px = 0; px < image.width; ++px)
        {
            float sum[4] = {0, 0, 0, 0};
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx)
                {
                    // The four sample positions along each axis are 0.125, 0.375, 0.625 and 0.875
                    // of a pixel, so none falls on a pixel's edge.
                    const double x = px + (sx + 0.5) / samples, y = py + (sy + 0.5) / samples;
                    // Distances from the outer edges, in border widths: below 1 is the border.
                    const double left = x / thirdX, right = (image.width - x) / thirdX;
                    const double bottom = y / thirdY, top = (image.height - y) / thirdY;
                    const double dx = std::min(left, right), dy = std::min(bottom, top);
                    ImageColour colour = fill;
                    if (dx < 1 || dy < 1)
                    {
                        double edge = std::min(dx, dy);
                        // The rounding is a quarter circle of radius "corner" whose centre lies
                        // that far in from both edges. With corner 0.5, a sample at 0.1 and 0.1 is
                        // 0.566 from the centre and is clear; at 0.2 and 0.2 it is 0.424 away,
                        // leaving 0.076 to the curve.
                        if (corner > 0 && dx < corner && dy < corner)
                        {
                            const double away = corner - std::hypot(corner - dx, corner - dy);
                            if (away < 0)
                                continue; // outside the rounded corner: clear
                            // Taking the curve's distance where it is nearer makes the outline
                            // follow the rounding instead of the square corner.
                            edge = std::min(edge, away);
                        }
                        colour = border;
                        // The nearest side decides, so light and dark meet on a diagonal at the
                        // top right and bottom left corners. A tie counts as dark.
                        const bool lit = std::min(left, top) < std::min(right, bottom);
                        for (int c = 0; c < 3; ++c)
                            colour.rgba[c] = std::clamp(colour.rgba[c] * float(lit ? 1 + shade : 1 - shade), 0.0f, 1.0f);
                        // The outline replaces the colour after shading, so it looks the same on
                        // all four sides.
                        if (edge < outlineWidth)
                            colour = outline;
                    }
                    // Premultiplied while summing, so clear samples do not darken the edge.
                    for (int c = 0; c < 3; ++c)
                        sum[c] += colour.rgba[c] * colour.rgba[3];
                    sum[3] += colour.rgba[3];
                }
            float* pixel = image.At(px, py);
            const float count = float(samples * samples);
            pixel[3] = sum[3] / count;
            // Dividing by the alpha sum, not by 16, undoes the weighting: 4 opaque border samples
            // and 12 clear ones give alpha 0.25 with the full border colour. A fully clear pixel
            // is set to black rather than dividing zero by zero.
            for (int c = 0; c < 3; ++c)
                pixel[c] = sum[3] > 0 ? sum[c] / sum[3] : 0;
        }
    return true;
}
