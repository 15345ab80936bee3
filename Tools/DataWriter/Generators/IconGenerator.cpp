/*
 * Draws an icon by testing sample points of each pixel against a list of shapes read from JSON.
 * GenerateIcon reads the background and then all the shapes through ReadShape before it writes a
 * pixel, so a bad description leaves the picture as it was. For each pixel it then lays down the
 * background and asks Covers, shape by shape in list order, how many samples lie inside. The share
 * that does becomes the strength with which the shape's colour is blended over what is there.
 */
#include "Tools/DataWriter/Generators/IconGenerator.h"

#include "Tools/DataWriter/Generators/GeneratorReader.h"
#include "Tools/DataWriter/Generators/TextureGenerator.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// One shape in the 0 to 1 coordinates of the description. The order of Kind must match the names
// in ReadShape's kShapes, since the chosen name's index is stored in kind and switched on.
struct IconShape
{
    enum Kind
    {
        kCircle,
        kRect,
        kPath,
    };
    int kind = kCircle;
    double centre[2] = {0.5, 0.5}, radius = 0, low[2] = {0, 0}, high[2] = {1, 1}, stroke = 0;
    bool closed = true;
    std::vector<double> points;
    ImageColour colour;
};

double SegmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay, length = dx * dx + dy * dy;
    // A segment of no length gives t = 0, so the distance is to its one point and nothing is
    // divided by zero.
    const double t = length > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / length, 0.0, 1.0) : 0;
    return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

// Signed distance to the shape's outline, negative inside; for a path, its distance to the line.
bool Covers(const IconShape& shape, double x, double y)
{
    double distance = 0;
    switch (shape.kind)
    {
    case IconShape::kCircle: distance = std::hypot(x - shape.centre[0], y - shape.centre[1]) - shape.radius; break;
    case IconShape::kRect:
    {
        // The rectangle is shrunk by the corner radius and the distance to that core is then
        // reduced by it. From 0.2 to 0.8 with radius 0.05, the point (0.79, 0.79) has qx = qy =
        // 0.04, so its distance is 0.057 - 0.05, just above 0: the rounded corner leaves it out.
        const double cx = (shape.low[0] + shape.high[0]) / 2, cy = (shape.low[1] + shape.high[1]) / 2;
        const double qx = std::fabs(x - cx) - ((shape.high[0] - shape.low[0]) / 2 - shape.radius);
        const double qy = std::fabs(y - cy) - ((shape.high[1] - shape.low[1]) / 2 - shape.radius);
        distance = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - shape.radius;
        break;
    }
    default:
    {
        const size_t count = shape.points.size() / 2;
        double nearest = 1e9;
        bool inside = false;
        for (size_t i = 0; i < count; ++i)
        {
            if (!shape.closed && i + 1 == count)
                break;
            const size_t j = (i + 1) % count;
            const double ax = shape.points[i * 2], ay = shape.points[i * 2 + 1], bx = shape.points[j * 2],
                         by = shape.points[j * 2 + 1];
            nearest = std::min(nearest, SegmentDistance(x, y, ax, ay, bx, by));
            // An edge counts only if its ends lie on different sides of y, which keeps by - ay
            // from being 0 and counts a corner lying exactly at y once where the path passes
            // through it.
            if ((ay > y) != (by > y) && x < ax + (y - ay) * (bx - ax) / (by - ay))
                inside = !inside;
        }
        // A stroked path is only its line, even when closed; its ends and joints come out round
        // because the distance is to the nearest point.
        if (shape.stroke > 0 || !shape.closed)
            return nearest <= shape.stroke / 2;
        return inside;
    }
    }
    // The stroke straddles the outline: a circle of radius 0.4 with stroke 0.1 covers distances
    // from 0.35 to 0.45.
    return shape.stroke > 0 ? std::fabs(distance) <= shape.stroke / 2 : distance <= 0;
}

bool ReadShape(GeneratorReader& reader, IconShape& shape)
{
    static const char* const kShapes[] = {"circle", "rect", "path", nullptr};
    if (!reader.Valid())
        return false;
    if (!reader.Has("shape"))
        return reader.Fail("shape", "is required: circle, rect or path");
    const double middle[2] = {0.5, 0.5}, zero[2] = {0, 0}, one[2] = {1, 1};
    if (!reader.Choice("shape", kShapes, 0, shape.kind) || !ReadImageColour(reader, "color", "ffffffff", shape.colour) ||
        !reader.Number("stroke", 0, 0, 1, shape.stroke))
        return false;
    switch (shape.kind)
    {
    case IconShape::kCircle:
        return reader.Numbers("center", 2, middle, -10, 10, shape.centre) &&
               reader.NumberAbove("radius", 0.4, 0, 10, shape.radius);
    case IconShape::kRect:
        if (!reader.Numbers("min", 2, zero, -10, 10, shape.low) || !reader.Numbers("max", 2, one, -10, 10, shape.high) ||
            !reader.Number("radius", 0, 0, 10, shape.radius))
            return false;
        if (shape.high[0] <= shape.low[0] || shape.high[1] <= shape.low[1])
            return reader.Fail("max", "must lie right of and below \"min\"");
        // A larger radius would make the core in Covers negative in size.
        if (shape.radius * 2 > std::min(shape.high[0] - shape.low[0], shape.high[1] - shape.low[1]))
            return reader.Fail("radius", "must be at most half the rectangle's shorter side");
        return true;
    default:
    {
        const rapidjson::Value* points = nullptr;
        if (!reader.List("points", points) || !reader.Bool("closed", true, shape.closed))
            return false;
        for (const rapidjson::Value& point : points->GetArray())
        {
            if (!point.IsArray() || point.Size() != 2 || !point[0].IsNumber() || !point[1].IsNumber())
                return reader.Fail("points", "must be a list of [x, y] pairs");
            shape.points.push_back(point[0].GetDouble());
            shape.points.push_back(point[1].GetDouble());
        }
        if (shape.points.size() < 4)
            return reader.Fail("points", "needs at least 2 points");
        if (!shape.closed && shape.stroke <= 0)
            return reader.Fail("stroke", "must be above 0 for an open path, which is a line");
        return true;
    }
    }
}
} // namespace

bool GenerateIcon(GeneratorReader& reader, GeneratedImage& image)
{
    ImageColour background;
    const rapidjson::Value* list = nullptr;
    if (!ReadImageColour(reader, "background", "00000000", background) || !reader.List("shapes", list))
        return false;
    std::vector<IconShape> shapes(list->Size());
    for (rapidjson::SizeType i = 0; i < list->Size(); ++i)
    {
        GeneratorReader shape((*list)[i], reader.Path("shapes") + "[" + std::to_string(i) + "]", reader.Error());
        if (!ReadShape(shape, shapes[i]) || !shape.Finish())
            return false;
    }
    const int samples = 4;
    for (int py = 0; py < image.height; ++py)
        for (int px = 0; px < image.width; ++px)
        {
            float* pixel = image.At(px, py);
            std::copy(background.rgba, background.rgba + 4, pixel);
            for (const IconShape& shape : shapes)
            {
                int covered = 0;
                for (int sy = 0; sy < samples; ++sy)
                    for (int sx = 0; sx < samples; ++sx)
                    {
                        // Samples sit at the middles of a 4 x 4 grid, at 0.125, 0.375, 0.625 and
                        // 0.875 of the pixel. Dividing x by the width and y by the height
                        // stretches shapes with the picture, so a circle is round only in a square
                        // one.
                        const double x = (px + (sx + 0.5) / samples) / image.width;
                        // Rows are stored bottom first; shapes are placed from the top.
                        const double y = 1 - (py + (sy + 0.5) / samples) / image.height;
                        covered += Covers(shape, x, y) ? 1 : 0;
                    }
                // With 4 of the 16 samples covered the colour goes on at a strength of 0.25.
                if (covered > 0)
                    BlendOver(pixel, shape.colour, float(covered) / float(samples * samples));
            }
        }
    return true;
}
