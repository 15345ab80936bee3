/*
 * Registers one allocator for immediate and one for deferred creation, and checks how names are
 * stored and when the allocator pointer appears.
 */
#include "Runtime/Core/Containers/NamedSlotAllocator.h"
#include "Runtime/Core/Containers/VersionedSlotAllocator.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
TEST(NamedSlotAllocator, NamesAreCutAndCreationFollowsTheMode)
{
    // Static because the lazy declaration is written to after its registration call has returned.
    static NamedSlotAllocatorDecl now = {nullptr, kMemUtility, 16, {}, {}};
    static NamedSlotAllocatorDecl lazy = {nullptr, kMemUtility, 16, {}, {}};
    const char* forty = "0123456789012345678901234567890123456789";
    RegisterNamedSlotAllocator(now, forty, nullptr, kNamedSlotAllocatorCreateNow, 0);
    // 31 of the 40 characters stay, and strlen shows the cut name is still terminated.
    EXPECT_EQ(31u, std::strlen(now.name));
    EXPECT_EQ(0, std::strncmp(now.name, forty, 31));
    // A null secondary name is stored as an empty string.
    EXPECT_STREQ("", now.secondaryName);
    EXPECT_NE(nullptr, now.allocator);

    RegisterNamedSlotAllocator(lazy, "Sprite", "SpriteIDGenerator", kNamedSlotAllocatorCreateLazily, 0);
    EXPECT_STREQ("Sprite", lazy.name);
    EXPECT_STREQ("SpriteIDGenerator", lazy.secondaryName);
    EXPECT_EQ(nullptr, lazy.allocator);
    // Deferred creation happens here, so the pointer is null before this call and usable after it.
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    ASSERT_NE(nullptr, lazy.allocator);
    EXPECT_NE(static_cast<uint32_t>(VersionedSlotAllocator::kInvalidHandle), lazy.allocator->AllocateHandle());
}
} // namespace
