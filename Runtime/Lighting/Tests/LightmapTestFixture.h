/*
 * Brings up a graphics device, the default pass context and the built-in textures before each
 * test, and takes them down in reverse order afterwards. Objects made through the helpers are
 * collected in m_Objects, so that TearDown can destroy them while the device still exists. A
 * derived fixture that overrides SetUp or TearDown has to call these as well, with its own setup
 * after and its own cleanup before.
 */
#pragma once

#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Testing/DrawRecordingDevice.h"
#include "Runtime/Lighting/Settings/LightmapSettings.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

// Lightmap settings, renderers and textures on a recording device with the built-in textures, destroyed
// at the end of the test.
class LightmapFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        // The factory has to be in place before CreateGfxDevice asks for a device.
        SetGfxDeviceFactory([](int) -> GfxDevice* { return PLIMO_NEW(DrawRecordingDevice, kMemGfxDevice)(); });
        SetSelectedRenderingAPI(3);
        CreateGfxDevice(0);
        // A pass context may exist already; m_OwnsPassContext makes TearDown destroy it only if it
        // was created here.
        if (GetDefaultPassContext() == nullptr)
        {
            ShaderPassContext::Create();
            m_OwnsPassContext = true;
        }
        GenerateBuiltinTextures();
    }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroyObjectImmediateChecked(object, true);
        CleanupBuiltinTextures();
        if (m_OwnsPassContext)
            ShaderPassContext::Destroy();
        DestroyGfxDevice();
    }
    template <class T>
    T* New()
    {
        T* object = static_cast<T*>(Object::CreateObjectOfType(T::GetClassTypeRecord(), 0, kMemBaseObject));
        object->ResetDefaults();
        // TearDown destroys everything listed here, so a test must not destroy such an object
        // itself.
        m_Objects.push_back(object);
        return object;
    }
    LightmapSettings* Manager() { return New<LightmapSettings>(); }
    Texture2D* Texture()
    {
        Texture2D* texture = Texture2D::CreateFromCode();
        m_Objects.push_back(texture);
        return texture;
    }
    static dynamic_array<LightmapData> Lightmaps(size_t count)
    {
        dynamic_array<LightmapData> lightmaps(kMemTempAlloc);
        lightmaps.resize_initialized(count, LightmapData());
        return lightmaps;
    }
    // Index slot 0 takes the baked lightmap and slot 1 the realtime one.
    MeshRenderer* RendererWith(uint16_t baked, uint16_t realtime = 0xFFFF)
    {
        MeshRenderer* renderer = New<MeshRenderer>();
        renderer->SetLightmapIndex(baked, 0);
        renderer->SetLightmapIndex(realtime, 1);
        return renderer;
    }
    // The scene objects of an additive load: the scene's own manager first, then its renderers.
    static dynamic_array<Object*> SceneObjects(LightmapSettings* manager, std::initializer_list<Object*> others)
    {
        dynamic_array<Object*> objects(kMemTempAlloc);
        objects.push_back(manager);
        for (Object* object : others)
            objects.push_back(object);
        return objects;
    }

    std::vector<Object*> m_Objects;
    bool m_OwnsPassContext = false;
};

