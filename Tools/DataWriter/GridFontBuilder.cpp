/*
 * Turns a "gridFont" description into two objects: the font component with its grid numbers and
 * advances filled in, and the texture its glyphs are drawn on. GenerateGridFont does the drawing
 * and measuring; the code here writes the results into described fields by name. The grid numbers
 * must already be described as fields, while the list of advances is added when it is absent. The
 * texture is written last, so it stays untouched when an earlier step fails.
 */
#include "Tools/DataWriter/GridFontBuilder.h"

#include "Tools/DataWriter/DescribedObject.h"
#include "Tools/DataWriter/Generators/GridFontGenerator.h"
#include "Tools/DataWriter/TextureBuilder.h"

#include <memory>
#include <utility>
#include <vector>

namespace
{
// Returns the first field of that name, or null. The pointer leads into object.fields, so it must
// be taken anew once a field has been added there.
DescribedField* FindField(DescribedObject& object, const char* name)
{
    for (DescribedField& field : object.fields)
        if (field.name == name)
            return &field;
    return nullptr;
}

DescribedField Basic(const char* name, const char* type)
{
    DescribedField field;
    field.name = name;
    field.type = type;
    return field;
}

// Fills all three forms of the number, since the field's type decides elsewhere which one counts.
// The integer drops the fraction, so 7.5 is also kept as 7. The unsigned form is made from the
// integer because casting a negative double to unsigned is undefined.
void SetNumber(DescribedField& field, double value)
{
    field.real = value;
    field.integer = int64_t(value);
    field.unsignedInteger = uint64_t(field.integer);
}
} // namespace

bool BuildGridFontObjects(const rapidjson::Value& description, DescribedObject& behaviour, DescribedObject& texture,
                          std::string& error)
{
    GridFont font;
    if (!GenerateGridFont(description, "gridFont", font, error))
        return false;
    const std::pair<const char*, double> numbers[] = {{"gridColumns", font.columns},
                                                      {"gridRows", font.rows},
                                                      {"firstCharCode", font.firstCharCode},
                                                      {"defaultAdvance", font.defaultAdvance}};
    for (const auto& [name, value] : numbers)
    {
        DescribedField* field = FindField(behaviour, name);
        if (field == nullptr || field->kind != DescribedField::kBasic)
        {
            error = "\"gridFont\" sets the BitmapFont's \"" + std::string(name) +
                    "\", which the object's \"fields\" must describe as a number";
            return false;
        }
        SetNumber(*field, value);
    }
    DescribedField* advances = FindField(behaviour, "advances");
    if (advances == nullptr)
    {
        DescribedField list;
        list.name = "advances";
        list.type = "vector";
        list.kind = DescribedField::kArray;
        // The element is the pattern for one entry; the loop that fills the list copies it for
        // each advance.
        list.element = std::make_shared<DescribedField>();
        list.element->name = "data";
        list.element->type = "BitmapFontAdvance";
        list.element->kind = DescribedField::kStruct;
        list.element->children = {Basic("charCode", "int"), Basic("advance", "float")};
        behaviour.fields.push_back(std::move(list));
        advances = &behaviour.fields.back();
    }
    // A list the description brought along must have exactly this layout, because the values are
    // set below by position, not by name.
    if (advances->kind != DescribedField::kArray || advances->element == nullptr ||
        advances->element->children.size() != 2 || advances->element->children[0].name != "charCode" ||
        advances->element->children[1].name != "advance")
    {
        error = "\"gridFont\" sets the BitmapFont's \"advances\", which must be a list of {charCode, advance}";
        return false;
    }
    // Entries from the description are dropped: the list holds just the advances the font
    // generator returned.
    advances->children.clear();
    for (const auto& [code, advance] : font.advances)
    {
        advances->children.push_back(*advances->element);
        SetNumber(advances->children.back().children[0], code);
        SetNumber(advances->children.back().children[1], advance);
    }

    // Starts from an empty object, so nothing the caller's object held is carried into the
    // texture.
    texture = DescribedObject();
    texture.localIdentifier = font.textureIdentifier;
    texture.classID = 28;
    texture.className = "Texture2D";
    texture.version = 2;
    GeneratedTextureSettings settings;
    // Glyphs are cut cell by cell: no mip level may blend neighbours into them.
    settings.mipMaps = false;
    settings.wrap = 1;
    StoreGeneratedTexture(font.textureName, font.image, settings, texture);
    return true;
}
