#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"

#include <cstddef>
#include <cstdint>

class IParticleSystemModulePropertyBindings;
class ParticleSystem;
class MinMaxCurve;
struct TypeRecord;

// One animatable setting: the CRC-32 of its path, the table that serves it, its value type and its index
// in that table.
struct PropertyBindingEntry
{
    int32_t key;
    IParticleSystemModulePropertyBindings* table;
    const TypeRecord* valueType;
    int32_t index;
};
typedef dynamic_array<PropertyBindingEntry> ParticlePropertyRegistry;

// Keys compare as signed values, so CRCs with the top bit set sort first.
void SortPropertyRegistry(ParticlePropertyRegistry& registry);
const PropertyBindingEntry* FindParticleProperty(const ParticlePropertyRegistry& registry, int32_t key);
int32_t ParticlePropertyKey(const char* path);
// An animated flag is on outside ±0.001; NaN is off.
inline bool ParticlePropertyFlag(float value)
{
    return value < -0.001f || value > 0.001f;
}

// The animation table of one module: its settings by index.
class IParticleSystemModulePropertyBindings
{
public:
    virtual void RegisterBindings(ParticlePropertyRegistry& registry) = 0;
    virtual float GetValue(ParticleSystem& system, int32_t index) = 0;
    virtual void SetValue(ParticleSystem& system, int32_t index, float value) = 0;

protected:
    ~IParticleSystemModulePropertyBindings() = default;
};

// A module table as a list of settings, each a path, a kind and where it lives in a system. Modules'
// tables differ only in the list.
class ParticleModulePropertyTable : public IParticleSystemModulePropertyBindings
{
public:
    enum Kind : uint8_t
    {
        kFlag,
        // A flag set by any value other than 0.
        kFlagNonZero,
        kFloat,
        // A curve's scalar: writing it rebuilds the curve's fast form.
        kCurveScalar,
        kCurveMinScalar,
        // Integers animated as floats: signed truncate toward zero; unsigned ones take 0 for negatives.
        kSigned,
        kUnsigned,
    };
    typedef void* (*Field)(ParticleSystem& system, int arg);
    struct Property
    {
        char path[72];
        Kind kind;
        Field field;
        int arg;
    };

    void RegisterBindings(ParticlePropertyRegistry& registry) override;
    float GetValue(ParticleSystem& system, int32_t index) override;
    void SetValue(ParticleSystem& system, int32_t index, float value) override;
    size_t GetPropertyCount() const { return m_Count; }

protected:
    static constexpr size_t kMaxProperties = 48;
    // Appends a setting; its index is the count before.
    void Add(const char* path, Kind kind, Field field, int arg = 0);
    // path.scalar and path.minScalar of a curve.
    void AddCurve(const char* path, Field curve);
    // path.minColor.r … path.maxColor.a of a gradient.
    void AddGradient(const char* path, Field gradient);
    // The clamp an integer setting needs after it is written (none by default).
    virtual void AfterWrite(ParticleSystem& system, int32_t index);

    ~ParticleModulePropertyTable() = default;

private:
    Property m_Properties[kMaxProperties];
    size_t m_Count = 0;
};
