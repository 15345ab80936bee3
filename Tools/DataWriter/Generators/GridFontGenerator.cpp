/*
 * Draws a run of consecutive characters with FreeType into a picture of equal cells, with an
 * optional shadow and outline, and records how far each character advances. GenerateGridFont reads
 * the texture's description and passes its reader on to GenerateGlyphGrid, which reads the font's
 * keys and does the drawing. GenerateGlyphGrid leaves Finish to its caller, since the same object
 * may hold keys of the caller's. The font is filled step by step, so its contents count only after
 * a true result.
 */
#include "Tools/DataWriter/Generators/GridFontGenerator.h"

#include "Runtime/Sprites/Text/FontFaceCache.h"
#include "Tools/DataWriter/FontBuilder.h"
#include "Tools/DataWriter/Generators/GeneratorReader.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
// Only printable ASCII is shown in quotes: 65 gives "character 65 ('A')", while 32 or 233 gives
// the number alone.
std::string DescribeCharacter(int code)
{
    std::string text = "character " + std::to_string(code);
    if (code > 32 && code < 127)
        text += std::string(" ('") + char(code) + "')";
    return text;
}

bool ResolveFontFile(GeneratorReader& reader, std::string& path)
{
    std::string name, file;
    if (!reader.String("font", "DejaVuSans", name) || !reader.String("fontFile", "", file))
        return false;
    // Both keys were read above with fallbacks, which hide whether they were given, so the
    // conflict has to be found with Has.
    if (reader.Has("font") && reader.Has("fontFile"))
        return reader.Fail("fontFile", "and \"font\" both name the font; give one");
    if (!file.empty())
    {
        // Only a font beside the build's own, by its plain name: a description picks no other path.
        if (file.find('/') != std::string::npos || file == "." || file == "..")
            return reader.Fail("fontFile", "must be a plain file name beside DejaVu Sans");
        std::string builtin;
        if (!FindDataWriterInputFile("DejaVuSans", builtin))
            return reader.Fail("fontFile", "needs the DejaVuSans input file, whose folder it is looked for in");
        // Keeps the folder up to and including its last slash. Without a slash, npos + 1 wraps to
        // 0 and the plain file name remains.
        path = builtin.substr(0, builtin.rfind('/') + 1) + file;
        return true;
    }
    if (!FindDataWriterInputFile(name, path))
        return reader.Fail("font", "names no input file given to the writer (\"" + name + "\")");
    return true;
}

// One effect drawn around the glyph. An outline fills width and a shadow fills offset; the other
// member stays zero.
struct Layer
{
    ImageColour colour;
    double width = 0;
    int offset[2] = {0, 0};
};

// An absent effect is no failure: the result is true, present is false and the layer keeps its
// defaults.
bool ReadEffect(GeneratorReader& reader, const char* key, bool outline, Layer& layer, bool& present)
{
    const rapidjson::Value* value = reader.Member(key);
    present = value != nullptr;
    if (!present)
        return true;
    // Sharing the error string and extending the path lets a nested mistake be named in full, such
    // as "outline.width".
    GeneratorReader effect(*value, reader.Path(key), reader.Error());
    // The shadow's fallback offset: one pixel right and one down, as positive y points up.
    const double zero[2] = {1, -1};
    double offset[2];
    if (!effect.Valid() || !ReadImageColour(effect, "color", outline ? "000000ff" : "00000080", layer.colour))
        return false;
    // Only the key that belongs to the effect is read, so "offset" in an outline or "width" in a
    // shadow is refused by Finish.
    if (outline ? !effect.Number("width", 1, 0, 8, layer.width) : !effect.Numbers("offset", 2, zero, -8, 8, offset))
        return false;
    if (!outline)
    {
        // Shadows move by whole pixels: 1.5 becomes 2 and -0.4 becomes 0.
        layer.offset[0] = int(std::lround(offset[0]));
        layer.offset[1] = int(std::lround(offset[1]));
    }
    return effect.Finish();
}

// Coverage grown by a disc of the radius: the outline.
std::vector<float> Dilate(const std::vector<float>& coverage, int width, int height, double radius)
{
    // Growth is written to a copy while the original is read; reading the grown values would
    // spread the shape again with every pixel.
    std::vector<float> grown(coverage);
    const int reach = int(std::ceil(radius));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx)
                {
                    const int sx = x + dx, sy = y + dy;
                    const double distance = std::hypot(dx, dy);
                    if (sx < 0 || sy < 0 || sx >= width || sy >= height || distance >= radius + 1)
                        continue;
                    // The rim fades over its last pixel. With radius 1.5 a neighbour at distance 1
                    // counts fully and one at distance 2 counts half; with radius 1 a diagonal
                    // neighbour counts about 0.59.
                    const float edge = float(std::clamp(radius + 1 - distance, 0.0, 1.0));
                    // The strongest neighbour wins instead of a sum, so coverage never rises above
                    // that of the source.
                    grown[size_t(y * width + x)] =
                        std::max(grown[size_t(y * width + x)], coverage[size_t(sy * width + sx)] * edge);
                }
    return grown;
}
} // namespace

bool GenerateGridFont(const rapidjson::Value& description, const std::string& path, GridFont& font,
                      std::string& error)
{
    GeneratorReader reader(description, path, error);
    if (!reader.Valid())
        return false;
    const rapidjson::Value* textureValue = reader.Member("texture");
    if (textureValue == nullptr)
        return reader.Fail("texture", "is required: {\"localIdentifier\": n, \"width\": w, \"height\": h}");
    GeneratorReader texture(*textureValue, reader.Path("texture"), error);
    int64_t width = 0, height = 0, columns = 0, rows = 0;
    if (!texture.Valid())
        return false;
    // Integer would accept its fallback of 0 for an absent key, although that is below the
    // minimum, so presence is tested first.
    if (!texture.Has("localIdentifier"))
        return texture.Fail("localIdentifier", "is required: the texture object's identifier in this file");
    if (!texture.Integer("localIdentifier", 0, 1, int64_t(1) << 62, font.textureIdentifier) ||
        !texture.String("name", "", font.textureName) || !texture.Integer("width", 256, 1, 4096, width) ||
        !texture.Integer("height", 256, 1, 4096, height) || !texture.Finish() ||
        !reader.Integer("gridColumns", 16, 1, 256, columns) || !reader.Integer("gridRows", 16, 1, 256, rows))
        return false;
    // The grid is checked here as well as in GenerateGlyphGrid so that the message names the
    // texture's size. The same two keys are read again there, so their fallbacks and ranges must
    // agree in both places.
    if (width % columns != 0)
        return texture.Fail("width", "must be a multiple of gridColumns (" + std::to_string(columns) +
                                         "), so every cell is as wide");
    if (height % rows != 0)
        return texture.Fail("height", "must be a multiple of gridRows (" + std::to_string(rows) +
                                          "), so every cell is as high");
    // Finish must run last: before GenerateGlyphGrid has read "size", "color" and the others, it
    // would call them unknown.
    return GenerateGlyphGrid(reader, int(width), int(height), font) && reader.Finish();
}

bool GenerateGlyphGrid(GeneratorReader& reader, int width, int height, GridFont& font)
{
    int64_t columns = 0, rows = 0, first = 0;
    if (!reader.Integer("gridColumns", 16, 1, 256, columns) || !reader.Integer("gridRows", 16, 1, 256, rows) ||
        !reader.Integer("firstCharCode", 32, 0, 0x10FFFF, first))
        return false;
    if (width % columns != 0)
        return reader.Fail("gridColumns", "must divide the picture's width (" + std::to_string(width) +
                                              "), so every cell is as wide");
    if (height % rows != 0)
        return reader.Fail("gridRows", "must divide the picture's height (" + std::to_string(height) +
                                           "), so every cell is as high");
    const int cellWidth = int(width / columns), cellHeight = int(height / rows);
    std::string file;
    double size = 0;
    ImageColour colour;
    Layer outline, shadow;
    bool outlined = false, shadowed = false;
    // The fallback size is 70 percent of the cell's height: a 16-pixel cell gives 11.2, which is
    // rounded to 11 when the face is set up.
    if (!ResolveFontFile(reader, file) || !reader.NumberAbove("size", cellHeight * 0.7, 0, 1024, size) ||
        !ReadImageColour(reader, "color", "ffffffff", colour) || !ReadEffect(reader, "outline", true, outline, outlined) ||
        !ReadEffect(reader, "shadow", false, shadow, shadowed))
        return false;

    FT_Face face = TextRendering::OpenFontFile(file.c_str(), 0);
    if (face == nullptr)
        return reader.Fail(reader.Has("fontFile") ? "fontFile" : "font", "cannot be opened as a font: " + file);
    // Closes the face on every way out from here on, including the failures inside the glyph loop.
    // It is made after the null check, so it always holds an open face.
    struct Closer
    {
        FT_Face face;
        ~Closer() { TextRendering::CloseFontFace(face); }
    } closer{face};
    // A width of 0 tells FreeType to use the height for both.
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(std::lround(size))) != 0)
        return reader.Fail("size", "is a size the font cannot be drawn at");

    font.columns = int(columns);
    font.rows = int(rows);
    font.firstCharCode = int(first);
    font.image.Resize(int(width), int(height));
    // FreeType gives these in 64ths of a pixel, with the descent usually negative. In a 16-pixel
    // cell, an ascent of 11 and a descent of -3 span 14, so the baseline lies (16 - 14) / 2 + 11 =
    // 12 pixels from the top.
    const double ascent = face->size->metrics.ascender / 64.0, descent = face->size->metrics.descender / 64.0;
    // The baseline, from the cell's top, puts the font's ascent-to-descent span in the cell's middle.
    const int baseline = int(std::lround((cellHeight - (ascent - descent)) / 2 + ascent));
    // The same rounding up as the reach in Dilate, so the fit tests below allow for every pixel
    // the outline can touch.
    const int grow = outlined ? int(std::ceil(outline.width)) : 0;
    std::vector<std::pair<int, float>> advances;
    for (int k = 0; k < int(columns * rows); ++k)
    {
        const int code = int(first) + k;
        const FT_UInt glyph = FT_Get_Char_Index(face, FT_ULong(code));
        // Index 0 means the font has no such character. Its cell gets no drawing, and it has no
        // part in the advances.
        if (glyph == 0)
            continue;
        if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) != 0 || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            return reader.Fail(reader.Has("fontFile") ? "fontFile" : "font",
                               "cannot draw " + DescribeCharacter(code));
        const FT_GlyphSlot slot = face->glyph;
        const double advance = slot->advance.x / 64.0;
        // Stored before the test for an empty bitmap, so a space, which has no pixels, still has
        // its advance. It is a fraction of the cell: 8 pixels in a 16-pixel cell is 0.5.
        advances.push_back({code, float(advance / cellWidth)});
        const FT_Bitmap& bitmap = slot->bitmap;
        // The advance is centred, not the visible shape, so the font's own side bearings are kept:
        // an advance of 8 in a cell of 16 starts the pen at 4.
        const int pen = int(std::lround((cellWidth - advance) / 2));
        // bitmap_top counts upwards from the baseline while rows here count downwards, hence the
        // subtraction.
        const int left = pen + slot->bitmap_left, top = baseline - slot->bitmap_top;
        const int bitmapWidth = int(bitmap.width), bitmapRows = int(bitmap.rows);
        if (bitmapWidth == 0 || bitmapRows == 0)
            continue;
        // Shadow offsets are up and right; the cell is drawn from its top.
        const int shiftX = shadowed ? shadow.offset[0] : 0, shiftDown = shadowed ? -shadow.offset[1] : 0;
        // The outline widens both sides, the shadow only the side it falls towards. These tests
        // also guard the copy into coverage below, which has no bounds check of its own.
        if (advance > cellWidth || left - grow + std::min(0, shiftX) < 0 ||
            left + bitmapWidth + grow + std::max(0, shiftX) > cellWidth)
            return reader.Fail("size", "makes " + DescribeCharacter(code) + " wider than its " +
                                           std::to_string(cellWidth) + "-pixel cell; use a smaller size or wider cells");
        if (top - grow + std::min(0, shiftDown) < 0 || top + bitmapRows + grow + std::max(0, shiftDown) > cellHeight)
            return reader.Fail("size", "makes " + DescribeCharacter(code) + " taller than its " +
                                           std::to_string(cellHeight) + "-pixel cell; use a smaller size or taller cells");
        // The buffer covers a single cell, so neither the outline nor the shadow can spill into a
        // neighbour.
        std::vector<float> coverage(size_t(cellWidth * cellHeight), 0.0f);
        // Rows are stepped by pitch, the bytes from one row to the next, which may be more than
        // the bitmap's width.
        for (int y = 0; y < bitmapRows; ++y)
            for (int x = 0; x < bitmapWidth; ++x)
                coverage[size_t((top + y) * cellWidth + left + x)] =
                    bitmap.buffer[y * bitmap.pitch + x] / 255.0f;
        // The shadow is cast from the rim, so it takes the outlined shape when there is an outline
        // and the bare glyph otherwise.
        const std::vector<float> rim = outlined ? Dilate(coverage, cellWidth, cellHeight, outline.width) : coverage;
        // With 16 columns, the character at k = 18 goes to column 2 of the second row from the
        // top.
        const int cellX = (k % int(columns)) * cellWidth, cellTop = (k / int(columns)) * cellHeight;
        for (int y = 0; y < cellHeight; ++y)
            for (int x = 0; x < cellWidth; ++x)
            {
                // Cells are counted from the top but the image's first row is the bottom one: at
                // height 256, the top line of the second 16-pixel row is row 239.
                float* pixel = font.image.At(cellX + x, int(height) - 1 - (cellTop + y));
                // Looks back to the pixel whose shadow falls here: with an offset of one right and
                // one down, pixel (5, 5) reads (4, 4).
                const int sx = x - shiftX, sy = y - shiftDown;
                if (shadowed && sx >= 0 && sy >= 0 && sx < cellWidth && sy < cellHeight)
                    BlendOver(pixel, shadow.colour, rim[size_t(sy * cellWidth + sx)]);
                // Layers go from back to front: the shadow, the outline over it, then the glyph.
                // Another order would hide the letter under its own effects.
                if (outlined)
                    BlendOver(pixel, outline.colour, rim[size_t(y * cellWidth + x)]);
                BlendOver(pixel, colour, coverage[size_t(y * cellWidth + x)]);
            }
    }
    // The most common advance is the default (the smaller on a tie); only the others are listed.
    std::map<float, int> counts;
    // Exact float keys work because equal advances are divided by the same cell width and so give
    // identical values.
    for (const auto& entry : advances)
        ++counts[entry.second];
    int best = 0;
    // The map runs from the smallest advance up and only a greater count replaces the best, which
    // settles ties. If no character was found, defaultAdvance is left as it was.
    for (const auto& [advance, count] : counts)
        if (count > best)
        {
            best = count;
            font.defaultAdvance = advance;
        }
    // Clearing first drops entries from an earlier use of the font. What is added follows rising
    // character codes, as the cells were drawn in that order.
    font.advances.clear();
    for (const auto& entry : advances)
        if (entry.second != font.defaultAdvance)
            font.advances.push_back(entry);
    return true;
}
