#include "Tools/DataWriter/AvatarBuilder.h"

#include "Runtime/Animation/Avatar/AvatarTransfer.h"
#include "Runtime/Animation/Kinevra/Math/QuaternionMath.h"
#include "Runtime/Animation/Kinevra/Skeleton/SkeletonOps.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Tools/DataWriter/BuiltObject.h"
#include "Tools/DataWriter/DescribedObject.h"
#include "Tools/DataWriter/MeasuringAllocator.h"

#include <vector>

using namespace kinevra;

namespace
{
struct FlatNode
{
    std::string path;
    int32_t parent;
    xform local;
};

bool ReadNumbers(const rapidjson::Value& node, const char* key, int count, float* out, std::string& error)
{
    if (!node.HasMember(key))
        return true;
    const rapidjson::Value& list = node[key];
    if (!list.IsArray() || list.Size() != rapidjson::SizeType(count))
    {
        error = std::string("a node's \"") + key + "\" needs " + std::to_string(count) + " numbers";
        return false;
    }
    for (int i = 0; i < count; ++i)
    {
        if (!list[rapidjson::SizeType(i)].IsNumber())
        {
            error = std::string("a node's \"") + key + "\" holds a value that is not a number";
            return false;
        }
        out[i] = list[rapidjson::SizeType(i)].GetFloat();
    }
    return true;
}

// Depth first, so every parent comes before its children.
bool Flatten(const rapidjson::Value& node, const std::string& path, int32_t parent,
             std::vector<FlatNode>& nodes, std::string& error)
{
    if (!node.IsObject() || !node.HasMember("name") || !node["name"].IsString())
    {
        error = "every avatar node needs a \"name\"";
        return false;
    }
    FlatNode flat{path, parent, xform()};
    float t[3] = {0, 0, 0}, q[4] = {0, 0, 0, 1}, s[3] = {1, 1, 1};
    if (!ReadNumbers(node, "position", 3, t, error) || !ReadNumbers(node, "rotation", 4, q, error) ||
        !ReadNumbers(node, "scale", 3, s, error))
        return false;
    flat.local.t = float3(t[0], t[1], t[2]);
    flat.local.q = float4(q[0], q[1], q[2], q[3]);
    flat.local.s = float3(s[0], s[1], s[2], 1);
    const int32_t index = static_cast<int32_t>(nodes.size());
    nodes.push_back(flat);
    if (!node.HasMember("children"))
        return true;
    if (!node["children"].IsArray())
    {
        error = "a node's \"children\" must be a list";
        return false;
    }
    for (const rapidjson::Value& child : node["children"].GetArray())
    {
        if (!child.IsObject() || !child.HasMember("name") || !child["name"].IsString())
        {
            error = "every avatar node needs a \"name\"";
            return false;
        }
        const std::string name = child["name"].GetString();
        if (!Flatten(child, path.empty() ? name : path + "/" + name, index, nodes, error))
            return false;
    }
    return true;
}

uint32_t PathID(const std::string& path)
{
    return ComputeCRC32(path.data(), path.size());
}

bool BuildConstant(const std::vector<FlatNode>& nodes, int32_t rootMotionBone, memory::Allocator& allocator,
                   AvatarConstant*& result)
{
    const uint32_t count = static_cast<uint32_t>(nodes.size());
    AvatarConstant* constant = CreateAvatarConstant(allocator);
    Skeleton* skeleton = CreateSkeleton(allocator, count, 0);
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, allocator);
    SkeletonPose* defaults = CreateSkeletonPose(*skeleton, allocator);
    uint32_t* names = AllocateZeroedWords(allocator, count);
    if (constant == nullptr || skeleton == nullptr || pose == nullptr || defaults == nullptr ||
        names == nullptr)
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        skeleton->m_Node[i].m_ParentId = nodes[i].parent;
        skeleton->m_ID[i] = PathID(nodes[i].path);
        names[i] = skeleton->m_ID[i];
        pose->m_X[i] = nodes[i].local;
        defaults->m_X[i] = nodes[i].local;
    }
    constant->m_AvatarSkeleton = skeleton;
    constant->m_AvatarSkeletonPose = pose;
    constant->m_DefaultPose = defaults;
    constant->m_SkeletonNameIDCount = count;
    constant->m_SkeletonNameIDArray = names;
    constant->m_RootMotionBoneIndex = rootMotionBone;
    if (rootMotionBone >= 0)
    {
        // The bone's place in the default pose, relative to the root.
        SkeletonPose* global = CreateSkeletonPose(*skeleton, allocator);
        if (global == nullptr)
            return false;
        LocalPoseToGlobal(*skeleton, *defaults, *global);
        constant->m_RootMotionBoneX = global->m_X[rootMotionBone];
        constant->m_RootMotionBoneX.q = math::Normalize(constant->m_RootMotionBoneX.q);
    }
    result = constant;
    return true;
}
} // namespace

bool BuildAvatarObject(const rapidjson::Value& description, DescribedObject& object, std::string& error)
{
    if (!description.IsObject() || !description.HasMember("root"))
    {
        error = "an avatar needs its \"root\"";
        return false;
    }
    std::vector<FlatNode> nodes;
    if (!Flatten(description["root"], "", -1, nodes, error))
        return false;
    int32_t rootMotionBone = -1;
    if (description.HasMember("rootMotionBone") && !description["rootMotionBone"].IsNull())
    {
        const rapidjson::Value& bone = description["rootMotionBone"];
        for (size_t i = 0; bone.IsString() && i < nodes.size(); ++i)
            if (nodes[i].path == bone.GetString())
                rootMotionBone = static_cast<int32_t>(i);
        if (rootMotionBone < 0)
        {
            error = "the avatar's \"rootMotionBone\" is not the path of one of its nodes";
            return false;
        }
    }

    // Made off the registry: only its stored fields are used.
    Avatar avatar(kMemAnimation, kCreateObjectFromNonMainThread);
    avatar.SetName(description.HasMember("name") && description["name"].IsString()
                       ? description["name"].GetString()
                       : "");
    MeasuringAllocator measured(avatar.GetAllocator());
    AvatarConstant* constant = nullptr;
    if (!BuildConstant(nodes, rootMotionBone, measured, constant))
    {
        error = "out of memory for the avatar";
        return false;
    }
    avatar.SetAsset(constant, static_cast<uint32_t>(measured.Size()));
    StringTable table;
    for (const FlatNode& node : nodes)
        table.emplace(PathID(node.path), core::string(node.path.c_str()));
    avatar.SetTOS(table);

    StoreBuiltObject(object, avatar, "Avatar");
    return true;
}
