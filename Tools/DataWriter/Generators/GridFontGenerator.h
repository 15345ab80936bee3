#pragma once

#include "Tools/DataWriter/Generators/TextureGenerator.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class GeneratorReader;

// Grid fonts for the HUD's bitmap text: a MonoBehaviour's "gridFont" object (DataDescription.h) gives a
// BitmapFont its grid and advances and makes the texture it reads.
// {"texture": {"localIdentifier": 41, "name": "HUD Font", "width": 256, "height": 256},
//  "gridColumns": 16, "gridRows": 16, "firstCharCode": 32,
//  "font": "DejaVuSans",             an input file by name (DejaVu Sans is the build's own), or
//  "fontFile": "DejaVuSans-Bold.ttf", a font file beside it, by its plain name
//  "size": 12,                       FreeType's pixel size (the em); by default 0.7 of a cell's height
//  "color": "ffffff", "outline": {"width": 1, "color": "000000"}, "shadow": {"offset": [1, -1], "color": "00000080"}}
// Cell k holds character firstCharCode + k at column k mod gridColumns and row k / gridColumns from the top.
// FreeType draws each character centred in its cell, since the text cuts a glyph of its advance from the
// middle of the cell; every character's advance is FreeType's over the cell width, the most common one
// becoming defaultAdvance and the others listed. Characters the font lacks leave their cells clear. A
// character that does not fit its cell, outline and shadow included, stops the writer.
struct GridFont
{
    int columns = 16, rows = 16, firstCharCode = 32;
    float defaultAdvance = 1;
    // (character code, advance) for those unlike the default, in code order.
    std::vector<std::pair<int, float>> advances;
    GeneratedImage image;
    // The texture object to make.
    int64_t textureIdentifier = 0;
    std::string textureName;
};

// path names the object in messages ("gridFont").
bool GenerateGridFont(const rapidjson::Value& description, const std::string& path, GridFont& font,
                      std::string& error);
// The cells alone, drawn over a picture of the size given from the keys above but "texture": also a
// texture layer of kind "glyphs" (TextureGenerator.h), for text cut from a texture without a BitmapFont.
bool GenerateGlyphGrid(GeneratorReader& reader, int width, int height, GridFont& font);
