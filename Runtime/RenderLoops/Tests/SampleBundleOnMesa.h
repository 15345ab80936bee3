#pragma once

#include "Runtime/Cameras/Camera/CameraTargets.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Testing/DrawDeviceFixture.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Shaders/Materials/SavedProperties.h"
#include "Runtime/Shaders/ShaderLab/SubProgram.h"
#include "Runtime/Textures/Base/TexturePropertySheet.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The fixture's device, drawing into its 64 x 64 target, made the engine's current device as the player
// makes its own.
class SampleBundleOnMesa : public DrawDeviceFixture
{
    static inline GfxDeviceGLES* s_FixtureDevice = nullptr;

protected:
    void SetUp() override
    {
        setenv("GALLIUM_DRIVER", "llvmpipe", 1);
        setenv("LP_NUM_THREADS", "2", 1);
        DrawDeviceFixture::SetUp();
        if (HasFatalFailure())
            return;
        s_FixtureDevice = device;
        SetGfxDeviceFactory([](int) -> GfxDevice* { return s_FixtureDevice; });
        GfxDeviceNeighbourHooks hooks = GetGfxDeviceNeighbourHooks();
        hooks.destroySubProgram = &ShaderLab::SubProgram::Destroy;
        SetGfxDeviceNeighbourHooks(hooks);
        SetSelectedRenderingAPI(3);
        // Materials reach their textures through the hook the start-up function installs.
        MaterialTextureHooks textures;
        textures.bindTexture = &BindTextureObject;
        SetMaterialTextureHooks(textures);
        ConsoleCapture quiet;
        ASSERT_EQ(CreateGfxDevice(0), static_cast<GfxDevice*>(device));
    }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            Object::DestroyAndFree(object);
        // The engine lets its device go; the fixture then finds none of its own left.
        DestroyGfxDevice();
        device = nullptr;
        SetGfxDeviceNeighbourHooks(GfxDeviceNeighbourHooks());
        SetMaterialTextureHooks(MaterialTextureHooks());
        SetGfxDeviceFactory(nullptr);
        SetSelectedRenderingAPI(0);
        DrawDeviceFixture::TearDown();
    }

    // The object stored under the identifier in a file of the sample's data (its shared assets unless
    // named), as the loader reads it.
    template <class T>
    T* Load(int64_t localIdentifier, const char* fileName = "sharedassets0.assets")
    {
        T* object = static_cast<T*>(Object::CreateObjectOfType(T::GetClassTypeRecord(), 0, kMemBaseObject,
                                                               kCreateObjectFromNonMainThread));
        m_Objects.push_back(object);
        std::ifstream in(std::string(PLIMO_SAMPLE_BUNDLE) + "/Data/" + fileName, std::ios::binary);
        const std::vector<char> text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        dynamic_array<uint8_t> bytes(kMemSerialization);
        bytes.assign(reinterpret_cast<const uint8_t*>(text.data()),
                     reinterpret_cast<const uint8_t*>(text.data()) + text.size());
        LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
        MemoryCacheReader* cacher = PLIMO_NEW(MemoryCacheReader, kMemSerialization)(bytes);
        EXPECT_EQ(file->OpenWithCacher(cacher, nullptr, 0, 0, -1), kSerializedFileOpenSucceeded);
        bool found = false;
        EXPECT_TRUE(file->ReadObject(localIdentifier, 0, false, nullptr, &found, *object));
        EXPECT_TRUE(found) << localIdentifier;
        file->Release();
        return object;
    }

    // Render textures with their temporary pool and the camera queries it asks, the fixture's back buffer
    // being the screen; taken down again by RemoveRenderTextureServices.
    void InstallRenderTextureServices()
    {
        Texture::InitializeClass();
        RenderTexture::InitializeClass();
        CreateTemporaryRenderTexturePool();
        RenderTextureCameraHooks hooks;
        hooks.getScreenSize = [](int* width, int* height) { *width = *height = kSize; };
        hooks.getCurrentCameraPixelSize = &GetCurrentCameraPixelSize;
        hooks.getRenderingCameraPixelRect = &GetRenderingCameraPixelRect;
        SetRenderTextureCameraHooks(hooks);
    }
    void RemoveRenderTextureServices()
    {
        DestroyTemporaryRenderTexturePool();
        SetRenderTextureCameraHooks(RenderTextureCameraHooks());
    }

    std::vector<Object*> m_Objects;
};
