/*
 * Paints a sheet of animation frames into an image. Each pixel is mapped to a frame, a moment t
 * from 0 to 1 and a position from -1 to 1 within that frame, and one effect function turns these
 * into a colour with its own alpha. The effect functions keep no state between pixels; their
 * variation comes from the seed they are handed. The keys are read and the grid is checked against
 * the picture's size before the first pixel is written.
 */
#include "Tools/DataWriter/Generators/FlipbookGenerator.h"

#include "Tools/DataWriter/Generators/GeneratorReader.h"
#include "Tools/DataWriter/Generators/TextureGenerator.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
const double kFlipbookPi = 3.14159265358979323846;

// Callers must pass different edges, since equal ones divide by zero. The curve is flat at both
// ends: between 0.9 and 1, an x of 0.95 gives t 0.5 and the result 0.5. The effects use one minus
// this as a fall-off.
double SmoothStep(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Only alpha is clamped; r, g and b pass through as given, so callers keep them from 0 to 1.
ImageColour Rgba(double r, double g, double b, double a)
{
    return {{float(r), float(g), float(b), float(std::clamp(a, 0.0, 1.0))}};
}

// Noise that drifts with time; frames need not tile, so its period is wide.
double Turbulence(double x, double y, double t, uint64_t seed)
{
    // With x and y from -1 to 1 the coordinates stay between 12 and 20.5, positive and far from
    // the period of 1024, so no frame meets the wrap.
    return TilingFractalNoise(x * 3 + 16 + t * 1.5, y * 3 + 16 - t, 1024, 1024, 3, 0.5, seed);
}

// One moment t (0 to 1) of the effect at (x, y), both from -1 to 1 across the frame.
ImageColour Explosion(double x, double y, double t, uint64_t seed)
{
    const double r = std::hypot(x, y);
    // The noise makes the rim ragged. Where it is 0.5 the second factor is 1, and the radius grows
    // from 0.3 at the start to 0.85 at the end.
    const double edge = (0.3 + 0.55 * t) * (0.75 + 0.5 * Turbulence(x, y, t, seed));
    const double density = 1 - SmoothStep(edge * 0.7, edge, r);
    // Heat falls from the centre outwards and with time. The second factor reaches zero at t =
    // 6/7, after which the whole ball has the smoke colour.
    const double heat = std::clamp((1 - r / edge) * (1.2 - 1.4 * t), 0.0, 1.0);
    const ImageColour smoke = Rgba(0.22, 0.2, 0.18, 1), fire = Rgba(1, 0.45, 0.08, 1), core = Rgba(1, 0.95, 0.7, 1);
    // Two ramps joined at 0.5: heat 0.25 mixes smoke and fire by half, heat 0.75 mixes fire and
    // core by half.
    ImageColour colour = heat < 0.5 ? MixColours(smoke, fire, float(heat * 2)) : MixColours(fire, core, float(heat * 2 - 1));
    colour.rgba[3] = float(density * (1 - SmoothStep(0.6, 1, t)));
    return colour;
}

ImageColour MuzzleFlash(double x, double y, double t, uint64_t seed, int frame)
{
    const double r = std::hypot(x, y), angle = std::atan2(y, x);
    // The seed alone picks 5, 6 or 7 spikes, so the count holds for the whole sheet, while the
    // turn below also depends on the frame.
    const int spikes = 5 + int(seed % 3);
    const double turn = LatticeRandom(frame, 0, seed) * 2 * kFlipbookPi;
    // The absolute cosine of half the multiplied angle peaks once per spike and meets itself where
    // atan2 jumps from pi to -pi, for odd counts too. The sixth power narrows the peaks. The reach
    // never falls below 0.25 * 0.6 = 0.15, so the division by it is defined.
    const double reach = (0.25 + 0.65 * std::pow(std::fabs(std::cos(spikes * angle / 2 + turn)), 6)) * (1 - 0.4 * t);
    const double intensity = std::clamp(1 - r / reach, 0.0, 1.0);
    const ImageColour edge = Rgba(1, 0.55, 0.1, 1), core = Rgba(1, 1, 0.85, 1);
    ImageColour colour = MixColours(edge, core, float(intensity));
    // The square root lifts the faint outer part: intensity 0.25 still gets half the alpha.
    colour.rgba[3] = float(std::sqrt(intensity) * (1 - t));
    return colour;
}

ImageColour Smoke(double x, double y, double t, uint64_t seed)
{
    const double r = std::hypot(x, y), radius = 0.3 + 0.6 * t;
    const double puff = 1 - SmoothStep(radius * 0.4, radius, r);
    const double density = puff * (0.55 + 0.45 * Turbulence(x, y, t, seed));
    ImageColour colour = Rgba(0.55, 0.55, 0.56, 1);
    // Full strength lasts until t = 0.3, then the puff thins to nothing at t = 1 while its radius
    // goes on growing to 0.9.
    colour.rgba[3] = float(density * 0.85 * (1 - SmoothStep(0.3, 1, t)));
    return colour;
}

ImageColour Sparks(double x, double y, double t, uint64_t seed)
{
    double brightest = 0;
    for (int i = 0; i < 12; ++i)
    {
        // The frame is not part of these lookups, so a spark keeps its direction and speed through
        // the sheet and only t moves it.
        const double angle = LatticeRandom(i, 1, seed) * 2 * kFlipbookPi, speed = 0.5 + 0.5 * LatticeRandom(i, 2, seed);
        // At speed 1 the head runs from 0.15 to 0.95. The tail follows 0.3 behind but is held at
        // the centre, so young sparks are shorter.
        const double head = speed * (0.15 + 0.8 * t), tail = std::max(0.0, head - 0.3);
        const double dx = std::cos(angle), dy = std::sin(angle);
        const double along = x * dx + y * dy, across = std::fabs(-x * dy + y * dx);
        if (along < tail || along > head)
            continue;
        // Brightness rises from the tail to the head and falls off sideways between 0.01 and
        // 0.035. The tiny addend keeps the divisor above zero.
        const double glow = (1 - SmoothStep(0.01, 0.035, across)) * (along - tail) / (head - tail + 1e-9);
        brightest = std::max(brightest, glow);
    }
    ImageColour colour = MixColours(Rgba(1, 0.6, 0.15, 1), Rgba(1, 1, 0.8, 1), float(brightest));
    colour.rgba[3] = float(brightest * (1 - SmoothStep(0.7, 1, t)));
    return colour;
}
} // namespace

bool GenerateFlipbook(GeneratorReader& reader, GeneratedImage& image)
{
    // The order is tied to the case numbers of the switch below; a new effect needs its place in
    // both.
    static const char* const kEffects[] = {"explosion", "muzzleFlash", "smoke", "sparks", nullptr};
    int effect = 0;
    int64_t columns = 0, rows = 0, seedValue = 0;
    // Choice would quietly take the first effect for an absent key, so presence is tested before
    // it.
    if (!reader.Has("effect"))
        return reader.Fail("effect", "is required: explosion, muzzleFlash, smoke or sparks");
    if (!reader.Choice("effect", kEffects, 0, effect) || !reader.Integer("columns", 4, 1, 64, columns) ||
        !reader.Integer("rows", 4, 1, 64, rows) || !reader.Integer("seed", 1, 0, int64_t(1) << 53, seedValue))
        return false;
    bool upwards = false;
    if (!reader.Bool("upwards", false, upwards))
        return false;
    // A remainder would give pixels past the last column: width 10 with 4 columns makes frames 2
    // wide, and pixel 9 would land in column 4.
    if (image.width % columns != 0)
        return reader.Fail("columns", "must divide the texture's width (" + std::to_string(image.width) + ")");
    if (image.height % rows != 0)
        return reader.Fail("rows", "must divide the texture's height (" + std::to_string(image.height) + ")");
    const uint64_t seed = uint64_t(seedValue);
    const int frameWidth = image.width / int(columns), frameHeight = image.height / int(rows);
    const int frames = int(columns * rows);
    for (int py = 0; py < image.height; ++py)
        for (int px = 0; px < image.width; ++px)
        {
            const int column = px / frameWidth;
            const int row = upwards ? py / frameHeight : (image.height - 1 - py) / frameHeight;
            const int frame = row * int(columns) + column;
            // With 16 frames, frame 0 is t = 0 and frame 15 is t = 1. A single frame shows t = 0,
            // which also avoids dividing by zero.
            const double t = frames > 1 ? double(frame) / (frames - 1) : 0;
            // Half a pixel is added to sample at pixel centres, so a 64-pixel frame runs evenly
            // from -0.984 to 0.984.
            const double x = ((px % frameWidth) + 0.5) / frameWidth * 2 - 1;
            const double y = ((py % frameHeight) + 0.5) / frameHeight * 2 - 1;
            ImageColour colour;
            switch (effect)
            {
            case 0: colour = Explosion(x, y, t, seed); break;
            case 1: colour = MuzzleFlash(x, y, t, seed, frame); break;
            case 2: colour = Smoke(x, y, t, seed); break;
            default: colour = Sparks(x, y, t, seed); break;
            }
            // Nothing reaches the frame's edge, so neighbouring frames never bleed into each other.
            const double fade = 1 - SmoothStep(0.9, 1.0, std::max(std::fabs(x), std::fabs(y)));
            colour.rgba[3] *= float(fade);
            std::copy(colour.rgba, colour.rgba + 4, image.At(px, py));
        }
    return true;
}
