#pragma once

#include "Runtime/Animation/Kinevra/BlendTree/BlendTreeConstants.h"
#include "Runtime/Animation/Kinevra/Constants/ValueArray.h"
#include "Runtime/Animation/Kinevra/Memory/Allocator.h"

#include <cstdint>

// Blend-tree evaluation: a tree and the current parameter values become a flat list of weighted clip
// leaves and the weighted length of the blend. Nothing is allocated while evaluating.
namespace kinevra
{
struct ClipMuscleConstant;

// The parameters a tree reads; the caller fills both before each evaluation.
struct BlendTreeInputs
{
    const ValueArrayConstant* m_Values = nullptr;
    const ValueArray* m_ValueArray = nullptr;
};

struct BlendTreeLeaf
{
    float m_Weight = 0;
    // kNoClip marks the end of the written entries.
    uint32_t m_ClipID = 0;
    float m_SpeedFactor = 1.0f;
    bool m_Mirror = false;
    float m_CycleOffset = 0;
    // The leaf's position among all leaves of the tree in node order, weighted or not.
    int32_t m_LeafOrdinal = 0;
};

struct BlendTreeLeafList
{
    BlendTreeLeaf* m_Leaves = nullptr;
    uint32_t m_Capacity = 0;
    float m_WeightedLength = 0;
};

struct BlendTreeScratch
{
    uint32_t m_Count = 0;
    float* m_NodeWeights = nullptr;
    float* m_ChildWeights = nullptr;
    int32_t* m_Indices = nullptr;
    Vector2f* m_ChildOffsets = nullptr;
};

// Creators give null when out of memory; destroyers accept null.
BlendTreeInputs* CreateBlendTreeInputs(memory::Allocator& allocator);
void DestroyBlendTreeInputs(BlendTreeInputs* inputs, memory::Allocator& allocator);
BlendTreeLeafList* CreateBlendTreeLeafList(uint32_t capacity, memory::Allocator& allocator);
void DestroyBlendTreeLeafList(BlendTreeLeafList* list, memory::Allocator& allocator);
BlendTreeScratch* CreateBlendTreeScratch(uint32_t nodeCount, memory::Allocator& allocator);
void DestroyBlendTreeScratch(BlendTreeScratch* scratch, memory::Allocator& allocator);

// clips[k] is the clip a leaf's m_ClipID k names, or null; its length weighs the blend's length. Leaves
// past the list's capacity and nodes past the scratch's size are not evaluated.
void EvaluateBlendTreeWeights(const BlendTreeConstant& tree, const BlendTreeInputs& inputs, BlendTreeLeafList& leaves,
                              BlendTreeScratch& scratch, const ClipMuscleConstant* const* clips, uint32_t clipCount);

// One weight per child of a node of type 0 to 3.
void ComputeBlendNodeChildWeights(const BlendTreeNodeConstant& node, BlendTreeScratch& scratch, float* weights,
                                  float x, float y);
float Blend1dChildWeight(const float* thresholds, uint32_t count, uint32_t child, float x);
void ComputeBlend1dWeights(const Blend1dDataConstant& data, float* weights, float x);
void ComputeSimpleDirectional2dWeights(const Blend2dDataConstant& data, float* weights, float x, float y);
void ComputeFreeformDirectional2dWeights(const Blend2dDataConstant& data, float* weights, Vector2f* offsets, float x,
                                         float y);
void ComputeFreeformCartesian2dWeights(const Blend2dDataConstant& data, float* weights, Vector2f* offsets, float x,
                                       float y);
} // namespace kinevra
