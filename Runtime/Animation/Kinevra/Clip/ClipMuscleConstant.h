#pragma once

#include "Runtime/Animation/Kinevra/Clip/HumanBindingNames.h"
#include "Runtime/Animation/Kinevra/Constants/Math.h"
#include "Runtime/Animation/Kinevra/Constants/OffsetPtr.h"
#include "Runtime/Animation/Kinevra/Constants/ValueArray.h"
#include "Runtime/Animation/Kinevra/Human/HumanPose.h"
#include "Runtime/Animation/Kinevra/Memory/Allocator.h"

#include <cstdint>

namespace kinevra
{
// Cubic segments as a forward key stream: frames of {time, key count, keys of {curve, c0..c3}}.
struct StreamedClip
{
    static const char* GetTypeString() { return "StreamedClip"; }
    uint32_t dataSize = 0;
    OffsetPtr<uint32_t> data;
    uint32_t curveCount = 0;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Uniformly sampled curves, frame-major.
struct DenseClip
{
    static const char* GetTypeString() { return "DenseClip"; }
    int32_t m_FrameCount = 0;
    uint32_t m_CurveCount = 0;
    float m_SampleRate = 0;
    float m_BeginTime = 0;
    uint32_t m_SampleArraySize = 0;
    OffsetPtr<float> m_SampleArray;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ConstantClip
{
    static const char* GetTypeString() { return "ConstantClip"; }
    uint32_t curveCount = 0;
    OffsetPtr<float> data;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A clip's curves as the sampler sees them: streamed, then dense, then constant.
struct Clip
{
    static const char* GetTypeString() { return "Clip"; }
    StreamedClip m_StreamedClip;
    DenseClip m_DenseClip;
    ConstantClip m_ConstantClip;
    OffsetPtr<ValueArrayConstant> m_Binding;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ValueDelta
{
    static const char* GetTypeString() { return "ValueDelta"; }
    static constexpr uint64_t kMinStreamedSize = 8;
    float m_Start = 0;
    float m_Stop = 0;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A clip prepared for the animator, in one blob of the clip's allocator.
struct alignas(16) ClipMuscleConstant
{
    static const char* GetTypeString() { return "ClipMuscleConstant"; }
    HumanPose m_DeltaPose;
    xform m_StartX;
    xform m_StopX;
    xform m_LeftFootStartX;
    xform m_RightFootStartX;
    float3 m_AverageSpeed;
    OffsetPtr<Clip> m_Clip;
    float m_StartTime = 0;
    float m_StopTime = 1;
    float m_OrientationOffsetY = 0;
    float m_Level = 0;
    float m_CycleOffset = 0;
    float m_AverageAngularSpeed = 0;
    int32_t m_IndexArray[kHumanBindingCount];
    uint32_t m_ValueArrayCount = 0;
    OffsetPtr<ValueDelta> m_ValueArrayDelta;
    uint32_t m_ValueArrayReferencePoseCount = 0;
    OffsetPtr<float> m_ValueArrayReferencePose;
    bool m_Mirror = false;
    bool m_LoopTime = false;
    bool m_LoopBlend = false;
    bool m_LoopBlendOrientation = false;
    bool m_LoopBlendPositionY = false;
    bool m_LoopBlendPositionXZ = false;
    bool m_StartAtOrigin = true;
    bool m_KeepOriginalOrientation = false;
    bool m_KeepOriginalPositionY = true;
    bool m_KeepOriginalPositionXZ = false;
    bool m_HeightFromFeet = false;

    ClipMuscleConstant()
    {
        for (int32_t& index : m_IndexArray)
            index = -1;
    }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A default constant from the allocator (16-byte aligned); null when it fails.
ClipMuscleConstant* CreateClipMuscleConstant(memory::Allocator& allocator);
// Total curve count: streamed, dense and constant.
uint32_t GetClipCurveCount(const Clip& clip);
uint32_t GetClipCurveCount(const ClipMuscleConstant& constant);
// Whether sampling the constant stays inside its arrays: see the checks in the source.
bool ValidateClipMuscleConstant(const ClipMuscleConstant& constant);
// Stored before the three bindings at 48 to 50 existed: later entries move up by three.
void UpgradeClipIndexArray(ClipMuscleConstant& constant);
} // namespace kinevra
