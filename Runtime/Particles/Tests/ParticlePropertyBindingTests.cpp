/*
 * Drives particle system settings by text path and checks what ends up in the live modules.
 * MatchAttribute turns a path into a key, ResolveTarget turns that into a bound index, and
 * ReadValue and WriteValue use the index on the system. The fixture wraps these steps in Get and
 * Set, and tests that touch a system make their own fixture, so no setting carries over. Two tests
 * also use the per-module tables directly, whose lengths add up to the registry's.
 */
#include "Runtime/Particles/Bindings/ParticleSystemPropertyBinding.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <set>

namespace
{
// Works out the expected key with zlib itself, apart from the binding's own hashing. The CRC
// starts from 0 and strlen leaves out the terminating null, so only the characters of the path
// count.
uint32_t ZlibKey(const char* path)
{
    return uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(path), uInt(std::strlen(path))));
}

// A bare system and the binding, with a curve bound by path.
struct BindingFixture
{
    BindingFixture()
    {
        system = static_cast<ParticleSystem*>(
            Object::CreateObjectOfType(ParticleSystem::GetClassTypeRecord(), 0, kMemBaseObject));
    }
    // The fixture owns the system it created, so it must not be copied: a second destructor would
    // destroy the same object again.
    ~BindingFixture() { Object::DestroyAndFree(system); }
    // ResolveTarget needs the GenericBinding that MatchAttribute fills, so the order is fixed. The
    // checks are EXPECT because gtest's ASSERT macros return without a value and don't compile in
    // a function with a result; a bad path is reported and the curve is returned all the same.
    BoundCurve Bind(const char* path)
    {
        GenericBinding generic;
        EXPECT_TRUE(binding.MatchAttribute(core::string(path), false, generic)) << path;
        BoundCurve bound;
        bound.targetObject = system;
        EXPECT_NE(binding.ResolveTarget(system, generic, bound.boundIndex), nullptr) << path;
        return bound;
    }
    void Set(const char* path, float value) { binding.WriteValue(Bind(path), value); }
    float Get(const char* path) { return binding.ReadValue(Bind(path)); }

    ParticleSystemPropertyBinding binding;
    ParticleSystem* system;
};
} // namespace

TEST(ParticlePropertyBinding, NamesResolveByTheirCrcAndUnknownOnesKeepTheirKey)
{
    BindingFixture f;
    GenericBinding looping;
    ASSERT_TRUE(f.binding.MatchAttribute(core::string("looping"), false, looping));
    // A literal, not ZlibKey, so the test also fails if the key scheme and the helper change
    // together.
    EXPECT_EQ(looping.attribute, 0x372B461Du);
    EXPECT_EQ(f.binding.ResolveValueType(f.system, looping), GetTypeRegistry().FindTypeByClassID(100001));

    GenericBinding unknown;
    EXPECT_FALSE(f.binding.MatchAttribute(core::string("InitialModule.noSuchSetting"), false, unknown));
    EXPECT_EQ(unknown.attribute, ZlibKey("InitialModule.noSuchSetting"));
    EXPECT_EQ(f.binding.ResolveValueType(f.system, unknown), nullptr);

    // A bound attribute the index does not hold reads nothing and writes nothing.
    BoundCurve stray;
    stray.targetObject = f.system;
    stray.boundIndex = unknown.attribute;
    EXPECT_EQ(f.binding.ReadValue(stray), 0.0f);
    f.binding.WriteValue(stray, 3.0f);

    // Only the reference flag differs from the binding that resolved above, so the null type can
    // come from nothing else.
    GenericBinding reference = looping;
    reference.isPPtrCurve = 1;
    EXPECT_EQ(f.binding.ResolveValueType(f.system, reference), nullptr) << "object references are refused";
    EXPECT_EQ(f.binding.ReadReference(stray), 0);
    EXPECT_TRUE(f.binding.BoundPropertyPath().empty());
}

TEST(ParticlePropertyBinding, TheIndexIsSortedAsSignedKeysEachTheZlibCrcOfADistinctPath)
{
    BindingFixture f;
    const ParticlePropertyRegistry& registry = f.binding.GetRegistry();
    ASSERT_FALSE(registry.empty());
    std::set<int32_t> keys;
    for (size_t i = 0; i < registry.size(); ++i)
    {
        keys.insert(registry[i].key);
        if (i > 0)
            EXPECT_LT(registry[i - 1].key, registry[i].key);
    }
    EXPECT_EQ(keys.size(), registry.size()) << "no two paths share a key";
    EXPECT_LT(registry.front().key, 0) << "keys with the top bit set come first";
    for (const char* path : {"looping", "simulationSpeed", "startDelay", "InitialModule.startColor.maxColor.a",
                             "EmissionModule.m_Bursts.Array.data[7].repeatInterval", "SizeModule.enabled",
                             "SizeBySpeedModule.range.y", "VelocityModule.z.minScalar"})
    {
        // The unsigned CRC has to be cast to the signed type the index is sorted by: values from
        // 0x80000000 up turn negative and come before 0x372B461D, the key of looping.
        const PropertyBindingEntry* entry = FindParticleProperty(registry, int32_t(ZlibKey(path)));
        ASSERT_NE(entry, nullptr) << path;
        EXPECT_EQ(uint32_t(entry->key), ZlibKey(path));
    }
}

TEST(ParticlePropertyBinding, WritesFollowEachSettingsKind)
{
    BindingFixture f;
    ParticleSystemModules& modules = f.system->GetModules();
    // Flags are on outside ±0.001; NaN is off.
    const struct
    {
        float value;
        bool on;
    } flags[] = {{0.0005f, false}, {-0.002f, true}, {0.0011f, true}, {std::nanf(""), false}, {1.0f, true}};
    for (const auto& c : flags)
    {
        f.Set("SizeModule.enabled", c.value);
        EXPECT_EQ(modules.size.enabled, c.on) << c.value;
        // Reading gives back the stored flag, not the number written: after -0.002 it returns 1.
        EXPECT_EQ(f.Get("SizeModule.enabled"), c.on ? 1.0f : 0.0f);
    }
    f.Set("looping", 0.0f);
    EXPECT_FALSE(f.system->GetSettings().looping);

    // Floats and scalars are stored as given, without the load-time clamps.
    f.Set("InitialModule.startLifetime.scalar", -7.5f);
    EXPECT_EQ(modules.initial.startLifetime.GetScalar(), -7.5f);
    f.Set("VelocityModule.y.minScalar", 2.25f);
    EXPECT_EQ(modules.velocity.y.GetMinScalar(), 2.25f);
    f.Set("InitialModule.startColor.minColor.g", 0.25f);
    EXPECT_EQ(modules.initial.startColor.minColor.g, 0.25f);
    EXPECT_EQ(f.Get("InitialModule.startColor.minColor.g"), 0.25f);
    f.Set("SizeBySpeedModule.range.x", 4.0f);
    EXPECT_EQ(modules.sizeBySpeed.range.x, 4.0f);

    // Counts truncate; unsigned ones take 0 below zero; the burst count stays within the eight entries.
    f.Set("EmissionModule.m_Bursts.Array.data[2].minCount", 3.7f);
    EXPECT_EQ(modules.emission.m_Bursts[2].minCount, 3u);
    f.Set("EmissionModule.m_Bursts.Array.data[2].cycleCount", -5.0f);
    // Negative values need handling before the conversion, since casting -5.0f to an unsigned
    // integer is undefined in C++.
    EXPECT_EQ(modules.emission.m_Bursts[2].cycleCount, 0u);
    // The clamp has to act on the float: 1e12 does not fit an int32_t, so casting it first would
    // be undefined. 5.9 lies inside the range and just loses its fraction.
    for (const auto& c : {std::pair<float, int32_t>{12.0f, 8}, {-3.0f, 0}, {5.9f, 5}, {1e12f, 8}})
    {
        f.Set("EmissionModule.m_BurstCount", c.first);
        EXPECT_EQ(modules.emission.m_BurstCount, c.second) << c.first;
    }
}

TEST(ParticlePropertyBinding, IndicesOutsideATableNeitherReadNorWrite)
{
    BindingFixture f;
    // Using the table without the binding lets a raw index reach it. It has nine entries, so 8 is
    // the last valid index, here range.y, and 9 and -1 lie just outside.
    SizeBySpeedModulePropertyBindings table;
    f.system->GetModules().sizeBySpeed.range.y = 6.0f;
    EXPECT_EQ(table.GetValue(*f.system, 8), 6.0f);
    EXPECT_EQ(table.GetValue(*f.system, 9), 0.0f);
    EXPECT_EQ(table.GetValue(*f.system, -1), 0.0f);
    table.SetValue(*f.system, 9, 1.0f);
    EXPECT_EQ(f.system->GetModules().sizeBySpeed.range.y, 6.0f);
}

// Each table holds its module's whole list: a lost or doubled entry shows in its length. The shape,
// trail, trigger and UV modules have no table yet.
TEST(ParticlePropertyBinding, EveryTableHoldsItsModulesSettings)
{
    // The counts are written out by hand and must change along with a module's table. They add up
    // to 238.
    const struct
    {
        const char* module;
        size_t count;
        size_t actual;
    } tables[] = {
        {"ClampVelocity", 10, ClampVelocityModulePropertyBindings().GetPropertyCount()},
        {"Collision", 12, CollisionModulePropertyBindings().GetPropertyCount()},
        {"ColorBySpeed", 11, ColorBySpeedModulePropertyBindings().GetPropertyCount()},
        {"Color", 9, ColorModulePropertyBindings().GetPropertyCount()},
        {"CustomData", 33, CustomDataModulePropertyBindings().GetPropertyCount()},
        {"ExternalForces", 2, ExternalForcesModulePropertyBindings().GetPropertyCount()},
        {"Emission", 46, EmissionModulePropertyBindings().GetPropertyCount()},
        {"Force", 8, ForceModulePropertyBindings().GetPropertyCount()},
        {"InheritVelocity", 3, InheritVelocityModulePropertyBindings().GetPropertyCount()},
        {"Initial", 30, InitialModulePropertyBindings().GetPropertyCount()},
        {"Lights", 10, LightsModulePropertyBindings().GetPropertyCount()},
        {"Noise", 25, NoiseModulePropertyBindings().GetPropertyCount()},
        {"RotationBySpeed", 9, RotationBySpeedModulePropertyBindings().GetPropertyCount()},
        {"Rotation", 7, RotationModulePropertyBindings().GetPropertyCount()},
        {"SizeBySpeed", 9, SizeBySpeedModulePropertyBindings().GetPropertyCount()},
        {"Size", 7, SizeModulePropertyBindings().GetPropertyCount()},
        {"Velocity", 7, VelocityModulePropertyBindings().GetPropertyCount()},
    };
    size_t total = 0;
    for (const auto& t : tables)
    {
        EXPECT_EQ(t.actual, t.count) << t.module;
        total += t.actual;
    }
    BindingFixture f;
    // Comparing with the sum catches a table that the registry leaves out or takes in twice, which
    // the per-table counts cannot show.
    EXPECT_EQ(f.binding.GetRegistry().size(), total);
}

TEST(ParticlePropertyBinding, NoiseDampingIsSetByAnyValueOtherThanZero)
{
    BindingFixture f;
    bool& damping = f.system->GetModules().noise.damping;
    // -0.0f compares equal to zero, so it clears the flag just as 0.0f does.
    for (const auto& c : {std::pair<float, bool>{0.0005f, true}, {0.0f, false}, {-0.0f, false}, {-2.0f, true}})
    {
        f.Set("NoiseModule.damping", c.first);
        EXPECT_EQ(damping, c.second) << c.first;
    }
    f.Set("NoiseModule.enabled", 0.0005f);
    EXPECT_FALSE(f.system->GetModules().noise.enabled) << "the other flags keep the ±0.001 rule";
    f.Set("CustomDataModule.vector1_3.minScalar", 0.5f);
    // The two digits in the path are the two subscripts; as 1 and 3 differ, swapping them would
    // land on another element.
    EXPECT_EQ(f.system->GetModules().customData.vector[1][3].GetMinScalar(), 0.5f);
    f.Set("CustomDataModule.color1.maxColor.a", 0.75f);
    EXPECT_EQ(f.system->GetModules().customData.color[1].maxColor.a, 0.75f);
}
