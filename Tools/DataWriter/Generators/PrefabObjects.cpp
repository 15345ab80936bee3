/*
 * Places the objects of one description file inside another, shifting their identifiers so that
 * several copies fit side by side. Both entry points read their settings through a
 * GeneratorReader, resolve the path and let ReadPrefab parse the file and note which identifiers
 * are assets. They then pick the entries to write, send them through Renumber and append copies to
 * the placing file's list. The sets in PrefabNumbering hold the prefab's original numbers, so an
 * entry has to be tested against them before it is renumbered. The caller's placedAssets carries
 * over from call to call and keeps assets from being written twice.
 */
#include "Tools/DataWriter/Generators/PrefabObjects.h"

#include "Tools/DataWriter/FontBuilder.h"
#include "Tools/DataWriter/Generators/FigureGenerator.h"
#include "Tools/DataWriter/Generators/GeneratorReader.h"

#include <rapidjson/error/en.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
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

// How one copy turns the prefab's own identifiers into the placing file's. Renumbered must be
// given an original identifier, and once: a second pass would add the offset again.
struct PrefabNumbering
{
    std::set<int64_t> assets;
    // Of the assets, those another file holds, and that file's index among the placing file's externals.
    std::set<int64_t> shared;
    // Counted from 1, because a fileID of 0 means the object lies in the same file; 0 here says
    // that no shared file is used.
    int sharedFile = 0;
    // Two offsets let copies differ in their objects and still agree on their assets: with
    // identifiers 20000 and 30000 and assets 10000 for both, mesh 50 is 10050 in either copy.
    int64_t identifiers = 0, assetOffset = 0;
    std::set<int64_t> left;
    std::map<int64_t, int64_t> standIns;
    int64_t Renumbered(int64_t id) const
    {
        if (left.count(id))
        {
            const auto standIn = standIns.find(id);
            return standIn == standIns.end() ? 0 : standIn->second;
        }
        // Zero refers to nothing and must stay so; shifted, it could name a real object.
        return id == 0 ? 0 : id + (assets.count(id) ? assetOffset : identifiers);
    }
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
    // An object with both keys is a reference, and fileID 0 says it points inside the prefab. One
    // with another fileID goes on to the loop below, which leaves both numbers alone.
    if (value.HasMember("fileID") && value.HasMember("pathID") && value["fileID"].IsInt64() && value["fileID"].GetInt64() == 0 &&
        value["pathID"].IsInt64())
    {
        const int64_t id = value["pathID"].GetInt64();
        // Needs the original identifier, before pathID is overwritten. When ExpandPrefabAssets
        // writes the shared file itself, sharedFile is 0 and the reference stays local.
        if (numbering.shared.count(id) != 0)
            value["fileID"].SetInt64(numbering.sharedFile);
        value["pathID"].SetInt64(numbering.Renumbered(id));
        return;
    }
    // By index: the member iterators' comparison is ambiguous to C++20 on a value that is not const.
    for (rapidjson::SizeType i = 0; i < value.MemberCount(); ++i)
    {
        auto& member = *(value.MemberBegin() + i);
        // Identifiers also stand as plain integers under a few names, at whatever depth.
        // firstIdentifier starts a run of numbers and is no listed object, so it takes the plain
        // shift without a lookup: 100 becomes 20100 for identifiers 20000, and 0 becomes 20000.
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

// The children list of the transform with the identifier among the objects placed so far.
rapidjson::Value* ChildrenOf(rapidjson::Value& objects, int64_t transform)
{
    // Identifiers here are already the placing file's. Class 4 is Transform, and a transform
    // without an m_Children list under "fields" counts as not found. The returned pointer reaches
    // into objects and is void once another entry is pushed, as the array may move.
    for (rapidjson::Value& placed : objects.GetArray())
    {
        if (!placed.IsObject() || !placed.HasMember("localIdentifier") || !placed["localIdentifier"].IsInt64() ||
            placed["localIdentifier"].GetInt64() != transform || !placed.HasMember("classID") || !placed["classID"].IsInt() ||
            placed["classID"].GetInt() != 4 || !placed.HasMember("fields") || !placed["fields"].IsArray())
            continue;
        for (rapidjson::Value& field : placed["fields"].GetArray())
            if (field.IsObject() && field.HasMember("name") && field["name"] == "m_Children" && field.HasMember("value") &&
                field["value"].IsArray())
                return &field["value"];
    }
    return nullptr;
}

// Drops the identifiers a copy leaves out from a figure entry's list of further components.
void LeaveOut(rapidjson::Value& owner, const char* key, const std::set<int64_t>& left)
{
    if (left.empty() || !owner.HasMember(key) || !owner[key].IsArray())
        return;
    rapidjson::Value& list = owner[key];
    // From the back, because Erase moves later elements down: [5, 922, 925] without 922 and 925
    // loses index 2, then index 1. The decrement in the condition also copes with an empty list.
    for (rapidjson::SizeType i = list.Size(); i-- > 0;)
        if (list[i].IsInt64() && left.count(list[i].GetInt64()))
            list.Erase(list.Begin() + i);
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
    // The figures are generated here just to compare their names and bones; the results are
    // dropped and the entries stay unchanged.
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
// Tries the writer's inputs first, then an absolute path, then the describing file's folder:
// "Characters/warden.json" described from "Scenes" becomes "Scenes/Characters/warden.json" unless
// "Characters" is an input's name.
std::string PrefabPath(const std::string& file, const std::string& folder)
{
    // A folder the build names as an input ("GameCharacters/warden.json"), found wherever the description is read.
    const size_t slash = file.find('/');
    std::string inputFolder;
    if (file[0] != '/' && slash != std::string::npos && FindDataWriterInputFile(file.substr(0, slash), inputFolder))
        return inputFolder + file.substr(slash);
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
    // The identifiers are sorted in a pass of their own because an early entry may refer to an
    // asset listed later, and Renumber must already know which offset that takes.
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

// Points an audio source of the copy at a mixer group of another file, in its typed form after m_Enabled
// (the order its fields are stored in) or in its described form.
void SetOutputGroup(rapidjson::Value& entry, int file, int64_t group, rapidjson::Document::AllocatorType& allocator)
{
    if (!entry.HasMember("classID") || !entry["classID"].IsInt() || entry["classID"].GetInt() != 82)
        return;
    rapidjson::Value reference(rapidjson::kObjectType);
    reference.AddMember("fileID", file, allocator);
    reference.AddMember("pathID", group, allocator);
    if (entry.HasMember("audioSource") && entry["audioSource"].IsObject())
    {
        rapidjson::Value& described = entry["audioSource"];
        described.RemoveMember("OutputAudioMixerGroup");
        described.AddMember("OutputAudioMixerGroup", reference, allocator);
        return;
    }
    if (!entry.HasMember("fields") || !entry["fields"].IsArray())
        return;
    rapidjson::Value& fields = entry["fields"];
    // Stays 0 when the entry has no m_Enabled, which makes the reference the first field.
    rapidjson::SizeType at = 0;
    for (rapidjson::SizeType i = fields.Size(); i-- > 0;)
    {
        const rapidjson::Value& field = fields[i];
        if (!field.IsObject() || !field.HasMember("name") || !field["name"].IsString())
            continue;
        if (field["name"] == "OutputAudioMixerGroup")
            fields.Erase(fields.Begin() + i);
        else if (field["name"] == "m_Enabled")
            at = i + 1;
    }
    rapidjson::Value field(rapidjson::kObjectType);
    field.AddMember("name", "OutputAudioMixerGroup", allocator);
    field.AddMember("type", "PPtr<AudioMixerGroup>", allocator);
    field.AddMember("value", reference, allocator);
    fields.PushBack(field, allocator);
    // Moved from the end to its place.
    for (rapidjson::SizeType i = fields.Size() - 1; i > at; --i)
        fields[i].Swap(fields[i - 1]);
}
} // namespace

// Reads the settings, checks them against the prefab and the scene, then places the entries in
// order. A failure before the loop leaves objects untouched; one inside it may come after some
// entries were appended, so on false the list can hold part of a copy.
bool ExpandPrefabObjects(const rapidjson::Value& description, const std::string& folder, std::set<std::string>& placedAssets,
                         rapidjson::Value& objects, rapidjson::Document::AllocatorType& allocator, std::string& error,
                         const std::vector<std::string>& externals)
{
    GeneratorReader reader(description, "prefab", error);
    std::string file, resource, sharedPath;
    int64_t identifiers = 0, assets = 0, parent = 0, output = 0;
    const double zero[3] = {0, 0, 0};
    double position[3];
    if (!reader.Valid() || !reader.String("file", "", file) ||
        !reader.Integer("identifiers", 0, 0, int64_t(1) << 60, identifiers) ||
        !reader.Integer("assets", 0, 0, int64_t(1) << 60, assets) || !reader.Numbers("position", 3, zero, -1e6, 1e6, position) ||
        !reader.Integer("parent", 0, 0, int64_t(1) << 60, parent) || !reader.String("resource", "", resource) ||
        !reader.String("shared", "", sharedPath) || !reader.Integer("output", 0, 0, int64_t(1) << 60, output))
        return false;
    // What the copy leaves out: a list of the prefab's own identifiers, or a map from each to the scene's
    // object that stands in for it (0: none), which the copy's references to it then name.
    std::set<int64_t> left;
    std::map<int64_t, int64_t> standIns;
    if (const rapidjson::Value* leave = reader.Member("leave"))
    {
        const char* wrong = "must list the prefab's own identifiers of the objects to leave out, or map each (\"922\") to "
                            "the identifier of the scene's object that stands in for it";
        if (leave->IsArray())
        {
            for (const rapidjson::Value& id : leave->GetArray())
            {
                if (!id.IsInt64())
                    return reader.Fail("leave", wrong);
                left.insert(id.GetInt64());
            }
        }
        else if (leave->IsObject())
        {
            for (const auto& member : leave->GetObject())
            {
                char* end = nullptr;
                const long long id = std::strtoll(member.name.GetString(), &end, 10);
                if (end == member.name.GetString() || *end != 0 || !member.value.IsInt64() || member.value.GetInt64() < 0)
                    return reader.Fail("leave", wrong);
                left.insert(id);
                standIns[id] = member.value.GetInt64();
            }
        }
        else
            return reader.Fail("leave", wrong);
    }
    if (!reader.Finish())
        return false;
    if (file.empty())
        return reader.Fail("file", "is required: the prefab's description file");
    PrefabNumbering numbering;
    if (!sharedPath.empty())
    {
        const auto at = std::find(externals.begin(), externals.end(), sharedPath);
        if (at == externals.end())
            return reader.Fail("shared", "names " + sharedPath + ", which is not among the file's externals");
        // The second name among the externals is at position 1 and gets sharedFile 2.
        numbering.sharedFile = int(at - externals.begin()) + 1;
    }
    if (output != 0 && sharedPath.empty())
        return reader.Fail("output", "names a mixer group of the shared file, and needs \"shared\"");
    const std::string path = PrefabPath(file, folder);
    // Built on the placing file's allocator, so nothing the copied entries point at is freed with
    // this local document.
    rapidjson::Document prefab(&allocator);
    if (!ReadPrefab(file, path, prefab, numbering, error))
        return false;
    rapidjson::Value& list = prefab["objects"];
    if (!CheckRigBones(list, file, error))
        return false;
    numbering.left = left;
    numbering.standIns = standIns;
    numbering.identifiers = identifiers;
    numbering.assetOffset = assets;
    // With no shared file the assets belong in the placing file: an empty set makes the loop below
    // write them and Renumber leave their fileID at 0.
    if (numbering.sharedFile == 0)
        numbering.shared.clear();
    // Assets are written once for all copies at the same numbering, so one copy leaving an asset
    // out would take it from the others.
    for (int64_t id : left)
        if (numbering.assets.count(id) != 0)
        {
            error = "prefab " + file + ": " + std::to_string(id) + " is an asset, which a copy cannot leave out";
            return false;
        }
    // parent is a scene number and is looked up unshifted. Testing it before the loop lets the
    // link at the end count on finding the children list.
    if (parent != 0 && ChildrenOf(objects, parent) == nullptr)
    {
        error = "prefab " + file + ": the parent " + std::to_string(parent) + " is no transform placed before it";
        return false;
    }
    // The assets once per file: a second copy at the same numbering shares the first one's.
    const bool assetsPlaced = !placedAssets.insert(path + "@" + std::to_string(assets)).second;
    bool rootPlaced = false;
    int64_t rootTransform = 0;
    for (rapidjson::Value& entry : list.GetArray())
    {
        if (!entry.IsObject())
        {
            error = "prefab " + file + ": an entry of its objects is not an object";
            return false;
        }
        // The skips compare original numbers and so stand before Renumber. Scripts are in assets
        // but not in shared, so with a shared file the first copy still writes them here.
        if (IsOneOf(entry, numbering.shared))
            continue;
        if (IsOneOf(entry, numbering.assets) && assetsPlaced)
            continue;
        if (entry.HasMember("localIdentifier") && entry["localIdentifier"].IsInt64() && left.count(entry["localIdentifier"].GetInt64()))
            continue;
        if (entry.HasMember("prefab"))
        {
            error = "prefab " + file + ": a prefab inside a prefab is not taken";
            return false;
        }
        if (entry.HasMember("figureObjects") && entry["figureObjects"].IsObject())
            for (const char* key : {"components", "handComponents"})
                LeaveOut(entry["figureObjects"], key, left);
        if (entry.HasMember("figureObjects") && entry["figureObjects"].IsObject() &&
            entry["figureObjects"].HasMember("attachments") && entry["figureObjects"]["attachments"].IsArray())
            for (rapidjson::Value& attachment : entry["figureObjects"]["attachments"].GetArray())
                LeaveOut(attachment, "components", left);
        Renumber(entry, numbering);
        if (output != 0)
            SetOutputGroup(entry, numbering.sharedFile, output, allocator);
        // Sounds go into the scene's own resource file: two scenes writing one of the prefab's name into
        // the same folder would overwrite each other's.
        if (!resource.empty() && entry.HasMember("sound") && entry["sound"].IsObject() && entry["sound"].HasMember("resource"))
            entry["sound"]["resource"].SetString(resource.c_str(), rapidjson::SizeType(resource.size()), allocator);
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
            if (parent != 0)
            {
                // Renumber has already shifted this value: a firstIdentifier of 100 with
                // identifiers 20000 reads 20100 here, the root's game object, and 20101 is its
                // transform.
                if (!figure.HasMember("firstIdentifier") || !figure["firstIdentifier"].IsInt64())
                {
                    error = "prefab " + file + ": a prefab placed under a parent needs its figure's \"firstIdentifier\"";
                    return false;
                }
                // The figure's root bone: its game object first, its transform next.
                rootTransform = figure["firstIdentifier"].GetInt64() + 1;
                if (figure.HasMember("parent"))
                    figure["parent"].SetInt64(parent);
                else
                    figure.AddMember("parent", parent, allocator);
            }
            rootPlaced = true;
        }
        objects.PushBack(rapidjson::Value(entry, allocator), allocator);
    }
    // The link is stored on both sides: the figure names its parent and the parent lists the
    // child. The list is looked up afresh, because the pushes above may have moved the array.
    // Without a figure entry rootTransform stays 0 and no link is made.
    if (rootTransform != 0)
    {
        rapidjson::Value child(rapidjson::kObjectType);
        child.AddMember("fileID", 0, allocator);
        child.AddMember("pathID", rootTransform, allocator);
        ChildrenOf(objects, parent)->PushBack(child, allocator);
    }
    return true;
}

// Writes the assets that copies with "shared" skip. The offset has to equal theirs: mesh 50 with
// assets 10000 is stored here as 10050, the pathID under which such a copy refers to it.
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
    // sharedFile keeps its 0, so Renumber leaves references among these assets pointing into the
    // file being written.
    PrefabNumbering numbering;
    rapidjson::Document prefab(&allocator);
    if (!ReadPrefab(file, path, prefab, numbering, error))
        return false;
    numbering.assetOffset = assets;
    // The prefix keeps this key apart from the one ExpandPrefabObjects makes for the same prefab,
    // which also covers scripts. A repeated entry is no error and adds nothing.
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
