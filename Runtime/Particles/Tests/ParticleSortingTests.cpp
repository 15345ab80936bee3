/*
 * Checks the order in which particles are drawn when sorted by distance, by age or not at all.
 * Buffers are filled with known depths and ages, and the sorted records are compared by particle
 * index, apart from the padding at the end.
 */
#include "Runtime/Particles/Rendering/ParticleRendererSettings.h"
#include "Runtime/Particles/Rendering/ParticleSorting.h"
#include "Runtime/Particles/System/ParticleBuffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Particles on the z axis at the given depths, with the given ages.
void FillSortBuffer(ParticleBuffer& buffer, const std::vector<float>& z, const std::vector<float>& ages)
{
    // The arrays must be sized before the writes below. A failed ASSERT leaves this helper only,
    // not the calling test.
    ASSERT_TRUE(buffer.Resize(z.size()));
    for (size_t i = 0; i < z.size(); ++i)
    {
        buffer.position.x[i] = 0;
        buffer.position.y[i] = 0;
        buffer.position.z[i] = z[i];
        buffer.agePercent[i] = ages[i];
    }
}

std::vector<uint32_t> Order(const std::vector<ParticleSortRecord>& records, size_t n)
{
    std::vector<uint32_t> order;
    for (size_t i = 0; i < n; ++i)
        order.push_back(records[i].index);
    return order;
}
} // namespace

TEST(ParticleSorting, KeysOrderAndPadding)
{
    ParticleBuffer buffer;
    // The camera at z = 10 looks down -z: view z = p.z - 10, twice as long a row normalises away.
    FillSortBuffer(buffer, {0, 5, 20, -30, 9}, {50, 10, 99, 100, 0});
    Matrix4x4f view;
    view.SetIdentity();
    // Row 2 gives 2z - 20; divided by its length 2 that is z - 10, so z = -30 has depth -40.
    view.Get(2, 2) = 2;
    view.Get(2, 3) = -20;
    // Five particles come back as eight records, so the array needs room for the padding too.
    std::vector<ParticleSortRecord> out(8);

    size_t n = SortParticlesForDrawing(out.data(), buffer, kParticleSortByDistance, view);
    EXPECT_EQ(n, 8u);
    EXPECT_EQ(Order(out, 5), (std::vector<uint32_t>{3, 0, 1, 4, 2}))
        << "farthest first, behind the camera last";
    EXPECT_EQ(out[0].key, -40.0f);
    // Particle 2 has view z 10, behind the camera, and its key is held just below zero, so it
    // sorts after particle 4 at -1.
    EXPECT_EQ(out[4].key, -1.1920929e-7f);
    for (size_t i = 5; i < 8; ++i)
        EXPECT_EQ(out[i].index, 2u) << "padding repeats the last entry";

    n = SortParticlesForDrawing(out.data(), buffer, kParticleSortOldestInFront, view);
    EXPECT_EQ(Order(out, 5), (std::vector<uint32_t>{4, 1, 0, 2, 3}));
    EXPECT_EQ(out[4].key, 0.0f);
    n = SortParticlesForDrawing(out.data(), buffer, kParticleSortYoungestInFront, view);
    EXPECT_EQ(Order(out, 5), (std::vector<uint32_t>{3, 2, 0, 1, 4}));
    EXPECT_EQ(SortParticlesForDrawing(out.data(), buffer, kParticleSortNone, view), 0u);

    ParticleBuffer four;
    FillSortBuffer(four, {1, 2, 3, 4}, {1, 2, 3, 4});
    EXPECT_EQ(SortParticlesForDrawing(out.data(), four, kParticleSortYoungestInFront, view), 4u);
}
