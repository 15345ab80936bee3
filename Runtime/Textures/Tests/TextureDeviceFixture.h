/*
 * Test cases built on this fixture create their graphics device through the normal CreateGfxDevice
 * call, with a factory installed that hands back a recording device. Type registration happens
 * once per process, while the texture class, the device and the capabilities are set up and undone
 * around each case. Textures from Make and MakeFilled belong to the fixture, so a case must not
 * destroy them itself.
 */
#pragma once

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Textures/Tests/TextureRecordingDevice.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

// A recording device made the real device, with capabilities each case sets, and textures freed after.
class TextureDeviceFixture : public ::testing::Test
{
protected:
    static inline TextureRecordingDevice* s_Device = nullptr;

    static void SetUpTestSuite()
    {
        // The flag is shared by every suite using this fixture, so a second suite skips the
        // registration.
        static std::once_flag registered;
        std::call_once(registered,
                       []
                       {
                           RegisterBuiltinValueTypes(GetTypeRegistry());
                           RegisterStaticClasses();
                           GetTypeRegistry().AssignRuntimeTypeIndices();
                       });
    }

    void SetUp() override
    {
        Texture::InitializeClass();
        // The factory must be in place before CreateGfxDevice; its lambda captures nothing and
        // passes the device on through the static s_Device.
        SetGfxDeviceFactory(
            [](int) -> GfxDevice*
            {
                s_Device = PLIMO_NEW(TextureRecordingDevice, kMemGfxDevice)();
                return s_Device;
            });
        SetSelectedRenderingAPI(3);
        ASSERT_NE(nullptr, CreateGfxDevice(0));
        // Copied before the overrides below, so TearDown can undo them and whatever a case
        // changes.
        m_Caps = GetGraphicsCaps();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.npotSupport = 2;
        caps.maxTextureSize = 16384;
        caps.maxCubeMapSize = 16384;
        caps.maxTextureArraySlices = 2048;
        caps.has3DTextures = true;
        caps.gles.hasTextureStorage = true;
    }

    void TearDown() override
    {
        // Textures are destroyed while the device still exists.
        for (Texture* texture : m_Textures)
            Object::DestroyAndFree(texture);
        s_Device->ReleaseHeld();
        SetMasterTextureLimit(0, false);
        GetGraphicsCaps() = m_Caps;
        DestroyGfxDevice();
        s_Device = nullptr;
        SetGfxDeviceFactory(nullptr);
        SetSelectedRenderingAPI(0);
        Texture::CleanupClass();
    }

    template <class T = Texture2D>
    T* Make()
    {
        auto* texture = static_cast<T*>(Object::CreateObjectOfType(T::GetClassTypeRecord(), 0, kMemTexture));
        texture->ResetDefaults();
        m_Textures.push_back(texture);
        return texture;
    }

    // A texture whose level-0 pixels count up from 0, byte by byte.
    Texture2D* MakeFilled(int32_t width, int32_t height, TextureFormat format, int32_t options = 0)
    {
        Texture2D* texture = Make();
        EXPECT_TRUE(texture->InitTexture(width, height, format, options));
        SharedTextureData* data = texture->GetTextureData();
        // Fills the whole data block, wrapping at 256: byte 260 holds 4, so four-byte pixels
        // repeat every 64 pixels.
        for (size_t i = 0; i < data->GetDataSize(); ++i)
            data->GetData()[i] = static_cast<uint8_t>(i);
        return texture;
    }

    GraphicsCaps m_Caps;
    std::vector<Texture*> m_Textures;
};
