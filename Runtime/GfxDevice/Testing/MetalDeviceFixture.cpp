/*
 * Runs each test against a Metal device made on first use and checks at the end that no layer
 * object outlives it. SetUp records the live-object count and the global state, and opens an
 * autorelease pool around the test body. TearDown unwinds this in a fixed order and compares the
 * count last. Two helpers build program blobs and search command logs.
 */
#include "Runtime/GfxDevice/Testing/MetalDeviceFixture.h"

#include "Platform/Metal/MetalRuntime.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/PlatformServices/GraphicsPlatformServices.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/metal/MetalFrames.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"

#include <cstring>

void MetalDeviceTest::SetUp()
{
    m_LiveAtStart = mtl::Object::LiveObjectCount();
    m_SavedCaps = std::make_unique<GraphicsCaps>(GetGraphicsCaps());
    settings.clock = mtl::kGpuClockManual;
    // The device's own stand-in display serves, whatever an earlier case installed.
    SetGfxDevicePlatformHooksMetal(nullptr);
    if (!TextureIdMap::IsCreated())
    {
        TextureIdMap::Create();
        m_CreatedTextureMap = true;
    }
    ResetMetalFrames(0, -1);
    mtl::AutoreleasePoolPush();
}

GfxDeviceMetal& MetalDeviceTest::Device()
{
    if (m_Device == nullptr)
    {
        mtl::SetSystemDeviceSettings(&settings);
        m_Device = static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
        SetRealGfxDevice(m_Device);
    }
    return *m_Device;
}

void MetalDeviceTest::DestroyDevice()
{
    if (m_Device == nullptr)
        return;
    // The global pointer is cleared first, so that it does not refer to a device being deleted.
    SetRealGfxDevice(nullptr);
    PLIMO_DELETE(m_Device, kMemGfxDevice);
    m_Device = nullptr;
}

void MetalDeviceTest::TearDown()
{
    // Popping the pool releases the body's autoreleased objects while the device still exists.
    // Both must be gone before the count below, or they would show up as leaks.
    mtl::AutoreleasePoolPop();
    DestroyDevice();
    const mtl::DeviceSettings defaults;
    mtl::SetSystemDeviceSettings(&defaults);
    mtl::ResetRuntimeSettings();
    if (m_CreatedTextureMap)
        TextureIdMap::Destroy();
    CleanupMetalTextureEntries();
    GetGraphicsCaps() = *m_SavedCaps;
    EXPECT_EQ(m_LiveAtStart, mtl::Object::LiveObjectCount()) << "layer objects left unreleased";
}

std::vector<uint8_t> MetalProgramBlob(const char* entry, const char* source)
{
    std::vector<uint8_t> blob(4);
    blob.insert(blob.end(), entry, entry + std::strlen(entry) + 1);
    const uint32_t offset = static_cast<uint32_t>(blob.size());
    // The offset is known only once the name and its terminating zero are in: for "vs" it is 4 + 2
    // + 1 = 7. The source follows without a terminator.
    std::memcpy(blob.data(), &offset, 4);
    blob.insert(blob.end(), source, source + std::strlen(source));
    return blob;
}

int CountLogLines(const std::vector<std::string>& log, const char* prefix)
{
    int count = 0;
    // rfind from position 0 matches only at the start of the line.
    for (const std::string& line : log)
        count += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
}
