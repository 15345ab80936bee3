#pragma once

#include <cstdint>

class Texture2D;

// A rectangle in normalised atlas coordinates.
struct AtlasRect
{
    float x, y, width, height;
};

// A node of the packing tree: split nodes have both children, leaves none.
struct AtlasNode
{
    AtlasNode* left = nullptr;
    AtlasNode* right = nullptr;
    float x = 0, y = 0, width = 0, height = 0;
    bool used = false;

    ~AtlasNode() { DeleteChildren(); }
    // The leaf that takes a width x height rectangle, or null. With alignTo4 every cut lies on a
    // multiple of 4, so placed rectangles start on block boundaries.
    AtlasNode* Insert(int32_t w, int32_t h, bool alignTo4);
    void Clear();
    void DeleteChildren();
};

struct AtlasEntrySize
{
    int32_t width, height;
};
// Whether entry a goes before entry b: 0 by area, 1 by width then height, 2 by height then width,
// larger first.
bool CompareAtlasEntries(const AtlasEntrySize* sizes, int mode, int a, int b);

// Places the textures side by side in atlas, copying their pixels and mips; rects receives each input's
// rectangle ((0, 0, 0, 0) for a null one). Inputs that do not fit are shrunk; block-compressed inputs
// stay compressed when all of them allow it. False when nothing fits or the atlas cannot be made.
bool PackAtlasTextures(Texture2D* atlas, int32_t maximumAtlasSize, int32_t count, Texture2D* const* textures,
                       AtlasRect* rects, bool apply);
bool PackAtlasCore(Texture2D* atlas, int32_t maximumSize, int32_t count, Texture2D* const* textures,
                   AtlasRect* rects);
// Rebuilds the mips of an uncompressed atlas, then uploads it.
void ApplyAtlasTexture(Texture2D* atlas);
