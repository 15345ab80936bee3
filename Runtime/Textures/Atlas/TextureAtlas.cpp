/*
 * Packs textures into one atlas by cutting free space into a binary tree of rectangles.
 * PackAtlasTextures drops nulls and repeats; PackAtlasCore picks the format, searches for an atlas
 * size and sort order in which every entry gets a leaf, then writes the rectangles and copies the
 * pixels. Entry sizes, leaves and atlas format must agree: blocks are copied only for entries at
 * their original size, and shrinking one switches the atlas to uncompressed. Each attempt clears
 * the tree, so leaf pointers count only after the successful one.
 */
#include "Runtime/Textures/Atlas/TextureAtlas.h"

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Images/GraphicsFormat.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Images/SharedTextureData.h"
#include "Runtime/SceneGraph/Objects/PostLoadMode.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Bounds the shrinking rounds only; enlarging the atlas is not counted, as it ends at the size
// limit.
const int kMaxShrinkPasses = 100;

enum AtlasCompression
{
    kAtlasUncompressed = 0,
    kAtlasDXT1 = 1,
    kAtlasDXT5 = 2,
};

// 600 gives 1024 and 0 gives 1. The bound at 2^31 keeps the shift from running over to zero, which
// would loop forever.
uint32_t NextPowerOfTwo(uint32_t value)
{
    uint32_t result = 1;
    while (result < value && result < (1u << 31))
        result <<= 1;
    return result;
}

// Adding 3 and dropping the two low bits takes 5 to 8 and leaves 8 as it is.
int32_t RoundUpTo4(int32_t value)
{
    return (value + 3) & ~3;
}

bool FormatSupported(TextureFormat format)
{
    return IsFormatSampleable(GetGraphicsCaps(), GetGraphicsFormatFromTextureFormat(format, false),
                              kFormatQueryExact);
}

// Copies one entry's blocks, level by level while the place stays block-aligned.
void CopyCompressedEntry(Texture2D& texture, Texture2D& atlas, const AtlasNode& node, AtlasEntrySize size,
                         int32_t atlasWidth, int32_t atlasHeight)
{
    SharedTextureData* source = texture.GetTextureData();
    if (source == nullptr || source->GetDataSize() == 0)
    {
        LogReport(
            kLogModeError, texture.GetInstanceID(),
            "Could not read texture data for texture '%s'. Make sure that Read/Write access is enabled in "
            "the texture importer advanced settings\n",
            texture.GetName());
        return;
    }
    SharedTextureData* target = atlas.GetTextureData();
    const TextureFormat sourceFormat = source->GetFormat();
    const TextureFormat atlasFormat = target->GetFormat();
    // Both formats store blocks of 4x4 pixels, 8 bytes each for DXT1 and 16 for DXT5. The atlas is
    // one of the two, because PackAtlasCore calls this only with compression on.
    const int32_t blockBytes = atlasFormat == kTexFormatDXT1 ? 8 : 16;
    const int32_t levels = std::min(source->GetMipCount(), target->GetMipCount());
    int32_t x = static_cast<int32_t>(node.x), y = static_cast<int32_t>(node.y);
    int32_t nodeWidth = static_cast<int32_t>(node.width), nodeHeight = static_cast<int32_t>(node.height);
    int32_t w = size.width, h = size.height, W = atlasWidth, H = atlasHeight;
    const uint8_t* from = source->GetData();
    uint8_t* to = target->GetData();
    for (int32_t level = 0;; ++level)
    {
        // x and y are multiples of 4 here, so the divisions give whole blocks. At (8, 4) in a
        // 64-wide DXT1 level the offset is (1 * 16 + 2) * 8 = 144 bytes.
        uint8_t* destination = to + ((y / 4) * (W / 4) + x / 4) * static_cast<int64_t>(blockBytes);
        // Rows of the atlas level, one block row apart; the entry's blocks go row by row.
        const int32_t blocksWide = (w + 3) / 4;
        // Partial blocks count whole: a height of 6 pixels takes 2 block rows.
        const int32_t blocksHigh = (h + 3) / 4;
        const int32_t sourceBlockBytes = sourceFormat == kTexFormatDXT1 ? 8 : 16;
        for (int32_t row = 0; row < blocksHigh; ++row)
        {
            const uint8_t* sourceRow = from + static_cast<int64_t>(row) * blocksWide * sourceBlockBytes;
            uint8_t* targetRow = destination + static_cast<int64_t>(row) * (W / 4) * blockBytes;
            // The formats differ only for a DXT1 entry in a DXT5 atlas, since one DXT5 input is
            // enough to make the atlas DXT5.
            if (sourceFormat == atlasFormat)
                std::memcpy(targetRow, sourceRow, static_cast<size_t>(blocksWide) * blockBytes);
            else
                ExpandDXT1ToDXT5(sourceRow, w, 4, targetRow, w);
        }
        // Another level follows only if the halved position is still on a block boundary and the
        // halved leaf still holds a block. From x = 8, level 1 lands at 4 and is copied; level 2
        // would land at 2 and is not.
        if (!((x / 2) % 4 == 0 && (y / 2) % 4 == 0 && nodeWidth >= 8 && nodeHeight >= 8 &&
              level + 1 < levels))
            break;
        // Levels lie one after another in both buffers, so each pointer skips one whole level of
        // its own texture. This needs the sizes from before the halving below.
        from += ComputeTextureSize(w, h, sourceFormat);
        to += ComputeTextureSize(W, H, atlasFormat);
        x /= 2;
        y /= 2;
        nodeWidth /= 2;
        nodeHeight /= 2;
        // A level smaller than a block still takes up one whole block, hence the floor of 4.
        w = std::max(w / 2, 4);
        h = std::max(h / 2, 4);
        W = std::max(W / 2, 4);
        H = std::max(H / 2, 4);
    }
}

void CopyUncompressedEntry(Texture2D& texture, Texture2D& atlas, const AtlasNode& node, AtlasEntrySize size,
                           Image& temporary)
{
    const int32_t atlasLevels = atlas.GetTextureData()->GetMipCount();
    SharedTextureData* data = texture.GetTextureData();
    // Without a data object only the base level is copied.
    const int32_t textureLevels = data != nullptr ? data->GetMipCount() : 1;
    const int32_t levels = std::min(atlasLevels, textureLevels);
    for (int32_t k = 0; k < levels; ++k)
    {
        // Position and size are halved per level, rounding down: x = 10 and width 5 become 5 and 2
        // at level 1.
        const int32_t x = static_cast<int32_t>(node.x) >> k, y = static_cast<int32_t>(node.y) >> k;
        const int32_t w = size.width >> k, h = size.height >> k;
        ImageReference level;
        if (!atlas.GetWriteImageReference(&level, 0, k))
            continue;
        // Clipping confines the blit to the entry's rectangle, so neighbouring entries stay
        // untouched.
        ImageReference view = level.ClipImage(x, y, w, h);
        ImageReference own;
        if (data != nullptr && data->GetDataSize() != 0 && texture.GetWriteImageReference(&own, 0, k))
        {
            // An entry at its own size is copied exactly; one shrunk to fit, say from 100 to 75
            // pixels, is resampled.
            BlitImageWithOptions(view, own,
                                 own.width == w && own.height == h ? kBlitModeCopy : kBlitModeBilinear);
            continue;
        }
        // Deep levels can shift a side down to 0, and the temporary image needs at least one
        // pixel.
        const int32_t tw = std::max(w, 1), th = std::max(h, 1);
        // The image is shared by all entries of the atlas and reformatted only when the needed
        // size changes.
        if (!temporary.IsValidImage() || temporary.width != tw || temporary.height != th)
            temporary.ReformatImage(tw, th, kTexFormatRGBA32);
        if (!texture.ExtractImage(temporary, kBlitModeBilinear, true, 0))
            continue;
        BlitImageWithOptions(view, temporary,
                             temporary.width == w && temporary.height == h ? kBlitModeCopy
                                                                           : kBlitModeBilinear);
    }
}
} // namespace

// Searches the left child by recursion and the right one by looping. A free leaf that is too large
// is cut along the axis with more room left, and the loop goes on in the left part until it fits.
// For 64x32 in a free 256x256 leaf, 224 rows are spare against 192 columns, so the first cut makes
// a 256x32 strip and the second a 64x32 leaf.
AtlasNode* AtlasNode::Insert(int32_t w, int32_t h, bool alignTo4)
{
    AtlasNode* node = this;
    for (;;)
    {
        if (node->left != nullptr)
        {
            if (AtlasNode* placed = node->left->Insert(w, h, alignTo4))
                return placed;
            node = node->right;
            continue;
        }
        if (node->used || node->width < static_cast<float>(w) || node->height < static_cast<float>(h))
            return nullptr;
        const int32_t dw = static_cast<int32_t>(node->width) - w;
        const int32_t dh = static_cast<int32_t>(node->height) - h;
        // With alignment a leaf may exceed the entry by up to 3 pixels a side: 30x30 ends up in a
        // 32x32 leaf. The entry's extent must therefore come from its own size, not from the leaf.
        if ((dw == 0 && dh == 0) || (alignTo4 && dw < 4 && dh < 4))
        {
            node->used = true;
            return node;
        }
        // The children are filled by assignment from temporaries. Their child pointers are null,
        // so the temporaries' destructors free nothing.
        node->left = new AtlasNode();
        node->right = new AtlasNode();
        if (dw > dh)
        {
            const float cut = static_cast<float>(alignTo4 ? RoundUpTo4(w) : w);
            *node->left = {nullptr, nullptr, node->x, node->y, cut, node->height, false};
            *node->right = {nullptr, nullptr, node->x + cut, node->y, node->width - cut, node->height, false};
        }
        else
        {
            const float cut = static_cast<float>(alignTo4 ? RoundUpTo4(h) : h);
            *node->left = {nullptr, nullptr, node->x, node->y, node->width, cut, false};
            *node->right = {nullptr, nullptr, node->x, node->y + cut, node->width, node->height - cut, false};
        }
        node = node->left;
    }
}

// Makes the node a free leaf again but keeps its rectangle, which PackAtlasCore sets anew for each
// attempt.
void AtlasNode::Clear()
{
    DeleteChildren();
    used = false;
}

void AtlasNode::DeleteChildren()
{
    // Each child's destructor does the same for its own children, so whole subtrees go. The
    // pointers must be nulled afterwards, as Insert tells a leaf by its null left child.
    delete left;
    delete right;
    left = right = nullptr;
}

// Equal entries compare false both ways, as std::sort requires of its predicate.
bool CompareAtlasEntries(const AtlasEntrySize* sizes, int mode, int a, int b)
{
    const AtlasEntrySize& sa = sizes[a];
    const AtlasEntrySize& sb = sizes[b];
    switch (mode)
    {
    case 0:
        return sa.width * sa.height > sb.width * sb.height;
    case 1:
        return sa.width != sb.width ? sa.width > sb.width : sa.height > sb.height;
    default:
        return sa.height != sb.height ? sa.height > sb.height : sa.width > sb.width;
    }
}

bool PackAtlasCore(Texture2D* atlas, int32_t maximumSize, int32_t count, Texture2D* const* textures,
                   AtlasRect* rects)
{
    // Rounded up to a power of two and at least 8: 1000 becomes 1024 and 3 becomes 8. The growth
    // steps below depend on this.
    const int32_t limit =
        static_cast<int32_t>(NextPowerOfTwo(static_cast<uint32_t>(std::max(maximumSize, 8))));
    dynamic_array<AtlasEntrySize> sizes(static_cast<size_t>(count), kMemTempAlloc);
    int compression = kAtlasDXT1;
    bool anyMips = false, allMips = true, all4444 = true;
    for (int32_t i = 0; i < count; ++i)
    {
        Texture2D& texture = *textures[i];
        int32_t width = texture.GetDataWidth(), height = texture.GetDataHeight();
        bool reduced = false;
        // Each side is halved on its own, so the proportions may change: with a limit of 1024,
        // 3000x800 becomes 750x800.
        while (width > limit && width >= 5)
        {
            width /= 2;
            reduced = true;
        }
        while (height > limit && height >= 5)
        {
            height /= 2;
            reduced = true;
        }
        sizes[i] = {width, height};
        const TextureFormat format = texture.GetTextureFormat();
        // Blocks can only be copied unscaled, so a reduced entry or another format rules
        // compression out for good. DXT1 mixed with DXT5 gives DXT5, since DXT1 blocks can be
        // expanded to it.
        if (reduced || (format != kTexFormatDXT1 && format != kTexFormatDXT5))
            compression = kAtlasUncompressed;
        else if (format == kTexFormatDXT5 && compression == kAtlasDXT1)
            compression = kAtlasDXT5;
        anyMips = anyMips || texture.HasMipMap();
        allMips = allMips && texture.HasMipMap();
        all4444 = all4444 && (format == kTexFormatARGB4444 || format == kTexFormatRGBA4444);
    }
    // Entries without mips leave gaps in the lower levels, and ApplyAtlasTexture can rebuild those
    // only in an uncompressed atlas.
    if (anyMips && !allMips)
        compression = kAtlasUncompressed;

    uint32_t area = 0;
    int32_t maxWidth = 0, maxHeight = 0;
    for (const AtlasEntrySize& size : sizes)
    {
        area += static_cast<uint32_t>(size.width) * static_cast<uint32_t>(size.height);
        maxWidth = std::max(maxWidth, size.width);
        maxHeight = std::max(maxHeight, size.height);
    }
    // The first size tried is roughly square and holds at least the total area, limit permitting.
    // Four 100x100 entries cover 40000 pixels: the root 200 gives width 256, and 40000 / 256 = 156
    // gives height 256.
    const uint32_t root = static_cast<uint32_t>(std::floor(std::sqrt(static_cast<float>(area))));
    int32_t atlasWidth = std::min<int32_t>(
        limit, static_cast<int32_t>(NextPowerOfTwo(std::max(static_cast<uint32_t>(maxWidth), root))));
    int32_t atlasHeight = std::min<int32_t>(
        limit, static_cast<int32_t>(NextPowerOfTwo(
                   std::max(static_cast<uint32_t>(maxHeight), area / static_cast<uint32_t>(atlasWidth)))));

    dynamic_array<int32_t> order(static_cast<size_t>(count), kMemTempAlloc);
    // Points at leaves owned by tree, so tree must outlive the copying at the end. A successful
    // attempt has rewritten every element.
    dynamic_array<AtlasNode*> placed(static_cast<size_t>(count), kMemTempAlloc);
    AtlasNode tree;
    bool packed = false;
    for (int passes = 0; passes < kMaxShrinkPasses && !packed;)
    {
        // Three sort orders are tried at each size before the atlas grows, as a different order
        // may fit where another fails.
        for (int mode = 0; mode < 3 && !packed; ++mode)
        {
            tree.Clear();
            tree.x = tree.y = 0;
            tree.width = static_cast<float>(atlasWidth);
            tree.height = static_cast<float>(atlasHeight);
            for (int32_t i = 0; i < count; ++i)
                order[i] = i;
            std::sort(order.begin(), order.end(),
                      [&](int32_t a, int32_t b) { return CompareAtlasEntries(sizes.data(), mode, a, b); });
            packed = true;
            for (int32_t index : order)
            {
                placed[index] =
                    tree.Insert(sizes[index].width, sizes[index].height, compression != kAtlasUncompressed);
                if (placed[index] == nullptr)
                {
                    packed = false;
                    break;
                }
            }
        }
        if (packed)
            break;
        // Below the limit the smaller side doubles, height first on a tie: 256x256, 256x512,
        // 512x512. Sides and limit are powers of two, so doubling meets the limit exactly and
        // these equality tests hold.
        if (atlasWidth == limit && atlasHeight == limit)
        {
            // Entries with both sides at 5 or more lose a quarter: 100, 75, 56. They no longer
            // match their source blocks, so compression goes off, and the 4-pixel alignment with
            // it.
            for (AtlasEntrySize& size : sizes)
                if (size.width >= 5 && size.height >= 5)
                    size = {size.width * 3 / 4, size.height * 3 / 4};
            compression = kAtlasUncompressed;
            ++passes;
        }
        else if (atlasWidth == limit)
            atlasHeight *= 2;
        else if (atlasHeight == limit)
            atlasWidth *= 2;
        else if (atlasWidth < atlasHeight)
            atlasWidth *= 2;
        else
            atlasHeight *= 2;
    }
    if (!packed)
        return false;

    const float fw = static_cast<float>(atlasWidth), fh = static_cast<float>(atlasHeight);
    for (int32_t i = 0; i < count; ++i)
    {
        const AtlasNode& node = *placed[i];
        // The extent is the far edge minus the near edge, after normalising. A 64x32 entry at
        // (128, 0) in a 256x256 atlas gets (0.5, 0, 0.25, 0.125).
        rects[i] = {node.x / fw, node.y / fh,
                    (static_cast<float>(sizes[i].width) + node.x) / fw - node.x / fw,
                    (static_cast<float>(sizes[i].height) + node.y) / fh - node.y / fh};
    }

    TextureFormat format = kTexFormatARGB32;
    if (compression == kAtlasDXT1)
        format = kTexFormatDXT1;
    else if (compression == kAtlasDXT5)
        format = kTexFormatDXT5;
    else if (all4444)
        format = FormatSupported(kTexFormatARGB4444)   ? kTexFormatARGB4444
                 : FormatSupported(kTexFormatRGBA4444) ? kTexFormatRGBA4444
                                                       : kTexFormatARGB32;
    if (!atlas->InitTexture(atlasWidth, atlasHeight, format, anyMips ? 1 : 0, 1, -1, 0))
    {
        LogReport(kLogModeError, atlas->GetInstanceID(), "Unable to init atlas texture");
        return false;
    }
    // Unsharing comes before the data pointer is fetched, so the pointer refers to the data that
    // the entries are then copied into.
    atlas->UnshareTextureData();
    SharedTextureData* atlasData = atlas->GetTextureData();
    // Space that no entry covers keeps this zero.
    std::memset(atlasData->GetData(), 0, atlasData->GetDataSize());

    Image temporary;
    for (int32_t index : order)
    {
        if (compression != kAtlasUncompressed)
            CopyCompressedEntry(*textures[index], *atlas, *placed[index], sizes[index], atlasWidth,
                                atlasHeight);
        else
            CopyUncompressedEntry(*textures[index], *atlas, *placed[index], sizes[index], temporary);
    }
    return true;
}

// Repeated inputs share one place. For A, null, B, A the distinct list is A, B and the mapping 0,
// -1, 1, 0, so the first and last rectangles are equal.
bool PackAtlasTextures(Texture2D* atlas, int32_t maximumAtlasSize, int32_t count, Texture2D* const* textures,
                       AtlasRect* rects, bool apply)
{
    const int32_t maximumSize = std::min(maximumAtlasSize, GetGraphicsCaps().maxTextureSize);
    dynamic_array<Texture2D*> distinct(kMemTempAlloc);
    dynamic_array<int32_t> mapping(static_cast<size_t>(std::max(count, 0)), kMemTempAlloc);
    for (int32_t i = 0; i < count; ++i)
    {
        mapping[i] = -1;
        if (textures[i] == nullptr)
        {
            rects[i] = {0, 0, 0, 0};
            continue;
        }
        const auto* found = std::find(distinct.begin(), distinct.end(), textures[i]);
        // Taken before push_back, which may move the array and invalidate found. For a new texture
        // the result is the old size, the index it is about to get.
        mapping[i] = static_cast<int32_t>(found - distinct.begin());
        if (found == distinct.end())
            distinct.push_back(textures[i]);
    }
    // With no texture left the atlas is not initialised, and the call still succeeds.
    if (!distinct.empty())
    {
        dynamic_array<AtlasRect> packed(distinct.size(), kMemTempAlloc);
        // On failure the rectangles of non-null inputs are left unwritten.
        if (!PackAtlasCore(atlas, maximumSize, static_cast<int32_t>(distinct.size()), distinct.data(),
                           packed.data()))
            return false;
        for (int32_t i = 0; i < count; ++i)
            if (mapping[i] >= 0)
                rects[i] = packed[mapping[i]];
    }
    if (apply)
        ApplyAtlasTexture(atlas);
    return true;
}

void ApplyAtlasTexture(Texture2D* atlas)
{
    // A compressed atlas keeps the mip blocks that were copied from its entries.
    if (!IsCompressedTextureFormat(atlas->GetTextureFormat()))
        atlas->RebuildMipMap();
    atlas->PostLoad(kPostLoadDefault);
}
