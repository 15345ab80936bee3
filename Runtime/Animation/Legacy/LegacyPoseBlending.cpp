/*
 * Samples the curves of the active states at their wrapped times and writes one weighted result
 * per bound property. When BuildLegacyActiveCache succeeds, the cached pass can use its
 * per-property masks; otherwise the general pass tests each state for each property. Both take
 * their weights from LegacyLayerWeights and share BlendProperty for sampling and writing. The
 * additive pass starts from the values the transforms currently hold, so it has to run after the
 * blended pose is written.
 */
#include "Runtime/Animation/Legacy/LegacyPoseBlending.h"

#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Cameras/Renderers/Renderer.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <algorithm>
#include <cmath>

namespace
{
// Serves both as the weight a state must exceed to take part and as the smallest total that is
// still normalised.
constexpr float kMinWeight = 0.0001f;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr int kEulerOrder = 4;
constexpr size_t kStackScratchBytes = 2000;

// Weights, inclusion marks and the like of one pass: on the stack when small, else temporary memory.
template <class T>
class PassScratch
{
public:
    explicit PassScratch(int count)
    {
        // Half of kStackScratchBytes is the limit, so 250 floats or 1000 bools stay on the stack.
        // The elements are not initialised and no constructors run, so T must be a plain type and
        // the user must fill an entry before reading it.
        const size_t bytes = sizeof(T) * static_cast<size_t>(count);
        m_Data = bytes <= kStackScratchBytes / 2 ? m_Local
                                                 : static_cast<T*>(AllocateWithLabel(bytes, alignof(T), kMemTempAlloc));
    }
    ~PassScratch()
    {
        if (m_Data != m_Local)
            FreeWithLabel(m_Data, kMemTempAlloc);
    }
    // m_Data may point into this very object or own a heap block, so a copy would dangle or free
    // twice.
    PassScratch(const PassScratch&) = delete;
    PassScratch& operator=(const PassScratch&) = delete;
    T* Get() { return m_Data; }

private:
    T m_Local[kStackScratchBytes / 2 / sizeof(T)];
    T* m_Data;
};

// The cast is unchecked: only the position, rotation, scale and Euler kinds may come here.
Transform& TargetTransform(const LegacyBoundProperty& property)
{
    return *static_cast<Transform*>(property.target);
}

// The curve array is untyped and the property's kind decides the cast. Callers must have checked
// that the entry is not null.
Vector3f SampleVector(const AnimationState& state, int propertyIndex)
{
    return static_cast<const Vector3Curve*>(state.curves[propertyIndex])->curve.EvaluateClamped(state.wrappedTime);
}

// The curve is evaluated in degrees before the conversion, so the interpolation between keys runs
// on the angles and not on quaternions.
Quaternionf RotationOf(const Vector3Curve& euler, float t)
{
    return EulerToQuaternion(euler.curve.EvaluateClamped(t) * kDegreesToRadians, kEulerOrder);
}

Quaternionf SampleRotation(const AnimationState& state, int propertyIndex, int kind)
{
    const void* curve = state.curves[propertyIndex];
    if (kind == LegacyBoundProperty::kLocalEuler)
        return RotationOf(*static_cast<const Vector3Curve*>(curve), state.wrappedTime);
    return static_cast<const QuaternionCurve*>(curve)->curve.EvaluateClamped(state.wrappedTime);
}

float SampleFloat(const AnimationState& state, int propertyIndex)
{
    return static_cast<const FloatCurve*>(state.curves[propertyIndex])->curve.EvaluateClamped(state.wrappedTime);
}

// A sum of rotations can cancel out to nearly zero length, where dividing by the length would give
// huge or invalid components; identity stands in for that case.
Quaternionf NormalizedOrIdentity(const Quaternionf& q)
{
    const float length = std::sqrt(Dot(q, q));
    if (length < 0.00001f)
        return Quaternionf(0, 0, 0, 1);
    return q * (1.0f / length);
}

// Kinds 5 and 6 write straight into an object's memory; it is told once per run of properties on it.
class FieldChangeNotifier
{
public:
    // Only the previous target is remembered. Writes to objects A, A, B notify A once, when B
    // arrives, while A, B, A notifies A twice; keeping an object's properties next to each other
    // saves calls.
    void Wrote(LegacyBoundProperty& property)
    {
        const bool field = property.kind == LegacyBoundProperty::kFloatField ||
                           property.kind == LegacyBoundProperty::kBoolField;
        if (!field || property.customBinding != nullptr)
            return;
        if (m_Last != nullptr && m_Last != property.target)
            m_Last->PostLoad(kPostLoadAnimated);
        m_Last = property.target;
    }
    // The last run has no following write to end it, so it is flushed here. The notifier must
    // therefore live for the whole pass and the target must still exist when it ends.
    ~FieldChangeNotifier()
    {
        if (m_Last != nullptr)
            m_Last->PostLoad(kPostLoadAnimated);
    }

private:
    Object* m_Last = nullptr;
};

// Blends one property from the included states with their final weights.
void BlendProperty(const LegacyPoseInputs& inputs, AnimationState* const* states, int count, const float* weights,
                   int propertyIndex, bool skipLight, FieldChangeNotifier& notifier)
{
    LegacyBoundProperty& property = inputs.properties[propertyIndex];
    const int kind = property.kind;
    // Stays false when no state contributes, and the property then keeps its present value instead
    // of being set to zero.
    bool any = false;
    if (kind == LegacyBoundProperty::kLocalPosition || kind == LegacyBoundProperty::kLocalScale)
    {
        Vector3f sum(0, 0, 0);
        for (int k = 0; k < count; ++k)
        {
            // The zero test has to come first: an excluded state has weight 0 and may have no
            // curve array, which the last test would index. With skipLight, normalised weights up
            // to kMinWeight are dropped too.
            if (weights[k] == 0 || (skipLight && weights[k] <= kMinWeight) || states[k]->curves[propertyIndex] == nullptr)
                continue;
            sum = sum + SampleVector(*states[k], propertyIndex) * weights[k];
            any = true;
        }
        if (!any)
            return;
        if (kind == LegacyBoundProperty::kLocalPosition)
            TargetTransform(property).SetLocalPositionWithoutNotification(sum);
        else
            TargetTransform(property).SetLocalScaleWithoutNotification(sum);
    }
    else if (kind == LegacyBoundProperty::kLocalRotation || kind == LegacyBoundProperty::kLocalEuler)
    {
        Quaternionf sum(0, 0, 0, 0);
        for (int k = 0; k < count; ++k)
        {
            if (weights[k] == 0 || (skipLight && weights[k] <= kMinWeight) || states[k]->curves[propertyIndex] == nullptr)
                continue;
            const Quaternionf q = SampleRotation(*states[k], propertyIndex, kind);
            // q and -q are the same rotation, so a sample pointing away from the sum is added
            // negated. Two equal rotations stored with opposite signs at weight 0.5 would
            // otherwise cancel to zero. The first sample meets a zero sum, whose dot product is 0,
            // and goes in unchanged.
            sum = sum + q * (Dot(q, sum) < 0 ? -weights[k] : weights[k]);
            any = true;
        }
        // The weighted sum is generally shorter than a unit quaternion, so it is normalised before
        // it reaches the transform.
        if (any)
            TargetTransform(property).SetLocalRotationWithoutNotification(NormalizedOrIdentity(sum));
    }
    else
    {
        float sum = 0;
        for (int k = 0; k < count; ++k)
        {
            if (weights[k] == 0 || (skipLight && weights[k] <= kMinWeight) || states[k]->curves[propertyIndex] == nullptr)
                continue;
            sum += SampleFloat(*states[k], propertyIndex) * weights[k];
            any = true;
        }
        if (!any)
            return;
        WriteLegacyFloat(property, sum);
        notifier.Wrote(property);
    }
}
} // namespace

// Blend mode 0 takes part in the normalised blend and mode 1 in the additive pass, so a state is
// never in both.
bool LegacyStateBlends(const AnimationState& state)
{
    return state.GetClip() != nullptr && state.IsEnabled() && state.weight > kMinWeight && state.blendMode == 0;
}

bool LegacyStateIsAdditive(const AnimationState& state)
{
    return state.GetClip() != nullptr && state.IsEnabled() && state.weight > kMinWeight && state.blendMode == 1;
}

// The results add up to 1, or are all 0 when there is nothing to blend. For example, take a state
// of weight 0.25 above a layer with two states of weight 1. The upper layer's sum is 0.25 and
// leaves 0.75; the lower sum is 2, so its factor is 0.75 / 2 = 0.375. The weights become 0.25,
// 0.375 and 0.375.
void LegacyLayerWeights(AnimationState* const* states, int count, const bool* included, float* weights)
{
    // The loop over slots runs at least once, so without this exit it would read a sum that was
    // not set.
    if (count == 0)
        return;
    PassScratch<int> slots(count);
    PassScratch<float> sums(count);
    int slot = 0;
    bool first = true;
    for (int i = 0; i < count; ++i)
    {
        // Excluded states get an explicit 0, which BlendProperty relies on to skip them.
        weights[i] = included[i] ? states[i]->weight : 0;
        sums.Get()[i] = 0;
        if (!included[i])
            continue;
        if (!first && i > 0 && states[i]->layer != states[i - 1]->layer)
            ++slot;
        first = false;
        slots.Get()[i] = slot;
        sums.Get()[slot] += weights[i];
    }
    // Each slot takes what is left up to its own sum; a full layer hides the ones below.
    float remaining = 1;
    for (int k = 0; k <= slot; ++k)
    {
        const float sum = sums.Get()[k];
        // Dividing by at least 1 scales an overfull layer down but does not raise a layer whose
        // sum is below 1; what that layer leaves goes to the next one.
        sums.Get()[k] = remaining / std::max(sum, 1.0f);
        remaining = remaining * (1 - sum);
        // A sum above 1 makes the remainder negative, which would give the layers below negative
        // weights.
        if (!(remaining > 0))
            remaining = 0;
    }
    float total = 0;
    for (int i = 0; i < count; ++i)
    {
        if (!included[i])
            continue;
        weights[i] *= sums.Get()[slots.Get()[i]];
        total += weights[i];
    }
    // Normalising lets a lone state fading in at 0.25 drive the property fully, as 0.25 is scaled
    // by 4. A total of kMinWeight or less turns all weights to 0, and the property is left alone.
    const float scale = total > kMinWeight ? 1 / total : 0;
    for (int i = 0; i < count; ++i)
        weights[i] *= scale;
}

bool BuildLegacyActiveCache(const LegacyPoseInputs& inputs, LegacyActiveStateCache& cache)
{
    int placed = 0;
    bool changed = false;
    for (int i = 0; i < inputs.stateCount; ++i)
    {
        AnimationState* state = inputs.states[i];
        if (!LegacyStateBlends(*state))
            continue;
        if (placed == LegacyActiveStateCache::kCapacity)
            return false;
        if (cache.states[placed] != state)
            changed = true;
        // A set of exactly 32 is accepted only when the 32nd blending state is also the last one
        // listed; otherwise the function gives up without testing whether the rest would blend.
        cache.states[placed++] = state;
        // Full while states remain to look at: the general path takes over.
        if (placed == LegacyActiveStateCache::kCapacity && i + 1 < inputs.stateCount)
            return false;
    }
    // The count is compared as well because a shortened set can match in each place: going from A,
    // B, C to A, B changes no entry, only the number.
    if (!changed && placed == cache.count)
        return true;
    cache.count = placed;
    for (int p = 0; p < inputs.propertyCount; ++p)
    {
        uint32_t mask = 0;
        for (int k = 0; k < placed; ++k)
            if (cache.states[k]->curves != nullptr && cache.states[k]->curves[p] != nullptr)
                mask |= 1u << k;
        // The bit is the state's place in the cache, not in the input list. Curves in cached
        // states 0 and 2 give mask 5. The 32 bits are why kCapacity cannot grow without a wider
        // mask.
        inputs.properties[p].activeStateMask = mask;
    }
    return true;
}

// Needs the masks of a successful BuildLegacyActiveCache call on the same properties, since their
// bits refer to places in this cache.
void BlendLegacyPoseCached(const LegacyPoseInputs& inputs, const LegacyActiveStateCache& cache)
{
    float weights[LegacyActiveStateCache::kCapacity];
    bool included[LegacyActiveStateCache::kCapacity];
    uint32_t weightsMask = 0;
    bool haveWeights = false;
    FieldChangeNotifier notifier;
    for (int p = 0; p < inputs.propertyCount; ++p)
    {
        const LegacyBoundProperty& property = inputs.properties[p];
        const uint32_t mask = property.activeStateMask;
        if (mask == 0 || property.kind == LegacyBoundProperty::kUnbound)
            continue;
        // For a given set of states the weights depend only on which of them are included, so they
        // are reused while neighbouring properties share a mask. Masks 5, 5, 3 take two weight
        // computations, not three.
        if (!haveWeights || mask != weightsMask)
        {
            for (int k = 0; k < cache.count; ++k)
                included[k] = (mask & (1u << k)) != 0;
            LegacyLayerWeights(cache.states, cache.count, included, weights);
            weightsMask = mask;
            haveWeights = true;
        }
        BlendProperty(inputs, cache.states, cache.count, weights, p, false, notifier);
    }
}

// Has no limit on the number of states, but works out inclusion and weights anew for each bound
// property.
void BlendLegacyPoseGeneral(const LegacyPoseInputs& inputs)
{
    PassScratch<float> weights(inputs.stateCount);
    PassScratch<bool> included(inputs.stateCount);
    FieldChangeNotifier notifier;
    for (int p = 0; p < inputs.propertyCount; ++p)
    {
        if (inputs.properties[p].kind == LegacyBoundProperty::kUnbound)
            continue;
        for (int i = 0; i < inputs.stateCount; ++i)
        {
            const AnimationState& state = *inputs.states[i];
            // The array is tested before it is indexed, because a state may have no curves bound.
            included.Get()[i] = LegacyStateBlends(state) && state.curves != nullptr && state.curves[p] != nullptr;
        }
        LegacyLayerWeights(inputs.states, inputs.stateCount, included.Get(), weights.Get());
        BlendProperty(inputs, inputs.states, inputs.stateCount, weights.Get(), p, true, notifier);
    }
}

void AddLegacyAdditivePose(const LegacyPoseInputs& inputs)
{
    for (int p = 0; p < inputs.propertyCount; ++p)
    {
        LegacyBoundProperty& property = inputs.properties[p];
        const int kind = property.kind;
        // Only transform kinds are added to; floats and material properties are left as the blend
        // wrote them. The check must precede TargetTransform, whose cast is valid for these kinds
        // alone.
        if (kind < LegacyBoundProperty::kLocalPosition || kind > LegacyBoundProperty::kLocalEuler)
            continue;
        Transform& transform = TargetTransform(property);
        const bool vector = kind == LegacyBoundProperty::kLocalPosition || kind == LegacyBoundProperty::kLocalScale;
        Vector3f v = kind == LegacyBoundProperty::kLocalPosition ? transform.GetLocalPosition() : transform.GetLocalScale();
        // The current values are the base that the offsets of the states build on.
        Quaternionf r = transform.GetLocalRotation();
        bool any = false;
        for (int i = 0; i < inputs.stateCount; ++i)
        {
            const AnimationState& state = *inputs.states[i];
            if (!LegacyStateIsAdditive(state) || state.curves == nullptr || state.curves[p] == nullptr)
                continue;
            // Additive weights are clamped one by one and not normalised together, so two states
            // at weight 1 both apply in full.
            const float w = std::min(std::max(state.weight, 0.0f), 1.0f);
            any = true;
            if (vector)
            {
                const Vector3Curve& curve = *static_cast<const Vector3Curve*>(state.curves[p]);
                // The first key is the reference pose, so the curve needs at least one key. With a
                // first key of 1, a sample of 3 and weight 0.5, the value moves by 1.
                const Vector3f first = curve.curve.GetKey(0).value;
                v = v + (curve.curve.EvaluateClamped(state.wrappedTime) - first) * w;
                continue;
            }
            Quaternionf q;
            Quaternionf reference;
            if (kind == LegacyBoundProperty::kLocalEuler)
            {
                const Vector3Curve& curve = *static_cast<const Vector3Curve*>(state.curves[p]);
                q = RotationOf(curve, state.wrappedTime);
                reference = EulerToQuaternion(curve.curve.GetKey(0).value * kDegreesToRadians, kEulerOrder);
            }
            else
            {
                const QuaternionCurve& curve = *static_cast<const QuaternionCurve*>(state.curves[p]);
                q = curve.curve.EvaluateClamped(state.wrappedTime);
                reference = curve.curve.GetKey(0).value;
            }
            // The turn that leads from the reference to the sample: for unit quaternions,
            // reference * d gives q.
            Quaternionf d = Conjugate(reference) * q;
            // The negated quaternion is the same rotation but lies nearer to identity, so the
            // partial turn below takes the short way round.
            if (d.w < 0)
                d = d * -1.0f;
            const Quaternionf identity(0, 0, 0, 1);
            // Mixes from identity to d and normalises: weight 0 gives no turn, weight 1 the whole
            // of d.
            const Quaternionf dw = Normalize(identity + (d - identity) * w);
            // Multiplying on the right applies the turn in the frame of the rotation gathered so
            // far, so with several states their order matters.
            r = r * dw;
        }
        if (!any)
            continue;
        if (kind == LegacyBoundProperty::kLocalPosition)
            transform.SetLocalPositionWithoutNotification(v);
        else if (kind == LegacyBoundProperty::kLocalScale)
            transform.SetLocalScaleWithoutNotification(v);
        else
            transform.SetLocalRotationWithoutNotification(NormalizedOrIdentity(r));
    }
}

void WriteLegacyFloat(LegacyBoundProperty& property, float value)
{
    const int kind = property.kind;
    // Both signs count as on: -1 and 0.5 switch on, 0.0005 stays off. A blended bool is thus on as
    // soon as a state that is on has more than a trace of weight.
    const bool on = value < -0.001f || value > 0.001f;
    // Packed material kinds hold 10 to 12 in their low four bits and a component of at most 3 on
    // top, so the whole value stays positive and not below kMaterialFloat. One comparison
    // separates them from the plain kinds.
    if (kind < LegacyBoundProperty::kMaterialFloat || property.customBinding != nullptr)
    {
        // A custom binding takes precedence over the direct write, so the field address is not
        // used for it.
        if (property.customBinding != nullptr && kind >= LegacyBoundProperty::kFloatField)
        {
            property.customBinding->WriteValue(property.customBound, value);
            return;
        }
        if (kind == LegacyBoundProperty::kFloatField)
            *static_cast<float*>(property.property) = value;
        else if (kind == LegacyBoundProperty::kBoolField)
            *static_cast<uint8_t*>(property.property) = on ? 1 : 0;
        else if (kind == LegacyBoundProperty::kGameObjectActive)
            static_cast<GameObject*>(property.target)->SetActive(on);
        return;
    }
    Renderer& renderer = *static_cast<Renderer*>(property.target);
    // For material kinds the pointer member carries the material index as a number and must not be
    // dereferenced.
    const int index = static_cast<int>(reinterpret_cast<intptr_t>(property.property));
    // The renderer may have fewer materials than the bound index asks for; the write is then
    // dropped.
    if (renderer.GetMaterialCount() <= index)
        return;
    Material* material = renderer.GetInstantiatedMaterial(index, 0);
    if (material == nullptr)
        return;
    const int32_t name = LegacyBoundProperty::MaterialNameID(kind);
    const int component = LegacyBoundProperty::MaterialComponent(kind);
    switch (LegacyBoundProperty::MaterialKind(kind))
    {
    case LegacyBoundProperty::kMaterialFloat:
        material->SetFloat(name, value);
        break;
    case LegacyBoundProperty::kMaterialComponent:
        material->SetColorComponent(name, component, value);
        break;
    case LegacyBoundProperty::kMaterialScaleOffset:
    {
        // The setter takes scale and offset together, so the current four values are read first
        // and a single one is replaced. Component 2, for instance, changes the x offset and keeps
        // the rest.
        Vector4f st = material->GetTextureScaleAndOffset(name);
        (&st.x)[component] = value;
        material->SetTextureScaleAndOffset(name, Vector2f(st.x, st.y), Vector2f(st.z, st.w));
        break;
    }
    default:
        break;
    }
}
