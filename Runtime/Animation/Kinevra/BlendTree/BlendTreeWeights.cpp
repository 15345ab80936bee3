/*
 * Turns a blend tree and the current parameter values into weighted clips and the length of their
 * blend. The evaluation gives the root weight 1 and walks the node array once, front to back: a
 * leaf is written out with the weight it has received, while a blend node computes one weight per
 * child and hands down that share of its own. Node type selects the weighting scheme, from 1D
 * thresholds through 2D positions to one parameter per child. The scratch record carries node
 * weights, child weights and offsets between these steps, so two evaluations must not use one
 * scratch at the same time.
 */
#include "Runtime/Animation/Kinevra/BlendTree/BlendTreeWeights.h"

#include "Runtime/Animation/Kinevra/Clip/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinevra/Constants/NewRecords.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kinevra
{
namespace
{
// The destructor is called by hand and must come first, because the record may not be touched once
// its memory has gone back.
template <typename T>
void DeleteRecord(T* record, memory::Allocator& allocator)
{
    if (record == nullptr)
        return;
    record->~T();
    allocator.Deallocate(record);
}

// The comparison is exact on purpose of use: a point at the origin has no direction, and dividing
// by its length would divide by zero, so the directional schemes branch on this first.
bool AtOrigin(const Vector2f& p)
{
    return p.x == 0 && p.y == 0;
}

float Length(const Vector2f& p)
{
    return std::sqrt(p.x * p.x + p.y * p.y);
}

// The float parameter with that ID; false when the tree's inputs lack it.
bool FindFloat(const BlendTreeInputs& inputs, uint32_t id, float& value)
{
    // Two steps: the ID gives a position in the value description, and the entry there holds the
    // index into the float array. On failure the caller's value stays untouched, which is how a
    // missing parameter counts as 0 in a direct blend.
    const int32_t position = FindValueIndex(inputs.m_Values, id);
    if (position < 0 || inputs.m_ValueArray == nullptr)
        return false;
    const uint32_t index = inputs.m_Values->m_ValueArray[position].m_Index;
    if (index >= inputs.m_ValueArray->m_FloatCount)
        return false;
    value = inputs.m_ValueArray->m_FloatValues[index];
    return true;
}

// Every weight 1/n: what a blend falls back to when its scheme leaves nothing to normalise.
void Even(float* weights, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
        weights[i] = 1.0f / static_cast<float>(n);
}

void ComputeDirectWeights(const BlendTreeNodeConstant& node, const BlendTreeInputs& inputs, float* weights)
{
    const BlendDirectDataConstant* data = node.m_BlendDirectData.Get();
    const uint32_t n = node.m_ChildCount;
    float total = 0;
    for (uint32_t j = 0; j < n; ++j)
    {
        float value = 0;
        if (data != nullptr && j < data->m_ChildCount && data->m_ChildBlendEventIDArray[j] != kNoBlendEvent)
            FindFloat(inputs, data->m_ChildBlendEventIDArray[j], value);
        weights[j] = std::max(value, 0.0f);
        total += value;
    }
    // Values adding up to 1 or less are kept, so a direct blend may stay below full weight. With
    // normalising on, 1.5 and 0.5 add up to 2 and become 0.75 and 0.25.
    if (total > 1.0f && data != nullptr && data->m_NormalizedBlendValues)
        for (uint32_t j = 0; j < n; ++j)
            weights[j] /= total;
}

// The weight of child i against neighbour j in polar space.
float FreeformDirectionalPairWeight(const Blend2dDataConstant& data, const Vector2f* offsets, uint32_t i, uint32_t j,
                                    bool inputAtOrigin)
{
    // Offsets hold the signed angle in x and the radial distance in y, both filled for every child
    // before this runs. The result is 1 minus how far the input has moved from child i towards j,
    // as a projection onto the pair vector. With vector (1, 0) and an angle offset of 0.25 it is 1
    // - 0.25 / 1 = 0.75.
    const uint32_t n = data.m_ChildCount;
    const uint32_t pair = i + j * n;
    const Vector2f& vector = data.m_ChildPairVectorArray[pair];
    const float k = data.m_ChildPairAvgMagInvArray[pair];
    float c = vector.x;
    float e = offsets[i].x;
    // A child at the origin has no angle, so the stored pair angle cannot be used. The angle of
    // the other child stands in for c, and since the offset of i then has angle 0, only the radial
    // part lowers the weight.
    if (AtOrigin(data.m_ChildPositionArray[i]))
        c = offsets[j].x;
    else if (!AtOrigin(data.m_ChildPositionArray[j]))
    {
        c = vector.x;
        // An input at the origin has no direction either, and its angle offsets are all 0. Taking
        // e from the pair vector makes the angular part count in full instead of dropping out.
        if (vector.x == 0 || inputAtOrigin)
            e = vector.x;
    }
    else
        c = offsets[i].x;
    return 1.0f - (vector.y * offsets[i].y * k + c * e) / (vector.y * vector.y + c * c);
}

bool PairTablesPresent(const Blend2dDataConstant& data)
{
    // Multiplied in 64 bits because a 32-bit product could wrap: 65536 children would give 0 pairs
    // and match an empty table. Without the tables the freeform schemes skip the neighbour tests:
    // the directional one weighs by angle alone, the Cartesian one blends evenly.
    const uint64_t pairs = static_cast<uint64_t>(data.m_ChildCount) * data.m_ChildCount;
    return data.m_ChildNeighborListCount == data.m_ChildCount && data.m_ChildPairVectorCount == pairs &&
           data.m_ChildPairAvgMagInvCount == pairs;
}
} // namespace

BlendTreeInputs* CreateBlendTreeInputs(memory::Allocator& allocator)
{
    return NewRecords<BlendTreeInputs>(allocator, 1);
}

void DestroyBlendTreeInputs(BlendTreeInputs* inputs, memory::Allocator& allocator)
{
    DeleteRecord(inputs, allocator);
}

BlendTreeLeafList* CreateBlendTreeLeafList(uint32_t capacity, memory::Allocator& allocator)
{
    BlendTreeLeafList* list = NewRecords<BlendTreeLeafList>(allocator, 1);
    // A capacity of 0 is valid and gives a list without leaf storage, not a failure.
    if (list == nullptr || capacity == 0)
        return list;
    list->m_Leaves = NewRecords<BlendTreeLeaf>(allocator, capacity);
    if (list->m_Leaves == nullptr)
    {
        DeleteRecord(list, allocator);
        return nullptr;
    }
    // Set only once the array exists, as the evaluation trusts the capacity when it resets and
    // writes entries.
    list->m_Capacity = capacity;
    return list;
}

void DestroyBlendTreeLeafList(BlendTreeLeafList* list, memory::Allocator& allocator)
{
    if (list == nullptr)
        return;
    allocator.Deallocate(list->m_Leaves);
    DeleteRecord(list, allocator);
}

BlendTreeScratch* CreateBlendTreeScratch(uint32_t nodeCount, memory::Allocator& allocator)
{
    BlendTreeScratch* scratch = NewRecords<BlendTreeScratch>(allocator, 1);
    if (scratch == nullptr || nodeCount == 0)
        return scratch;
    scratch->m_NodeWeights = NewRecords<float>(allocator, nodeCount);
    scratch->m_ChildWeights = NewRecords<float>(allocator, nodeCount);
    scratch->m_Indices = NewRecords<int32_t>(allocator, nodeCount);
    // Allocated without initial values; both freeform schemes write the offset of every child
    // before reading one.
    scratch->m_ChildOffsets =
        static_cast<Vector2f*>(allocator.Allocate(sizeof(Vector2f) * nodeCount, alignof(Vector2f)));
    // All four requests are made before this single check, so one path handles every failure and
    // the destroyer gives back whatever was obtained.
    if (scratch->m_NodeWeights == nullptr || scratch->m_ChildWeights == nullptr || scratch->m_Indices == nullptr ||
        scratch->m_ChildOffsets == nullptr)
    {
        DestroyBlendTreeScratch(scratch, allocator);
        return nullptr;
    }
    scratch->m_Count = nodeCount;
    return scratch;
}

void DestroyBlendTreeScratch(BlendTreeScratch* scratch, memory::Allocator& allocator)
{
    if (scratch == nullptr)
        return;
    // The arrays go before the record, since their addresses are stored in it.
    allocator.Deallocate(scratch->m_NodeWeights);
    allocator.Deallocate(scratch->m_ChildWeights);
    allocator.Deallocate(scratch->m_Indices);
    allocator.Deallocate(scratch->m_ChildOffsets);
    DeleteRecord(scratch, allocator);
}

// A child peaks at its own threshold and falls linearly to 0 at the neighbour on the side where x
// lies. With thresholds 0, 1, 3 and x = 2, child 1 gets (2 - 3) / (1 - 3) = 0.5, child 2 gets (2 -
// 1) / (3 - 1) = 0.5, and child 0 gets 0 because its neighbour at 1 is already passed.
float Blend1dChildWeight(const float* t, uint32_t count, uint32_t i, float x)
{
    float d;
    if (x >= t[i])
    {
        // The outermost children have no neighbour on their far side and hold full weight there.
        // This also keeps the index inside the array.
        if (i + 1 == count)
            return 1.0f;
        d = t[i + 1];
        if (d < x)
            return 0.0f;
    }
    else
    {
        if (i == 0)
            return 1.0f;
        d = t[i - 1];
        if (x < d)
            return 0.0f;
    }
    const float b = t[i] - d;
    // Neighbouring equal thresholds leave no distance to divide by, so the weight is 1.
    return b == 0 ? 1.0f : (x - d) / b;
}

void ComputeBlend1dWeights(const Blend1dDataConstant& data, float* weights, float x)
{
    const uint32_t n = data.m_ChildCount;
    if (n == 0)
        return;
    const float* t = data.m_ChildThresholdArray.Get();
    // Values beyond the ends count as the end thresholds, so the blend stays on its first or last
    // child.
    x = std::min(std::max(x, t[0]), t[n - 1]);
    for (uint32_t i = 0; i < n; ++i)
        weights[i] = Blend1dChildWeight(t, n, i, x);
}

void ComputeSimpleDirectional2dWeights(const Blend2dDataConstant& data, float* weights, float x, float y)
{
    const uint32_t n = data.m_ChildCount;
    if (weights == nullptr || n == 0)
        return;
    const Vector2f* p = data.m_ChildPositionArray.Get();
    // Cleared up front because the later steps write only the chosen children.
    for (uint32_t i = 0; i < n; ++i)
        weights[i] = 0;
    if (n == 1)
    {
        weights[0] = 1;
        return;
    }
    // Without a direction no neighbours can be picked: a child at the origin takes everything, and
    // failing that all share evenly.
    if (x == 0 && y == 0)
    {
        for (uint32_t i = 0; i < n; ++i)
            if (AtOrigin(p[i]))
            {
                weights[i] = 1;
                return;
            }
        Even(weights, n);
        return;
    }
    // The children nearest in direction on either side of the input, a where the cross product is
    // positive and b otherwise, plus the child at the origin if there is one.
    int32_t centre = -1;
    int32_t a = -1;
    int32_t b = -1;
    float bestA = -100000.0f;
    float bestB = -100000.0f;
    for (uint32_t i = 0; i < n; ++i)
    {
        if (AtOrigin(p[i]))
        {
            if (centre >= 0)
                return;
            centre = static_cast<int32_t>(i);
            continue;
        }
        // Scaled to unit length so that the dot product ranks children by direction alone;
        // otherwise a distant child would win over a better aligned one.
        const float length = Length(p[i]);
        const float ux = p[i].x / length;
        const float uy = p[i].y / length;
        const float dot = ux * x + uy * y;
        const float cross = ux * y - uy * x;
        if (cross > 0)
        {
            if (dot > bestA)
            {
                bestA = dot;
                a = static_cast<int32_t>(i);
            }
        }
        else if (dot > bestB)
        {
            bestB = dot;
            b = static_cast<int32_t>(i);
        }
    }
    float h = 1;
    // Two winners on one line through the origin span no triangle with it: solving for them would divide
    // by zero, so the centre share takes everything.
    const float det = a >= 0 && b >= 0 ? p[a].x * p[b].y - p[a].y * p[b].x : 0.0f;
    if (det != 0)
    {
        const Vector2f& pa = p[a];
        const Vector2f& pb = p[b];
        // Solves input = wa * pa + wb * pb, leaving h for the centre. With pa (1, 0), pb (0, 1)
        // and input (0.25, 0.5) the weights are 0.25 and 0.5, and h is 0.25.
        float wa = (pb.y * x - pb.x * y) / det;
        float wb = (pa.x * y - pa.y * x) / det;
        h = 1 - wa - wb;
        // The input lies beyond the line joining the two children, so the centre gets nothing and
        // the pair is scaled back to a sum of 1. Input (1, 1) in the same example gives 1 and 1,
        // which become 0.5 each.
        if (h < 0)
        {
            h = 0;
            const float sum = wa + wb;
            wa /= sum;
            wb /= sum;
        }
        else if (h > 1)
        {
            h = 1;
            wa = 0;
            wb = 0;
        }
        weights[a] = wa;
        weights[b] = wb;
    }
    // With no child at the origin, the centre share is spread evenly over all children, on top of
    // what the pair already holds.
    if (centre >= 0)
        weights[centre] = h;
    else
        for (uint32_t i = 0; i < n; ++i)
            weights[i] += h / static_cast<float>(n);
}

void ComputeFreeformDirectional2dWeights(const Blend2dDataConstant& data, float* weights, Vector2f* offsets, float x,
                                         float y)
{
    const uint32_t n = data.m_ChildCount;
    if (n == 0 || data.m_ChildMagnitudeCount != n)
        return;
    const Vector2f* p = data.m_ChildPositionArray.Get();
    const bool inputAtOrigin = x == 0 && y == 0;
    const float g = std::sqrt(x * x + y * y);
    for (uint32_t i = 0; i < n; ++i)
    {
        const float radial = g - data.m_ChildMagnitudeArray[i];
        // Caught before the division below, where either length would be 0. The angle is 0 and
        // only the difference in magnitude remains.
        if (inputAtOrigin || AtOrigin(p[i]))
        {
            offsets[i] = Vector2f(0, radial);
            continue;
        }
        const float cosine = (p[i].x * x + p[i].y * y) / (g * Length(p[i]));
        // Rounding can push the cosine slightly past 1 or -1, where acos gives NaN; the clamp
        // prevents that.
        float angle = std::acos(std::min(std::max(cosine, -1.0f), 1.0f));
        // acos loses the side, so the cross product restores it: child (1, 0) with input (0, -1)
        // gets a negative quarter turn.
        if (p[i].x * y - p[i].y * x < 0)
            angle = -angle;
        offsets[i] = Vector2f(angle, radial);
    }
    const bool pairs = PairTablesPresent(data);
    for (uint32_t i = 0; i < n; ++i)
    {
        // Starts at 1 for a child in line with the input and drops to about 0 for one pointing the
        // opposite way. Neighbours can only lower it.
        float w = 1.0f - std::fabs(offsets[i].x) * 0.31830987f;
        if (pairs)
        {
            const MotionNeighborList& list = data.m_ChildNeighborListArray[i];
            for (uint32_t k = 0; k < list.m_Count; ++k)
            {
                const float h = FreeformDirectionalPairWeight(data, offsets, i, list.m_NeighborArray[k], inputAtOrigin);
                if (h <= 0)
                {
                    w = 0;
                    break;
                }
                w = std::min(w, h);
            }
        }
        weights[i] = w;
    }
    float sum = 0;
    for (uint32_t i = 0; i < n; ++i)
        sum += weights[i];
    if (sum > 0)
        for (uint32_t i = 0; i < n; ++i)
            weights[i] *= 1.0f / sum;
    else
        Even(weights, n);
}

void ComputeFreeformCartesian2dWeights(const Blend2dDataConstant& data, float* weights, Vector2f* offsets, float x,
                                       float y)
{
    const uint32_t n = data.m_ChildCount;
    if (n == 0)
        return;
    const Vector2f* p = data.m_ChildPositionArray.Get();
    // Every offset runs from the child's position to the input, so a child exactly at the input
    // has offset (0, 0) and loses nothing to any neighbour.
    for (uint32_t i = 0; i < n; ++i)
        offsets[i] = Vector2f(x - p[i].x, y - p[i].y);
    const bool pairs = PairTablesPresent(data);
    float sum = 0;
    for (uint32_t i = 0; i < n; ++i)
    {
        float w = 1;
        if (pairs)
        {
            const MotionNeighborList& list = data.m_ChildNeighborListArray[i];
            for (uint32_t k = 0; k < list.m_Count; ++k)
            {
                const uint32_t j = list.m_NeighborArray[k];
                if (j == i)
                    continue;
                const Vector2f& vector = data.m_ChildPairVectorArray[i + j * n];
                // Falls as the input moves along the pair vector. With vector (2, 0), factor 0.25
                // and offset (1, 0) it is 1 - 2 * 0.25 = 0.5. The smallest value over all
                // neighbours is kept, and one below 0 settles the child at 0.
                const float v = 1.0f - (offsets[i].x * vector.x + offsets[i].y * vector.y) *
                                           data.m_ChildPairAvgMagInvArray[i + j * n];
                if (v < 0)
                {
                    w = 0;
                    break;
                }
                w = std::min(w, v);
            }
        }
        weights[i] = w;
        sum += w;
    }
    // Every child cut off by a neighbour: an even blend rather than a division by zero.
    if (sum > 0)
        for (uint32_t i = 0; i < n; ++i)
            weights[i] *= 1.0f / sum;
    else
        Even(weights, n);
}

void ComputeBlendNodeChildWeights(const BlendTreeNodeConstant& node, BlendTreeScratch& scratch, float* weights,
                                  float x, float y)
{
    // Direct blending is not handled here because it needs the parameter inputs rather than x and
    // y; the tree evaluation computes it separately.
    switch (node.m_BlendType)
    {
    case kBlendSimple1D:
        if (!node.m_Blend1dData.IsNull())
            ComputeBlend1dWeights(*node.m_Blend1dData, weights, x);
        break;
    case kBlendSimpleDirectional2D:
        if (!node.m_Blend2dData.IsNull())
            ComputeSimpleDirectional2dWeights(*node.m_Blend2dData, weights, x, y);
        break;
    case kBlendFreeformDirectional2D:
        if (!node.m_Blend2dData.IsNull())
            ComputeFreeformDirectional2dWeights(*node.m_Blend2dData, weights, scratch.m_ChildOffsets, x, y);
        break;
    case kBlendFreeformCartesian2D:
        if (!node.m_Blend2dData.IsNull())
            ComputeFreeformCartesian2dWeights(*node.m_Blend2dData, weights, scratch.m_ChildOffsets, x, y);
        break;
    default:
        break;
    }
}

void EvaluateBlendTreeWeights(const BlendTreeConstant& tree, const BlendTreeInputs& inputs, BlendTreeLeafList& leaves,
                              BlendTreeScratch& scratch, const ClipMuscleConstant* const* clips, uint32_t clipCount)
{
    // Clears the whole list first, so the entry after the last written leaf marks the end even
    // when the previous evaluation wrote more.
    for (uint32_t i = 0; i < leaves.m_Capacity; ++i)
        leaves.m_Leaves[i].m_ClipID = kNoClip;
    leaves.m_WeightedLength = 0;
    const uint32_t nodeCount = std::min(tree.m_NodeCount, scratch.m_Count);
    if (nodeCount == 0)
    {
        leaves.m_WeightedLength = 1;
        return;
    }
    scratch.m_NodeWeights[0] = 1;
    int32_t ordinal = 0;
    uint32_t written = 0;
    float weightSum = 0;
    for (uint32_t i = 0; i < nodeCount; ++i)
    {
        const BlendTreeNodeConstant& node = *tree.m_NodeArray[i];
        const float w = scratch.m_NodeWeights[i];
        if (node.m_ClipID != kNoClip)
        {
            // A leaf without weight takes no entry in the list.
            if (w > 0 && written < leaves.m_Capacity)
            {
                BlendTreeLeaf& leaf = leaves.m_Leaves[written++];
                leaf.m_Weight = w;
                leaf.m_ClipID = node.m_ClipID;
                leaf.m_SpeedFactor = node.m_Duration == 0 ? 1.0f : 1.0f / node.m_Duration;
                leaf.m_Mirror = node.m_Mirror;
                leaf.m_CycleOffset = node.m_CycleOffset;
                leaf.m_LeafOrdinal = ordinal;
                const ClipMuscleConstant* clip = node.m_ClipID < clipCount && clips != nullptr ? clips[node.m_ClipID] : nullptr;
                // A leaf without a clip adds no length, though its weight still counts in the sum.
                const float length = clip != nullptr ? clip->m_StopTime - clip->m_StartTime : 0.0f;
                leaves.m_WeightedLength += std::fabs(length * node.m_Duration) * w;
                weightSum += w;
            }
            // Counted for leaves without weight too, so a leaf keeps its ordinal when others fade
            // in or out.
            ++ordinal;
            continue;
        }
        const uint32_t n = node.m_ChildCount;
        // The child weights are written to a scratch array of that size, so a larger node is
        // passed over.
        if (n == 0 || n > scratch.m_Count)
            continue;
        float* childWeights = scratch.m_ChildWeights;
        float x = 0;
        float y = 0;
        if (node.m_BlendType == kBlendDirect)
            ComputeDirectWeights(node, inputs, childWeights);
        else if (node.m_BlendType == kBlendSimple1D)
        {
            if (FindFloat(inputs, node.m_BlendEventID, x))
                ComputeBlendNodeChildWeights(node, scratch, childWeights, x, 0);
        }
        else if (FindFloat(inputs, node.m_BlendEventID, x) && FindFloat(inputs, node.m_BlendEventYID, y))
            ComputeBlendNodeChildWeights(node, scratch, childWeights, x, y);
        for (uint32_t j = 0; j < n; ++j)
        {
            const uint32_t child = node.m_ChildIndices[j];
            if (child < nodeCount)
                scratch.m_NodeWeights[child] = childWeights[j] * w;
        }
    }
    // Turns the sum into an average when weights fall short of 1: clips of 1 and 2 seconds at 0.25
    // each add up to 0.75, and 0.75 / 0.5 = 1.5. A blend without weight gets length 1, which also
    // avoids dividing by zero.
    if (weightSum == 0)
        leaves.m_WeightedLength = 1;
    else if (weightSum < 1)
        leaves.m_WeightedLength /= weightSum;
}
} // namespace kinevra
