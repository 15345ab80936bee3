/*
 * Expands one figure description into the serialized records of a whole object hierarchy: a game
 * object and transform for each bone, a skinned body, and optionally an animator, a hand object,
 * anchors and attached parts. ExpandFigureObjects first reads and checks the entire description,
 * then hands out consecutive identifiers, and only then writes the records, since they refer to
 * one another in both directions. The helpers above it produce pieces of JSON text, which are
 * joined into one text per record. At the end each text is parsed and appended to the caller's
 * array.
 */
#include "Tools/DataWriter/Generators/FigureObjects.h"

#include "Tools/DataWriter/Generators/FigureGenerator.h"
#include "Tools/DataWriter/Generators/GeneratorReader.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
// Writes a value back as compact JSON, with strings quoted and escaped, so the result can be
// pasted into a larger JSON text.
std::string Text(const rapidjson::Value& value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

// A file identifier of 0 points into the same file, and an id of 0 as well makes the null
// reference. That is why callers pass Reference(0) for an asset that was not given.
std::string Reference(int64_t id)
{
    return R"({"fileID": 0, "pathID": )" + std::to_string(id) + "}";
}

// Makes one complete field, with its type layout and its value side by side. For {0.5, 0} the
// value part reads {"x": 0.5, "y": 0}. The axis names limit it to four values.
std::string Vector(const char* name, const char* type, const std::vector<double>& values)
{
    static const char* const kAxes[] = {"x", "y", "z", "w"};
    std::string fields, value;
    for (size_t i = 0; i < values.size(); ++i)
    {
        char number[32];
        // Nine significant digits are enough to bring a 32-bit float back exactly.
        std::snprintf(number, sizeof(number), "%.9g", values[i]);
        fields += std::string(i ? ", " : "") + R"({"name": ")" + kAxes[i] + R"(", "type": "float"})";
        value += std::string(i ? ", " : "") + "\"" + kAxes[i] + "\": " + number;
    }
    return std::string(R"({"name": ")") + name + R"(", "type": ")" + type + R"(", "fields": [)" + fields +
           R"(], "value": {)" + value + "}}";
}

// Writes a game object that lists its components by identifier. The callers here put the transform
// first and further components after it.
std::string GameObjectRecord(int64_t id, const std::string& name, const std::vector<int64_t>& components, bool active = true)
{
    std::string list;
    for (size_t i = 0; i < components.size(); ++i)
        list += std::string(i ? ", " : "") + R"({"component": )" + Reference(components[i]) + "}";
    // StringRef only points at the name, which outlives this value. Going through Text escapes
    // quotes and backslashes that would otherwise break the record.
    rapidjson::Value quoted(rapidjson::StringRef(name.c_str(), name.size()));
    return R"({"localIdentifier": )" + std::to_string(id) +
           R"(, "classID": 1, "className": "GameObject", "version": 5, "fields": [{"name": "m_Component", "type": "vector", "element": {"type": "ComponentPair", "fields": [{"name": "component", "type": "PPtr<Component>"}]}, "value": [)" +
           list + R"(]}, {"name": "m_Layer", "type": "unsigned int", "value": 0}, {"name": "m_Name", "type": "string", "value": )" +
           Text(quoted) + R"(}, {"name": "m_Tag", "type": "UInt16", "value": 0}, {"name": "m_IsActive", "type": "bool", "align": true, "value": )" +
           (active ? "true" : "false") + "}]}";
}

// Writes a transform with unit scale and, unless one is given, no rotation. A link between two
// transforms is stored at both ends, so whoever passes a father here must also put this id in that
// father's list of children. A father of 0 makes the null reference, for a transform at the top.
std::string TransformRecord(int64_t id, int64_t gameObject, const double* position, const std::vector<int64_t>& children,
                      int64_t father, const std::vector<double>& rotation = {0, 0, 0, 1})
{
    std::string list;
    for (size_t i = 0; i < children.size(); ++i)
        list += std::string(i ? ", " : "") + Reference(children[i]);
    return R"({"localIdentifier": )" + std::to_string(id) +
           R"(, "classID": 4, "className": "Transform", "version": 1, "fields": [{"name": "m_GameObject", "type": "PPtr<GameObject>", "value": )" +
           Reference(gameObject) + "}, " + Vector("m_LocalRotation", "Quaternionf", rotation) + ", " +
           Vector("m_LocalPosition", "Vector3f", {position[0], position[1], position[2]}) + ", " +
           Vector("m_LocalScale", "Vector3f", {1, 1, 1}) +
           R"(, {"name": "m_Children", "type": "vector", "element": {"type": "PPtr<Transform>"}, "value": [)" + list +
           R"(]}, {"name": "m_Father", "type": "PPtr<Transform>", "value": )" + Reference(father) + "}]}";
}

// The turn that takes +z onto the direction (the shortest one; none for a direction of no length).
std::vector<double> FacingAlong(const double* direction)
{
    const double length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
    if (length < 1e-9)
        return {0, 0, 0, 1};
    const double d[3] = {direction[0] / length, direction[1] / length, direction[2] / length};
    // Half-way between +z and d: the quaternion (z x h, z . h) with h = normalize(z + d).
    double h[3] = {d[0], d[1], d[2] + 1};
    const double hl = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
    // Opposite directions cancel in the sum, so there is no half-way vector to normalize and the
    // turning axis has to be chosen.
    if (hl < 1e-9)
        return {0, 1, 0, 0}; // straight back: half a turn about y
    for (double& c : h)
        c /= hl;
    // In the order x, y, z, w that Vector writes. For the direction (1, 0, 0), h is (0.707, 0,
    // 0.707) and the result (0, 0.707, 0, 0.707), a quarter turn about y that takes +z onto +x.
    return {-h[1], h[0], 0, h[2]};
}

// The renderer fields every renderer shares, after its game object and before its own.
std::string RendererFields(const std::string& materials)
{
    return R"({"name": "m_Enabled", "type": "bool", "flags": 1, "value": true}, {"name": "m_CastShadows", "type": "UInt8", "value": 1}, {"name": "m_ReceiveShadows", "type": "UInt8", "flags": 256, "value": 1}, {"name": "m_MotionVectors", "type": "UInt8", "value": 1}, {"name": "m_LightProbeUsage", "type": "UInt8", "value": 1}, {"name": "m_ReflectionProbeUsage", "type": "UInt8", "value": 1, "align": true}, {"name": "m_LightmapIndex", "type": "UInt16", "flags": 8388609, "value": 65535}, {"name": "m_LightmapIndexDynamic", "type": "UInt16", "flags": 8388609, "value": 65535}, )" +
           Vector("m_LightmapTilingOffset", "Vector4f", {1, 1, 0, 0}) + ", " +
           Vector("m_LightmapTilingOffsetDynamic", "Vector4f", {1, 1, 0, 0}) +
           R"(, {"name": "m_Materials", "type": "vector", "element": {"type": "PPtr<Material>"}, "value": )" + materials +
           R"(, "align": true}, {"name": "m_StaticBatchInfo", "type": "StaticBatchInfo", "flags": 1, "fields": [{"name": "firstSubMesh", "type": "UInt16"}, {"name": "subMeshCount", "type": "UInt16"}], "value": {"firstSubMesh": 0, "subMeshCount": 0}}, {"name": "m_StaticBatchRoot", "type": "PPtr<Transform>", "value": {"fileID": 0, "pathID": 0}, "flags": 1}, {"name": "m_ProbeAnchor", "type": "PPtr<Transform>", "value": {"fileID": 0, "pathID": 0}}, {"name": "m_LightProbeVolumeOverride", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 0}, "align": true}, {"name": "m_SortingLayerID", "type": "int", "flags": 8388609, "value": 0}, {"name": "m_SortingLayer", "type": "SInt16", "flags": 1, "value": 0}, {"name": "m_SortingOrder", "type": "SInt16", "flags": 1, "value": 0, "align": true})";
}

// Reads a reference and keeps it as JSON text, ready to paste into a record. A missing optional
// key succeeds with an empty text, which callers test for to tell "not given" from a reference.
bool ReadReference(GeneratorReader& reader, const char* key, std::string& text, bool required)
{
    const rapidjson::Value* value = reader.Member(key);
    if (value == nullptr)
    {
        if (required)
            return reader.Fail(key, "is required: {\"fileID\": n, \"pathID\": n}");
        text.clear();
        return true;
    }
    // The object test comes first because members can only be looked up on an object. Requiring
    // exactly two members also refuses misspelt or surplus keys.
    if (!value->IsObject() || !value->HasMember("fileID") || !(*value)["fileID"].IsInt() || !value->HasMember("pathID") ||
        !(*value)["pathID"].IsInt64() || value->MemberCount() != 2)
        return reader.Fail(key, "must be {\"fileID\": n, \"pathID\": n}");
    text = Text(*value);
    return true;
}

// Unlike ReadReference, a missing list gives "[]" and not an empty text, because RendererFields
// pastes the result without testing it.
bool ReadReferences(GeneratorReader& reader, const char* key, std::string& text)
{
    const rapidjson::Value* list = nullptr;
    if (!reader.List(key, list, false))
        return false;
    text = "[]";
    if (list == nullptr)
        return true;
    for (const rapidjson::Value& item : list->GetArray())
        if (!item.IsObject() || !item.HasMember("fileID") || !item.HasMember("pathID"))
            return reader.Fail(key, "must be a list of {\"fileID\": n, \"pathID\": n}");
    text = Text(*list);
    return true;
}
} // namespace

// objects must be an array whose memory comes from allocator. It grows only in the last loop, so a
// description that is refused leaves it unchanged.
bool ExpandFigureObjects(const rapidjson::Value& description, rapidjson::Value& objects,
                         rapidjson::Document::AllocatorType& allocator, std::string& error)
{
    GeneratorReader reader(description, "figureObjects", error);
    if (!reader.Valid())
        return false;
    const rapidjson::Value* figureDescription = reader.Member("figure");
    if (figureDescription == nullptr)
        return reader.Fail("figure", "is required: the figure whose objects to make");
    // The skeleton is built before the other keys are read: the default hand depends on its kind,
    // and hands, anchors and attachments are checked against its bones.
    Figure figure;
    if (!GenerateFigure(*figureDescription, reader.Path("figure"), figure, error))
        return false;
    int64_t first = 0, parent = 0;
    std::string mesh, materials, avatar, controller, handMesh, handMaterials, hand;
    const double zero[3] = {0, 0, 0};
    double position[3];
    // Tested separately because the default of 0 in the read below lies under the smallest
    // identifier allowed, 1. The upper limit of 2 to the 60th leaves ample room in 64 bits for the
    // identifiers counted up from it.
    if (!reader.Has("firstIdentifier"))
        return reader.Fail("firstIdentifier", "is required: the identifier of the figure's first object");
    if (!reader.Integer("firstIdentifier", 0, 1, int64_t(1) << 60, first) || !ReadReference(reader, "mesh", mesh, true) ||
        !ReadReferences(reader, "materials", materials) || !ReadReference(reader, "avatar", avatar, false) ||
        !ReadReference(reader, "controller", controller, false) || !reader.Numbers("position", 3, zero, -1e6, 1e6, position) ||
        !reader.String("hand", figure.humanoid ? "RightHand" : "", hand) ||
        !ReadReference(reader, "handMesh", handMesh, false) || !ReadReferences(reader, "handMaterials", handMaterials) ||
        !reader.Integer("parent", 0, 0, int64_t(1) << 60, parent))
        return false;
    // An empty name means that no hand object is made, so there is nothing to look up.
    if (!hand.empty() && figure.Find(hand) < 0)
        return reader.Fail("hand", "names no bone of the figure (\"" + hand + "\")");
    // Identifiers of components that are described elsewhere. They are only added to the component
    // lists of the root and the hand object; no records are made for them here.
    std::vector<int64_t> extra, handExtra;
    const rapidjson::Value* extraList = nullptr;
    if (!reader.List("components", extraList, false))
        return false;
    for (rapidjson::SizeType i = 0; extraList != nullptr && i < extraList->Size(); ++i)
    {
        if (!(*extraList)[i].IsInt64())
            return reader.Fail("components", "must list the local identifiers of the root's further components");
        extra.push_back((*extraList)[i].GetInt64());
    }
    const rapidjson::Value* handList = nullptr;
    if (!reader.List("handComponents", handList, false))
        return false;
    for (rapidjson::SizeType i = 0; handList != nullptr && i < handList->Size(); ++i)
    {
        if (!(*handList)[i].IsInt64())
            return reader.Fail("handComponents", "must list the local identifiers of the hand object's further components");
        handExtra.push_back((*handList)[i].GetInt64());
    }
    if (!handExtra.empty() && hand.empty())
        return reader.Fail("handComponents", "needs a hand to put them on");
    // Pairs of an anchor's name and its bone's index. The position in this list also selects the
    // anchor's identifiers further down, so the order must not change in between.
    std::vector<std::pair<std::string, int>> anchors;
    if (const rapidjson::Value* list = reader.Member("anchors"))
    {
        if (!list->IsObject())
            return reader.Fail("anchors", "must map each anchor's name to its bone");
        for (const auto& member : list->GetObject())
        {
            // A value that is not a string takes the same way out as an unknown bone name. The
            // root can be named too, as it is part of the bone list.
            const int bone = member.value.IsString() ? figure.Find(member.value.GetString()) : -1;
            if (bone < 0)
                return reader.Fail("anchors", std::string("puts \"") + member.name.GetString() + "\" on no bone of the figure");
            anchors.push_back({member.name.GetString(), bone});
        }
    }
    // Shown parts under a bone or the root: a shadow, a ground marker, a helmet.
    struct Attachment
    {
        std::string name, mesh, materials;
        int bone = 0;
        double position[3] = {0, 0, 0};
        std::vector<int64_t> components;
        bool active = true;
    };
    std::vector<Attachment> attachments;
    const rapidjson::Value* attachmentList = nullptr;
    if (!reader.List("attachments", attachmentList, false))
        return false;
    for (rapidjson::SizeType i = 0; attachmentList != nullptr && i < attachmentList->Size(); ++i)
    {
        // Each part gets a reader of its own, with a path ending in, say, "attachments[2]", so
        // that an error tells which entry is at fault.
        GeneratorReader part((*attachmentList)[i], reader.Path("attachments") + "[" + std::to_string(i) + "]", error);
        Attachment attachment;
        std::string bone;
        const rapidjson::Value* more = nullptr;
        if (!part.Valid() || !part.String("name", "Part", attachment.name) || !part.String("bone", "", bone) ||
            !ReadReference(part, "mesh", attachment.mesh, true) || !ReadReferences(part, "materials", attachment.materials) ||
            !part.Numbers("position", 3, zero, -1e6, 1e6, attachment.position) || !part.List("components", more, false) ||
            !part.Bool("active", true, attachment.active))
            return false;
        // Without a bone the part hangs from the root, index 0; an unknown name gives -1 and is
        // refused.
        attachment.bone = bone.empty() ? 0 : figure.Find(bone);
        if (attachment.bone < 0)
            return part.Fail("bone", "names no bone of the figure (\"" + bone + "\")");
        for (rapidjson::SizeType c = 0; more != nullptr && c < more->Size(); ++c)
        {
            if (!(*more)[c].IsInt64())
                return part.Fail("components", "must list the local identifiers of the part's further components");
            attachment.components.push_back((*more)[c].GetInt64());
        }
        if (!part.Finish())
            return false;
        attachments.push_back(attachment);
    }
    if (!reader.Finish())
        return false;

    const size_t count = figure.bones.size();
    // Bone b owns two identifiers, its game object's and then its transform's. A humanoid without
    // fingers has 23 bones, so with first = 100 the hips (bone 1) get 102 and 103, and the bones
    // use up 100 to 145.
    auto gameObjectOf = [&](size_t bone) { return first + int64_t(bone) * 2; };
    auto transformOf = [&](size_t bone) { return first + int64_t(bone) * 2 + 1; };
    // All identifiers are fixed before the first record is written, because a bone's transform
    // lists children whose records come later. Continuing the example, the body takes 146 to 148,
    // the animator 149 and the hand 150 to 153. Without an animator the hand starts at 149, so
    // optional keys shift what follows them.
    int64_t next = first + int64_t(count) * 2;
    const int64_t bodyObject = next++, bodyTransform = next++, renderer = next++;
    const bool animated = !avatar.empty() || !controller.empty();
    const int64_t animator = animated ? next++ : 0;
    const bool holds = !hand.empty();
    const int64_t handObject = holds ? next++ : 0, handTransform = holds ? next++ : 0, handFilter = holds ? next++ : 0,
                  handRenderer = holds ? next++ : 0;
    std::vector<int64_t> anchorIds;
    for (size_t i = 0; i < anchors.size(); ++i)
    {
        // Two identifiers for each anchor: its game object and, one higher, its transform.
        anchorIds.push_back(next);
        next += 2;
    }
    std::vector<int64_t> attachmentIds;
    for (size_t i = 0; i < attachments.size(); ++i)
    {
        // Four for each attachment: game object, transform, mesh filter and mesh renderer, in that
        // order. The writing loop at the end counts on the same offsets.
        attachmentIds.push_back(next);
        next += 4;
    }

    std::vector<std::string> texts;
    for (size_t b = 0; b < count; ++b)
    {
        // The animator and the further components go on the root alone.
        std::vector<int64_t> components{transformOf(b)};
        if (b == 0 && animated)
            components.push_back(animator);
        if (b == 0)
            components.insert(components.end(), extra.begin(), extra.end());
        texts.push_back(GameObjectRecord(gameObjectOf(b), figure.bones[b].name, components));
        // Gathers the transforms that name this bone as their father: child bones, the body under
        // the root, the hand, anchors and attachments. Another kind of child object needs a line
        // here as well as its own record, or the two ends of the link disagree.
        std::vector<int64_t> children;
        // Starts at 1 because the root is no bone's child.
        for (size_t c = 1; c < count; ++c)
            if (figure.bones[c].parent == int(b))
                children.push_back(transformOf(c));
        if (b == 0)
            children.push_back(bodyTransform);
        if (holds && figure.bones[b].name == hand)
            children.push_back(handTransform);
        for (size_t a = 0; a < anchors.size(); ++a)
            if (anchors[a].second == int(b))
                children.push_back(anchorIds[a] + 1);
        for (size_t a = 0; a < attachments.size(); ++a)
            if (attachments[a].bone == int(b))
                children.push_back(attachmentIds[a] + 1);
        // The root takes its position and father from the description instead of the skeleton. Its
        // parent index is -1, so it must not reach transformOf, where the conversion to size_t
        // would turn it into a huge number.
        texts.push_back(TransformRecord(transformOf(b), gameObjectOf(b), b == 0 ? position : figure.bones[b].local, children,
                                  b == 0 ? parent : transformOf(size_t(figure.bones[b].parent))));
    }
    // The body sits at the root's origin without any offset.
    texts.push_back(GameObjectRecord(bodyObject, "Body", {bodyTransform, renderer}));
    texts.push_back(TransformRecord(bodyTransform, bodyObject, zero, {}, transformOf(0)));
    // The box around all bones, each widened by its radius. The limits start inside out so that
    // the first bone replaces them. World positions here are relative to the figure's root, so the
    // position from the description plays no part.
    double low[3] = {1e9, 1e9, 1e9}, high[3] = {-1e9, -1e9, -1e9};
    for (const FigureBone& bone : figure.bones)
        for (int c = 0; c < 3; ++c)
        {
            low[c] = std::min(low[c], bone.world[c] - bone.radius);
            high[c] = std::max(high[c], bone.world[c] + bone.radius);
        }
    // In the order of figure.bones and with the root included, so that entry b is the transform of
    // bone b.
    std::string bones;
    for (size_t b = 0; b < count; ++b)
        bones += std::string(b ? ", " : "") + Reference(transformOf(b));
    // The bounds in the root bone's (the hips') space.
    const double* hips = figure.bones[1].world;
    // Both figure builders add the hips right after the root, which makes them bone 1. As no bone
    // is turned, subtracting their position is enough to change spaces. For a humanoid of height
    // 1.8 and build 1, y runs from -0.045 under the toes to 1.755 over the head: the middle is
    // 0.855, the hips are at 0.954, so the centre is -0.099 and the extent 0.9.
    texts.push_back(R"({"localIdentifier": )" + std::to_string(renderer) +
                    R"(, "classID": 137, "className": "SkinnedMeshRenderer", "version": 2, "fields": [{"name": "m_GameObject", "type": "PPtr<GameObject>", "value": )" +
                    Reference(bodyObject) + "}, " + RendererFields(materials) +
                    R"(, {"name": "m_Quality", "type": "int", "value": 4}, {"name": "m_UpdateWhenOffscreen", "type": "bool", "value": false}, {"name": "m_SkinnedMotionVectors", "type": "bool", "value": true, "align": true}, {"name": "m_Mesh", "type": "PPtr<Mesh>", "value": )" +
                    mesh + R"(}, {"name": "m_Bones", "type": "vector", "element": {"type": "PPtr<Transform>"}, "value": [)" + bones +
                    R"(], "align": true}, {"name": "m_BlendShapeWeights", "type": "vector", "element": {"type": "float"}, "value": [], "align": true}, {"name": "m_RootBone", "type": "PPtr<Transform>", "value": )" +
                    Reference(transformOf(1)) + R"(}, {"name": "m_AABB", "type": "AABB", "fields": [)" +
                    Vector("m_Center", "Vector3f", {(low[0] + high[0]) / 2 - hips[0], (low[1] + high[1]) / 2 - hips[1], (low[2] + high[2]) / 2 - hips[2]}) +
                    ", " + Vector("m_Extent", "Vector3f", {(high[0] - low[0]) / 2, (high[1] - low[1]) / 2, (high[2] - low[2]) / 2}) +
                    R"(], "value": {}}, {"name": "m_DirtyAABB", "type": "bool", "value": false, "align": true}]})");
    // One of avatar and controller is enough for an animator; the other becomes the null
    // reference. The condition must match the one that added its identifier to the root's
    // components.
    if (animated)
        texts.push_back(R"({"localIdentifier": )" + std::to_string(animator) +
                        R"(, "classID": 95, "className": "Animator", "version": 3, "fields": [{"name": "m_GameObject", "type": "PPtr<GameObject>", "value": )" +
                        Reference(gameObjectOf(0)) + R"(}, {"name": "m_Enabled", "type": "UInt8", "align": true, "value": 1}, {"name": "m_Avatar", "type": "PPtr<Avatar>", "value": )" +
                        (avatar.empty() ? Reference(0) : avatar) + R"(}, {"name": "m_Controller", "type": "PPtr<RuntimeAnimatorController>", "value": )" +
                        (controller.empty() ? Reference(0) : controller) +
                        R"(}, {"name": "m_CullingMode", "type": "int", "value": 0}, {"name": "m_UpdateMode", "type": "int", "value": 0}, {"name": "m_ApplyRootMotion", "type": "bool", "flags": 8388608, "value": false}, {"name": "m_LinearVelocityBlending", "type": "bool", "flags": 8388608, "align": true, "value": false}, {"name": "m_HasTransformHierarchy", "type": "bool", "flags": 8388608, "value": true}, {"name": "m_AllowConstantClipSamplingOptimization", "type": "bool", "flags": 8388608, "align": true, "value": true}]})");
    if (holds)
    {
        // The name was checked against the figure above, so the index is not negative here.
        const size_t handBone = size_t(figure.Find(hand));
        std::vector<int64_t> handComponents{handTransform, handFilter, handRenderer};
        handComponents.insert(handComponents.end(), handExtra.begin(), handExtra.end());
        texts.push_back(GameObjectRecord(handObject, "WeaponHand", handComponents));
        // A grip a little past the wrist, along the arm, facing down it: the weapon's forward axis (its
        // barrel, where muzzle effects face and misses fly) is the way the hand points.
        const double* wrist = figure.bones[handBone].local;
        // The hand's offset from the lower arm doubles as the arm's direction, since both share
        // the same axes. With a height of 1.8 the right hand's offset is 0.27 along x, so the grip
        // lies 0.108 beyond the wrist and is turned a quarter about y.
        const double grip[3] = {wrist[0] * 0.4, wrist[1] * 0.4, wrist[2] * 0.4};
        texts.push_back(TransformRecord(handTransform, handObject, grip, {}, transformOf(handBone), FacingAlong(wrist)));
        // The filter and the renderer are made even without a hand mesh. The null reference then
        // leaves the filter empty, with the object already in place on the bone.
        texts.push_back(R"({"localIdentifier": )" + std::to_string(handFilter) +
                        R"(, "classID": 33, "className": "MeshFilter", "version": 1, "fields": [{"name": "m_GameObject", "type": "PPtr<GameObject>", "value": )" +
                        Reference(handObject) + R"(}, {"name": "m_Mesh", "type": "PPtr<Mesh>", "value": )" +
                        (handMesh.empty() ? Reference(0) : handMesh) + "}]}");
        texts.push_back(R"({"localIdentifier": )" + std::to_string(handRenderer) +
                        R"(, "classID": 23, "className": "MeshRenderer", "version": 1, "fields": [{"name": "m_GameObject", "type": "PPtr<GameObject>", "value": )" +
                        Reference(handObject) + "}, " + RendererFields(handMaterials) +
                        R"(, {"name": "m_AdditionalVertexStreams", "type": "PPtr<Mesh>", "value": {"fileID": 0, "pathID": 0}, "flags": 1}]})");
    }
    // An anchor is a bare object with a transform, placed exactly on its bone.
    for (size_t a = 0; a < anchors.size(); ++a)
    {
        texts.push_back(GameObjectRecord(anchorIds[a], anchors[a].first, {anchorIds[a] + 1}));
        texts.push_back(TransformRecord(anchorIds[a] + 1, anchorIds[a], zero, {}, transformOf(size_t(anchors[a].second))));
    }
    for (size_t a = 0; a < attachments.size(); ++a)
    {
        // The offsets 1, 2 and 3 from here on are the transform, the filter and the renderer, as
        // reserved above.
        const int64_t id = attachmentIds[a];
        std::vector<int64_t> components{id + 1, id + 2, id + 3};
        components.insert(components.end(), attachments[a].components.begin(), attachments[a].components.end());
        texts.push_back(GameObjectRecord(id, attachments[a].name, components, attachments[a].active));
        texts.push_back(TransformRecord(id + 1, id, attachments[a].position, {}, transformOf(size_t(attachments[a].bone))));
        texts.push_back(R"({"localIdentifier": )" + std::to_string(id + 2) +
                        R"(, "classID": 33, "className": "MeshFilter", "version": 1, "fields": [{"name": "m_GameObject", "type": "PPtr<GameObject>", "value": )" +
                        Reference(id) + R"(}, {"name": "m_Mesh", "type": "PPtr<Mesh>", "value": )" + attachments[a].mesh + "}]}");
        texts.push_back(R"({"localIdentifier": )" + std::to_string(id + 3) +
                        R"(, "classID": 23, "className": "MeshRenderer", "version": 1, "fields": [{"name": "m_GameObject", "type": "PPtr<GameObject>", "value": )" +
                        Reference(id) + "}, " + RendererFields(attachments[a].materials) +
                        R"(, {"name": "m_AdditionalVertexStreams", "type": "PPtr<Mesh>", "value": {"fileID": 0, "pathID": 0}, "flags": 1}]})");
    }
    for (const std::string& text : texts)
    {
        // Parsing and copying both use the caller's allocator, so the appended record does not
        // depend on the text or on this local document, which end with the loop.
        rapidjson::Document parsed(&allocator);
        parsed.Parse(text.c_str());
        // Reached only if the pieces above were joined into invalid JSON. Records appended before
        // that one stay in the array, so after a failure here it may hold part of a figure.
        if (parsed.HasParseError())
        {
            error = "\"figureObjects\" made an object it cannot read back";
            return false;
        }
        objects.PushBack(rapidjson::Value(parsed, allocator), allocator);
    }
    return true;
}
