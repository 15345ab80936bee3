#include "Runtime/RenderLoops/Deferred/DeferredReflections.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// The deferred reflections' probe order and how each probe box is drawn.
namespace
{
DeferredReflectionProbe Probe(int32_t importance, const Vector3f& centre, const Vector3f& extent,
                              float blendDistance = 0.0f)
{
    DeferredReflectionProbe probe;
    probe.importance = importance;
    probe.centre = centre;
    probe.extent = extent;
    probe.blendDistance = blendDistance;
    return probe;
}
} // namespace

// Less important boxes first; of equal importance the larger first, so that the smaller blends over it.
TEST(DeferredReflections, ProbesAreDrawnLessImportantAndLargerFirst)
{
    const DeferredReflectionProbe small = Probe(1, Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const DeferredReflectionProbe large = Probe(1, Vector3f(0, 0, 0), Vector3f(5, 5, 5));
    const DeferredReflectionProbe important = Probe(3, Vector3f(0, 0, 0), Vector3f(9, 9, 9));
    const DeferredReflectionProbe unimportant = Probe(0, Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    std::vector<const DeferredReflectionProbe*> order = {&important, &small, &unimportant, &large};
    std::stable_sort(order.begin(), order.end(), &CompareReflectionProbes);
    const std::vector<const DeferredReflectionProbe*> expected = {&unimportant, &large, &small, &important};
    EXPECT_EQ(order, expected);
    // A missing probe is importance 1 with no extent: after every box of importance 1, before importance 3.
    EXPECT_TRUE(CompareReflectionProbes(&small, nullptr));
    EXPECT_FALSE(CompareReflectionProbes(nullptr, &small));
    EXPECT_TRUE(CompareReflectionProbes(nullptr, &important));
}

// The camera sits at the origin looking down +z with its planes at 0.3 and 100.
TEST(DeferredReflections, EachBoxIsDrawnByWhereItLiesAgainstTheClipPlanes)
{
    struct Case
    {
        const char* name;
        DeferredReflectionProbe probe;
        bool coversNear, coversFar, asQuad, stencilMarking;
    };
    const Case cases[] = {
        {"holds the camera and reaches past the far plane", Probe(1, Vector3f(0, 0, 50), Vector3f(10, 10, 60)), true,
         true, true, false},
        {"wholly between the planes", Probe(1, Vector3f(0, 0, 20), Vector3f(1, 1, 1)), false, false, false, true},
        {"holds the near plane only", Probe(1, Vector3f(0, 0, 1), Vector3f(2, 2, 2)), true, false, false, false},
        {"reaches past the far plane only", Probe(1, Vector3f(0, 0, 99), Vector3f(2, 2, 2)), false, true, false,
         false},
        // The blend distance grows the box: 1 + 1 reaches back over the near plane from z = 2.
        {"grown over the near plane", Probe(1, Vector3f(0, 0, 2), Vector3f(1, 1, 1), 1.0f), true, false, false,
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const DeferredReflectionPlan plan =
            PlanDeferredReflectionProbe(c.probe, Vector3f(0, 0, 0), Vector3f(0, 0, 1), 0.3f, 100.0f);
        EXPECT_EQ(plan.coversNear, c.coversNear);
        EXPECT_EQ(plan.coversFar, c.coversFar);
        EXPECT_EQ(plan.asQuad, c.asQuad);
        EXPECT_EQ(plan.stencilMarking, c.stencilMarking);
    }
}

// The unit cube mesh is scaled to the box grown by the blend distance and moved to its centre.
TEST(DeferredReflections, TheCubeMatrixSpansTheGrownBox)
{
    const DeferredReflectionProbe probe = Probe(1, Vector3f(3, 4, 5), Vector3f(1, 2, 3), 0.5f);
    const Matrix4x4f m = PlanDeferredReflectionProbe(probe, Vector3f(0, 0, 0), Vector3f(0, 0, 1), 0.3f, 100.0f)
                             .cubeMatrix;
    const Vector3f corner = m.MultiplyPoint3(Vector3f(0.5f, 0.5f, 0.5f));
    EXPECT_FLOAT_EQ(corner.x, 3 + 1.5f);
    EXPECT_FLOAT_EQ(corner.y, 4 + 2.5f);
    EXPECT_FLOAT_EQ(corner.z, 5 + 3.5f);
    const Vector3f other = m.MultiplyPoint3(Vector3f(-0.5f, -0.5f, -0.5f));
    EXPECT_FLOAT_EQ(other.x, 3 - 1.5f);
}
