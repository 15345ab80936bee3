#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <vector>

class GeneratorReader;

// Pictures made from a few lines: a texture description's "generate" object (TextureBuilder.h), one
// layer of a kind below. Colours are [r, g, b(, a)] bytes or "rrggbb(aa)" text; "seed" picks the random
// pattern and the same seed gives the same pixels everywhere. Patterns repeat across the texture's edges,
// so they tile.
// {"kind": "flat", "color": "808080"}
// {"kind": "gradient", "from": c, "to": c, "direction": "vertical" | "horizontal" | "radial"}   bottom to top
// {"kind": "noise", "scale": 4, "octaves": 4, "persistence": 0.5, "from": c, "to": c, "seed": 1}   value noise
// {"kind": "cellular", "cells": 6, "jitter": 1, "mode": "distance" | "edges", "from": c, "to": c, "seed": 1}
// {"kind": "checker", "cells": [8, 8], "colors": [c, c]}
// {"kind": "bricks", "rows": 8, "columns": 4, "mortar": 0.06, "brick": c, "mortarColor": c, "variation": 0.15,
//  "seed": 1}                                             every other row shifted by half a brick
// {"kind": "planks", "planks": 4, "direction": "horizontal" | "vertical", "gap": 0.03, "color": c,
//  "gapColor": c, "grain": 0.3, "variation": 0.15, "seed": 1}
// {"kind": "normalMap", "height": <layer>, "strength": 2}   the layer's brightness as heights, +z up
// {"kind": "layers", "layers": [{"generate": <layer>, "blend": "normal" | "multiply" | "add" | "screen" |
//  "overlay", "opacity": 1}, ...]}                         bottom layer first
// {"kind": "png", "file": "name"}   a PNG input file given to the writer ("name=path"), of the texture's size
// Kinds in their own files: "icon" (IconGenerator.h), "flipbook" (FlipbookGenerator.h), "frame"
// (FrameGenerator.h), "glyphs" (a grid font's cells, GridFontGenerator.h).
struct GeneratedImage
{
    int width = 0, height = 0;
    // Red, green, blue, alpha from 0 to 1 per pixel, bottom row first as textures store them.
    std::vector<float> pixels;

    void Resize(int w, int h);
    float* At(int x, int y) { return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    const float* At(int x, int y) const { return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    // RGBA32 bytes, rounded.
    std::vector<uint8_t> Bytes() const;
};

// path names the layer in messages ("texture.generate").
bool GenerateImage(const rapidjson::Value& description, const std::string& path, int width, int height,
                   GeneratedImage& image, std::string& error);
// A nested layer (inside layers, normal maps): depth counts the nesting.
bool GenerateNestedImage(const rapidjson::Value& description, const std::string& path, int width, int height,
                         int depth, GeneratedImage& image, std::string& error);

// What the kinds share.
struct ImageColour
{
    float rgba[4];
};
bool ReadImageColour(GeneratorReader& reader, const char* key, const char* fallback, ImageColour& colour);
ImageColour MixColours(const ImageColour& a, const ImageColour& b, float t);
// Source over destination.
void BlendOver(float* destination, const ImageColour& source, float coverage);
// A tiling value noise from 0 to 1 at (x, y) in lattice cells, repeating every periodX and periodY cells.
float TilingValueNoise(double x, double y, int periodX, int periodY, uint64_t seed);
// Octaves of it, each twice as fine and persistence times as strong; still from 0 to 1.
float TilingFractalNoise(double x, double y, int periodX, int periodY, int octaves, double persistence,
                         uint64_t seed);
// A random value from 0 to 1 for a lattice point.
float LatticeRandom(int64_t x, int64_t y, uint64_t seed);
