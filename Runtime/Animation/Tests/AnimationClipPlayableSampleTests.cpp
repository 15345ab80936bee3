// The sample character's "Walk" clip, as the data writer stores it in the sample bundle, played by a clip
// playable whose binding entry is built by hand from the clip's generic bindings.
#include "Runtime/Animation/Clips/AnimationClipTransfer.h"
#include "Runtime/Animation/Tests/AnimationPassTestSupport.h"
#include "Runtime/Animation/Tests/KinevraMathExpectations.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using namespace kinevra;

// The clip of that name from the sample bundle's shared assets; null when it is not there.
AnimationClip* LoadSampleClip(const char* name)
{
    // A file that can't be opened yields no characters, so the buffer stays empty, the open below
    // is skipped and the function returns null. The test then fails on its first assertion and
    // prints the path.
    std::ifstream input(PLIMO_SAMPLE_SHARED_ASSETS, std::ios::binary);
    const std::vector<char> text((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    dynamic_array<uint8_t> file(kMemTempAlloc);
    file.assign(reinterpret_cast<const uint8_t*>(text.data()),
                reinterpret_cast<const uint8_t*>(text.data()) + text.size());
    LoadedSerializedFile* serialized = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
    MemoryCacheReader* cacher = PLIMO_NEW(MemoryCacheReader, kMemSerialization)(file);
    AnimationClip* found = nullptr;
    if (!file.empty() &&
        serialized->OpenWithCacher(cacher, nullptr, 0, 0, -1) == kSerializedFileOpenSucceeded)
    {
        for (const SerializedObjectEntry& object : serialized->GetObjects())
        {
            // Once a match is found the remaining objects are passed over, so the first clip of
            // that name wins and no second one is created.
            if (found != nullptr || serialized->GetTypes()[object.typeIndex].GetClassID() != 74 ||
                object.byteStart + object.byteSize > file.size())
                continue;
            // Each candidate has to be created and read in full before its name is known. A clip
            // with another name is destroyed at once; the match belongs to the caller, who must
            // pass it to Object::DestroyAndFree.
            AnimationClip* clip = static_cast<AnimationClip*>(
                Object::CreateObjectOfType(AnimationClip::GetClassTypeRecord(), 0, kMemBaseObject));
            dynamic_array<uint8_t> bytes(kMemTempAlloc);
            bytes.assign(file.data() + object.byteStart, file.data() + object.byteStart + object.byteSize);
            MemoryCacheReader reader(bytes);
            BlockReadTransferNative transfer(kReadWriteFromSerializedFile, kMemAnimation);
            transfer.SetCacheReader(reader, 0, bytes.size());
            clip->Transfer(transfer);
            transfer.EndReading();
            if (std::strcmp(clip->GetName(), name) == 0)
                found = clip;
            else
                Object::DestroyAndFree(clip);
        }
    }
    serialized->Release();
    return found;
}

// The values of a curve from its keys {time, value, in-slope, out-slope} at t, as a cubic Hermite segment.
float HermiteAt(const float (*keys)[4], int count, float t)
{
    // Finds the first segment that contains t, both ends included, so a time on a key is taken as
    // the end of the earlier segment. For the hips' height at 0.25 that is segment 0 with u = 1,
    // where h01 is 1 and the other weights are 0, giving 1.04.
    for (int k = 0; k + 1 < count; ++k)
    {
        if (t < keys[k][0] || t > keys[k + 1][0])
            continue;
        const float span = keys[k + 1][0] - keys[k][0];
        const float u = (t - keys[k][0]) / span;
        const float h00 = 2 * u * u * u - 3 * u * u + 1, h10 = u * u * u - 2 * u * u + u;
        const float h01 = -2 * u * u * u + 3 * u * u, h11 = u * u * u - u * u;
        // The slopes are per unit of time while u runs from 0 to 1, so both are scaled by the
        // segment's length.
        return h00 * keys[k][1] + h10 * span * keys[k][3] + h01 * keys[k + 1][1] +
               h11 * span * keys[k + 1][2];
    }
    // Reached when no segment contains t. The last key's value is returned even for a time before
    // the first key.
    return keys[count - 1][1];
}

TEST(AnimationClipPlayableSample, AGenericWalkWritesItsBonesAtAQuarterSecond)
{
    AnimationClip* walk = LoadSampleClip("Walk");
    ASSERT_NE(walk, nullptr) << PLIMO_SAMPLE_SHARED_ASSETS;
    // A failed ASSERT returns from the test at once, so the clip is freed by a destructor. It is
    // declared ahead of the playable and therefore runs after the playable is gone.
    struct ClipOwner
    {
        AnimationClip* clip;
        ~ClipOwner() { Object::DestroyAndFree(clip); }
    } owner{walk};
    ASSERT_NE(walk->GetMuscleClip(), nullptr);

    // The character's layout: the root and the hips' position, the root and four bones' rotations, the
    // root's scale. The root is not animated by the clip.
    kinevra_test::CountingAllocator allocator;
    // Indices count separately for each type: two positions, five quaternions and one scale. Slot
    // 0 of each type is the root, so the hips' position is position 1 and the four bones are
    // quaternions 1 to 4.
    ValueArrayConstant* constant =
        kinevra_test::MakeValueConstant({kPositionType, kPositionType, kQuaternionType, kQuaternionType,
                                         kQuaternionType, kQuaternionType, kQuaternionType, kScaleType},
                                        allocator);
    ValueArray* defaults = CreateValueArray(*constant, allocator);
    defaults->m_PositionValues[0] = float3(0, 0, 0);
    defaults->m_PositionValues[1] = float3(0, 1, 0);
    const char* bones[] = {"Hips/Spine", "Hips/Spine/Head", "Hips/LegL", "Hips/LegR"};

    // The entry the animator's clip binding would make: each generic binding's curves, in order.
    int16_t positions[2] = {-1, -1};
    // These arrays map a value slot to the clip's first curve for it, and -1 means no curve. Slot
    // 0 stays at -1 because the clip doesn't animate the root.
    int16_t quaternions[5] = {-1, -1, -1, -1, -1};
    int16_t none[5] = {-1, -1, -1, -1, -1};
    int16_t curve = 0;
    for (const GenericBinding& binding : walk->m_ClipBindingConstant.genericBindings)
    {
        if (binding.attribute == 1 && binding.path == ComputeCRC32("Hips", 4))
            positions[1] = curve;
        for (int b = 0; b < 4; ++b)
            if (binding.attribute == 2 && binding.path == ComputeCRC32(bones[b], std::strlen(bones[b])))
                quaternions[1 + b] = curve;
        // A binding takes as many curves as it has components, so the next one starts that much
        // later. Bindings with attributes 1, 2 and 2 in a row would start at curves 0, 3 and 7.
        // The order of the list therefore matters, and bindings the test has no slot for must
        // still be counted.
        curve += binding.attribute == 1 || binding.attribute == 3 || binding.attribute == 4 ? 3
                 : binding.attribute == 2                                                   ? 4
                                                                                            : 1;
    }
    ASSERT_NE(positions[1], -1);
    for (int b = 1; b < 5; ++b)
        ASSERT_NE(quaternions[b], -1) << bones[b - 1];
    AnimationClipBindingEntry entry;
    entry.clip = walk;
    entry.boundValueCount = uint32_t(curve);
    entry.bindings.positions = positions;
    entry.bindings.quaternions = quaternions;
    entry.bindings.eulers = none;
    entry.bindings.eulerOrders = none;
    entry.bindings.scales = none;
    entry.bindings.floats = none;
    entry.bindings.ints = none;

    AnimationBindingContext context;
    context.valueConstant = constant;
    context.valueSetConstant = constant;
    context.defaultValues = defaults;
    context.clipEntries = &entry;
    context.clipEntryCount = 1;
    context.rootPositionIndex = 0;
    context.rootRotationIndex = 0;
    context.rootScaleIndex = 0;
    context.hasTransforms = true;
    context.transformsComplete = true;

    AnimationClipPlayable playable;
    // The clip is set before the bind, because Bind looks for the context's entry for that clip.
    playable.SetClip(walk);
    playable.Bind(context);
    ASSERT_NE(playable.GetClipConstant(), nullptr);
    playable.AdvanceTime(0.25);
    AnimationPassOutput* root = CreateAnimationPassOutput(context, allocator);
    AnimationPassOutput* pose = CreateAnimationPassOutput(context, allocator);
    AnimationPassInput input;
    AnimationPassOutputHolder rootHolder{root, 0};
    // The root pass runs before the pose pass, on the same playable and at the same time of 0.25
    // s, each with an output of its own.
    playable.EvaluateRootMotion(context, input, rootHolder);
    AnimationPassOutputHolder poseHolder{pose, 0};
    playable.EvaluatePose(context, input, poseHolder);

    // The data writer's keys of the sample description: {time, value, in-slope, out-slope}.
    const float hipsY[5][4] = {
        {0, 1, 0, 0}, {0.25f, 1.04f, 0, 0}, {0.5f, 1, 0, 0}, {0.75f, 1.04f, 0, 0}, {1, 1, 0, 0}};
    const float legLX[3][4] = {{0, 0.21644f, 0, 0}, {0.5f, -0.21644f, 0, 0}, {1, 0.21644f, 0, 0}};
    const float legRX[3][4] = {{0, -0.21644f, 0, 0}, {0.5f, 0.21644f, 0, 0}, {1, -0.21644f, 0, 0}};
    // Rotations are compared as unit quaternions, so the keyed x and w are brought to length 1
    // first. For the left leg at 0.25 the x curve is halfway between 0.21644 and -0.21644, which
    // is 0, so w = 0.976296 becomes 1 and the expected rotation is the identity.
    auto normalized = [](float x, float w)
    {
        const float length = std::sqrt(x * x + w * w);
        return float4(x / length, 0, 0, w / length);
    };
    const float4 expected[4] = {normalized(0.034899f, 0.999391f), normalized(-0.034899f, 0.999391f),
                                normalized(HermiteAt(legLX, 3, 0.25f), 0.976296f),
                                normalized(HermiteAt(legRX, 3, 0.25f), 0.976296f)};
    const float3 hips = pose->values->m_PositionValues[1];
    EXPECT_NEAR(hips.x, 0, 1e-5f);
    EXPECT_NEAR(hips.y, HermiteAt(hipsY, 5, 0.25f), 1e-5f);
    EXPECT_NEAR(hips.z, 0, 1e-5f);
    EXPECT_TRUE(pose->writtenMask->m_PositionValues[1]);
    // Bone b sits in quaternion slot 1 + b, and the expected values are listed in the same order
    // as the bone names.
    for (int b = 0; b < 4; ++b)
    {
        SCOPED_TRACE(bones[b]);
        const float4 q = pose->values->m_QuaternionValues[1 + b];
        EXPECT_NEAR(q.x, expected[b].x, 1e-5f);
        EXPECT_NEAR(q.y, expected[b].y, 1e-5f);
        EXPECT_NEAR(q.z, expected[b].z, 1e-5f);
        EXPECT_NEAR(q.w, expected[b].w, 1e-5f);
        EXPECT_TRUE(pose->writtenMask->m_QuaternionValues[1 + b]);
    }
    // The unbound root keeps the defaults and is left for the blends to fill.
    for (const AnimationPassOutput* out : {root, pose})
    {
        kinevra_test::ExpectNear(out->values->m_PositionValues[0], defaults->m_PositionValues[0], false);
        kinevra_test::ExpectNear(out->values->m_QuaternionValues[0], defaults->m_QuaternionValues[0]);
        EXPECT_FALSE(out->writtenMask->m_PositionValues[0]);
        EXPECT_FALSE(out->writtenMask->m_QuaternionValues[0]);
        EXPECT_FALSE(out->writtenMask->m_ScaleValues[0]);
    }

    // The playable lets go of its binding while the layout and the default values still exist. The
    // constant goes last, since the arrays and outputs were made from its layout.
    playable.Unbind();
    DestroyAnimationPoseOutput(root, allocator);
    DestroyAnimationPoseOutput(pose, allocator);
    DestroyValueArray(defaults, allocator);
    DestroyValueArrayConstant(constant, allocator);
}
} // namespace
