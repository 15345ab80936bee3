#pragma once

#include <rapidjson/document.h>

#include <string>

struct DescribedObject;

// A two-dimensional texture whose pixels the texture generator makes (Generators/TextureGenerator.h):
// {
//   "name": "Crate Planks", "width": 64, "height": 64,     up to 4096 each
//   "generate": {"kind": "planks", ...},                   required
//   "mipMaps": true,                                       the full chain, each level a box filter of the last
//   "filter": "point" | "bilinear" | "trilinear",          bilinear by default
//   "aniso": 1, "wrap": "repeat" | "clamp",
//   "colorSpace": "srgb" | "linear",                       linear by default for a normal map, else srgb
//   "readable": false
// }
// The object is an RGBA32 "Texture2D" in the class's stored layout, pixels inline.
bool BuildTextureObject(const rapidjson::Value& description, DescribedObject& object, std::string& error);

struct GeneratedImage;
struct GeneratedTextureSettings
{
    bool mipMaps = true, readable = false;
    int filter = 1, aniso = 1, wrap = 0;
    // 1: sRGB, 0: linear.
    int colorSpace = 1;
};
// A made picture as the object's Texture2D fields (its class and identifier are the caller's).
void StoreGeneratedTexture(const std::string& name, const GeneratedImage& image,
                           const GeneratedTextureSettings& settings, DescribedObject& object);
