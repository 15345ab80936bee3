/*
 * Lets particle module properties be read and written as floats through a hashed path. A module
 * fills its table with Add, AddCurve and AddGradient, then RegisterBindings puts one entry per
 * property into a registry, which has to be sorted before FindParticleProperty can search it. An
 * entry carries the table and the property's index there, the two things a later GetValue or
 * SetValue needs besides the system. The field function finds the actual memory on each access,
 * and the kind says how to read it.
 */
#include "Runtime/Particles/Bindings/ParticleModulePropertyBindings.h"

#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Particles/Curves/MinMaxCurve.h"
#include "Runtime/Particles/Curves/MinMaxGradient.h"
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int32_t kBoolValueType = 100001;
constexpr int32_t kFloatValueType = 100002;

float& ChannelOf(ColorRGBA& color, int channel)
{
    return channel == 0 ? color.r : channel == 1 ? color.g : channel == 2 ? color.b : color.a;
}
} // namespace

void SortPropertyRegistry(ParticlePropertyRegistry& registry)
{
    std::sort(registry.begin(), registry.end(),
              [](const PropertyBindingEntry& a, const PropertyBindingEntry& b) { return a.key < b.key; });
}

// Needs a registry sorted by key. The result points into the registry, so it must not be kept
// while entries are added or sorted; null means the key is absent, and of equal keys the first one
// is returned.
const PropertyBindingEntry* FindParticleProperty(const ParticlePropertyRegistry& registry, int32_t key)
{
    const PropertyBindingEntry* at = std::lower_bound(
        registry.begin(), registry.end(), key, [](const PropertyBindingEntry& e, int32_t k) { return e.key < k; });
    return at != registry.end() && at->key == key ? at : nullptr;
}

int32_t ParticlePropertyKey(const char* path)
{
    return int32_t(ComputeCRC32(path, std::strlen(path)));
}

void ParticleModulePropertyTable::Add(const char* path, Kind kind, Field field, int arg)
{
    if (m_Count >= kMaxProperties)
        return;
    Property& p = m_Properties[m_Count++];
    std::snprintf(p.path, sizeof p.path, "%s", path);
    p.kind = kind;
    p.field = field;
    p.arg = arg;
}

void ParticleModulePropertyTable::AddCurve(const char* path, Field curve)
{
    char name[72];
    std::snprintf(name, sizeof name, "%s.scalar", path);
    Add(name, kCurveScalar, curve);
    std::snprintf(name, sizeof name, "%s.minScalar", path);
    Add(name, kCurveMinScalar, curve);
}

void ParticleModulePropertyTable::AddGradient(const char* path, Field gradient)
{
    static const char* const kChannels = "rgba";
    char name[72];
    // Gives eight entries, the four of minColor first; maxColor.b becomes 0x100 | (1 * 4 + 2) =
    // 0x106.
    for (int which = 0; which < 2; ++which)
        for (int channel = 0; channel < 4; ++channel)
        {
            std::snprintf(name, sizeof name, "%s.%s.%c", path, which == 0 ? "minColor" : "maxColor",
                          kChannels[channel]);
            // The channel's float is found through the gradient: arg = colour * 4 + channel.
            Add(name, kFloat, gradient, 0x100 | (which * 4 + channel));
        }
}

void ParticleModulePropertyTable::AfterWrite(ParticleSystem&, int32_t) {}

// The entries keep a pointer to this table, so it must outlive their use. Integer properties are
// given the float type too.
void ParticleModulePropertyTable::RegisterBindings(ParticlePropertyRegistry& registry)
{
    const TypeRecord* boolType = GetTypeRegistry().FindTypeByClassID(kBoolValueType);
    const TypeRecord* floatType = GetTypeRegistry().FindTypeByClassID(kFloatValueType);
    for (size_t i = 0; i < m_Count; ++i)
        registry.push_back(PropertyBindingEntry{ParticlePropertyKey(m_Properties[i].path), this,
                                                m_Properties[i].kind == kFlag || m_Properties[i].kind == kFlagNonZero
                                                    ? boolType
                                                    : floatType,
                                                int32_t(i)});
}

namespace
{
float* FloatOf(const ParticleModulePropertyTable::Property& p, ParticleSystem& system)
{
    void* field = p.field(system, p.arg);
    // Bit 0x100 marks a gradient channel: 0x106 leaves 6, so 6 / 4 = 1 picks maxColor and 6 % 4 =
    // 2 picks b. A plain float's own arg must therefore keep that bit clear.
    if (p.arg & 0x100)
    {
        MinMaxGradient& gradient = *static_cast<MinMaxGradient*>(field);
        const int which = (p.arg & 0xFF) / 4;
        return &ChannelOf(which == 0 ? gradient.minColor : gradient.maxColor, (p.arg & 0xFF) % 4);
    }
    return static_cast<float*>(field);
}
} // namespace

float ParticleModulePropertyTable::GetValue(ParticleSystem& system, int32_t index)
{
    if (index < 0 || size_t(index) >= m_Count)
        return 0.0f;
    const Property& p = m_Properties[index];
    switch (p.kind)
    {
    case kFlag:
    case kFlagNonZero:
        return *static_cast<bool*>(p.field(system, p.arg)) ? 1.0f : 0.0f;
    case kCurveScalar:
        return static_cast<MinMaxCurve*>(p.field(system, p.arg))->GetScalar();
    case kCurveMinScalar:
        return static_cast<MinMaxCurve*>(p.field(system, p.arg))->GetMinScalar();
    // A float holds every whole number exactly only up to 16777216, so 16777217 reads back as
    // 16777216.
    case kSigned:
        return float(*static_cast<int32_t*>(p.field(system, p.arg)));
    case kUnsigned:
        return float(*static_cast<uint32_t*>(p.field(system, p.arg)));
    case kFloat:
        break;
    }
    return *FloatOf(p, system);
}

void ParticleModulePropertyTable::SetValue(ParticleSystem& system, int32_t index, float value)
{
    if (index < 0 || size_t(index) >= m_Count)
        return;
    // No step job may read the module while it changes.
    ParticleSystem::SyncJobs(system, true);
    const Property& p = m_Properties[index];
    void* field = p.field(system, p.arg);
    switch (p.kind)
    {
    case kFlag:
        *static_cast<bool*>(field) = ParticlePropertyFlag(value);
        break;
    // Anything but zero sets the flag, 0.25 and NaN included.
    case kFlagNonZero:
        *static_cast<bool*>(field) = value != 0.0f;
        break;
    case kCurveScalar:
        static_cast<MinMaxCurve*>(field)->SetScalar(value);
        break;
    case kCurveMinScalar:
        static_cast<MinMaxCurve*>(field)->SetMinScalar(value);
        break;
    // 2147483520 is the largest float below 2^31; the int32_t maximum itself would round up to
    // 2^31 and overflow. Truncation makes -2.7 into -2.
    case kSigned:
        // Out-of-range floats (and NaN) saturate instead of being undefined.
        *static_cast<int32_t*>(field) =
            std::isnan(value) ? 0 : int32_t(std::clamp(std::trunc(value), -2147483648.0f, 2147483520.0f));
        break;
    // The negated test sends NaN to 0 along with zero and negatives; 4294967040 is the largest
    // float below 2^32.
    case kUnsigned:
        *static_cast<uint32_t*>(field) =
            !(value > 0.0f) ? 0u : uint32_t(std::min(std::trunc(value), 4294967040.0f));
        break;
    case kFloat:
        *FloatOf(p, system) = value;
        break;
    }
    AfterWrite(system, index);
}
