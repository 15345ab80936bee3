/*
 * Turns a JSON description into a picture of a given size. GenerateImage enters
 * GenerateNestedImage at depth 0, which checks the kind, clears the image and hands it with the
 * reader to the maker of that kind. The pattern makers read their settings first and then colour
 * each pixel through a lambda given to ShadeEach; layers and normal maps call GenerateNestedImage
 * again for the pictures they are built from. A false return ends the whole chain, and the nested
 * readers share one error string. Random patterns keep no state: a value is hashed from its
 * lattice point and seed, so the order of pixels does not matter.
 */
#include "Tools/DataWriter/Generators/TextureGenerator.h"

#include "Runtime/Textures/ImageDecoding/PngDecoder.h"
#include "Tools/DataWriter/FontBuilder.h"
#include "Tools/DataWriter/Generators/FlipbookGenerator.h"
#include "Tools/DataWriter/Generators/FrameGenerator.h"
#include "Tools/DataWriter/Generators/GeneratorReader.h"
#include "Tools/DataWriter/Generators/GridFontGenerator.h"
#include "Tools/DataWriter/Generators/IconGenerator.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <utility>

// Leaves every pixel transparent black, whatever the image held before; GenerateLayers relies on
// that as the clear ground for its first layer. The sizes are widened before they are multiplied,
// so the product is not computed in int.
void GeneratedImage::Resize(int w, int h)
{
    width = w;
    height = h;
    pixels.assign(size_t(w) * size_t(h) * 4, 0.0f);
}

std::vector<uint8_t> GeneratedImage::Bytes() const
{
    std::vector<uint8_t> bytes(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i)
        bytes[i] = uint8_t(std::lround(std::clamp(pixels[i], 0.0f, 1.0f) * 255.0f));
    return bytes;
}

// The fallback goes through the same parser as a described colour, but its result is not checked,
// so callers must pass well-formed colour text. On failure colour keeps its old value.
bool ReadImageColour(GeneratorReader& reader, const char* key, const char* fallback, ImageColour& colour)
{
    uint8_t bytes[4] = {255, 255, 255, 255}, fallbackBytes[4] = {255, 255, 255, 255};
    // StringRef points at the caller's text without copying it, which is enough because the value
    // lives only for this call.
    rapidjson::Value text(rapidjson::StringRef(fallback));
    ParseGeneratorColour(text, fallbackBytes);
    if (!reader.Colour(key, fallbackBytes, bytes))
        return false;
    for (int c = 0; c < 4; ++c)
        colour.rgba[c] = bytes[c] / 255.0f;
    return true;
}

// Alpha is mixed like the other channels. t is not clamped: 0 gives a, 1 gives b, and values
// outside that range run past them, so callers keep t within 0 to 1.
ImageColour MixColours(const ImageColour& a, const ImageColour& b, float t)
{
    ImageColour mixed;
    for (int c = 0; c < 4; ++c)
        mixed.rgba[c] = a.rgba[c] + (b.rgba[c] - a.rgba[c]) * t;
    return mixed;
}

// Colours are stored without their alpha multiplied in, so the weighted sum is divided by the
// resulting alpha. White at coverage 0.5 over opaque black: a = 0.5, out = 0.5 + 1 * 0.5 = 1, and
// each channel becomes 0.5.
void BlendOver(float* destination, const ImageColour& source, float coverage)
{
    const float a = source.rgba[3] * coverage;
    // With both sides fully transparent out is 0; returning then avoids a division by zero and
    // leaves the destination as it was.
    const float out = a + destination[3] * (1 - a);
    if (out <= 0)
        return;
    for (int c = 0; c < 3; ++c)
        destination[c] = (source.rgba[c] * a + destination[c] * destination[3] * (1 - a)) / out;
    // Written last because the loop above still needs the old alpha.
    destination[3] = out;
}

// Hashes x into the seed and then y into that result, so (1, 2) and (2, 1) are different points.
// The top 24 bits are kept because a float holds any 24-bit integer exactly: the result can be 0
// but stays below 1.
float LatticeRandom(int64_t x, int64_t y, uint64_t seed)
{
    return float(HashGeneratorSeed(HashGeneratorSeed(seed, uint64_t(x)), uint64_t(y)) >> 40) / float(1 << 24);
}

namespace
{
// The remainder in C++ takes the sign of the value, so a negative one is lifted by a period:
// Wrap(-1, 4) has remainder -1 and gives 3. The period must be above zero.
int64_t Wrap(int64_t value, int64_t period)
{
    const int64_t r = value % period;
    return r < 0 ? r + period : r;
}

// Eases from 0 at t = 0 to 1 at t = 1 with slope and curvature zero at both ends, so neighbouring
// lattice cells join without visible creases. Fade(0.5) is 0.125 * (0.5 * -12 + 10) = 0.5.
double Fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }
} // namespace

// Blends the random values of the four lattice points around (x, y), first along x and then along
// y. With periodX 4, x = 3.5 lies between points 3 and 4, and point 4 wraps to 0, so the right
// edge runs into the left one.
float TilingValueNoise(double x, double y, int periodX, int periodY, uint64_t seed)
{
    // floor rather than a cast, which would round negative coordinates towards zero and break the
    // fractions below.
    const double fx = std::floor(x), fy = std::floor(y);
    const int64_t ix = int64_t(fx), iy = int64_t(fy);
    const double tx = Fade(x - fx), ty = Fade(y - fy);
    auto at = [&](int64_t dx, int64_t dy) {
        return double(LatticeRandom(Wrap(ix + dx, periodX), Wrap(iy + dy, periodY), seed));
    };
    const double bottom = at(0, 0) + (at(1, 0) - at(0, 0)) * tx, top = at(0, 1) + (at(1, 1) - at(0, 1)) * tx;
    return float(bottom + (top - bottom) * ty);
}

float TilingFractalNoise(double x, double y, int periodX, int periodY, int octaves, double persistence,
                         uint64_t seed)
{
    double sum = 0, weight = 0, amplitude = 1;
    for (int o = 0; o < octaves; ++o)
    {
        // The frequency and the periods double together, so each octave still repeats over the
        // same stretch of x and y. With periodX 4, octave 2 samples at x * 4 with period 16, which
        // is again 4 in x.
        const double frequency = double(1 << o);
        // Each octave has its own seed; with a shared one the octaves would reuse the same lattice
        // values and line up visibly.
        sum += amplitude * TilingValueNoise(x * frequency, y * frequency, periodX << o, periodY << o,
                                            HashGeneratorSeed(seed, uint64_t(o)));
        weight += amplitude;
        amplitude *= persistence;
    }
    // Dividing by the summed amplitudes keeps the range at 0 to 1: four octaves at persistence 0.5
    // weigh 1 + 0.5 + 0.25 + 0.125 = 1.875. At least one octave is needed, or this is 0 / 0;
    // GenerateNoise reads 1 to 8.
    return float(sum / weight);
}

namespace
{
typedef rapidjson::Value Json;

// A kind's place here is its case number in GenerateNestedImage, so a new kind must be added at
// the same place in both. The null pointer ends the list.
const char* const kImageKinds[] = {"flat",   "gradient",  "noise",  "cellular", "checker", "bricks", "planks",
                                   "normalMap", "layers", "icon", "flipbook", "frame", "glyphs", "png", nullptr};

// Every pixel from its centre's (u, v), both from 0 to 1.
template <class Shade>
void ShadeEach(GeneratedImage& image, Shade shade)
{
    // Row 0 is the bottom, so v grows upwards. Being taken at centres, u and v never reach 0 or 1:
    // a width of 4 gives u = 0.125, 0.375, 0.625 and 0.875, so floor(u * n) stays below n.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            const ImageColour colour = shade((x + 0.5) / image.width, (y + 0.5) / image.height);
            std::copy(colour.rgba, colour.rgba + 4, image.At(x, y));
        }
}

// Scales the colour channels only and leaves alpha alone. The clamp matters because the shade
// factors of bricks and planks can exceed 1.
ImageColour Brighter(ImageColour colour, float factor)
{
    for (int c = 0; c < 3; ++c)
        colour.rgba[c] = std::clamp(colour.rgba[c] * factor, 0.0f, 1.0f);
    return colour;
}

// The upper bound of 2^53 is the end of the range in which a double holds every integer exactly.
// The lower bound of 0 makes the cast to unsigned lossless.
bool ReadSeed(GeneratorReader& reader, uint64_t& seed)
{
    int64_t value = 0;
    if (!reader.Integer("seed", 1, 0, int64_t(1) << 53, value))
        return false;
    seed = uint64_t(value);
    return true;
}

// A picture drawn elsewhere: a PNG input file given to the writer, of the texture's own size. The
// engine's own decoder reads it, so the texture holds the pixels the engine would load from the file
// (16-bit samples cut to 8 bits, a file gamma handled as the engine does).
bool ReadPicture(GeneratorReader& reader, GeneratedImage& image)
{
    std::string name, path;
    // Asked before the name is read, so a missing name gets its own message and not the one about
    // an unknown input file.
    if (!reader.Has("file"))
        return reader.Fail("file", "is required: the name of a PNG input file given to the writer");
    if (!reader.String("file", "", name))
        return false;
    if (!FindDataWriterInputFile(name, path))
        return reader.Fail("file", "names no input file given to the writer (\"" + name + "\")");
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    // A file that could not be opened has only its fail bit set, so it is neither good nor at its
    // end and is caught here.
    if (!file.good() && !file.eof())
        return reader.Fail("file", "cannot be read (\"" + path + "\")");
    PngDecoder decoder;
    decoder.OpenMemory(bytes.empty() ? nullptr : bytes.data(), bytes.size());
    // Checked once after opening, before the size is trusted, and again after decoding, since the
    // pixel data can be damaged behind a sound header.
    if (decoder.IsFailed())
        return reader.Fail("file", "cannot be read as a PNG picture (\"" + path + "\")");
    const int width = static_cast<int>(decoder.GetWidth()), height = static_cast<int>(decoder.GetHeight());
    // The picture is never scaled: any difference in size is an error, and the loop below can then
    // use one set of coordinates for both buffers.
    if (width != image.width || height != image.height)
        return reader.Fail("file", "is a " + std::to_string(width) + " x " + std::to_string(height) +
                                       " picture, not the texture's " + std::to_string(image.width) + " x " +
                                       std::to_string(image.height));
    // Bottom row first, as textures store it.
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    decoder.Decode(rgba.data(), width * 4, true, kTexFormatRGBA32);
    if (decoder.IsFailed())
        return reader.Fail("file", "cannot be read as a PNG picture (\"" + path + "\")");
    // Dividing by 255 is undone by Bytes(), whose rounding gives back the same byte for each of
    // the 256 values.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                image.At(x, y)[c] = rgba[(size_t(y) * size_t(width) + size_t(x)) * 4 + size_t(c)] / 255.0f;
    return true;
}

bool GenerateFlat(GeneratorReader& reader, GeneratedImage& image)
{
    ImageColour colour;
    if (!ReadImageColour(reader, "color", "ffffffff", colour))
        return false;
    ShadeEach(image, [&](double, double) { return colour; });
    return true;
}

bool GenerateGradient(GeneratorReader& reader, GeneratedImage& image)
{
    static const char* const kDirections[] = {"vertical", "horizontal", "radial", nullptr};
    ImageColour from, to;
    int direction = 0;
    if (!ReadImageColour(reader, "from", "000000ff", from) || !ReadImageColour(reader, "to", "ffffffff", to) ||
        !reader.Choice("direction", kDirections, 0, direction))
        return false;
    ShadeEach(image, [&](double u, double v) {
        // The radial distance is doubled so that it reaches 1 at the middle of each edge; a corner
        // is at about 0.707 * 2 = 1.41 and is cut to 1, so the corners are plain "to".
        const double t = direction == 0 ? v : direction == 1 ? u : std::min(1.0, std::hypot(u - 0.5, v - 0.5) * 2);
        return MixColours(from, to, float(t));
    });
    return true;
}

bool GenerateNoise(GeneratorReader& reader, GeneratedImage& image)
{
    int64_t scale = 0, octaves = 0;
    double persistence = 0;
    uint64_t seed = 0;
    ImageColour from, to;
    if (!reader.Integer("scale", 4, 1, 256, scale) || !reader.Integer("octaves", 4, 1, 8, octaves) ||
        !reader.Number("persistence", 0.5, 0, 1, persistence) || !ReadSeed(reader, seed) ||
        !ReadImageColour(reader, "from", "000000ff", from) || !ReadImageColour(reader, "to", "ffffffff", to))
        return false;
    ShadeEach(image, [&](double u, double v) {
        // The scale is both the number of lattice cells across the picture and the period, which
        // is what makes the noise meet itself at the edges.
        return MixColours(from, to,
                          TilingFractalNoise(u * double(scale), v * double(scale), int(scale), int(scale),
                                             int(octaves), persistence, seed));
    });
    return true;
}

// Puts one random point in each cell and colours a pixel by its distance to the nearest point, or
// by how close it is to the border between the two nearest. Distances are in cells, not pixels.
bool GenerateCellular(GeneratorReader& reader, GeneratedImage& image)
{
    static const char* const kModes[] = {"distance", "edges", nullptr};
    int64_t cells = 0;
    double jitter = 0;
    int mode = 0;
    uint64_t seed = 0;
    ImageColour from, to;
    if (!reader.Integer("cells", 6, 1, 256, cells) || !reader.Number("jitter", 1, 0, 1, jitter) ||
        !reader.Choice("mode", kModes, 0, mode) || !ReadSeed(reader, seed) ||
        !ReadImageColour(reader, "from", "000000ff", from) || !ReadImageColour(reader, "to", "ffffffff", to))
        return false;
    ShadeEach(image, [&](double u, double v) {
        const double x = u * double(cells), y = v * double(cells);
        const int64_t cx = int64_t(std::floor(x)), cy = int64_t(std::floor(y));
        double nearest = 1e9, second = 1e9;
        // The pixel's own cell and its eight neighbours are searched, as a neighbour's point can
        // be nearer than the one in the pixel's cell.
        for (int64_t dy = -1; dy <= 1; ++dy)
            for (int64_t dx = -1; dx <= 1; ++dx)
            {
                // Only the hash uses the wrapped cell; the position keeps the unwrapped one. A
                // neighbour beyond the right edge thus has the same point as the first column, yet
                // is measured from where it would lie there.
                const int64_t wx = Wrap(cx + dx, cells), wy = Wrap(cy + dy, cells);
                // Jitter 0 leaves the point at the cell's centre and 1 lets it fall anywhere in
                // the cell. The vertical offset uses seed + 1, otherwise both offsets would be
                // equal and the points would lie on diagonals.
                const double px = double(cx + dx) + 0.5 + jitter * (LatticeRandom(wx, wy, seed) - 0.5);
                const double py = double(cy + dy) + 0.5 + jitter * (LatticeRandom(wx, wy, seed + 1) - 0.5);
                const double d = std::hypot(px - x, py - y);
                if (d < nearest)
                {
                    // The old nearest becomes the second before it is overwritten; the edges mode
                    // needs both.
                    second = nearest;
                    nearest = d;
                }
                else if (d < second)
                    second = d;
            }
        // In edges mode t is 0 on the border, where both points are equally far, and reaches 1
        // once they differ by 0.15 cells. Distances 0.40 and 0.46 give 0.06 / 0.15 = 0.4.
        const double t = mode == 0 ? std::min(1.0, nearest) : std::min(1.0, (second - nearest) / 0.15);
        return MixColours(from, to, float(t));
    });
    return true;
}

bool GenerateChecker(GeneratorReader& reader, GeneratedImage& image)
{
    const double eight[2] = {8, 8};
    double cells[2];
    const Json* colours = nullptr;
    if (!reader.Numbers("cells", 2, eight, 1, 4096, cells) || !reader.List("colors", colours, false))
        return false;
    uint8_t bytes[2][4] = {{0, 0, 0, 255}, {255, 255, 255, 255}};
    // Without "colors" the black and white above stay. The size is tested first, so the two
    // elements are only touched when they exist.
    if (colours != nullptr && (colours->Size() != 2 || !ParseGeneratorColour((*colours)[0], bytes[0]) ||
                               !ParseGeneratorColour((*colours)[1], bytes[1])))
        return reader.Fail("colors", "must be a list of two colours");
    ImageColour pair[2];
    for (int i = 0; i < 2; ++i)
        for (int c = 0; c < 4; ++c)
            pair[i].rgba[c] = bytes[i][c] / 255.0f;
    ShadeEach(image, [&](double u, double v) {
        // Cells whose column and row add up to an even number take the first colour. With 8 by 8
        // cells, (0.3, 0.1) is in column 2, row 0, so it has the first; the bottom left cell has
        // it too.
        return pair[(int64_t(std::floor(u * cells[0])) + int64_t(std::floor(v * cells[1]))) & 1];
    });
    return true;
}

bool GenerateBricks(GeneratorReader& reader, GeneratedImage& image)
{
    int64_t rows = 0, columns = 0;
    double mortar = 0, variation = 0;
    uint64_t seed = 0;
    ImageColour brick, mortarColour;
    if (!reader.Integer("rows", 8, 1, 256, rows) || !reader.Integer("columns", 4, 1, 256, columns) ||
        !reader.Number("mortar", 0.06, 0, 0.5, mortar) || !reader.Number("variation", 0.15, 0, 1, variation) ||
        !ReadSeed(reader, seed) || !ReadImageColour(reader, "brick", "8c4a32ff", brick) ||
        !ReadImageColour(reader, "mortarColor", "bdb6a8ff", mortarColour))
        return false;
    // The joints are as wide across as up, in texture units.
    const double halfJoint = mortar / double(rows) / 2;
    ShadeEach(image, [&](double u, double v) {
        const double y = v * double(rows);
        const int64_t row = int64_t(std::floor(y));
        const double x = u * double(columns) + ((row & 1) != 0 ? 0.5 : 0);
        // Wrapping the column gives both halves of a brick cut by the picture's edge the same
        // shade. In a shifted row of 4 columns, u = 0.9 gives x = 4.1 and column 0, the same brick
        // as at u = 0.05.
        const int64_t column = Wrap(int64_t(std::floor(x)), columns);
        // Distances are brought back from bricks to texture units, so one halfJoint serves both
        // directions.
        const double fx = (x - std::floor(x)) / double(columns), fy = (y - std::floor(y)) / double(rows);
        if (fy < halfJoint || 1.0 / double(rows) - fy < halfJoint || fx < halfJoint ||
            1.0 / double(columns) - fx < halfJoint)
            return mortarColour;
        // One value per brick, from 1 - variation to 1 + variation: 0.85 to 1.15 by default. The
        // grit below varies within the brick by up to 8 percent either way, from a seed of its
        // own.
        const float shade = 1 + float(variation) * 2 * (LatticeRandom(column, row, seed) - 0.5f);
        const float grit = 0.92f + 0.16f * TilingValueNoise(u * 64, v * 64, 64, 64, seed + 7);
        return Brighter(brick, shade * grit);
    });
    return true;
}

bool GeneratePlanks(GeneratorReader& reader, GeneratedImage& image)
{
    static const char* const kDirections[] = {"horizontal", "vertical", nullptr};
    int64_t planks = 0;
    int direction = 0;
    double gap = 0, grain = 0, variation = 0;
    uint64_t seed = 0;
    ImageColour wood, gapColour;
    if (!reader.Integer("planks", 4, 1, 256, planks) || !reader.Choice("direction", kDirections, 0, direction) ||
        !reader.Number("gap", 0.03, 0, 0.5, gap) || !reader.Number("grain", 0.3, 0, 1, grain) ||
        !reader.Number("variation", 0.15, 0, 1, variation) || !ReadSeed(reader, seed) ||
        !ReadImageColour(reader, "color", "9a6a3cff", wood) || !ReadImageColour(reader, "gapColor", "3a2616ff", gapColour))
        return false;
    ShadeEach(image, [&](double u, double v) {
        // along runs with the planks, across them.
        const double along = direction == 0 ? u : v, across = (direction == 0 ? v : u) * double(planks);
        const int64_t plank = int64_t(std::floor(across));
        const double within = across - std::floor(across);
        // "gap" is a share of the whole picture, while within is a share of one plank, hence the
        // factor. The defaults give 0.03 * 4 / 2 = 0.06 of a plank on each side.
        if (within < gap * double(planks) / 2 || 1 - within < gap * double(planks) / 2)
            return gapColour;
        const float shade = 1 + float(variation) * 2 * (LatticeRandom(plank, 0, seed) - 0.5f);
        // Grain: noise stretched along the plank, fine across it.
        const float streak = TilingFractalNoise(along * 2, across * 16, 2, int(planks) * 16, 3, 0.5,
                                                HashGeneratorSeed(seed, 3));
        // The grain factor is centred on 1: at 0.3 it runs from 0.85 to 1.15, and at 0 it is
        // exactly 1.
        return Brighter(wood, shade * (1 - float(grain) / 2 + float(grain) * streak));
    });
    return true;
}

// The weights add up to 1, so white is height 1 and black height 0. Alpha is not counted.
float Luminance(const float* p) { return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]; }

bool GenerateNormalMap(GeneratorReader& reader, GeneratedImage& image, int depth)
{
    double strength = 0;
    const Json* height = reader.Member("height");
    if (height == nullptr)
        return reader.Fail("height", "is required: the layer whose brightness gives the heights");
    if (!reader.Number("strength", 2, 0, 100, strength))
        return false;
    GeneratedImage heights;
    // The height picture is made at the same size, so the pixels correspond one to one, and it
    // counts as one level deeper.
    if (!GenerateNestedImage(*height, reader.Path("height"), image.width, image.height, depth + 1, heights,
                             reader.Error()))
        return false;
    const int w = image.width, h = image.height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Slopes in heights per pixel, wrapped so the map tiles as its pattern does.
            const double dx = (Luminance(heights.At((x + 1) % w, y)) - Luminance(heights.At((x + w - 1) % w, y))) / 2;
            const double dy = (Luminance(heights.At(x, (y + 1) % h)) - Luminance(heights.At(x, (y + h - 1) % h))) / 2;
            // The normal leans away from rising ground. A slope of 0.5 at strength 2 gives nx = -1
            // and length 1.414, stored as red 0.146 and blue 0.854; level ground is stored as
            // (0.5, 0.5, 1).
            const double nx = -dx * strength, ny = -dy * strength, length = std::sqrt(nx * nx + ny * ny + 1);
            float* p = image.At(x, y);
            p[0] = float(nx / length * 0.5 + 0.5);
            p[1] = float(ny / length * 0.5 + 0.5);
            p[2] = float(1 / length * 0.5 + 0.5);
            p[3] = 1;
        }
    return true;
}

// Stacks the layers in list order onto the cleared image, each made in full as a picture of the
// same size before it is blended in. The first layer that fails ends the whole picture.
bool GenerateLayers(GeneratorReader& reader, GeneratedImage& image, int depth)
{
    static const char* const kBlends[] = {"normal", "multiply", "add", "screen", "overlay", nullptr};
    const Json* layers = nullptr;
    if (!reader.List("layers", layers))
        return false;
    if (layers->Empty())
        return reader.Fail("layers", "needs at least one layer");
    for (rapidjson::SizeType index = 0; index < layers->Size(); ++index)
    {
        GeneratorReader layer((*layers)[index], reader.Path("layers") + "[" + std::to_string(index) + "]",
                              reader.Error());
        if (!layer.Valid())
            return false;
        const Json* generate = layer.Member("generate");
        if (generate == nullptr)
            return layer.Fail("generate", "is required: the layer's own picture");
        int blend = 0;
        double opacity = 1;
        GeneratedImage source;
        if (!layer.Choice("blend", kBlends, 0, blend) || !layer.Number("opacity", 1, 0, 1, opacity) ||
            !layer.Finish() ||
            !GenerateNestedImage(*generate, layer.Path("generate"), image.width, image.height, depth + 1, source,
                                 reader.Error()))
            return false;
        for (size_t p = 0; p < image.pixels.size(); p += 4)
        {
            float* d = &image.pixels[p];
            const float* s = &source.pixels[p];
            const float a = s[3] * float(opacity);
            for (int c = 0; c < 3; ++c)
            {
                float mixed = s[c];
                switch (blend)
                {
                // The case numbers are the places in kBlends, and normal falls to the default. In
                // overlay a source of 0.5 changes nothing: d = 0.25 gives 2 * 0.25 * 0.5 = 0.25,
                // and d = 0.75 gives 1 - 2 * 0.25 * 0.5 = 0.75.
                case 1: mixed = d[c] * s[c]; break;
                case 2: mixed = std::min(1.0f, d[c] + s[c]); break;
                case 3: mixed = 1 - (1 - d[c]) * (1 - s[c]); break;
                case 4: mixed = d[c] < 0.5f ? 2 * d[c] * s[c] : 1 - 2 * (1 - d[c]) * (1 - s[c]); break;
                default: break;
                }
                // Over a transparent picture every mode shows the layer itself.
                mixed = d[3] > 0 ? mixed : s[c];
                const float out = a + d[3] * (1 - a);
                d[c] = out > 0 ? (mixed * a + d[c] * d[3] * (1 - a)) / out : 0;
            }
            // Updated only after the three channels, which all need the alpha from below this
            // layer.
            d[3] = a + d[3] * (1 - a);
        }
    }
    return true;
}
// A grid font's cells over the layer, which the font draws on a clear picture of the layer's size.
bool GenerateGlyphs(GeneratorReader& reader, GeneratedImage& image)
{
    GridFont font;
    if (!GenerateGlyphGrid(reader, image.width, image.height, font))
        return false;
    // Only the pixels are taken over; width and height stay as Resize set them.
    image.pixels = std::move(font.image.pixels);
    return true;
}
} // namespace

bool GenerateNestedImage(const rapidjson::Value& description, const std::string& path, int width, int height,
                         int depth, GeneratedImage& image, std::string& error)
{
    GeneratorReader reader(description, path, error);
    if (!reader.Valid())
        return false;
    // The outermost picture has depth 0, so depth 8 still passes and 9 is refused. This bounds the
    // recursion through GenerateLayers and GenerateNormalMap.
    if (depth > 8)
        return reader.FailHere("nests layers more than 8 deep");
    // Choice below is given 0, the place of flat, as its default, so a missing kind has to be
    // refused here first.
    if (!reader.Has("kind"))
        return reader.Fail("kind", "is required: flat, gradient, noise, cellular, checker, bricks, planks, "
                                   "normalMap, layers, icon, flipbook, frame, glyphs or png");
    int kind = 0;
    if (!reader.Choice("kind", kImageKinds, 0, kind))
        return false;
    // Must come before the maker runs: makers take the size from the image and write into its
    // pixels.
    image.Resize(width, height);
    bool made = false;
    switch (kind)
    {
    case 0: made = GenerateFlat(reader, image); break;
    case 1: made = GenerateGradient(reader, image); break;
    case 2: made = GenerateNoise(reader, image); break;
    case 3: made = GenerateCellular(reader, image); break;
    case 4: made = GenerateChecker(reader, image); break;
    case 5: made = GenerateBricks(reader, image); break;
    case 6: made = GeneratePlanks(reader, image); break;
    case 7: made = GenerateNormalMap(reader, image, depth); break;
    case 8: made = GenerateLayers(reader, image, depth); break;
    case 9: made = GenerateIcon(reader, image); break;
    case 10: made = GenerateFlipbook(reader, image); break;
    case 11: made = GenerateFrame(reader, image); break;
    case 12: made = GenerateGlyphs(reader, image); break;
    default: made = ReadPicture(reader, image); break;
    }
    // Finish is asked only once the picture is made, after the maker has read its settings; if it
    // returns false, the call fails although the pixels are filled.
    return made && reader.Finish();
}

bool GenerateImage(const rapidjson::Value& description, const std::string& path, int width, int height,
                   GeneratedImage& image, std::string& error)
{
    return GenerateNestedImage(description, path, width, height, 0, image, error);
}
