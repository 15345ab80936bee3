#pragma once

#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Meshes/Compression/PackedBitVector.h"

// A rotation curve with the transform path below the animated root that it drives.
struct QuaternionCurve
{
    DECLARE_SERIALIZE_TYPE("QuaternionCurve")
    // Keyframe count, three settings and the path length.
    static constexpr uint64_t kMinStreamedSize = 20;

    explicit QuaternionCurve(MemLabelIdentifier label = kMemAnimation) : curve(label), path(label) {}

    AnimationCurveQuat curve;
    core::string path;
    // The legacy binding's hash of the path; 0 until bound, never stored.
    uint32_t hash = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(curve);
        TRANSFER(path);
    }
};

// The stored form of a rotation curve: key times in hundredths of a second as differences, rotations in 32
// bits each, slopes in 6 bits each. Times below zero come back shifted to start at zero.
struct CompressedAnimationCurve
{
    DECLARE_SERIALIZE_TYPE("CompressedAnimationCurve")
    static constexpr uint64_t kMinStreamedSize = 52;

    explicit CompressedAnimationCurve(MemLabelIdentifier label = kMemAnimation);

    void CompressQuaternionCurve(const QuaternionCurve& source);
    // Rebuilds the keys, wrap modes and path; the rotation order stays as the curve had it. A record whose
    // streams cannot hold their counts is reported as "Corrupt compressed animation curve" and leaves the
    // curve as it was; false then.
    bool DecompressQuaternionCurve(QuaternionCurve& destination) const;

    core::string m_Path;
    PackedBitVectorInt m_Times;
    PackedBitVectorQuat m_Values;
    PackedBitVectorFloat m_Slopes;
    int32_t m_PreInfinity = 0;
    int32_t m_PostInfinity = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Path);
        TRANSFER(m_Times);
        TRANSFER(m_Values);
        TRANSFER(m_Slopes);
        TRANSFER(m_PreInfinity);
        TRANSFER(m_PostInfinity);
    }
};

template <>
struct MightContainObjectReference<CompressedAnimationCurve>
{
    static constexpr bool value = false;
};
