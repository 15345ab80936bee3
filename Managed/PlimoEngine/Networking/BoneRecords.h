#pragma once

#include "Managed/PlimoEngine/Math/QuaternionAndMatrix.h"
#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// The bone records of avatar descriptions, which reach the engine's animation module only in native form:
// each name a fresh UTF-8 copy that the clean-up frees, every number copied unchanged.

namespace PlimoEngine
{
// A bone's muscle limits; crosses unchanged.
struct HumanLimit
{
    PLIMO_VALUE_TYPE(HumanLimit)
public:
    Vector3 m_Min;
    Vector3 m_Max;
    Vector3 m_Center;
    float m_AxisLength;
    int32_t m_UseDefaultValues;
};

struct HumanBone
{
    PLIMO_VALUE_TYPE(HumanBone)
public:
    struct Native
    {
        char* boneName;
        char* humanName;
        HumanLimit limit;
    };

    brenic::Ref<System::String> get_boneName() const { return m_BoneName; }
    void set_boneName(brenic::Ref<System::String> value) { m_BoneName = value; }
    brenic::Ref<System::String> get_humanName() const { return m_HumanName; }
    void set_humanName(brenic::Ref<System::String> value) { m_HumanName = value; }

    Native ToNative() const;
    static void CleanupNative(Native& native);

    brenic::Ref<System::String> m_BoneName;
    brenic::Ref<System::String> m_HumanName;
    HumanLimit limit;
};

struct SkeletonBone
{
    PLIMO_VALUE_TYPE(SkeletonBone)
public:
    struct Native
    {
        char* name;
        char* parentName;
        float position[3];
        float rotation[4];
        float scale[3];
    };

    // No field behind it: always 0, and writes are dropped.
    int32_t get_transformModified() const { return 0; }
    void set_transformModified(int32_t) {}

    Native ToNative() const;
    static void CleanupNative(Native& native);

    brenic::Ref<System::String> name;
    brenic::Ref<System::String> parentName;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
};
} // namespace PlimoEngine
