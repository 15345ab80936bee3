/*
 * Checks how a billboard's local box follows from its width, height and bottom, and that reference
 * counting keeps shared render data alive after its first owner lets go.
 */
#include "Runtime/Cameras/Renderers/BillboardRenderData.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <gtest/gtest.h>

TEST(BillboardRenderData, LocalBoundsStandOnTheBottomAndAreAsDeepAsWide)
{
    struct Case
    {
        float width, height, bottom;
        Vector3f center, extent;
    };
    // The center's height is bottom + height / 2 and the extents are half sizes: height 4 from -1
    // gives center 1 and extent 2. An empty billboard shrinks to a point at its bottom.
    const Case cases[] = {
        {2.0f, 4.0f, -1.0f, Vector3f(0, 1, 0), Vector3f(1, 2, 1)},
        {3.0f, 1.0f, 0.0f, Vector3f(0, 0.5f, 0), Vector3f(1.5f, 0.5f, 1.5f)},
        {0.0f, 0.0f, 2.0f, Vector3f(0, 2, 0), Vector3f(0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        BillboardRenderData data(kMemTempAlloc);
        data.width = c.width;
        data.height = c.height;
        data.bottom = c.bottom;
        const AABB box = BillboardAssetLocalBounds(data);
        EXPECT_EQ(box.m_Center, c.center) << c.width << " x " << c.height << " from " << c.bottom;
        EXPECT_EQ(box.m_Extent, c.extent) << c.width << " x " << c.height << " from " << c.bottom;
    }
}

TEST(BillboardRenderData, AcquiredDataOutlivesTheAssetsReference)
{
    BillboardRenderData* data = PLIMO_NEW(BillboardRenderData, kMemRenderer)(kMemRenderer);
    data->width = 2.0f;
    BillboardRenderData* held = BillboardAssetAcquireData(*data);
    EXPECT_EQ(held, data);
    EXPECT_EQ(data->GetRefCount(), 2);
    // Drops the creating reference, taking the count from 2 to 1.
    data->Release();
    // The node's reference keeps the record; the sanitizer reports a read of freed memory otherwise.
    EXPECT_EQ(held->width, 2.0f);
    EXPECT_EQ(held->GetRefCount(), 1);
    held->Release();
}
