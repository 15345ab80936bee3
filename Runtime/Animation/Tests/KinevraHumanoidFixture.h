#pragma once

#include "Runtime/Animation/Kinevra/Constants/Human.h"
#include "Runtime/Animation/Kinevra/Human/HumanTables.h"
#include "Runtime/Animation/Tests/KinevraCountingAllocator.h"

// A small humanoid for the humanoid maths' tests: hips at 1 m, facing +z with its right side towards +x,
// legs and spine along y and arms along x, every human bone with axes (the bone along the post frame's
// x axis, pre = post so zero muscles give the rest pose). Optional bones stay in the skeleton when
// switched off but are not mapped as human bones.
namespace kinevra_test
{
struct HumanoidOptions
{
    bool chest = true;
    bool upperChest = true;
    bool neck = true;
    bool leftShoulder = true;
    bool rightShoulder = true;
    bool eyes = true;
    uint32_t axesType = 1;
    // Limits in radians of every limb axis.
    kinevra::float3 limitMin{-1.0f, -0.8f, -1.2f, 0};
    kinevra::float3 limitMax{1.0f, 0.8f, 1.2f, 0};
};

class HumanoidFixture
{
public:
    explicit HumanoidFixture(const HumanoidOptions& options = HumanoidOptions());
    HumanoidFixture(const HumanoidFixture&) = delete;
    HumanoidFixture& operator=(const HumanoidFixture&) = delete;

    kinevra::Human& human() { return *m_Human; }
    kinevra::Skeleton& skeleton() { return *m_Human->m_Skeleton; }
    int32_t Node(int32_t bone) const { return m_Nodes[bone]; }
    kinevra::Axes& BoneAxes(int32_t bone);
    // A pose of the human skeleton set to the rest pose.
    kinevra::SkeletonPose* NewPose();
    kinevra::SkeletonPose* NewGlobalRestPose();

    CountingAllocator allocator;

private:
    kinevra::Human* m_Human = nullptr;
    int32_t m_Nodes[kinevra::kHumanBoneCount];
};
} // namespace kinevra_test
