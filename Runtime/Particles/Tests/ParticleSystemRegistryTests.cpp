/*
 * Checks the list of particle systems and the random generator kept with it. Every system stores
 * its own index in the list, or -1 when it is unlisted; Add and Remove update the list and that
 * index together, which is what lets a repeated call change nothing. Removal fills the hole with
 * the last entry, so the order of the list is not kept.
 */
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/Particles/System/ParticleSystemRegistry.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ParticleSystemRegistry, TheGeneratorIsSeededFromTheSecond)
{
    const ParticleSystemRegistry one(kMemParticles, 1), again(kMemParticles, 1), later(kMemParticles, 2);
    EXPECT_EQ(one.random.x, 1u);
    // From seed 1 each word is the one before it times 1812433253 plus 1, modulo 2^32.
    EXPECT_EQ(one.random.y, 1812433254u);
    EXPECT_EQ(one.random.z, 1900727103u);
    EXPECT_EQ(one.random.w, 3690981084u);
    EXPECT_EQ(std::vector<uint32_t>({one.random.x, one.random.y, one.random.z, one.random.w}),
              std::vector<uint32_t>({again.random.x, again.random.y, again.random.z, again.random.w}));
    EXPECT_NE(one.random.w, later.random.w);
    EXPECT_EQ(one.deltaTime, 1.0f);
    EXPECT_EQ(one.systems.capacity(), 32u);
    EXPECT_EQ(one.gpuFenceA, 0u);
    EXPECT_TRUE(one.jobFenceA.IsEmpty() && one.jobFenceB.IsEmpty());
}

TEST(ParticleSystemRegistry, ListsGrowAndRemovalMovesTheLastEntryIntoTheHole)
{
    std::vector<ParticleSystem*> systems;
    // 33 is one more than the starting capacity of 32, so the last Add doubles it to 64.
    for (int i = 0; i < 33; ++i)
        systems.push_back(static_cast<ParticleSystem*>(
            Object::CreateObjectOfType(ParticleSystem::GetClassTypeRecord(), 0, kMemBaseObject)));
    {
        // The inner scope ends the registry while the systems still exist, as its destructor sets
        // their indices to -1.
        ParticleSystemRegistry registry(kMemParticles, 0);
        for (ParticleSystem* system : systems)
            registry.Add(*system);
        registry.Add(*systems[3]);
        ASSERT_EQ(registry.systems.size(), 33u) << "a listed system is not listed twice";
        EXPECT_EQ(registry.systems.capacity(), 64u);
        EXPECT_EQ(systems[32]->GetRegistryIndex(), 32);

        registry.Remove(*systems[1]);
        EXPECT_EQ(systems[1]->GetRegistryIndex(), -1);
        EXPECT_EQ(registry.systems[1], systems[32]);
        EXPECT_EQ(systems[32]->GetRegistryIndex(), 1);
        registry.Remove(*systems[1]);
        EXPECT_EQ(registry.systems.size(), 32u) << "removing an unlisted system changes nothing";
        registry.Remove(*systems[31]);
        EXPECT_EQ(registry.systems.size(), 31u);
        EXPECT_EQ(registry.systems.back(), systems[30]);
    }
    EXPECT_EQ(systems[0]->GetRegistryIndex(), -1) << "the registry's end unlists every system";
    for (ParticleSystem* system : systems)
        Object::DestroyAndFree(system);
}
