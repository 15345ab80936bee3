/*
 * Turns a JSON tree of nodes, optionally with a map of human bones, into a stored avatar. The tree
 * is first flattened into a parent-first list, and the indices of that list are what the bone map,
 * the skeleton and the root motion bone refer to. From it come the avatar skeleton and, if asked
 * for, a smaller human skeleton tied to it by hashed node paths. A description with "generate" is
 * expanded into an ordinary one and sent through the same steps. Mistakes in the description are
 * reported before the constant is allocated.
 */
#include "Tools/DataWriter/AvatarBuilder.h"

#include "Runtime/Animation/Avatar/AvatarTransfer.h"
#include "Runtime/Animation/Kinevra/Constants/NewRecords.h"
#include "Runtime/Animation/Kinevra/Human/HumanSkeletonPose.h"
#include "Runtime/Animation/Kinevra/Human/HumanTables.h"
#include "Runtime/Animation/Kinevra/Math/QuaternionMath.h"
#include "Runtime/Animation/Kinevra/Skeleton/SkeletonOps.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Tools/DataWriter/BuiltObject.h"
#include "Tools/DataWriter/DescribedObject.h"
#include "Tools/DataWriter/Generators/FigureGenerator.h"
#include "Tools/DataWriter/MeasuringAllocator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace kinevra;

namespace
{
// A node's path leaves out the root's name, so the root has an empty path and a node two levels
// down has one like "Hips/Spine". The parent is an index into the same list, -1 for the root.
struct FlatNode
{
    std::string path;
    int32_t parent;
    xform local;
};

// A missing key is a success that leaves `out` alone, so callers fill it with defaults beforehand.
// A list that is present needs exactly `count` numbers; after a failure `out` may be partly
// overwritten and is not to be used.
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
    // The name is required of the root too, although only the names of its descendants go into
    // paths.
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
    // Taken before the push, this is the position the node is about to get; the children record it
    // as their parent.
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
        // The name is needed here to form the child's path, so it has to be checked before the
        // recursive call makes its own check.
        if (!child.IsObject() || !child.HasMember("name") || !child["name"].IsString())
        {
            error = "every avatar node needs a \"name\"";
            return false;
        }
        const std::string name = child["name"].GetString();
        // The empty-path case keeps a leading slash out: "Hips" under the root stays "Hips", and
        // "Spine" under it becomes "Hips/Spine".
        if (!Flatten(child, path.empty() ? name : path + "/" + name, index, nodes, error))
            return false;
    }
    return true;
}

// The skeleton's node IDs, the name ID array and the string table all use this hash of the full
// path. They must keep using the same function, or IDs would no longer lead back to their paths.
uint32_t PathID(const std::string& path)
{
    return ComputeCRC32(path.data(), path.size());
}

constexpr float kLimitDegreesToRadians = 0.017453293f;

// One human bone: the avatar node it is and its axes.
struct DescribedHumanBone
{
    // -1 marks a bone the description does not map. Index 0, the root, does not occur here because
    // ReadHuman searches from 1.
    int32_t node = -1;
    Axes axes;
    // When false, BuildHuman replaces the length in `axes` with one measured from the skeleton.
    bool lengthGiven = false;
};

// The initial values are the defaults for settings the description leaves out. `bones` is indexed
// by human bone number, and `present` separates an avatar without a human from one with it.
struct DescribedHuman
{
    bool present = false;
    DescribedHumanBone bones[kHumanBoneCount];
    float armTwist = 0.5f, foreArmTwist = 0.5f, upperLegTwist = 0.5f, legTwist = 0.5f;
    float armStretch = 0.05f, legStretch = 0.05f, feetSpacing = 0;
};

// The match is exact, including case, and -1 stands for an unknown name.
int32_t HumanBoneByName(const char* name)
{
    for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
        if (std::strcmp(HumanBoneName(bone), name) == 0)
            return bone;
    return -1;
}

// Fills the frames, signs and limits of one bone, starting from identity rotations, positive signs
// and 60 degrees either way. Limits are given in degrees and stored in radians, so 60 becomes
// about 1.047.
bool ReadAxes(const rapidjson::Value& node, Axes& axes, bool& lengthGiven, std::string& error)
{
    float pre[4] = {0, 0, 0, 1}, post[4] = {0, 0, 0, 1}, sign[3] = {1, 1, 1};
    float low[3] = {-60, -60, -60}, high[3] = {60, 60, 60};
    if (!ReadNumbers(node, "preQ", 4, pre, error) || !ReadNumbers(node, "postQ", 4, post, error) ||
        !ReadNumbers(node, "sign", 3, sign, error) || !ReadNumbers(node, "min", 3, low, error) ||
        !ReadNumbers(node, "max", 3, high, error))
        return false;
    // Each range has to contain zero: -10 to 60 passes, 10 to 60 does not. Written as a negated
    // test, it also turns away NaN, for which both comparisons are false.
    for (int i = 0; i < 3; ++i)
        if (!(low[i] <= 0 && high[i] >= 0))
        {
            error = "a human bone's limits need \"min\" at most 0 and \"max\" at least 0 degrees";
            return false;
        }
    // Normalizing lets the description give a rotation of another length: (0, 0, 0, 2) is stored
    // as (0, 0, 0, 1).
    axes.m_PreQ = math::Normalize(float4(pre[0], pre[1], pre[2], pre[3]));
    axes.m_PostQ = math::Normalize(float4(post[0], post[1], post[2], post[3]));
    // Only the sign of each number counts: -0.5 becomes -1, while 0 and 3 both become 1.
    axes.m_Sgn =
        float3(sign[0] < 0 ? -1.0f : 1.0f, sign[1] < 0 ? -1.0f : 1.0f, sign[2] < 0 ? -1.0f : 1.0f, 0);
    axes.m_Limit.m_Min =
        float3(low[0] * kLimitDegreesToRadians, low[1] * kLimitDegreesToRadians, low[2] * kLimitDegreesToRadians, 0);
    axes.m_Limit.m_Max =
        float3(high[0] * kLimitDegreesToRadians, high[1] * kLimitDegreesToRadians, high[2] * kLimitDegreesToRadians, 0);
    lengthGiven = node.HasMember("length");
    if (lengthGiven)
    {
        // The negated comparison rejects zero and negative lengths, and NaN as well.
        if (!node["length"].IsNumber() || !(node["length"].GetFloat() > 0))
        {
            error = "a human bone's \"length\" is a positive number";
            return false;
        }
        axes.m_Length = node["length"].GetFloat();
    }
    return true;
}

// Both bounds are allowed values. An absent key keeps the default already in `value`, and a
// rejected number does not change it.
bool ReadHumanSetting(const rapidjson::Value& human, const char* key, float low, float high, float& value,
                      std::string& error)
{
    if (!human.HasMember(key))
        return true;
    if (!human[key].IsNumber() || !(human[key].GetFloat() >= low && human[key].GetFloat() <= high))
    {
        error = std::string("the human's \"") + key + "\" is a number from " + std::to_string(low) + " to " +
                std::to_string(high);
        return false;
    }
    value = human[key].GetFloat();
    return true;
}

// "human": {"bones": {"Hips": {"path": "Hips", "min": [...], ...}, "Spine": "Hips/Spine", ...},
//           "armTwist": 0.5, ...}
bool ReadHuman(const rapidjson::Value& description, const std::vector<FlatNode>& nodes, DescribedHuman& human,
               std::string& error)
{
    // No "human", or a null one, is not an error: `present` stays false and BuildConstant makes a
    // plain skeleton.
    if (!description.HasMember("human") || description["human"].IsNull())
        return true;
    const rapidjson::Value& node = description["human"];
    if (!node.IsObject() || !node.HasMember("bones") || !node["bones"].IsObject())
    {
        error = "the avatar's \"human\" needs its \"bones\"";
        return false;
    }
    human.present = true;
    for (const auto& member : node["bones"].GetObject())
    {
        const int32_t bone = HumanBoneByName(member.name.GetString());
        if (bone < 0)
        {
            error = std::string("\"") + member.name.GetString() + "\" is not a human bone";
            return false;
        }
        const rapidjson::Value& entry = member.value;
        // A bone is given either as a bare path string or as an object whose "path" sits beside
        // its axes settings.
        const rapidjson::Value* path = entry.IsString()                              ? &entry
                                       : entry.IsObject() && entry.HasMember("path") ? &entry["path"]
                                                                                     : nullptr;
        if (path == nullptr || !path->IsString())
        {
            error =
                std::string("the human bone \"") + member.name.GetString() + "\" needs the path of its node";
            return false;
        }
        DescribedHumanBone& described = human.bones[bone];
        // Starting at 1 keeps the root from being a human bone, so an empty path finds nothing and
        // is reported below. If several nodes share a path, the last one is taken.
        for (size_t i = 1; i < nodes.size(); ++i)
            if (nodes[i].path == path->GetString())
                described.node = int32_t(i);
        if (described.node < 0)
        {
            error =
                std::string("the human bone \"") + member.name.GetString() + "\" names no node of the avatar";
            return false;
        }
        // Only the object form goes through ReadAxes and gets its defaults, such as the 60 degree
        // limits. A bare path leaves the axes as the Axes type constructs them.
        if (entry.IsObject() && !ReadAxes(entry, described.axes, described.lengthGiven, error))
            return false;
    }
    // The body's measures read these; the rest may be absent.
    const int32_t required[] = {kHips,          kLeftUpperLeg, kRightUpperLeg, kLeftLowerLeg, kRightLowerLeg,
                                kLeftFoot,      kRightFoot,    kSpine,         kHead,         kLeftUpperArm,
                                kRightUpperArm, kLeftLowerArm, kRightLowerArm, kLeftHand,     kRightHand};
    // This has to wait until the whole map is read, since the bones may be listed in any order.
    // BuildHuman relies on it when it indexes the global pose by the hips without a further test.
    for (int32_t bone : required)
        if (human.bones[bone].node < 0)
        {
            error = std::string("the avatar's \"human\" needs its \"") + HumanBoneName(bone) + "\"";
            return false;
        }
    // The chain stops at the first bad setting, so the message in `error` belongs to that one.
    return ReadHumanSetting(node, "armTwist", 0, 1, human.armTwist, error) &&
           ReadHumanSetting(node, "foreArmTwist", 0, 1, human.foreArmTwist, error) &&
           ReadHumanSetting(node, "upperLegTwist", 0, 1, human.upperLegTwist, error) &&
           ReadHumanSetting(node, "legTwist", 0, 1, human.legTwist, error) &&
           ReadHumanSetting(node, "armStretch", 0, 1, human.armStretch, error) &&
           ReadHumanSetting(node, "legStretch", 0, 1, human.legStretch, error) &&
           ReadHumanSetting(node, "feetSpacing", -1, 1, human.feetSpacing, error);
}

// The human skeleton: the avatar's root, the human bones and every node between them, in avatar order;
// each node keeps its avatar ID and local pose.
Human* BuildHuman(const DescribedHuman& described, const std::vector<FlatNode>& nodes, const Skeleton& avatar,
                  memory::Allocator& allocator)
{
    // Marks the avatar nodes that go into the human skeleton. The rule kept throughout is that the
    // parent of a marked node is marked too.
    std::vector<bool> kept(nodes.size(), false);
    kept[0] = true;
    // Climbs from each mapped bone towards the root. It can stop at a marked node because
    // everything above that is marked already, and `n > 0` also skips unmapped bones, whose node
    // is -1. With "Hips" and "Hips/Spine/Chest" mapped, the unmapped "Hips/Spine" is kept as well.
    for (const DescribedHumanBone& bone : described.bones)
        for (int32_t n = bone.node; n > 0 && !kept[size_t(n)]; n = nodes[size_t(n)].parent)
            kept[size_t(n)] = true;
    // Translates avatar indices to human ones. If nodes 0, 1 and 3 are kept they become 0, 1 and
    // 2, so parents still precede their children.
    std::vector<int32_t> humanIndex(nodes.size(), -1);
    uint32_t count = 0, axesCount = 0;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (kept[i])
            humanIndex[i] = int32_t(count++);
    // Axes are reserved for mapped bones only; nodes kept merely to connect them get none.
    for (const DescribedHumanBone& bone : described.bones)
        axesCount += bone.node >= 0 ? 1 : 0;

    Human* human = CreateHuman(allocator);
    Skeleton* skeleton = CreateSkeleton(allocator, count, axesCount);
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, allocator);
    SkeletonPose* global = CreateSkeletonPose(*skeleton, allocator);
    if (human == nullptr || skeleton == nullptr || pose == nullptr || global == nullptr)
        return nullptr;
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        if (!kept[i])
            continue;
        const int32_t h = humanIndex[i];
        // BuildConstant later matches the two skeletons by these IDs, so they are copied and not
        // computed from the shorter human hierarchy.
        skeleton->m_ID[h] = avatar.m_ID[i];
        // A kept node's parent is kept too, so the lookup gives a valid human index; the root
        // alone gets -1.
        skeleton->m_Node[h].m_ParentId = nodes[i].parent < 0 ? -1 : humanIndex[size_t(nodes[i].parent)];
        pose->m_X[h] = nodes[i].local;
    }
    // Axes are numbered in human bone order, not node order, which is why each node stores its own
    // axes index.
    uint32_t axesId = 0;
    for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
    {
        const DescribedHumanBone& described_bone = described.bones[bone];
        if (described_bone.node < 0)
            continue;
        const int32_t h = humanIndex[size_t(described_bone.node)];
        Axes axes = described_bone.axes;
        // A bone without children keeps 0.1. Otherwise the first child in list order decides, even
        // if it is an unmapped connecting node: a child offset of (0, -0.4, 0) gives 0.4. The
        // floor of 0.001 keeps a child at the same place from giving a zero length.
        if (!described_bone.lengthGiven)
        {
            // The distance to the bone's first child in the human skeleton, as rigs measure it.
            axes.m_Length = 0.1f;
            for (uint32_t c = 0; c < count; ++c)
                if (skeleton->m_Node[c].m_ParentId == h)
                {
                    axes.m_Length = std::max(math::Length3(pose->m_X[c].t), 1e-3f);
                    break;
                }
        }
        skeleton->m_AxesArray[axesId] = axes;
        skeleton->m_Node[h].m_AxesId = int32_t(axesId++);
        human->m_HumanBoneIndex[bone] = h;
    }
    human->m_Skeleton = skeleton;
    human->m_SkeletonPose = pose;
    human->m_ArmTwist = described.armTwist;
    human->m_ForeArmTwist = described.foreArmTwist;
    human->m_UpperLegTwist = described.upperLegTwist;
    human->m_LegTwist = described.legTwist;
    human->m_ArmStretch = described.armStretch;
    human->m_LegStretch = described.legStretch;
    human->m_FeetSpacing = described.feetSpacing;
    // The body's place and the human scale (the hips' height) come from the default pose.
    LocalPoseToGlobal(*skeleton, *pose, *global);
    const float hipsHeight = global->m_X[human->m_HumanBoneIndex[kHips]].t.y;
    // Hips at a height of 0.95 give a scale of 0.95. Hips at or below 0.001, as when the root is
    // placed at hip level, give 1, so the scale is not zero or negative.
    human->m_Scale = hipsHeight > 1e-3f ? hipsHeight : 1.0f;
    human->m_RootX = HumanBodyX(*human, *global);
    return human;
}

// Builds the whole constant from checked input, so false means that an allocation failed, and the
// caller reports it as such. `result` is set only on success.
bool BuildConstant(const std::vector<FlatNode>& nodes, int32_t rootMotionBone, const DescribedHuman& human,
                   memory::Allocator& allocator, AvatarConstant*& result)
{
    const uint32_t count = static_cast<uint32_t>(nodes.size());
    AvatarConstant* constant = CreateAvatarConstant(allocator);
    // The avatar skeleton has no axes of its own; they exist only in the human skeleton.
    Skeleton* skeleton = CreateSkeleton(allocator, count, 0);
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, allocator);
    SkeletonPose* defaults = CreateSkeletonPose(*skeleton, allocator);
    uint32_t* names = AllocateZeroedWords(allocator, count);
    if (constant == nullptr || skeleton == nullptr || pose == nullptr || defaults == nullptr ||
        names == nullptr)
        return false;
    // List order becomes skeleton order, so a FlatNode index is also a node index in the skeleton.
    // The pose and the default pose start out equal.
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
    // -1 is stored when the description names no such bone.
    constant->m_RootMotionBoneIndex = rootMotionBone;
    if (rootMotionBone >= 0)
    {
        // The bone's place in the default pose, relative to the root.
        SkeletonPose* global = CreateSkeletonPose(*skeleton, allocator);
        if (global == nullptr)
            return false;
        LocalPoseToGlobal(*skeleton, *defaults, *global);
        constant->m_RootMotionBoneX = global->m_X[rootMotionBone];
        // Flatten keeps rotations exactly as described, so the combined rotation need not have
        // unit length until it is normalized here.
        constant->m_RootMotionBoneX.q = math::Normalize(constant->m_RootMotionBoneX.q);
    }
    if (human.present)
    {
        // Comes after the loop that fills the node IDs, because BuildHuman copies them from this
        // skeleton.
        Human* built = BuildHuman(human, nodes, *skeleton, allocator);
        // The count is read before the null check below, hence the fallback to 0 for a failed
        // build.
        const uint32_t humanCount = built != nullptr ? built->m_Skeleton->m_Count : 0;
        int32_t* indices = NewRecords<int32_t>(allocator, humanCount);
        int32_t* reverse = NewRecords<int32_t>(allocator, count);
        if (built == nullptr || indices == nullptr || reverse == nullptr)
            return false;
        // The first array has an entry for each human node and the second one for each avatar
        // node. With avatar nodes 0, 1 and 3 kept, human node 2 maps to avatar node 3 and, in
        // reverse, avatar node 3 to human node 2. The second call takes the first one's output, so
        // their order matters.
        MapSkeletonNodesById(indices, *built->m_Skeleton, *skeleton);
        InvertNodeIndexMap(reverse, indices, *built->m_Skeleton, *skeleton);
        constant->m_Human = built;
        constant->m_HumanSkeletonIndexCount = humanCount;
        constant->m_HumanSkeletonIndexArray = indices;
        constant->m_HumanSkeletonReverseIndexCount = count;
        constant->m_HumanSkeletonReverseIndexArray = reverse;
    }
    result = constant;
    return true;
}
} // namespace

// Writes a generated figure as the same JSON a user would write, so BuildAvatarObject needs no
// second way of building. Strings are copied into the document's allocator, so the result does not
// depend on the figure staying alive.
void MakeFigureAvatarDescription(const Figure& figure, rapidjson::Document& avatar)
{
    rapidjson::Document::AllocatorType& a = avatar.GetAllocator();
    std::vector<rapidjson::Value> nodes(figure.bones.size());
    for (size_t i = 0; i < figure.bones.size(); ++i)
    {
        nodes[i].SetObject();
        nodes[i].AddMember("name", rapidjson::Value(figure.bones[i].name.c_str(), a), a);
        rapidjson::Value position(rapidjson::kArrayType);
        for (double c : figure.bones[i].local)
            position.PushBack(c, a);
        nodes[i].AddMember("position", position, a);
        nodes[i].AddMember("children", rapidjson::Value(rapidjson::kArrayType), a);
    }
    // Children first into their parents, deepest last-added first, so each subtree is whole when moved.
    for (size_t i = figure.bones.size(); i-- > 1;)
    {
        rapidjson::Value& children = nodes[size_t(figure.bones[i].parent)]["children"];
        children.PushBack(nodes[i], a);
        // Keep the bones' order among siblings.
        for (rapidjson::SizeType k = children.Size() - 1; k > 0; --k)
            children[k].Swap(children[k - 1]);
    }
    avatar.SetObject();
    avatar.AddMember("name", rapidjson::Value(figure.name.c_str(), a), a);
    avatar.AddMember("root", nodes[0], a);
    // An explicit null, which BuildAvatarObject reads as no root motion bone.
    avatar.AddMember("rootMotionBone", rapidjson::Value(), a);
    if (figure.humanoid)
    {
        // Muscle frames: twist along the bone, front-back about the body's side-to-side axis (the legs' turned
        // the other way), so a positive front-back muscle swings a leg forwards and bends the spine forwards.
        // The joints turn by their muscles in radians (Euler axes, no limits).
        const double legFrame[4] = {-0.5, 0.5, 0.5, -0.5}, spineFrame[4] = {0.5, 0.5, 0.5, 0.5};
        // The arms' frames keep down-up about the body's front-back axis and front-back about the vertical,
        // signed so that a negative down-up muscle lowers an arm and a positive front-back one swings it
        // forwards: the left arm, along -x, turned half round the vertical, the right one, along +x, half
        // round the front-back axis (the identity frame would swing it backwards).
        const double leftArmFrame[4] = {0, 1, 0, 0}, rightArmFrame[4] = {0, 0, 1, 0};
        rapidjson::Value bones(rapidjson::kObjectType);
        for (const FigureBone& bone : figure.bones)
        {
            // Such a bone is still a node of the tree, and BuildHuman keeps it in the human
            // skeleton if it lies above a mapped one.
            if (bone.humanBone.empty())
                continue;
            // Legs are found by part of the name, so "LeftUpperLeg" and "RightFoot" both match,
            // while the spine and arm groups below compare whole names.
            const bool leg = bone.humanBone.find("Leg") != std::string::npos ||
                             bone.humanBone.find("Foot") != std::string::npos ||
                             bone.humanBone.find("Toes") != std::string::npos;
            const bool spine = bone.humanBone == "Spine" || bone.humanBone == "Chest" ||
                               bone.humanBone == "UpperChest" || bone.humanBone == "Neck" || bone.humanBone == "Head";
            rapidjson::Value entry(rapidjson::kObjectType);
            entry.AddMember("path", rapidjson::Value(bone.Path(figure.bones).c_str(), a), a);
            const bool leftArm = bone.humanBone == "LeftShoulder" || bone.humanBone == "LeftUpperArm" ||
                                 bone.humanBone == "LeftLowerArm" || bone.humanBone == "LeftHand";
            const bool rightArm = bone.humanBone == "RightShoulder" || bone.humanBone == "RightUpperArm" ||
                                  bone.humanBone == "RightLowerArm" || bone.humanBone == "RightHand";
            // A bone in none of these groups, such as "Hips", gets only its path, and ReadAxes
            // then gives it identity frames.
            if (leg || spine || leftArm || rightArm)
            {
                const double* frame = leg ? legFrame : spine ? spineFrame : leftArm ? leftArmFrame : rightArmFrame;
                for (const char* key : {"preQ", "postQ"})
                {
                    rapidjson::Value q(rapidjson::kArrayType);
                    for (int c = 0; c < 4; ++c)
                        q.PushBack(frame[c], a);
                    // The key is referenced without a copy, which works because string literals
                    // live as long as the program.
                    entry.AddMember(rapidjson::StringRef(key), q, a);
                }
            }
            bones.AddMember(rapidjson::Value(bone.humanBone.c_str(), a), entry, a);
        }
        rapidjson::Value human(rapidjson::kObjectType);
        human.AddMember("bones", bones, a);
        avatar.AddMember("human", human, a);
    }
}

bool BuildAvatarObject(const rapidjson::Value& description, DescribedObject& object, std::string& error)
{
    if (description.IsObject() && description.HasMember("generate"))
    {
        // Only "name" may accompany "generate". A "root" or "human" beside it is an error and not
        // silently dropped.
        for (const auto& member : description.GetObject())
            if (std::strcmp(member.name.GetString(), "generate") != 0 && std::strcmp(member.name.GetString(), "name") != 0)
            {
                error = std::string("\"avatar.") + member.name.GetString() +
                        "\" does not go with \"generate\", which makes the skeleton";
                return false;
            }
        Figure figure;
        if (!GenerateFigure(description["generate"], "avatar.generate", figure, error))
            return false;
        rapidjson::Document avatar;
        MakeFigureAvatarDescription(figure, avatar);
        // A name in the description replaces the figure's own; one that is not a string is
        // ignored.
        if (description.HasMember("name") && description["name"].IsString())
            avatar["name"].SetString(description["name"].GetString(), avatar.GetAllocator());
        // The generated description has no "generate" member, so this recursion goes one level
        // deep.
        return BuildAvatarObject(avatar, object, error);
    }
    if (!description.IsObject() || !description.HasMember("root"))
    {
        error = "an avatar needs its \"root\"";
        return false;
    }
    std::vector<FlatNode> nodes;
    // The empty path and the parent -1 are what make this node the root.
    if (!Flatten(description["root"], "", -1, nodes, error))
        return false;
    int32_t rootMotionBone = -1;
    if (description.HasMember("rootMotionBone") && !description["rootMotionBone"].IsNull())
    {
        const rapidjson::Value& bone = description["rootMotionBone"];
        // Unlike the human bones, this search includes index 0, so an empty string selects the
        // root. A value that is not a string skips the loop and ends in the error below.
        for (size_t i = 0; bone.IsString() && i < nodes.size(); ++i)
            if (nodes[i].path == bone.GetString())
                rootMotionBone = static_cast<int32_t>(i);
        if (rootMotionBone < 0)
        {
            error = "the avatar's \"rootMotionBone\" is not the path of one of its nodes";
            return false;
        }
    }

    DescribedHuman human;
    if (!ReadHuman(description, nodes, human, error))
        return false;

    // Made off the registry: only its stored fields are used.
    Avatar avatar(kMemAnimation, kCreateObjectFromNonMainThread);
    avatar.SetName(description.HasMember("name") && description["name"].IsString()
                       ? description["name"].GetString()
                       : "");
    // BuildConstant makes its allocations through this allocator, so its size is read only once
    // the build is finished.
    MeasuringAllocator measured(avatar.GetAllocator());
    AvatarConstant* constant = nullptr;
    if (!BuildConstant(nodes, rootMotionBone, human, measured, constant))
    {
        error = "out of memory for the avatar";
        return false;
    }
    avatar.SetAsset(constant, static_cast<uint32_t>(measured.Size()));
    StringTable table;
    // Gives the avatar the readable path behind each hashed ID, including the root's empty one.
    for (const FlatNode& node : nodes)
        table.emplace(PathID(node.path), core::string(node.path.c_str()));
    avatar.SetTOS(table);

    // The avatar is local to this function, so its contents have to be stored in `object` before
    // returning.
    StoreBuiltObject(object, avatar, "Avatar");
    return true;
}
