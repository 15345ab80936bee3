/*
 * Turns a JSON description of serialized objects into a checked binary file, plus the resource
 * files its sounds add. Parsing first replaces include, prefab and figure entries by the objects
 * they stand for, then lets builders and hand-written field layouts fill one DescribedObject after
 * another, and finishes with the bakes and the maze tile check, which need the complete object
 * list. The DataDescription it fills is handed to a SerializedFileWriter, after a check that
 * scripts come before their components. The result is read back before it counts as written,
 * either in memory or from ".part" files that are then renamed into place. Failures travel up as
 * false with a message, and outer levels put the field or object in front of it.
 */
#include "Tools/DataWriter/DataDescription.h"

#include "Runtime/Serialization/SerializedFile/SerializedFileWriter.h"
#include "Tools/DataWriter/AudioMixerBuilder.h"
#include "Tools/DataWriter/AudioSourceBuilder.h"
#include "Tools/DataWriter/AnimatorControllerBuilder.h"
#include "Tools/DataWriter/AvatarBuilder.h"
#include "Tools/DataWriter/ClipBuilder.h"
#include "Tools/DataWriter/FlareBuilder.h"
#include "Tools/DataWriter/FontBuilder.h"
#include "Tools/DataWriter/GUISkinBuilder.h"
#include "Tools/DataWriter/Generators/FigureObjects.h"
#include "Tools/DataWriter/Generators/PrefabObjects.h"
#include "Tools/DataWriter/Generators/NavigationBaker.h"
#include "Tools/DataWriter/Generators/ShadowMapBaker.h"
#include "Tools/DataWriter/MazeTileCheck.h"
#include "Tools/DataWriter/GridFontBuilder.h"
#include "Tools/DataWriter/LODGroupBuilder.h"
#include "Tools/DataWriter/LightingBuilder.h"
#include "Tools/DataWriter/MaterialBuilder.h"
#include "Tools/DataWriter/MeshBuilder.h"
#include "Tools/DataWriter/NavMeshTileBuilder.h"
#include "Tools/DataWriter/ParticleSystemBuilder.h"
#include "Tools/DataWriter/PixelPicture.h"
#include "Tools/DataWriter/ProceduralBuilder.h"
#include "Tools/DataWriter/ShaderBuilder.h"
#include "Tools/DataWriter/TerrainDataBuilder.h"
#include "Tools/DataWriter/TextureBuilder.h"
#include "Tools/DataWriter/TreeComponentBuilders.h"
#include "Tools/DataWriter/WrittenFile.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <unordered_set>
#include <utility>

namespace
{
typedef rapidjson::Value Json;

// Needs a field whose layout is complete: the kind decides which JSON is accepted, an array needs
// its element and a struct its children. Declared ahead because ParseLayout ends by applying a
// field's "value", while the definition needs ParseBytes.
bool ApplyValue(DescribedField& field, const Json& value, std::string& error);

// Fills in a field's name, type, flags and kind from its JSON, then recurses into array elements
// and struct members. A layout may carry values at any depth, and those act as defaults for
// whatever is applied later from further out. On failure the field stays half filled, so callers
// give up the whole description.
bool ParseLayout(const Json& desc, const char* defaultName, DescribedField& field, std::string& error)
{
    if (!desc.IsObject())
    {
        error = "a field must be an object";
        return false;
    }
    // RapidJSON's operator[] asserts on a missing member, which is why HasMember comes before each
    // lookup here. The default name is "data" for an array's element and empty for struct members
    // and top-level fields.
    field.name = desc.HasMember("name") && desc["name"].IsString() ? desc["name"].GetString() : defaultName;
    if (!desc.HasMember("type") || !desc["type"].IsString())
    {
        error = "field '" + field.name + "' has no type";
        return false;
    }
    field.type = desc["type"].GetString();
    // The two align keys and the two numeric keys treat a wrong type differently: "align": 1 is
    // not a bool and turns the flag off, while a "version" or "flags" of the wrong type leaves the
    // field's initial value alone.
    if (desc.HasMember("align"))
        field.alignAfter = desc["align"].IsBool() && desc["align"].GetBool();
    if (desc.HasMember("alignInside"))
        field.alignInside = desc["alignInside"].IsBool() && desc["alignInside"].GetBool();
    if (desc.HasMember("version") && desc["version"].IsInt())
        field.version = desc["version"].GetInt();
    if (desc.HasMember("flags") && desc["flags"].IsUint())
        field.metaFlags = desc["flags"].GetUint();

    // The order decides the kind: a basic type name, "string", "TypelessData" or a "PPtr<" prefix
    // wins even when the entry also has "element" or "fields". Only other type names are read as
    // an array or a struct, and "element" goes before "fields".
    if (IsBasicTypeName(field.type))
        field.kind = DescribedField::kBasic;
    else if (field.type == "string")
        field.kind = DescribedField::kString;
    else if (field.type == "TypelessData")
        field.kind = DescribedField::kTypeless;
    else if (field.type.compare(0, 5, "PPtr<") == 0)
        field.kind = DescribedField::kReference;
    else if (desc.HasMember("element"))
    {
        field.kind = DescribedField::kArray;
        // The element is a layout to copy from, not an item of the array. ApplyValue copies it
        // once for each list item, so the array has no children until a value is applied.
        field.element = std::make_shared<DescribedField>();
        if (!ParseLayout(desc["element"], "data", *field.element, error))
            return false;
    }
    else if (desc.HasMember("fields") && desc["fields"].IsArray())
    {
        field.kind = DescribedField::kStruct;
        for (const Json& member : desc["fields"].GetArray())
        {
            // The member is added first and parsed in place. The recursion only grows the new
            // member's own children, so the reference to the back of this list stays valid.
            field.children.emplace_back();
            if (!ParseLayout(member, "", field.children.back(), error))
                return false;
        }
    }
    else
    {
        error =
            "field '" + field.name + "' has type '" + field.type + "', which is neither basic nor described";
        return false;
    }
    // Must come last, since ApplyValue depends on the kind and on the element or children set
    // above. For a struct, this value overrides the defaults its members brought along.
    if (desc.HasMember("value"))
        return ApplyValue(field, desc["value"], error);
    return true;
}

// Bytes as hex text, {"hex": text, "repeat": n} for a run repeated n times, or a pixel picture.
bool ParseBytes(DescribedField& field, const Json& value, std::string& error)
{
    if (IsPixelPicture(value))
    {
        // The picture is written straight into field.bytes, so the hex rules below, the repeat
        // count and the size limit included, do not apply to it.
        if (BuildPixelPicture(value, field.bytes, error))
            return true;
        error = "field '" + field.name + "': " + error;
        return false;
    }
    // Plain text and the object form share the decoding below: hex points at the text in either
    // case, and repeat stays 1 unless given. For example {"hex": "00ff", "repeat": 3} gives the
    // six bytes 00 ff 00 ff 00 ff.
    const Json* hex = &value;
    uint64_t repeat = 1;
    if (value.IsObject() && value.HasMember("hex"))
    {
        hex = &value["hex"];
        if (value.HasMember("repeat"))
        {
            // A repeat of 0 is accepted and gives an empty field. The upper bound also keeps the
            // size product further down well within 64 bits.
            if (!value["repeat"].IsUint() || value["repeat"].GetUint() > (1u << 28))
            {
                error = "field '" + field.name + "' needs a repeat count up to 2^28";
                return false;
            }
            repeat = value["repeat"].GetUint();
        }
    }
    // Two digits make one byte, so "abc" is refused while empty text is valid and gives no bytes.
    if (!hex->IsString() || hex->GetStringLength() % 2 != 0)
    {
        error = "field '" + field.name + "' needs an even number of hex digits";
        return false;
    }
    std::vector<uint8_t> run;
    const char* text = hex->GetString();
    for (rapidjson::SizeType i = 0; i < hex->GetStringLength(); i += 2)
    {
        char pair[3] = {text[i], text[i + 1], 0};
        char* end = nullptr;
        const unsigned long byte = std::strtoul(pair, &end, 16);
        // strtoul stops at the first character it cannot use, so for "4g" the end pointer is at
        // pair + 1 rather than pair + 2 and the text is refused.
        if (end != pair + 2)
        {
            error = "field '" + field.name + "' has a non-hex digit";
            return false;
        }
        run.push_back(static_cast<uint8_t>(byte));
    }
    // Checked before anything is expanded, and in 64 bits because repeat is a uint64_t: a 16-byte
    // run repeated 2^28 times is 2^32 bytes, which would wrap to 0 in 32 bits and pass. Exactly
    // 2^30 bytes is still allowed.
    if (run.size() * repeat > (1u << 30))
    {
        error = "field '" + field.name + "' describes more than 1 GB";
        return false;
    }
    // Cleared only after the checks have passed, so refused hex text leaves the earlier bytes in
    // place.
    field.bytes.clear();
    for (uint64_t i = 0; i < repeat; ++i)
        field.bytes.insert(field.bytes.end(), run.begin(), run.end());
    return true;
}

bool ApplyValue(DescribedField& field, const Json& value, std::string& error)
{
    switch (field.kind)
    {
    case DescribedField::kBasic:
        // A basic field keeps its value in three forms, signed, unsigned and floating point, and
        // they are set together because the JSON number alone does not tell which one the field's
        // type will need.
        if (value.IsBool())
        {
            field.integer = value.GetBool() ? 1 : 0;
            field.unsignedInteger = static_cast<uint64_t>(field.integer);
            field.real = static_cast<double>(field.integer);
        }
        else if (value.IsNumber())
        {
            // For -1 the forms are real -1.0, integer -1 and unsigned 2^64 - 1. Integers beyond
            // 2^53 may be rounded in real, so the integer forms are read from the JSON separately
            // and not derived from it.
            field.real = value.GetDouble();
            if (value.IsInt64())
            {
                field.integer = value.GetInt64();
                field.unsignedInteger = static_cast<uint64_t>(field.integer);
            }
            else if (value.IsUint64())
            {
                // Reached only for numbers above the signed 64-bit maximum, where integer takes
                // the same 64 bits and so comes out negative.
                field.unsignedInteger = value.GetUint64();
                field.integer = static_cast<int64_t>(field.unsignedInteger);
            }
            else
            {
                // A number with a fraction or exponent is cut towards zero for the integer forms:
                // 2.75 gives real 2.75 and integer 2.
                field.integer = static_cast<int64_t>(field.real);
                field.unsignedInteger = static_cast<uint64_t>(field.integer);
            }
        }
        else
        {
            error = "field '" + field.name + "' needs a number";
            return false;
        }
        return true;
    case DescribedField::kString:
        if (!value.IsString())
        {
            error = "field '" + field.name + "' needs text";
            return false;
        }
        field.text.assign(value.GetString(), value.GetStringLength());
        return true;
    case DescribedField::kReference:
        // Both parts are required, even for a reference into the same file, whose fileID is 0. The
        // fileID must fit 32 bits, the pathID 64.
        if (value.IsObject() && value.HasMember("fileID") && value["fileID"].IsInt() &&
            value.HasMember("pathID") && value["pathID"].IsInt64())
        {
            field.fileID = value["fileID"].GetInt();
            field.pathID = value["pathID"].GetInt64();
            return true;
        }
        error = "field '" + field.name + "' needs {\"fileID\": n, \"pathID\": n}";
        return false;
    case DescribedField::kArray:
        if (!value.IsArray())
        {
            error = "field '" + field.name + "' needs a list";
            return false;
        }
        // A list replaces the earlier items instead of adding to them, so a default list in the
        // layout does not show through.
        field.children.clear();
        for (const Json& item : value.GetArray())
        {
            // The copy brings the element's defaults. If the element is a struct whose x has the
            // value 1, the item {"y": 2} ends up with x = 1 and y = 2.
            field.children.push_back(*field.element);
            if (!ApplyValue(field.children.back(), item, error))
                return false;
        }
        return true;
    case DescribedField::kTypeless:
        return ParseBytes(field, value, error);
    case DescribedField::kStruct:
        if (!value.IsObject())
        {
            error = "field '" + field.name + "' needs an object of member values";
            return false;
        }
        // Walks the layout's members, not the JSON's keys: a member without a key keeps its value,
        // and a key that matches no member is passed over without an error.
        for (DescribedField& member : field.children)
            if (value.HasMember(member.name.c_str()) &&
                !ApplyValue(member, value[member.name.c_str()], error))
                return false;
        return true;
    }
    return false;
}
// A file of shared objects ({"objects": [...]}) named as an input file, its objects read in place of the entry.
// Its identifiers are its own range: the including file must not use them.
bool IncludeObjects(const Json& entry, Json& entries, rapidjson::Document::AllocatorType& allocator,
                    std::string& error)
{
    const Json& name = entry["includeObjects"];
    std::string path;
    // The checks run from left to right, so the name is read as text only once it is known to be a
    // string, and path is set by the lookup before it is used.
    if (entry.MemberCount() != 1 || !name.IsString() || !FindDataWriterInputFile(name.GetString(), path))
    {
        error = "an \"includeObjects\" entry names an input file and holds nothing else";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document included;
    const std::string json = text.str();
    included.Parse(json.c_str(), json.size());
    // Copying the buffer into text does not change the state of in, so !in here tells that the
    // file could not be opened. An empty file is caught as a parse error.
    if (!in || included.HasParseError() || !included.IsObject() || !included.HasMember("objects") ||
        !included["objects"].IsArray())
    {
        error = "the included file '" + std::string(name.GetString()) + "' (" + path +
                ") is no description with an objects list";
        return false;
    }
    // The objects are deep copies made with the caller's allocator, because the included document
    // and its memory end with this function. They go straight to the list without another look for
    // includes or prefabs, so such entries do not work inside an included file, whereas
    // "figureObjects" entries do: they are expanded in a later pass.
    for (const Json& object : included["objects"].GetArray())
        entries.PushBack(Json(object, allocator), allocator);
    return true;
}
} // namespace

// Gives code outside this file the same value rules as the "value" key. The field must already be
// laid out; an array without an element cannot take a non-empty list.
bool ApplyDescribedValue(DescribedField& field, const Json& value, std::string& error)
{
    return ApplyValue(field, value, error);
}

// For descriptions that come without a file of their own: prefab entries are then expanded with an
// empty folder.
bool ParseDataDescription(const std::string& json, DataDescription& description, std::string& error)
{
    return ParseDataDescription(json, description, error, std::string());
}

// Externals and objects are added to what the description already holds, so pass a fresh one.
// After a failure it may be partly filled and should be dropped. The folder is only handed on to
// the prefab expansion.
bool ParseDataDescription(const std::string& json, DataDescription& description, std::string& error,
                          const std::string& folder)
{
    RegisterWrittenClasses();
    rapidjson::Document document;
    document.Parse(json.c_str(), json.size());
    if (document.HasParseError())
    {
        error = std::string("JSON error at offset ") + std::to_string(document.GetErrorOffset()) + ": " +
                rapidjson::GetParseError_En(document.GetParseError());
        return false;
    }
    if (!document.IsObject())
    {
        error = "the description must be an object";
        return false;
    }
    if (document.HasMember("engineVersion") && document["engineVersion"].IsString())
        description.engineVersion = document["engineVersion"].GetString();
    if (document.HasMember("externals") && document["externals"].IsArray())
    {
        for (const Json& entry : document["externals"].GetArray())
        {
            if (!entry.IsObject() || !entry.HasMember("path") || !entry["path"].IsString())
            {
                error = "an external needs a path";
                return false;
            }
            DataDescription::External external;
            external.path = entry["path"].GetString();
            if (entry.HasMember("type") && entry["type"].IsInt())
                external.type = entry["type"].GetInt();
            // Only a list of exactly four is taken; otherwise the external keeps its initial guid.
            // An item that is not an unsigned 32-bit number becomes 0.
            if (entry.HasMember("guid") && entry["guid"].IsArray() && entry["guid"].Size() == 4)
                for (rapidjson::SizeType i = 0; i < 4; ++i)
                    external.guid.data[i] = entry["guid"][i].IsUint() ? entry["guid"][i].GetUint() : 0;
            description.externals.push_back(external);
        }
    }
    if (!document.HasMember("objects") || !document["objects"].IsArray())
    {
        error = "the description has no objects list";
        return false;
    }
    // A prefab's entry stands for its objects, and so does an included file's; then a figure's entry for
    // its objects, made here so they are read like any others.
    rapidjson::Value placed(rapidjson::kArrayType);
    // One set serves the whole object list and is handed to both kinds of prefab expansion, so it
    // must not be created anew for each entry.
    std::set<std::string> placedAssets;
    // Collected here because the prefab expansion takes the paths as plain text; this relies on
    // the externals having been read above.
    std::vector<std::string> externalPaths;
    for (const DataDescription::External& external : description.externals)
        externalPaths.push_back(external.path);
    for (const Json& entry : document["objects"].GetArray())
    {
        if (entry.IsObject() && entry.HasMember("includeObjects"))
        {
            if (!IncludeObjects(entry, placed, document.GetAllocator(), error))
                return false;
            continue;
        }
        if (entry.IsObject() && entry.HasMember("prefabAssets"))
        {
            if (entry.MemberCount() != 1)
            {
                error = "a \"prefabAssets\" entry stands for the prefab's assets and holds nothing else";
                return false;
            }
            if (!ExpandPrefabAssets(entry["prefabAssets"], folder, placedAssets, placed, document.GetAllocator(), error))
                return false;
            continue;
        }
        // An entry that is not an object also takes this branch. It is copied unchanged and
        // refused later, where the identifiers are checked.
        if (!entry.IsObject() || !entry.HasMember("prefab"))
        {
            placed.PushBack(Json(entry, document.GetAllocator()), document.GetAllocator());
            continue;
        }
        if (entry.MemberCount() != 1)
        {
            error = "a \"prefab\" entry stands for the prefab's objects and holds nothing else";
            return false;
        }
        if (!ExpandPrefabObjects(entry["prefab"], folder, placedAssets, placed, document.GetAllocator(), error,
                                 externalPaths))
            return false;
    }
    // A second list, because figures can also come from the entries that the first pass placed.
    // One pass over the document's own list would miss those.
    rapidjson::Value entries(rapidjson::kArrayType);
    for (const Json& entry : placed.GetArray())
    {
        if (!entry.IsObject() || !entry.HasMember("figureObjects"))
        {
            entries.PushBack(Json(entry, document.GetAllocator()), document.GetAllocator());
            continue;
        }
        if (entry.MemberCount() != 1)
        {
            error = "a \"figureObjects\" entry stands for its objects and holds nothing else";
            return false;
        }
        if (!ExpandFigureObjects(entry["figureObjects"], entries, document.GetAllocator(), error))
        {
            // The number counts the expanded entries so far. With includes or prefabs ahead of the
            // figure it is not the position in the description's own list.
            error = "the figure's objects of entry " + std::to_string(entries.Size()) + ": " + error;
            return false;
        }
    }
    // Surfaces bake once every object of the file is read: their sources may come after them.
    std::vector<PendingNavigationBake> bakes;
    std::vector<PendingShadowBake> shadowBakes;
    // Maze builders whose entries say "emptySquares" may leave cells without a tile.
    std::set<int64_t> gapsAllowed;
    for (const Json& entry : entries.GetArray())
    {
        DescribedObject object;
        // All three keys are mandatory, whichever builder follows. An entry that no expansion
        // recognised also ends here if it lacks them.
        if (!entry.IsObject() || !entry.HasMember("localIdentifier") || !entry["localIdentifier"].IsInt64() ||
            !entry.HasMember("classID") || !entry["classID"].IsInt() || !entry.HasMember("className") ||
            !entry["className"].IsString())
        {
            error = "an object needs localIdentifier, classID and className";
            return false;
        }
        object.localIdentifier = entry["localIdentifier"].GetInt64();
        object.classID = entry["classID"].GetInt();
        object.className = entry["className"].GetString();
        if (entry.HasMember("version") && entry["version"].IsInt())
            object.version = entry["version"].GetInt();
        // The builder keys do not exclude one another: whichever are present run in the fixed
        // order of the code, on the same object, no matter how the JSON orders them. A builder's
        // message does not name the object, so its identifier is put in front.
        if (entry.HasMember("shader") && !BuildShaderObject(entry["shader"], object, error))
        {
            error = "object " + std::to_string(object.localIdentifier) + ": " + error;
            return false;
        }
        if (entry.HasMember("material") && !BuildMaterialObject(entry["material"], object, error))
        {
            error = "object " + std::to_string(object.localIdentifier) + ": " + error;
            return false;
        }
        if (entry.HasMember("guiSkin") && !BuildGUISkinObject(entry["guiSkin"], object, error))
        {
            error = "object " + std::to_string(object.localIdentifier) + ": " + error;
            return false;
        }
        if (entry.HasMember("font") && !BuildFontObject(entry["font"], object, error))
        {
            error = "object " + std::to_string(object.localIdentifier) + ": " + error;
            return false;
        }
        if (entry.HasMember("mesh") && !BuildMeshObject(entry["mesh"], object, error))
        {
            error = "object " + std::to_string(object.localIdentifier) + ": " + error;
            return false;
        }
        // The braced list needs one common pair type, so only builders with exactly this signature
        // (JSON, object, error) fit in it. Those that take more, such as the mixer and sound
        // builders, are called separately below.
        for (const auto& [member, build] :
             {std::pair{"avatar", &BuildAvatarObject}, std::pair{"clip", &BuildClipObject},
              std::pair{"navMeshData", &BuildNavMeshDataObject},
              std::pair{"substanceArchive", &BuildSubstanceArchiveObject},
              std::pair{"proceduralTexture", &BuildProceduralTextureObject},
              std::pair{"proceduralMaterial", &BuildProceduralMaterialObject},
              std::pair{"terrainData", &BuildTerrainDataObject},
              std::pair{"particleSystem", &BuildParticleSystemObject},
              std::pair{"audioSource", &BuildAudioSourceObject},
              std::pair{"animatorController", &BuildAnimatorControllerObject},
              std::pair{"lightProbes", &BuildLightProbesObject},
              std::pair{"lightProbeVolume", &BuildLightProbeVolumeObject},
              std::pair{"lightmapSettings", &BuildLightmapSettingsObject},
              std::pair{"flare", &BuildFlareObject}, std::pair{"texture", &BuildTextureObject},
              std::pair{"lodGroup", &BuildLODGroupObject},
              std::pair{"billboardAsset", &BuildBillboardAssetObject},
              std::pair{"billboardRenderer", &BuildBillboardRendererObject},
              std::pair{"windAsset", &BuildWindAssetObject}, std::pair{"windZone", &BuildWindZoneObject},
              std::pair{"windReceiver", &BuildWindReceiverObject}})
        {
            if (entry.HasMember(member) && !build(entry[member], object, error))
            {
                error = "object " + std::to_string(object.localIdentifier) + ": " + error;
                return false;
            }
        }
        // A mixer's entry also makes its group and snapshot assets, a grid font's its texture.
        std::vector<DescribedObject> mixerAssets;
        if (entry.HasMember("audioMixer") &&
            !BuildAudioMixerObjects(entry["audioMixer"], object, mixerAssets, error))
        {
            error = "object " + std::to_string(object.localIdentifier) + ": " + error;
            return false;
        }
        // Takes the description's resources as well, the named byte blocks that are later written
        // as files beside the serialized file.
        if (entry.HasMember("sound") && !BuildSoundObject(entry["sound"], object, description.resources, error))
        {
            error = "object " + std::to_string(object.localIdentifier) + ": " + error;
            return false;
        }
        if (entry.HasMember("fields") && entry["fields"].IsArray())
        {
            for (const Json& field : entry["fields"].GetArray())
            {
                // Appended, so hand-written fields come after those already in the object and keep
                // the order of the list.
                object.fields.emplace_back();
                if (!ParseLayout(field, "", object.fields.back(), error))
                {
                    error = "object " + std::to_string(object.localIdentifier) + ": " + error;
                    return false;
                }
            }
        }
        // A grid font's component takes its values once its fields are laid out, and makes its texture.
        if (entry.HasMember("gridFont"))
        {
            mixerAssets.emplace_back();
            if (!BuildGridFontObjects(entry["gridFont"], object, mixerAssets.back(), error))
            {
                error = "object " + std::to_string(object.localIdentifier) + ": " + error;
                return false;
            }
        }
        // The current size is the index this object gets when it is pushed below. With three
        // objects stored, it becomes number 3 and its extra assets start at 4, so this must stay
        // ahead of the push. An index is kept because a pointer would dangle once the vector
        // grows.
        if (entry.HasMember("bake"))
            bakes.push_back({description.objects.size(), &entry["bake"]});
        if (entry.HasMember("bakeShadows"))
            shadowBakes.push_back({description.objects.size(), &entry["bakeShadows"]});
        if (entry.HasMember("emptySquares") && entry["emptySquares"].IsTrue())
            gapsAllowed.insert(object.localIdentifier);
        description.objects.push_back(std::move(object));
        for (DescribedObject& asset : mixerAssets)
            description.objects.push_back(std::move(asset));
    }
    // The steps run from left to right and stop at the first failure. Bakes are skipped when none
    // were asked for, while the tile check always follows if they succeed.
    return (bakes.empty() || BakeNavigationSurfaces(description.objects, bakes, error)) &&
           (shadowBakes.empty() || BakeShadowMaps(description.objects, shadowBakes, error)) &&
           CheckMazeTileSets(description.objects, gapsAllowed, error);
}

namespace
{
// The player reads a file's objects in ascending local identifier, and a script component binds its class
// while it is read: a script of the same file stored after the component would leave it missing its script.
bool ScriptsPrecedeTheirComponents(const DataDescription& description, std::string& error)
{
    // Gathered in a pass of its own, since a script may be listed after its component. What counts
    // is the identifier, not the place in the list.
    std::unordered_set<int64_t> scripts;
    for (const DescribedObject& object : description.objects)
        if (object.className == "MonoScript")
            scripts.insert(object.localIdentifier);
    for (const DescribedObject& object : description.objects)
    {
        if (object.className != "MonoBehaviour")
            continue;
        for (const DescribedField& field : object.fields)
        {
            // Skips fields that cannot break the rule: references into another file, scripts with
            // a lower identifier, and identifiers that are no MonoScript of this description. A
            // component 20 with script 10 passes; with script 30 it is refused.
            if (field.name != "m_Script" || field.kind != DescribedField::kReference || field.fileID != 0 ||
                field.pathID <= object.localIdentifier || scripts.count(field.pathID) == 0)
                continue;
            error = "object " + std::to_string(object.localIdentifier) + ": its script " +
                    std::to_string(field.pathID) +
                    " is stored after it, so the player would read the component before its script and find "
                    "the script missing; give the script a lower local identifier";
            return false;
        }
    }
    return true;
}
} // namespace

namespace
{
// Shared by the in-memory and the on-disk writer, so both apply the script order check, and apply
// it before the writer receives anything. Externals are added in the order listed, which keeps the
// positions that references count by.
bool AddDescribedObjects(const DataDescription& description, SerializedFileWriter& writer, std::string& error)
{
    if (!ScriptsPrecedeTheirComponents(description, error))
        return false;
    if (!description.engineVersion.empty())
        writer.SetEngineVersion(description.engineVersion.c_str());
    for (const DataDescription::External& external : description.externals)
        writer.AddExternal(external.path.c_str(), external.guid, external.type);
    for (const DescribedObject& object : description.objects)
        if (!AddDescribedObject(writer, object, error))
            return false;
    return true;
}
} // namespace

// Writes the serialized file into memory only; the description's resources are left to the caller.
// If the read-back fails, bytes is already filled although the result is false, so the return
// value has to be checked before using it.
bool WriteDataDescription(const DataDescription& description, dynamic_array<uint8_t>& bytes,
                          std::string& error)
{
    SerializedFileWriter writer;
    if (!AddDescribedObjects(description, writer, error))
        return false;
    if (!writer.WriteToMemory(bytes))
    {
        error = "the objects cannot be written (a local identifier twice, or more than 4 GB)";
        return false;
    }
    core::string failure;
    if (writer.ReadsBack(bytes, failure))
        return true;
    error = std::string("the file as written does not read back: ") + failure.c_str();
    return false;
}

// For callers that need only success or failure; the message is dropped.
bool WriteDataDescription(const DataDescription& description, dynamic_array<uint8_t>& bytes)
{
    std::string error;
    return WriteDataDescription(description, bytes, error);
}

namespace
{
bool WriteWholeFile(const std::string& path, const uint8_t* bytes, size_t size)
{
    std::ofstream output(path, std::ios::binary | std::ios::trunc);
    output.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    // Closed before the state is tested, because buffered bytes may reach the disk only now and a
    // full disk would otherwise go unnoticed. A file that could not be opened also ends up as
    // false, since the write on it fails.
    output.close();
    return bool(output);
}

// Everything is written beside its place first and moved there only once all of it is written, so a
// description that fails leaves no output, neither partial nor an earlier run's.
bool WriteDescriptionFiles(const std::string& descriptionPath, const std::string& outputPath,
                           std::vector<std::string>& written, std::string& error)
{
    std::ifstream input(descriptionPath, std::ios::binary);
    if (!input)
    {
        error = "cannot read " + descriptionPath;
        return false;
    }
    std::stringstream text;
    text << input.rdbuf();
    DataDescription description;
    // Prefabs are expanded relative to the description's own folder: "data/level.json" gives
    // "data", and a bare "level.json" gives ".".
    const size_t separator = descriptionPath.rfind('/');
    if (!ParseDataDescription(text.str(), description, error,
                              separator == std::string::npos ? std::string(".") : descriptionPath.substr(0, separator)))
        return false;
    for (const auto& [name, resourceBytes] : description.resources)
    {
        // The name is joined to the output's folder, so a slash or a dot name would lead away from
        // a plain file beside the output. Tested before anything is written.
        if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        {
            error = "a resource file is named by a plain file name, not \"" + name + "\"";
            return false;
        }
    }
    SerializedFileWriter writer;
    if (!AddDescribedObjects(description, writer, error))
        return false;
    dynamic_array<uint8_t> bytes(kMemSerialization);
    if (!writer.WriteToMemory(bytes))
    {
        error = "the objects cannot be written (a local identifier twice, or more than 4 GB)";
        return false;
    }
    const size_t slash = outputPath.rfind('/');
    // Keeps the trailing slash so that names can simply be appended: "out/level0" gives "out/",
    // and a path without a slash gives an empty folder, meaning the current directory.
    const std::string folder = slash == std::string::npos ? std::string() : outputPath.substr(0, slash + 1);
    // The serialized file is target 0 and the resources follow in the order of the container. The
    // written list is filled in the same order, so written[i] is always targets[i] with ".part"
    // added, and the renaming below depends on that.
    std::vector<std::string> targets{outputPath};
    for (const auto& [name, resourceBytes] : description.resources)
        targets.push_back(folder + name);
    // The serialized file reads back from the disk through the reader the player uses; the resources
    // read back byte for byte.
    written.push_back(outputPath + ".part");
    core::string failure;
    if (!WriteWholeFile(written.back(), bytes.data(), bytes.size()) ||
        !writer.ReadsBackFromFile(core::string(written.back().c_str()), failure))
    {
        // The read-back runs only after a complete write, so an empty failure text usually means
        // that the write itself went wrong.
        error = failure.empty() ? "cannot write " + outputPath : std::string(failure.c_str());
        return false;
    }
    // Starts at 1 because target 0 is the serialized file.
    size_t index = 1;
    for (const auto& [name, resourceBytes] : description.resources)
    {
        written.push_back(targets[index++] + ".part");
        if (!WriteWholeFile(written.back(), resourceBytes.data(), resourceBytes.size()) ||
            !ReadsBackAsWritten(written.back(), resourceBytes.data(), resourceBytes.size()))
        {
            error = "cannot write " + folder + name;
            return false;
        }
    }
    // Begins only when the full set of part files has been written and read back. A part file lies
    // in the same folder as its target, so a rename is enough and no data is copied.
    for (size_t i = 0; i < targets.size(); ++i)
        if (std::rename(written[i].c_str(), targets[i].c_str()) != 0)
        {
            error = "cannot write " + targets[i];
            return false;
        }
    written.clear();
    return true;
}
} // namespace

// Deletes the part files and the file at outputPath on any failure, even when the description
// cannot be opened, so a failed run never leaves an older output that could pass for the new one.
// Removing a path that does not exist merely fails, and that result is ignored.
bool WriteSerializedFileFromDescription(const std::string& descriptionPath, const std::string& outputPath,
                                        std::string& error)
{
    std::vector<std::string> written;
    if (WriteDescriptionFiles(descriptionPath, outputPath, written, error))
        return true;
    for (const std::string& path : written)
        std::remove(path.c_str());
    std::remove(outputPath.c_str());
    return false;
}
