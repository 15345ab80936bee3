#include "Tools/DataWriter/Generators/PrefabObjects.h"

#include "Tools/DataWriter/Generators/FigureGenerator.h"
#include "Tools/DataWriter/Generators/GeneratorReader.h"

#include <rapidjson/error/en.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace
{
bool IsAssetClass(int classID)
{
    // Mesh, Material, Shader, Texture2D, AnimationClip, AnimatorController, Avatar, AudioClip, MonoScript.
    static const int kAssetClasses[] = {43, 21, 48, 28, 74, 91, 90, 83, 115};
    for (int id : kAssetClasses)
        if (id == classID)
            return true;
    return false;
}

// The assets a bundle's shared file may hold for its scenes: all but the scripts, which every file keeps.
bool IsSharedAssetClass(int classID)
{
    return IsAssetClass(classID) && classID != 115;
}

struct PrefabNumbering
{
    std::set<int64_t> assets;
    // Of the assets, those another file holds, and that file's index among the placing file's externals.
    std::set<int64_t> shared;
    int sharedFile = 0;
    int64_t identifiers = 0, assetOffset = 0;
    int64_t Renumbered(int64_t id) const { return id == 0 ? 0 : id + (assets.count(id) ? assetOffset : identifiers); }
};

// Renumbers the references inside a value and the plain identifier lists a figure entry keeps.
void Renumber(rapidjson::Value& value, const PrefabNumbering& numbering)
{
    if (value.IsArray())
    {
        for (rapidjson::Value& element : value.GetArray())
            Renumber(element, numbering);
        return;
    }
    if (!value.IsObject())
        return;
    if (value.HasMember("fileID") && value.HasMember("pathID") && value["fileID"].IsInt64() && value["fileID"].GetInt64() == 0 &&
        value["pathID"].IsInt64())
    {
        const int64_t id = value["pathID"].GetInt64();
        if (numbering.shared.count(id) != 0)
            value["fileID"].SetInt64(numbering.sharedFile);
        value["pathID"].SetInt64(numbering.Renumbered(id));
        return;
    }
    // By index: the member iterators' comparison is ambiguous to C++20 on a value that is not const.
    for (rapidjson::SizeType i = 0; i < value.MemberCount(); ++i)
    {
        auto& member = *(value.MemberBegin() + i);
        const char* name = member.name.GetString();
        if ((std::strcmp(name, "localIdentifier") == 0) && member.value.IsInt64())
            member.value.SetInt64(numbering.Renumbered(member.value.GetInt64()));
        else if (std::strcmp(name, "firstIdentifier") == 0 && member.value.IsInt64())
            member.value.SetInt64(member.value.GetInt64() + numbering.identifiers);
        else if ((std::strcmp(name, "components") == 0 || std::strcmp(name, "handComponents") == 0) && member.value.IsArray())
        {
            for (rapidjson::Value& id : member.value.GetArray())
                if (id.IsInt64())
                    id.SetInt64(numbering.Renumbered(id.GetInt64()));
        }
        else
            Renumber(member.value, numbering);
    }
}

// The rig of the prefab's first figure entry holds every bone its avatars and its weapon's holder name.
bool CheckRigBones(const rapidjson::Value& objects, const std::string& file, std::string& error)
{
    const rapidjson::Value* rig = nullptr;
    for (const rapidjson::Value& entry : objects.GetArray())
        if (entry.IsObject() && entry.HasMember("figureObjects") && entry["figureObjects"].IsObject())
        {
            rig = &entry["figureObjects"];
            break;
        }
    if (rig == nullptr || !rig->HasMember("figure"))
        return true;
    Figure rigFigure;
    std::string ignored;
    if (!GenerateFigure((*rig)["figure"], "figureObjects.figure", rigFigure, ignored))
        return true; // the figure entry reports its own fault when it is expanded
    auto lacks = [&](const std::string& bone, const char* namer) {
        error = "prefab " + file + ": the rig lacks the bone \"" + bone + "\" that " + namer + " names";
        return false;
    };
    if (rig->HasMember("hand") && (*rig)["hand"].IsString() && (*rig)["hand"].GetStringLength() != 0 &&
        rigFigure.Find((*rig)["hand"].GetString()) < 0)
        return lacks((*rig)["hand"].GetString(), "the weapon rig");
    for (const rapidjson::Value& entry : objects.GetArray())
    {
        if (!entry.IsObject() || !entry.HasMember("avatar") || !entry["avatar"].IsObject() ||
            !entry["avatar"].HasMember("generate"))
            continue;
        Figure avatarFigure;
        if (!GenerateFigure(entry["avatar"]["generate"], "avatar.generate", avatarFigure, ignored))
            continue;
        for (const FigureBone& bone : avatarFigure.bones)
            if (rigFigure.Find(bone.name) < 0)
                return lacks(bone.name, "the avatar");
        if (avatarFigure.name != rigFigure.name)
            return lacks(avatarFigure.name, "the avatar");
    }
    return true;
}
} // namespace

namespace
{
std::string PrefabPath(const std::string& file, const std::string& folder)
{
    return file[0] == '/' || folder.empty() ? file : folder + "/" + file;
}

// The prefab description's objects list, with its asset identifiers (the shared ones apart).
bool ReadPrefab(const std::string& file, const std::string& path, rapidjson::Document& prefab, PrefabNumbering& numbering,
                std::string& error)
{
    std::ifstream input(path, std::ios::binary);
    if (!input)
    {
        error = "prefab " + file + ": cannot read " + path;
        return false;
    }
    std::stringstream text;
    text << input.rdbuf();
    prefab.Parse(text.str().c_str());
    if (prefab.HasParseError())
    {
        error = "prefab " + file + ": JSON error at offset " + std::to_string(prefab.GetErrorOffset()) + ": " +
                rapidjson::GetParseError_En(prefab.GetParseError());
        return false;
    }
    if (!prefab.IsObject() || !prefab.HasMember("objects") || !prefab["objects"].IsArray())
    {
        error = "prefab " + file + ": the description has no objects list";
        return false;
    }
    for (const rapidjson::Value& entry : prefab["objects"].GetArray())
    {
        if (!entry.IsObject())
        {
            error = "prefab " + file + ": an entry of its objects is not an object";
            return false;
        }
        if (entry.HasMember("localIdentifier") && entry["localIdentifier"].IsInt64() && entry.HasMember("classID") &&
            entry["classID"].IsInt() && IsAssetClass(entry["classID"].GetInt()))
        {
            numbering.assets.insert(entry["localIdentifier"].GetInt64());
            if (IsSharedAssetClass(entry["classID"].GetInt()))
                numbering.shared.insert(entry["localIdentifier"].GetInt64());
        }
    }
    return true;
}

bool IsOneOf(const rapidjson::Value& entry, const std::set<int64_t>& ids)
{
    return entry.HasMember("localIdentifier") && entry["localIdentifier"].IsInt64() &&
           ids.count(entry["localIdentifier"].GetInt64()) != 0;
}
} // namespace

bool ExpandPrefabObjects(const rapidjson::Value& description, const std::string& folder, std::set<std::string>& placedAssets,
                         rapidjson::Value& objects, rapidjson::Document::AllocatorType& allocator, std::string& error,
                         const std::vector<std::string>& externals)
{
    GeneratorReader reader(description, "prefab", error);
    std::string file, sharedPath;
    int64_t identifiers = 0, assets = 0;
    const double zero[3] = {0, 0, 0};
    double position[3];
    if (!reader.Valid() || !reader.String("file", "", file) ||
        !reader.Integer("identifiers", 0, 0, int64_t(1) << 60, identifiers) ||
        !reader.Integer("assets", 0, 0, int64_t(1) << 60, assets) || !reader.Numbers("position", 3, zero, -1e6, 1e6, position) ||
        !reader.String("shared", "", sharedPath) || !reader.Finish())
        return false;
    if (file.empty())
        return reader.Fail("file", "is required: the prefab's description file");
    PrefabNumbering numbering;
    if (!sharedPath.empty())
    {
        const auto at = std::find(externals.begin(), externals.end(), sharedPath);
        if (at == externals.end())
            return reader.Fail("shared", "names " + sharedPath + ", which is not among the file's externals");
        numbering.sharedFile = int(at - externals.begin()) + 1;
    }
    const std::string path = PrefabPath(file, folder);
    rapidjson::Document prefab(&allocator);
    if (!ReadPrefab(file, path, prefab, numbering, error))
        return false;
    rapidjson::Value& list = prefab["objects"];
    if (!CheckRigBones(list, file, error))
        return false;
    numbering.identifiers = identifiers;
    numbering.assetOffset = assets;
    if (numbering.sharedFile == 0)
        numbering.shared.clear();
    // The assets once per file: a second copy at the same numbering shares the first one's.
    const bool assetsPlaced = !placedAssets.insert(path + "@" + std::to_string(assets)).second;
    bool rootPlaced = false;
    for (rapidjson::Value& entry : list.GetArray())
    {
        if (IsOneOf(entry, numbering.shared))
            continue;
        if (IsOneOf(entry, numbering.assets) && assetsPlaced)
            continue;
        if (entry.HasMember("prefab"))
        {
            error = "prefab " + file + ": a prefab inside a prefab is not taken";
            return false;
        }
        Renumber(entry, numbering);
        if (!rootPlaced && entry.HasMember("figureObjects") && entry["figureObjects"].IsObject())
        {
            rapidjson::Value place(rapidjson::kArrayType);
            for (double c : position)
                place.PushBack(c, allocator);
            rapidjson::Value& figure = entry["figureObjects"];
            if (figure.HasMember("position"))
                figure["position"] = place;
            else
                figure.AddMember("position", place, allocator);
            rootPlaced = true;
        }
        objects.PushBack(rapidjson::Value(entry, allocator), allocator);
    }
    return true;
}

bool ExpandPrefabAssets(const rapidjson::Value& description, const std::string& folder, std::set<std::string>& placedAssets,
                        rapidjson::Value& objects, rapidjson::Document::AllocatorType& allocator, std::string& error)
{
    GeneratorReader reader(description, "prefabAssets", error);
    std::string file;
    int64_t assets = 0;
    if (!reader.Valid() || !reader.String("file", "", file) || !reader.Integer("assets", 0, 0, int64_t(1) << 60, assets) ||
        !reader.Finish())
        return false;
    if (file.empty())
        return reader.Fail("file", "is required: the prefab's description file");
    const std::string path = PrefabPath(file, folder);
    PrefabNumbering numbering;
    rapidjson::Document prefab(&allocator);
    if (!ReadPrefab(file, path, prefab, numbering, error))
        return false;
    numbering.assetOffset = assets;
    if (!placedAssets.insert("shared:" + path + "@" + std::to_string(assets)).second)
        return true;
    for (rapidjson::Value& entry : prefab["objects"].GetArray())
    {
        if (!IsOneOf(entry, numbering.shared))
            continue;
        Renumber(entry, numbering);
        objects.PushBack(rapidjson::Value(entry, allocator), allocator);
    }
    return true;
}
