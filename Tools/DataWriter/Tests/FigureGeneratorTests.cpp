/*
 * Tests that run figure, mesh and motion requests, given as JSON text, through the data writer and
 * compare what comes out with the same request generated directly. A test typically calls
 * GenerateFigure, GenerateMesh or GenerateMotion for the expected bones, weights or keys, then
 * builds an avatar, or parses and writes a whole description and reads objects back from the
 * written bytes. The helpers in the unnamed namespace carry that round trip: ReadGeneratedClip
 * turns a motion request into a loaded clip that the caller must destroy, and FindFloatCurve
 * points into that clip. Runtime types have to be registered before objects are built, written or
 * read, so the tests call RegisterDataWriterTestTypes themselves or get it through
 * ReadGeneratedClip. The last test covers refusals, matching the text of the error against the key
 * at fault.
 */
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Tools/DataWriter/AvatarBuilder.h"
#include "Tools/DataWriter/DataDescription.h"
#include "Tools/DataWriter/Generators/FigureGenerator.h"
#include "Tools/DataWriter/Generators/MeshGenerator.h"
#include "Tools/DataWriter/Generators/MotionGenerator.h"
#include "Tools/DataWriter/Tests/DataWriterTestTypes.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Uses EXPECT and not ASSERT because gtest's ASSERT macros return without a value, which a
// function returning a document cannot do. A syntax error therefore marks the test as failed,
// prints the text and still hands the document on to the caller.
rapidjson::Document ParseFigureJson(const char* json)
{
    rapidjson::Document document;
    document.Parse(json);
    EXPECT_FALSE(document.HasParseError()) << json;
    return document;
}

// The avatar description's nodes composed into world positions by their paths.
void AvatarWorldPositions(const rapidjson::Value& node, const std::string& path, const double* parent,
                          std::map<std::string, std::vector<double>>& out)
{
    // Only positions are added up, so this gives world places just for nodes whose ancestors have
    // no rotation or scale. A node without a "position" sits exactly where its parent does.
    std::vector<double> world(parent, parent + 3);
    if (node.HasMember("position"))
        for (int c = 0; c < 3; ++c)
            world[size_t(c)] += node["position"][rapidjson::SizeType(c)].GetDouble();
    // The root is stored under the empty path and its name never enters a path, so its child
    // "Hips" is keyed "Hips" and the next one down "Hips/Spine". Two siblings with one name would
    // share an entry, which the caller notices as a map smaller than the bone list.
    out[path] = world;
    if (node.HasMember("children"))
        for (const rapidjson::Value& child : node["children"].GetArray())
            AvatarWorldPositions(child, path.empty() ? child["name"].GetString() : path + "/" + child["name"].GetString(),
                                 world.data(), out);
}

// Wraps the request in a one-object description, writes it to memory and loads that object back,
// so a test sees the clip as the engine would. Returns null when any stage fails, but only parsing
// and writing are handed the error string, so a failed open or read can leave it empty. The caller
// owns the clip and must pass it to Object::DestroyAndFree.
AnimationClip* ReadGeneratedClip(const std::string& generate, std::string& error)
{
    RegisterDataWriterTestTypes();
    // The request is spliced in as raw JSON, so it must be a complete value with its own braces.
    // Identifier 5 is the one ReadObject asks for below, and the two have to change together.
    const std::string json = R"({"objects": [{"localIdentifier": 5, "classID": 74, "className": "AnimationClip",
        "clip": {"name": "Generated", "generate": )" + generate + "}}]}";
    DataDescription description;
    if (!ParseDataDescription(json, description, error))
        return nullptr;
    dynamic_array<uint8_t> bytes(kMemSerialization);
    if (!WriteDataDescription(description, bytes, error))
        return nullptr;
    LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
    MemoryCacheReader* cacher = PLIMO_NEW(MemoryCacheReader, kMemSerialization)(bytes);
    AnimationClip* clip = nullptr;
    if (file->OpenWithCacher(cacher, nullptr, 0, 0, -1) == kSerializedFileOpenSucceeded)
    {
        // ReadObject fills an object that already exists, so an empty clip is made first. It has
        // to be destroyed here if the read fails, since the caller then gets only null.
        clip = static_cast<AnimationClip*>(
            Object::CreateObjectOfType(AnimationClip::GetClassTypeRecord(), 0, kMemBaseObject));
        bool found = false;
        // Both answers are needed: the call must succeed and it must also report that identifier 5
        // was in the file.
        if (!file->ReadObject(5, 0, false, nullptr, &found, *clip) || !found)
        {
            Object::DestroyAndFree(clip);
            clip = nullptr;
        }
    }
    // Reached whether or not the file opened, so the file is let go on both paths. The clip is not
    // tied to it and is used by the tests after this point.
    file->Release();
    return clip;
}

// Matches by attribute alone and takes the first hit, ignoring the curve's path. The pointer looks
// into the clip's own list, so it must not be used once the clip is destroyed. Null is an ordinary
// answer: one test relies on it to show that a motion has no step curve.
const FloatCurve* FindFloatCurve(const AnimationClip& clip, const char* attribute)
{
    for (const FloatCurve& curve : clip.m_FloatCurves)
        if (curve.attribute == attribute)
            return &curve;
    return nullptr;
}
} // namespace

// A humanoid has every human bone the avatar needs, mapped to its node, and its avatar is written.
TEST(FigureGenerator, HumanoidsCarryEveryHumanBoneIntoTheirAvatar)
{
    RegisterDataWriterTestTypes();
    // One figure with default build and no mention of fingers, and one short, slight figure with
    // fingers, so the bone checks run on two different skeletons.
    for (const char* json : {R"({"kind": "humanoid", "name": "Guard", "height": 1.8})",
                             R"({"kind": "humanoid", "name": "Child", "height": 1.1, "build": 0.7, "fingers": true})"})
    {
        SCOPED_TRACE(json);
        Figure figure;
        std::string error;
        ASSERT_TRUE(GenerateFigure(ParseFigureJson(json), "generate", figure, error)) << error;
        for (const char* bone : {"Hips", "Spine", "Chest", "UpperChest", "Neck", "Head", "LeftShoulder", "RightShoulder",
                                 "LeftUpperArm", "RightUpperArm", "LeftLowerArm", "RightLowerArm", "LeftHand",
                                 "RightHand", "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg",
                                 "LeftFoot", "RightFoot", "LeftToes", "RightToes"})
        {
            // Find gives a negative index for a missing bone. The ASSERT has to come before the
            // index is cast to size_t, where a negative number would become a huge one.
            const int index = figure.Find(bone);
            ASSERT_GE(index, 0) << bone;
            EXPECT_EQ(figure.bones[size_t(index)].humanBone, bone);
        }
        // Feet on the ground, the head near the height, the left side at -x.
        const double height = std::string(json).find("1.1") != std::string::npos ? 1.1 : 1.8;
        EXPECT_NEAR(figure.bones[size_t(figure.Find("LeftToes"))].world[1], 0, 1e-9);
        // The allowed band scales with the figure: at 1.8 the head must be within 0.036 of 1.638,
        // at 1.1 within 0.022 of 1.001.
        EXPECT_NEAR(figure.bones[size_t(figure.Find("Head"))].world[1], 0.91 * height, 0.02 * height);
        EXPECT_LT(figure.bones[size_t(figure.Find("LeftHand"))].world[0], 0);

        rapidjson::Document avatar;
        MakeFigureAvatarDescription(figure, avatar);
        DescribedObject object;
        ASSERT_TRUE(BuildAvatarObject(avatar, object, error)) << error;
        EXPECT_FALSE(object.builtBytes.empty());
        std::map<std::string, std::vector<double>> positions;
        const double origin[3] = {0, 0, 0};
        AvatarWorldPositions(avatar["root"], "", origin, positions);
        // Equal counts mean that no two nodes fell on one path and that the avatar has neither
        // extra nodes nor dropped bones. The root node counts as one of the bones.
        EXPECT_EQ(positions.size(), figure.bones.size());
        // The avatar holds positions relative to the parent while the figure holds world
        // positions, so agreement here shows the conversion lost nothing down the whole chain.
        for (const FigureBone& bone : figure.bones)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(positions[bone.Path(figure.bones)][size_t(c)], bone.world[c], 1e-9) << bone.name;
    }
}

// The skinned body: up to four weights a vertex summing to 1, joints shared half and half, and a bind
// pose that takes every bone's place in the avatar to the origin.
TEST(FigureGenerator, SkinnedBodiesAreWeightedAndBoundWhereTheAvatarPutsTheBones)
{
    for (const char* kind : {"humanoid", "quadruped"})
    {
        SCOPED_TRACE(kind);
        // The same text is embedded in the mesh request and parsed alone for the figure, so both
        // describe one skeleton and their bones can be compared index by index.
        const std::string figureJson = std::string(R"({"kind": ")") + kind + R"(", "name": "Body"})";
        GeneratedMesh mesh;
        std::string error;
        ASSERT_TRUE(GenerateMesh(ParseFigureJson((R"({"kind": "figure", "figure": )" + figureJson + "}").c_str()),
                                 "generate", mesh, error))
            << error;
        Figure figure;
        ASSERT_TRUE(GenerateFigure(ParseFigureJson(figureJson.c_str()), "figure", figure, error)) << error;
        // The arrays are flat: vertex v owns weights and indices v * 4 to v * 4 + 3, and bone b
        // owns the 16 floats from b * 16. These sizes are asserted first because the loops below
        // index by them.
        ASSERT_EQ(mesh.boneWeights.size(), mesh.VertexCount() * 4);
        ASSERT_EQ(mesh.bindPoses.size(), figure.bones.size() * 16);
        ASSERT_EQ(mesh.boneNames.size(), figure.bones.size());
        int shared = 0;
        for (size_t v = 0; v < mesh.VertexCount(); ++v)
        {
            float sum = 0;
            int used = 0;
            for (size_t k = 0; k < 4; ++k)
            {
                sum += mesh.boneWeights[v * 4 + k];
                used += mesh.boneWeights[v * 4 + k] > 0 ? 1 : 0;
                // All four slots are checked, including those of weight 0, so an unused slot must
                // still name a real bone.
                ASSERT_GE(mesh.boneIndices[v * 4 + k], 0);
                ASSERT_LT(size_t(mesh.boneIndices[v * 4 + k]), figure.bones.size());
            }
            EXPECT_NEAR(sum, 1.0f, 1e-5f);
            shared += used >= 2 ? 1 : 0;
        }
        // More than a quarter of the vertices must lean on two or more bones: for 400 vertices, at
        // least 101. A body with rigid parts would pass the sum check above but fail here.
        EXPECT_GT(shared, int(mesh.VertexCount() / 4));
        for (size_t b = 0; b < figure.bones.size(); ++b)
        {
            EXPECT_EQ(mesh.boneNames[b], figure.bones[b].name);
            // The matrix is stored by columns, with the translation in elements 12 to 14, so one
            // row of the result takes elements row, 4 + row, 8 + row and 12 + row. For an
            // unrotated bone at height 1 the translation's y is -1, and row 1 gives 1 * 1 - 1 = 0.
            const float* pose = &mesh.bindPoses[b * 16];
            for (int row = 0; row < 3; ++row)
            {
                const double mapped = pose[row] * figure.bones[b].world[0] + pose[4 + row] * figure.bones[b].world[1] +
                                      pose[8 + row] * figure.bones[b].world[2] + pose[12 + row];
                EXPECT_NEAR(mapped, 0, 1e-5) << figure.bones[b].name;
            }
        }
        // A vertex of a bone's ball lies about that bone: the knee's ball is the knee's and the thigh's.
        const int knee = figure.Find(std::string(kind) == "humanoid" ? "LeftLowerLeg" : "FrontLeftLowerLeg");
        bool kneeShared = false;
        for (size_t v = 0; v < mesh.VertexCount(); ++v)
        {
            const double dx = mesh.positions[v * 3] - figure.bones[size_t(knee)].world[0],
                         dy = mesh.positions[v * 3 + 1] - figure.bones[size_t(knee)].world[1],
                         dz = mesh.positions[v * 3 + 2] - figure.bones[size_t(knee)].world[2];
            // The radius is widened by one percent so that float positions lying on the ball's
            // surface are not lost to rounding. One vertex inside it with a weight of one half on
            // the parent bone is enough.
            if (std::sqrt(dx * dx + dy * dy + dz * dz) <= figure.bones[size_t(knee)].radius * 1.01)
                for (size_t k = 0; k < 4; ++k)
                    kneeShared = kneeShared || (mesh.boneIndices[v * 4 + k] == figure.bones[size_t(knee)].parent &&
                                                std::fabs(mesh.boneWeights[v * 4 + k] - 0.5f) < 1e-5f);
        }
        EXPECT_TRUE(kneeShared);
    }

    // The README's example writes, the body's skin stored with the mesh.
    RegisterDataWriterTestTypes();
    std::ifstream example(std::string(PLIMO_DATAWRITER_EXAMPLES) + "/generated-figures.json");
    std::stringstream text;
    text << example.rdbuf();
    DataDescription description;
    std::string error;
    ASSERT_TRUE(ParseDataDescription(text.str(), description, error)) << error;
    dynamic_array<uint8_t> bytes(kMemSerialization);
    ASSERT_TRUE(WriteDataDescription(description, bytes, error)) << error;
    // Described and written again, the same bytes.
    {
        // Parsing is repeated as well as writing, so a difference between runs in either step
        // shows up in the bytes.
        DataDescription again;
        dynamic_array<uint8_t> second(kMemSerialization);
        ASSERT_TRUE(ParseDataDescription(text.str(), again, error) && WriteDataDescription(again, second, error)) << error;
        // The sizes are compared first because std::equal with three iterators would read past the
        // end of a shorter second buffer.
        EXPECT_TRUE(second.size() == bytes.size() && std::equal(bytes.begin(), bytes.end(), second.begin()));
    }
    LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
    MemoryCacheReader* cacher = PLIMO_NEW(MemoryCacheReader, kMemSerialization)(bytes);
    ASSERT_EQ(file->OpenWithCacher(cacher, nullptr, 0, 0, -1), kSerializedFileOpenSucceeded);
    auto* body = static_cast<Mesh*>(Object::CreateObjectOfType(Mesh::GetClassTypeRecord(), 0, kMemBaseObject));
    bool found = false;
    // Identifier 2 is the body's mesh in the example file, and the renderer's m_Mesh is checked
    // against the same number further down.
    EXPECT_TRUE(file->ReadObject(2, 0, false, nullptr, &found, *body) && found);
    EXPECT_EQ(body->GetGeometry().skin.size(), size_t(body->GetVertexCount()));
    // Serves as the expected skeleton for the example: the bone count, names and parents below are
    // taken from it, so it has to match the figure the example file describes.
    Figure guard;
    ASSERT_TRUE(GenerateFigure(ParseFigureJson(R"({"kind": "humanoid", "name": "Guard", "height": 1.8, "build": 1.1})"),
                               "figure", guard, error));
    EXPECT_EQ(body->GetGeometry().bindPoses.size(), guard.bones.size());
    Object::DestroyAndFree(body);
    file->Release();

    // The figure's objects: a game object and transform per bone named as the avatar names them, the body's
    // renderer over every bone, the weapon's holder under the right hand and the anchors under their bones.
    std::map<int64_t, const DescribedObject*> byIdentifier;
    for (const DescribedObject& object : description.objects)
        byIdentifier[object.localIdentifier] = &object;
    // A missing field yields a shared default-made one, so a check can go on to compare it without
    // testing a pointer. The return type is spelled out because a lambda would otherwise return a
    // copy.
    auto field = [](const DescribedObject& object, const char* name) -> const DescribedField& {
        for (const DescribedField& f : object.fields)
            if (f.name == name)
                return f;
        static const DescribedField kNone;
        return kNone;
    };
    // Identifiers start at 100 and each bone takes two: bone b has its game object at 100 + 2b and
    // its transform at 101 + 2b. Bone 3 is thus 106 and 107, and if its parent is bone 1 its
    // m_Father must be 103. Bone 0 has no parent bone to compare with.
    for (size_t b = 0; b < guard.bones.size(); ++b)
    {
        const DescribedObject* gameObject = byIdentifier[100 + int64_t(b) * 2];
        const DescribedObject* transform = byIdentifier[101 + int64_t(b) * 2];
        ASSERT_TRUE(gameObject != nullptr && transform != nullptr) << b;
        EXPECT_EQ(field(*gameObject, "m_Name").text, guard.bones[b].name);
        if (b > 0)
            EXPECT_EQ(field(*transform, "m_Father").pathID, 101 + int64_t(guard.bones[b].parent) * 2);
    }
    // First identifier after the bones, for example 140 with 20 bones. The checks below count on
    // from it in the order the objects are written: renderer at +2, animator at +3, weapon holder
    // at +4 with its transform at +5, and the helmet anchor at +8 with its transform at +9. An
    // object added in between shifts all that follow it.
    const int64_t afterBones = 100 + int64_t(guard.bones.size()) * 2;
    const DescribedObject* renderer = byIdentifier[afterBones + 2];
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->className, "SkinnedMeshRenderer");
    EXPECT_EQ(field(*renderer, "m_Bones").children.size(), guard.bones.size());
    EXPECT_EQ(field(*renderer, "m_Mesh").pathID, 2);
    EXPECT_EQ(byIdentifier[afterBones + 3]->className, "Animator");
    const DescribedObject* holder = byIdentifier[afterBones + 4];
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(field(*holder, "m_Name").text, "WeaponHand");
    EXPECT_EQ(field(*byIdentifier[afterBones + 5], "m_Father").pathID, 101 + int64_t(guard.Find("RightHand")) * 2);
    EXPECT_EQ(field(*byIdentifier[afterBones + 6], "m_Mesh").pathID, 9);
    EXPECT_EQ(field(*byIdentifier[afterBones + 8], "m_Name").text, "Helmet");
    EXPECT_EQ(field(*byIdentifier[afterBones + 9], "m_Father").pathID, 101 + int64_t(guard.Find("Head")) * 2);
}

// The walk clip read back: its curves give the motion's keys at their times, the legs swing in turn and the
// step curve changes sign at each foot contact, at the start and the middle.
TEST(FigureGenerator, WalkClipsCarryTheirKeysAndTheStepCurve)
{
    // Created before anything is generated, so that messages from writing, loading or destroying
    // the clip are caught. The test ends by requiring that there were none.
    LogCapture log;
    GeneratedMotion motion;
    std::string error;
    // The motion is generated directly from the same request as the clip, which supplies the
    // expected keys. Changing one of the two strings means changing the other.
    ASSERT_TRUE(GenerateMotion(ParseFigureJson(R"({"kind": "walk", "length": 1.2})"), "generate", motion, error)) << error;
    EXPECT_TRUE(motion.loop);
    AnimationClip* clip = ReadGeneratedClip(R"({"kind": "walk", "length": 1.2})", error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_TRUE(clip->IsLooping());
    EXPECT_FLOAT_EQ(clip->GetRange().second, 1.2f);
    for (const MotionCurve& curve : motion.curves)
    {
        const FloatCurve* read = FindFloatCurve(*clip, curve.attribute.c_str());
        ASSERT_NE(read, nullptr) << curve.attribute;
        // A key holds its time in seconds and then its value. The tolerance leaves room for the
        // clip's curves being evaluated in float while the keys are doubles.
        for (const std::vector<double>& key : curve.keys)
            EXPECT_NEAR(read->curve.EvaluateClamped(float(key[0])), key[1], 1e-5) << curve.attribute << " " << key[0];
    }
    const FloatCurve* step = FindFloatCurve(*clip, "StepPhase");
    ASSERT_NE(step, nullptr);
    // With a length of 1.2 s the second contact falls at 0.6 s. The curve is near its top a
    // quarter of the way through, at 0.3, and near its bottom at 0.9. The samples at 0.58 and 0.62
    // show that it falls through zero at the contact and does not merely touch it.
    EXPECT_GT(step->curve.EvaluateClamped(0.3f), 0.9f);
    EXPECT_LT(step->curve.EvaluateClamped(0.9f), -0.9f);
    EXPECT_GT(step->curve.EvaluateClamped(0.58f), 0);
    EXPECT_LT(step->curve.EvaluateClamped(0.62f), 0);
    EXPECT_NEAR(step->curve.EvaluateClamped(0.6f), 0, 1e-4);
    // The left leg is furthest forward at the first contact, the right at the second.
    const FloatCurve* left = FindFloatCurve(*clip, "Left Upper Leg Front-Back");
    const FloatCurve* right = FindFloatCurve(*clip, "Right Upper Leg Front-Back");
    ASSERT_TRUE(left != nullptr && right != nullptr);
    EXPECT_GT(left->curve.EvaluateClamped(0), 0.3f);
    EXPECT_LT(right->curve.EvaluateClamped(0), -0.3f);
    EXPECT_GT(right->curve.EvaluateClamped(0.6f), 0.3f);
    Object::DestroyAndFree(clip);
    EXPECT_TRUE(log.Entries().empty());
}

// A recoil or a strike jumps between two keys: read back by the engine's curves, every curve stays between
// the values of the keys around each moment, where slopes taken at the jump would have flung the body about.
TEST(FigureGenerator, MotionsThatJumpStayBetweenTheirKeys)
{
    LogCapture log;
    for (const char* generate : {R"({"kind": "fire", "weapon": "shotgun", "shots": [0.2]})",
                                 R"({"kind": "fire", "weapon": "rifle", "shots": [0.2], "burst": 3})"})
    {
        SCOPED_TRACE(generate);
        GeneratedMotion motion;
        std::string error;
        ASSERT_TRUE(GenerateMotion(ParseFigureJson(generate), "generate", motion, error)) << error;
        AnimationClip* clip = ReadGeneratedClip(generate, error);
        ASSERT_NE(clip, nullptr) << error;
        for (const MotionCurve& curve : motion.curves)
        {
            const FloatCurve* read = FindFloatCurve(*clip, curve.attribute.c_str());
            ASSERT_NE(read, nullptr) << curve.attribute;
            // Written as k + 1 < size so that a curve with no keys or a single one has no
            // intervals to visit; size() - 1 would wrap around on an empty list.
            for (size_t k = 0; k + 1 < curve.keys.size(); ++k)
            {
                // The band is the two keys' own range plus a little for float rounding: keys of
                // 0.5 and 0.3 allow 0.2999 to 0.5001. A curve that overshoots either key leaves
                // it.
                const double low = std::min(curve.keys[k][1], curve.keys[k + 1][1]) - 1e-4;
                const double high = std::max(curve.keys[k][1], curve.keys[k + 1][1]) + 1e-4;
                for (double part : {0.25, 0.5, 0.75})
                {
                    // Samples fall strictly inside the interval, since the keys themselves would
                    // not reveal an overshoot. Between keys at 0.2 and 0.3 s they are 0.225, 0.25
                    // and 0.275.
                    const double t = curve.keys[k][0] + part * (curve.keys[k + 1][0] - curve.keys[k][0]);
                    const double value = read->curve.EvaluateClamped(float(t));
                    EXPECT_GE(value, low) << curve.attribute << " at " << t;
                    EXPECT_LE(value, high) << curve.attribute << " at " << t;
                }
            }
        }
        Object::DestroyAndFree(clip);
    }
    EXPECT_TRUE(log.Entries().empty());
}

// Runs a table of requests through the full write and read, checking whether the clip loops and
// whether it has a step curve. In the table the step curve goes with the running and walking kinds
// only, while idling, aiming and the like loop without one. A new motion kind needs a row here.
TEST(FigureGenerator, EveryMotionKindIsWrittenWithItsShape)
{
    const struct
    {
        const char* generate;
        bool loop;
        bool step;
    } cases[] = {
        {R"({"kind": "idle"})", true, false},         {R"({"kind": "run"})", true, true},
        {R"({"kind": "aim"})", true, false},          {R"({"kind": "fire", "weapon": "rifle", "burst": 3})", false, false},
        {R"({"kind": "hurt", "side": "back"})", false, false}, {R"({"kind": "death", "variant": 2})", false, false},
        {R"({"kind": "shelter"})", true, false},      {R"({"kind": "activity"})", true, false},
        {R"({"kind": "creatureIdle"})", true, false}, {R"({"kind": "creatureWalk"})", true, true},
        {R"({"kind": "creatureRun"})", true, true},   {R"({"kind": "creatureAttack", "strike": 0.5})", false, false},
        {R"({"kind": "creatureHurt"})", false, false}, {R"({"kind": "creatureDeath"})", false, false},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.generate);
        std::string error;
        AnimationClip* clip = ReadGeneratedClip(test.generate, error);
        ASSERT_NE(clip, nullptr) << error;
        EXPECT_EQ(clip->IsLooping(), test.loop);
        // Compared as a yes or no, so a step curve on a motion that should have none fails just as
        // a missing one does.
        EXPECT_EQ(FindFloatCurve(*clip, "StepPhase") != nullptr, test.step);
        // The two lists are added because a motion may be stored as float curves, as rotation
        // curves or as both; what matters is that the clip is not empty.
        EXPECT_GT(clip->m_FloatCurves.size() + clip->m_RotationCurves.size(), 0u);
        Object::DestroyAndFree(clip);
    }
    // A rifle's burst kicks three times, at its rate after the shot's normalised time.
    GeneratedMotion fire;
    std::string error;
    ASSERT_TRUE(GenerateMotion(ParseFigureJson(R"({"kind": "fire", "weapon": "rifle", "burst": 3, "shots": [0.2]})"),
                               "generate", fire, error))
        << error;
    for (const MotionCurve& curve : fire.curves)
        if (curve.attribute == "Right Forearm Stretch")
        {
            // Sampled 30 times a second: the kicks at 0.2, 0.3 and 0.4 s lower the forearm at once.
            auto at = [&](double t) {
                // Times are matched within a tiny margin because they are computed doubles. When
                // no key lies at the time asked for, the answer is 99, far outside what either
                // check below accepts, so a missing key fails the test.
                for (const std::vector<double>& key : curve.keys)
                    if (std::fabs(key[0] - t) < 1e-9)
                        return key[1];
                return 99.0;
            };
            EXPECT_NEAR(at(0), 0.5, 1e-9);
            EXPECT_LT(at(0.2), 0.4);
        }
    // A creature trots: diagonal legs swing together.
    GeneratedMotion trot;
    ASSERT_TRUE(GenerateMotion(ParseFigureJson(R"({"kind": "creatureWalk"})"), "generate", trot, error)) << error;
    std::map<std::string, const MotionCurve*> legs;
    // Creature curves are told apart by the bone path they drive, not by attribute as the humanoid
    // ones are. A path without a curve looks up as null, which is asserted before use.
    for (const MotionCurve& curve : trot.curves)
        legs[curve.path] = &curve;
    const MotionCurve* frontLeft = legs["Hips/Spine/Chest/FrontLeftUpperLeg"];
    const MotionCurve* backRight = legs["Hips/BackRightUpperLeg"];
    ASSERT_TRUE(frontLeft != nullptr && backRight != nullptr);
    // Compares whole key lists exactly, times and values alike, so the two legs must share one
    // phase and one swing and not just look similar.
    EXPECT_EQ(frontLeft->keys, backRight->keys);
}

// Feeds in requests that must be refused while parsing; nothing is written here, so a check that
// ran only on writing would not satisfy this test. The expected messages are fragments that
// include the full path of the key, down to the index in a nested list such as parts[0].
TEST(FigureGenerator, BadFiguresAndMotionsNameTheObjectAndTheKey)
{
    RegisterDataWriterTestTypes();
    // Entries hold the inside of an object without its outer braces, because the loop below puts
    // the identifier in front of them.
    const struct
    {
        const char* object;
        const char* message;
    } cases[] = {
        {R"("classID": 90, "className": "Avatar", "avatar": {"generate": {"kind": "humanoid", "height": -1}})",
         "\"avatar.generate.height\" must be above 0"},
        {R"("classID": 90, "className": "Avatar", "avatar": {"generate": {"kind": "robot"}})",
         "\"avatar.generate.kind\" must be one of"},
        {R"("classID": 90, "className": "Avatar", "avatar": {"generate": {"fingers": "yes"}})",
         "\"avatar.generate.fingers\" must be true or false"},
        {R"("classID": 90, "className": "Avatar", "avatar": {"generate": {}, "root": {"name": "x"}})",
         "\"avatar.root\" does not go with \"generate\""},
        {R"("classID": 43, "className": "Mesh", "mesh": {"generate": {"kind": "merge", "parts": [{"generate": {"kind": "figure", "figure": {}}}]}})",
         "\"mesh.generate.parts[0].generate.kind\" \"figure\" is a whole skinned body"},
        {R"("classID": 43, "className": "Mesh", "mesh": {"generate": {"kind": "figure", "figure": {}, "normals": "flat"}})",
         "\"mesh.generate.normals\" cannot be flat"},
        {R"("classID": 74, "className": "AnimationClip", "clip": {"generate": {"kind": "dance"}})",
         "\"clip.generate.kind\" must be one of"},
        {R"("classID": 74, "className": "AnimationClip", "clip": {"generate": {"kind": "walk", "length": -1}})",
         "\"clip.generate.length\" must be above 0"},
        {R"("classID": 74, "className": "AnimationClip", "clip": {"generate": {"kind": "fire", "shots": [1.5]}})",
         "\"clip.generate.shots\" holds normalised times"},
        {R"("classID": 74, "className": "AnimationClip", "clip": {"generate": {"kind": "fire", "weapon": "shotgun", "burst": 3}})",
         "\"clip.generate.burst\" runs past the clip's end"},
        {R"("classID": 74, "className": "AnimationClip", "clip": {"generate": {"kind": "walk", "side": "back"}})",
         "\"clip.generate.side\" is not a key"},
        {R"("classID": 74, "className": "AnimationClip", "clip": {"generate": {"kind": "creatureWalk", "figure": {"kind": "humanoid"}}})",
         "\"clip.generate.figure\" must be a quadruped"},
    };
    // These entries are complete elements of the "objects" list and carry no localIdentifier, so
    // they run in a loop of their own that does not look for an object number in the message.
    const struct
    {
        const char* entry;
        const char* message;
    } figures[] = {
        {R"({"figureObjects": {"figure": {}, "mesh": {"fileID": 0, "pathID": 2}}})", "\"figureObjects.firstIdentifier\" is required"},
        {R"({"figureObjects": {"figure": {}, "firstIdentifier": 10}})", "\"figureObjects.mesh\" is required"},
        {R"({"figureObjects": {"figure": {}, "firstIdentifier": 10, "mesh": {"fileID": 0, "pathID": 2}, "hand": "Tail"}})",
         "\"figureObjects.hand\" names no bone"},
        {R"({"figureObjects": {"figure": {}, "firstIdentifier": 10, "mesh": {"fileID": 0, "pathID": 2}, "anchors": {"Hat": "Crown"}}})",
         "\"figureObjects.anchors\" puts \"Hat\" on no bone"},
        {R"({"figureObjects": {"figure": {"height": 0}, "firstIdentifier": 10, "mesh": {"fileID": 0, "pathID": 2}}})",
         "\"figureObjects.figure.height\" must be above 0"},
    };
    for (const auto& test : figures)
    {
        SCOPED_TRACE(test.entry);
        DataDescription description;
        std::string error;
        EXPECT_FALSE(ParseDataDescription(std::string(R"({"objects": [)") + test.entry + "]}", description, error));
        EXPECT_NE(error.find(test.message), std::string::npos) << error;
    }
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.object);
        const std::string json = std::string(R"({"objects": [{"localIdentifier": 6, )") + test.object + "}]}";
        DataDescription description;
        std::string error;
        EXPECT_FALSE(ParseDataDescription(json, description, error));
        // Searching backwards from position 0 can match only at the very start, so this tests that
        // the message begins with the object's identifier.
        EXPECT_EQ(error.rfind("object 6: ", 0), 0u) << error;
        EXPECT_NE(error.find(test.message), std::string::npos) << error;
    }
}
