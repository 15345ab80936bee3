/*
 * Calls SetShadersMainThread with null arguments on two devices: the null device must log nothing,
 * while one built on the threadable base must log exactly one error, which points to
 * GraphicsHelper instead. A minimal concrete class supplies the overrides needed to create the
 * threadable device.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/FileSystem/Tests/FileSystemTestSupport.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"

#include <gtest/gtest.h>

namespace
{
// The least threadable device: the null operations under the threadable base.
class NullThreadableDevice final : public NullDeviceOperations<GfxThreadableDevice>
{
public:
    NullThreadableDevice() : NullDeviceOperations<GfxThreadableDevice>(kMemGfxDevice) {}
    ~NullThreadableDevice() override
    {
        // Released in the most derived destructor, because virtual calls made later, from a base
        // destructor, would no longer reach this class.
        ReleaseDeviceResources();
        ReleaseDynamicVBO();
    }

    void SetShadersThreadable(const GpuProgram* const*, const GpuProgramParameters* const*,
                              const uint8_t* const*) override
    {
    }
    bool Init(int) override { return true; }
};
} // namespace

TEST(GfxThreadableDevice, SetShadersMainThreadIsRefusedWithOneError)
{
    NullThreadableDevice threadable;
    NullGfxDevice null;
    fstest::ConsoleCapture quiet;
    LogCapture log;
    null.SetShadersMainThread(nullptr, nullptr, nullptr);
    // One log serves both calls, so it must still be empty here for the single entry below to
    // belong to the threadable device.
    EXPECT_TRUE(log.Entries().empty());

    GfxDevice& device = threadable;
    device.SetShadersMainThread(nullptr, nullptr, nullptr);
    const std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead",
              entries[0].message);
    EXPECT_EQ(kLogTypeError, entries[0].logType);
    EXPECT_EQ(kLogModeError, entries[0].mode & kLogModeError);
}
