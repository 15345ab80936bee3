/*
 * Builds an EnlightenRuntimeManager over GI data files in a folder, with a recording graphics
 * device in place of a real one, so that cases can drive updates and look at the results. SetUp
 * goes from the bottom up: data folder, textures, device, lightmap settings with their scene
 * mapping, and the manager last; TearDown takes these down in reverse. The settings objects are
 * shared with the engine through the game manager slots, so a slot is emptied before its object is
 * destroyed. Graphics settings exist only in cases that ask for them.
 */
#pragma once

#include "Platform/Enlighten/EnlightenUpdateManager.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIAtlasTextureSet.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Tests/GIDataFolderFixture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Testing/DrawRecordingDevice.h"
#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/Lighting/Settings/GraphicsSettings.h"
#include "Runtime/Lighting/Settings/LightmapSettings.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <memory>
#include <mutex>

// The runtime manager over the data writer's GI example in a scene folder: two systems laid out in one
// 16 x 16 atlas, the probe set named but without light probes in the scene.

// Once per test program, whichever case needs the engine's classes first.
inline void RegisterGITestClasses()
{
    // SetUpTestSuite runs once for each suite, and several suites of one program may call this, so
    // the flag belongs to the program and not to a fixture. Later calls return without registering
    // again.
    static std::once_flag registered;
    std::call_once(registered,
                   []
                   {
                       RegisterBuiltinValueTypes(GetTypeRegistry());
                       RegisterStaticClasses();
                       // Comes after both registrations, so that the indices cover the built-in
                       // value types as well as the classes.
                       GetTypeRegistry().AssignRuntimeTypeIndices();
                   });
}

class EnlightenRuntimeTest : public GIDataFolderTest
{
protected:
    static void SetUpTestSuite() { RegisterGITestClasses(); }

    void SetUp() override
    {
        GIDataFolderTest::SetUp();
        Texture::InitializeClass();
        // The factory has to be in place before CreateGfxDevice, which would otherwise not make
        // the recording device.
        SetGfxDeviceFactory([](int) -> GfxDevice* { return PLIMO_NEW(DrawRecordingDevice, kMemGfxDevice)(); });
        SetSelectedRenderingAPI(3);
        CreateGfxDevice(0);
        GenerateBuiltinTextures();
        m_Settings = static_cast<LightmapSettings*>(
            Object::CreateObjectOfType(LightmapSettings::GetClassTypeRecord(), 0, kMemBaseObject));
        m_Settings->ResetDefaults();
        m_Settings->SetLightmapsMode(1);
        SetGameManager(kLightmapSettings, m_Settings);
        // The first system is 8 texels wide and fills columns 0 to 7, so the second starts at
        // column 8 and takes 8 and 9: they touch without overlapping.
        MapBothSystems(0, 8);
        m_Manager.reset(new EnlightenRuntimeManager());
    }
    void TearDown() override
    {
        // The manager goes first, while the settings and the device it was made over still exist.
        m_Manager.reset();
        // Null unless the case called InstallGraphicsSettings.
        if (m_Graphics != nullptr)
        {
            SetGameManager(kGraphicsSettings, nullptr);
            DestroyObjectImmediateChecked(m_Graphics, true);
        }
        SetGameManager(kLightmapSettings, nullptr);
        DestroyObjectImmediateChecked(m_Settings, true);
        // Needs the device, so it comes before DestroyGfxDevice.
        CleanupBuiltinTextures();
        DestroyGfxDevice();
        SetGfxDeviceFactory(nullptr);
        SetSelectedRenderingAPI(0);
        Texture::CleanupClass();
        GIDataFolderTest::TearDown();
    }
    // The first system (8 x 4) at (0, 0), the second (2 x 2) at (secondX, 0) of one atlas.
    void MapBothSystems(int32_t firstX, int32_t secondX)
    {
        EnlightenSceneMapping& mapping = m_Settings->m_EnlightenSceneMapping;
        // Starts from an empty mapping, so a second call moves the systems instead of adding them
        // twice.
        mapping = EnlightenSceneMapping();
        const Hash128 systems[2] = {FirstSystem(), SecondSystem()};
        const int32_t x[2] = {firstX, secondX};
        for (int i = 0; i < 2; ++i)
        {
            EnlightenSystemInformation info;
            // Index into m_SystemAtlases, which gets its single entry below.
            info.atlasIndex = 0;
            info.atlasOffsetX = x[i];
            info.inputSystemHash = systems[i];
            info.radiositySystemHash = systems[i];
            mapping.m_Systems.push_back(info);
        }
        EnlightenSystemAtlasInformation atlas;
        atlas.atlasSize = 16;
        atlas.atlasHash = Identifier(0x33, 0x01);
        mapping.m_SystemAtlases.push_back(atlas);
        mapping.m_Probesets.push_back(ProbeSet());
    }
    // Graphics settings whose every tier gives realtime GI the share of the processors.
    GraphicsSettings& InstallGraphicsSettings(int32_t share)
    {
        // A repeated call keeps the installed object and changes only the share.
        if (m_Graphics == nullptr)
        {
            m_Graphics = static_cast<GraphicsSettings*>(
                Object::CreateObjectOfType(GraphicsSettings::GetClassTypeRecord(), 0, kMemBaseObject));
            m_Graphics->ResetDefaults();
            SetGameManager(kGraphicsSettings, m_Graphics);
        }
        SetGIShare(share);
        return *m_Graphics;
    }
    // Needs InstallGraphicsSettings first, since m_Graphics is null until then.
    void SetGIShare(int32_t share)
    {
        for (int tier = 0; tier < GraphicsSettings::kTierCount; ++tier)
            m_Graphics->GetTierSettings(tier).realtimeGICPUUsage = share;
    }
    // Looks up the same identifier that MapBothSystems gives the atlas.
    GIAtlasTextureSet* Atlas() { return m_Manager->FindAtlasTextureSet(Identifier(0x33, 0x01)); }

    LightmapSettings* m_Settings = nullptr;
    GraphicsSettings* m_Graphics = nullptr;
    std::unique_ptr<EnlightenRuntimeManager> m_Manager;
};
