/*
 * Gives each render-texture case a fresh recording device with generous, known capabilities and
 * puts the global state back afterwards. SetUp installs a device factory, creates the device,
 * saves and overrides the capabilities and then creates the temporary pool; TearDown works back
 * while the device still exists. Cases get textures from Make or MakeRT, which record instance IDs
 * for the cleanup.
 */
#pragma once

#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"
#include "Runtime/Textures/Tests/RenderTextureRecordingDevice.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

// The render-texture recording device made the real device with capabilities each case sets, the
// process's pool, and textures destroyed after the case.
class RenderTextureFixture : public ::testing::Test
{
protected:
    // Points at the device made by the factory and is valid from CreateGfxDevice to
    // DestroyGfxDevice. It is static because the factory lambda captures nothing.
    static inline RenderTextureRecordingDevice* s_Device = nullptr;

    static void SetUpTestSuite()
    {
        // Type registration is global, so the flag lets it run once even when several suites use
        // the fixture.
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
        RenderTexture::InitializeClass();
        SetGfxDeviceFactory(
            [](int) -> GfxDevice*
            {
                s_Device = PLIMO_NEW(RenderTextureRecordingDevice, kMemGfxDevice)();
                return s_Device;
            });
        SetSelectedRenderingAPI(3);
        ASSERT_NE(nullptr, CreateGfxDevice(0));
        // Saved before the overrides, so TearDown restores what device creation left.
        m_Caps = GetGraphicsCaps();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.npotSupport = 2;
        caps.npotRTSupport = 2;
        caps.maxTextureSize = 16384;
        caps.maxRenderTargetSize = 4096;
        caps.has3DTextures = true;
        // All formats start supported; a case switches off the one it wants refused.
        for (int format = 0; format < kRenderTextureFormatCount; ++format)
            caps.supportsRenderTextureFormat[format] = 1;
        CreateTemporaryRenderTexturePool();
    }

    void TearDown() override
    {
        DestroyTemporaryRenderTexturePool();
        // IDs are kept instead of pointers, so a texture the case has already destroyed is simply
        // not found.
        for (int32_t id : m_Textures)
        {
            if (Object* object = Object::FindInstanceIDInMap(id))
                Object::DestroyAndFree(object);
        }
        SetRenderTextureCameraHooks(RenderTextureCameraHooks());
        // Must come before DestroyGfxDevice, after which the pointer is no longer valid.
        s_Device->ReleaseHeld();
        GetGraphicsCaps() = m_Caps;
        DestroyGfxDevice();
        s_Device = nullptr;
        SetGfxDeviceFactory(nullptr);
        SetSelectedRenderingAPI(0);
        RenderTexture::CleanupClass();
        Texture::CleanupClass();
    }

    template <class T = RenderTexture>
    T* Make()
    {
        // The object has defaults but no PostLoad, so values set on it stay unrepaired.
        auto* texture = static_cast<T*>(Object::CreateObjectOfType(T::GetClassTypeRecord(), 0, kMemTexture));
        texture->ResetDefaults();
        m_Textures.push_back(texture->GetInstanceID());
        return texture;
    }

    // PostLoad runs after the description is set and may repair it. Device surfaces are not made
    // here; they come with Create or the first SetActive.
    RenderTexture* MakeRT(int width, int height, int colorFormat = 0, int depthFormat = 2, uint32_t flags = 0x82)
    {
        RenderTexture* texture = Make();
        RenderTextureDesc desc;
        desc.width = width;
        desc.height = height;
        desc.colorFormat = colorFormat;
        desc.depthFormat = depthFormat;
        desc.flags = flags;
        texture->SetRenderTextureDesc(desc);
        texture->PostLoad(kPostLoadDefault);
        return texture;
    }

    GraphicsCaps m_Caps;
    std::vector<int32_t> m_Textures;
};
