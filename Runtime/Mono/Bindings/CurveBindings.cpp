#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Mono/Bindings/BindingSupport.h"

#include <algorithm>

// The native records of PlimoEngine.AnimationCurve, Gradient and RectOffset: made by Init, freed by
// Cleanup. Cleanup clears the managed object's pointer too, so that a finaliser after an explicit
// Cleanup finds nothing to free.

namespace
{
struct RectOffsetRecord
{
    int32_t left, right, top, bottom;
};

typedef AnimationCurve<float> ScriptAnimationCurve;

template <typename T>
T* TakeNativeRecord(ScriptingObjectPtr self)
{
    T* record = static_cast<T*>(Scripting::GetNativeRecord(self));
    if (record != nullptr)
        Scripting::SetNativeRecord(self, nullptr);
    return record;
}
} // namespace

namespace PlimoBindings
{
void RectOffset_Init(ScriptingObjectPtr self)
{
    Scripting::SetNativeRecord(self, PLIMO_NEW(RectOffsetRecord, kMemScriptingNativeRuntime)());
}
PLIMO_REGISTER_BINDING(RectOffset, Init, RectOffset_Init)

void RectOffset_Cleanup(ScriptingObjectPtr self)
{
    if (RectOffsetRecord* record = TakeNativeRecord<RectOffsetRecord>(self))
        PLIMO_DELETE(record, kMemScriptingNativeRuntime);
}
PLIMO_REGISTER_BINDING(RectOffset, Cleanup, RectOffset_Cleanup)

#define PLIMO_RECT_OFFSET_FIELD(Field)                                                                       \
    int32_t RectOffset_get_##Field(ScriptingObjectPtr self)                                                  \
    {                                                                                                        \
        return Scripting::RequireNativeRecord<RectOffsetRecord>(self).Field;                                 \
    }                                                                                                        \
    PLIMO_REGISTER_BINDING(RectOffset, get_##Field, RectOffset_get_##Field)                                  \
    void RectOffset_set_##Field(ScriptingObjectPtr self, int32_t value)                                      \
    {                                                                                                        \
        Scripting::RequireNativeRecord<RectOffsetRecord>(self).Field = value;                                \
    }                                                                                                        \
    PLIMO_REGISTER_BINDING(RectOffset, set_##Field, RectOffset_set_##Field)
PLIMO_RECT_OFFSET_FIELD(left)
PLIMO_RECT_OFFSET_FIELD(right)
PLIMO_RECT_OFFSET_FIELD(top)
PLIMO_RECT_OFFSET_FIELD(bottom)
#undef PLIMO_RECT_OFFSET_FIELD

// Sums wrap around in 32 bits, as managed integer arithmetic does.
int32_t RectOffset_get_horizontal(ScriptingObjectPtr self)
{
    const RectOffsetRecord& record = Scripting::RequireNativeRecord<RectOffsetRecord>(self);
    return static_cast<int32_t>(static_cast<uint32_t>(record.left) + static_cast<uint32_t>(record.right));
}
PLIMO_REGISTER_BINDING(RectOffset, get_horizontal, RectOffset_get_horizontal)

int32_t RectOffset_get_vertical(ScriptingObjectPtr self)
{
    const RectOffsetRecord& record = Scripting::RequireNativeRecord<RectOffsetRecord>(self);
    return static_cast<int32_t>(static_cast<uint32_t>(record.top) + static_cast<uint32_t>(record.bottom));
}
PLIMO_REGISTER_BINDING(RectOffset, get_vertical, RectOffset_get_vertical)

void Gradient_Init(ScriptingObjectPtr self)
{
    Scripting::SetNativeRecord(self, PLIMO_NEW(Gradient, kMemScriptingNativeRuntime)());
}
PLIMO_REGISTER_BINDING(Gradient, Init, Gradient_Init)

void Gradient_Cleanup(ScriptingObjectPtr self)
{
    if (Gradient* gradient = TakeNativeRecord<Gradient>(self))
        PLIMO_DELETE(gradient, kMemScriptingNativeRuntime);
}
PLIMO_REGISTER_BINDING(Gradient, Cleanup, Gradient_Cleanup)

void AnimationCurve_Init(ScriptingObjectPtr self, ScriptingArrayPtr keys)
{
    ScriptAnimationCurve* curve =
        PLIMO_NEW(ScriptAnimationCurve, kMemScriptingNativeRuntime)(kMemScriptingNativeRuntime);
    curve->SetPreInfinity(2);
    curve->SetPostInfinity(2);
    curve->SetRotationOrder(4);
    Scripting::SetNativeRecord(self, curve);
    if (keys != nullptr)
    {
        const int32_t count = GetScriptingArrayLength(keys);
        const Keyframe<float>* first = static_cast<const Keyframe<float>*>(
            ScriptingArrayElementAddress(keys, 0, sizeof(Keyframe<float>)));
        curve->Assign(first, static_cast<size_t>(count));
    }
    // Unstable: keys with equal times keep no particular order.
    dynamic_array<Keyframe<float>>& stored = curve->GetKeys();
    std::sort(stored.begin(), stored.end(),
              [](const Keyframe<float>& a, const Keyframe<float>& b) { return a.time < b.time; });
    curve->InvalidateCache();
}
PLIMO_REGISTER_BINDING(AnimationCurve, Init, AnimationCurve_Init)

void AnimationCurve_Cleanup(ScriptingObjectPtr self)
{
    if (ScriptAnimationCurve* curve = TakeNativeRecord<ScriptAnimationCurve>(self))
        PLIMO_DELETE(curve, kMemScriptingNativeRuntime);
}
PLIMO_REGISTER_BINDING(AnimationCurve, Cleanup, AnimationCurve_Cleanup)

float AnimationCurve_Evaluate(ScriptingObjectPtr self, float time)
{
    return Scripting::RequireNativeRecord<ScriptAnimationCurve>(self).Evaluate(time);
}
PLIMO_REGISTER_BINDING(AnimationCurve, Evaluate, AnimationCurve_Evaluate)
} // namespace PlimoBindings
