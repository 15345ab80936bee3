#pragma once

#include "Platform/Metal/MetalDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A Metal device on the layer, with the test's GPU clock; at the end every layer object the case made
// must have been released, and the capabilities are as they were.
class MetalDeviceTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Made on demand, so a case may first change the platform device's settings.
    GfxDeviceMetal& Device();
    mtl::Device& Layer() { return *Device().GetMetalDevice(); }
    // Destroys the device early (its destruction is what the case checks).
    void DestroyDevice();
    // Ends and presents frames until the GPU has completed everything submitted.
    void CompleteGpu() { Layer().CompleteCommandBuffers(1000); }

    mtl::DeviceSettings settings;

private:
    GfxDeviceMetal* m_Device = nullptr;
    long m_LiveAtStart = 0;
    bool m_CreatedTextureMap = false;
    std::unique_ptr<GraphicsCaps> m_SavedCaps;
};

// How many lines of a command log start with the prefix.
int CountLogLines(const std::vector<std::string>& log, const char* prefix);

// A Metal program blob: the source offset, the entry-point name and the source.
std::vector<uint8_t> MetalProgramBlob(const char* entry, const char* source);
