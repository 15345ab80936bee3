/*
 * Turns a texture description into the stored fields of a Texture2D. BuildTextureObject checks the
 * options, has the generator make the picture and passes both to StoreGeneratedTexture, which can
 * also be called directly with a finished picture. That function appends the smaller mip levels to
 * the pixel bytes and then lists the fields in stored order. The object is touched only in this
 * last step, so a failed build leaves it as it was.
 */
#include "Tools/DataWriter/TextureBuilder.h"

#include "Runtime/Images/TextureFormat.h"
#include "Tools/DataWriter/DescribedObject.h"
#include "Tools/DataWriter/Generators/GeneratorReader.h"
#include "Tools/DataWriter/Generators/TextureGenerator.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// Keeps the value in signed, unsigned and real form, so one helper serves int, bool and float
// fields. The argument is an integer, so a fractional value cannot be passed, and -1 would become
// the largest 64-bit number in the unsigned form.
DescribedField Field(const char* name, const char* type, int64_t value, uint32_t flags = 0)
{
    DescribedField field;
    field.name = name;
    field.type = type;
    field.kind = DescribedField::kBasic;
    field.integer = value;
    field.unsignedInteger = uint64_t(value);
    field.real = double(value);
    field.metaFlags = flags;
    return field;
}

// The members become the children in the order given. The version belongs to the structure's
// layout and is 1 unless the caller says otherwise.
DescribedField Structure(const char* name, const char* type, std::vector<DescribedField> members, int version = 1)
{
    DescribedField field;
    field.name = name;
    field.type = type;
    field.kind = DescribedField::kStruct;
    field.version = version;
    field.children = std::move(members);
    return field;
}

DescribedField Text(const char* name, const std::string& value)
{
    DescribedField field;
    field.name = name;
    field.type = "string";
    field.kind = DescribedField::kString;
    field.text = value;
    return field;
}

// The next level: each pixel the mean of the two by two it covers (one row or column at an odd edge).
GeneratedImage HalveImage(const GeneratedImage& image)
{
    GeneratedImage half;
    // A side never drops below 1, so a 4 by 1 picture goes to 2 by 1 and then 1 by 1.
    half.Resize(std::max(1, image.width / 2), std::max(1, image.height / 2));
    for (int y = 0; y < half.height; ++y)
        for (int x = 0; x < half.width; ++x)
        {
            // The clamp matters when a side is 1: with height 1, y1 would be 1 and is held at 0,
            // so the single row counts twice and the division by 4 still gives a mean. For a width
            // of 5 the two resulting pixels read columns 0 to 3.
            const int x0 = std::min(x * 2, image.width - 1), x1 = std::min(x * 2 + 1, image.width - 1);
            const int y0 = std::min(y * 2, image.height - 1), y1 = std::min(y * 2 + 1, image.height - 1);
            // All four channels are averaged as stored, with no colour space conversion and no
            // renormalizing of normals.
            for (int c = 0; c < 4; ++c)
                half.At(x, y)[c] =
                    (image.At(x0, y0)[c] + image.At(x1, y0)[c] + image.At(x0, y1)[c] + image.At(x1, y1)[c]) / 4;
        }
    return half;
}
} // namespace

bool BuildTextureObject(const rapidjson::Value& description, DescribedObject& object, std::string& error)
{
    GeneratorReader reader(description, "texture", error);
    if (!reader.Valid())
        return false;
    // The position in each list is the number that gets stored, for example "trilinear" is 2 and
    // "clamp" is 1. Reordering a list changes the written data and the meaning of the defaults
    // below.
    static const char* const kFilters[] = {"point", "bilinear", "trilinear", nullptr};
    static const char* const kWraps[] = {"repeat", "clamp", nullptr};
    static const char* const kSpaces[] = {"linear", "srgb", nullptr};
    std::string name;
    int64_t width = 0, height = 0, aniso = 1;
    bool mipMaps = true, readable = false;
    int filter = 1, wrap = 0, space = 1;
    const rapidjson::Value* generate = reader.Member("generate");
    if (generate == nullptr)
        return reader.Fail("generate", "is required: the texture's picture");
    // Looked up before the other options because the default colour space depends on it. The
    // generator has not checked this value yet, so each test guards the next: rapidjson must not
    // be asked for a member of a non-object or the text of a non-string.
    const bool normalMap = generate->IsObject() && generate->HasMember("kind") && (*generate)["kind"].IsString() &&
                           std::strcmp((*generate)["kind"].GetString(), "normalMap") == 0;
    // The chain stops at the first failure, and Finish comes last, after every member has been
    // asked for.
    if (!reader.String("name", "", name) || !reader.Integer("width", 64, 1, 4096, width) ||
        !reader.Integer("height", 64, 1, 4096, height) || !reader.Bool("mipMaps", true, mipMaps) ||
        !reader.Choice("filter", kFilters, 1, filter) || !reader.Integer("aniso", 1, 0, 16, aniso) ||
        !reader.Choice("wrap", kWraps, 0, wrap) || !reader.Choice("colorSpace", kSpaces, normalMap ? 0 : 1, space) ||
        !reader.Bool("readable", false, readable) || !reader.Finish())
        return false;
    GeneratedImage image;
    // The casts to int lose nothing, since both sides are limited to 1 to 4096.
    if (!GenerateImage(*generate, "texture.generate", int(width), int(height), image, error))
        return false;
    GeneratedTextureSettings settings;
    settings.mipMaps = mipMaps;
    settings.readable = readable;
    settings.filter = filter;
    settings.aniso = int(aniso);
    settings.wrap = wrap;
    settings.colorSpace = space;
    StoreGeneratedTexture(name, image, settings, object);
    return true;
}

void StoreGeneratedTexture(const std::string& name, const GeneratedImage& source,
                           const GeneratedTextureSettings& settings, DescribedObject& object)
{
    // A working copy, because the loop below replaces it with ever smaller levels. The width and
    // height are taken now, as the stored size is that of the first level.
    GeneratedImage image = source;
    const int64_t width = image.width, height = image.height;
    std::vector<uint8_t> pixels = image.Bytes();
    // A 64 by 64 picture has seven levels, 64 down to 1, which at four bytes a pixel makes 16384 +
    // 4096 + 1024 + 256 + 64 + 16 + 4 = 21844 bytes.
    const int32_t mipCount = settings.mipMaps ? CalculateMipMapCount3D(int32_t(width), int32_t(height), 1) : 1;
    for (int32_t level = 1; level < mipCount; ++level)
    {
        // Each level is made from the one before it, so the levels must be built and appended from
        // largest to smallest.
        image = HalveImage(image);
        const std::vector<uint8_t> bytes = image.Bytes();
        pixels.insert(pixels.end(), bytes.begin(), bytes.end());
    }

    // Drops any earlier fields, so filling the same object again does not double them.
    object.fields.clear();
    object.fields.push_back(Text("m_Name", name));
    object.fields.push_back(Field("m_Width", "int", width, 16));
    object.fields.push_back(Field("m_Height", "int", height, 16));
    // Covers all levels together. It must be read before the pixels are moved into the data field
    // below.
    object.fields.push_back(Field("m_CompleteImageSize", "int", int64_t(pixels.size()), 16));
    object.fields.push_back(Field("m_TextureFormat", "int", kTexFormatRGBA32, 1));
    object.fields.push_back(Field("m_MipCount", "int", mipCount, 16));
    object.fields.push_back(Field("m_IsReadable", "bool", settings.readable ? 1 : 0));
    // Applies to the bool just added, so it must directly follow that line. The bool takes one
    // byte, and the padding puts the next int back on its boundary.
    object.fields.back().alignAfter = true;
    object.fields.push_back(Field("m_ImageCount", "int", 1, 16));
    object.fields.push_back(Field("m_TextureDimension", "int", 2, 1));
    // The description has a single wrap mode, which is used for all three axes.
    object.fields.push_back(Structure("m_TextureSettings", "GLTextureSettings",
                                      {Field("m_FilterMode", "int", settings.filter), Field("m_Aniso", "int", settings.aniso),
                                       Field("m_MipBias", "float", 0),
                                       Field("m_WrapU", "int", settings.wrap), Field("m_WrapV", "int", settings.wrap),
                                       Field("m_WrapW", "int", settings.wrap)},
                                      2));
    object.fields.push_back(Field("m_LightmapFormat", "int", 0));
    object.fields.push_back(Field("m_ColorSpace", "int", settings.colorSpace));
    DescribedField data;
    data.name = "image data";
    data.type = "TypelessData";
    data.kind = DescribedField::kTypeless;
    data.metaFlags = 1;
    data.bytes = std::move(pixels);
    object.fields.push_back(std::move(data));
    // The pixels are inline in the field above, so the streamed range has offset and size 0.
    object.fields.push_back(Structure("m_StreamData", "StreamingInfo",
                                      {Field("offset", "unsigned int", 0), Field("size", "unsigned int", 0),
                                       Text("path", "")}));
}
