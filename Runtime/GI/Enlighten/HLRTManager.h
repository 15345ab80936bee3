#pragma once

#include "Platform/Enlighten/EnlightenUpdateManager.h"

struct GIAtlasTextureSet;

// A kit system that marks its atlas's textures for upload once the kit committed its output.
class AtlasedSystem final : public Enlighten::CpuSystem
{
public:
    AtlasedSystem() : Enlighten::CpuSystem(0) {}
    // Gives back the system's two users of its atlas.
    ~AtlasedSystem() override;
    void CommitOutput() override;

    GIAtlasTextureSet* GetAtlas() const { return m_Atlas; }
    // Not owned; the caller has counted the system's users.
    void SetAtlas(GIAtlasTextureSet* atlas) { m_Atlas = atlas; }

private:
    GIAtlasTextureSet* m_Atlas = nullptr;
};

// The engine's update manager: the kit's, making AtlasedSystems and solving on "EnlightenWorker" threads.
class HLRTManager final : public Enlighten::MultithreadCpuUpdateManager
{
public:
    // textureFormat is the irradiance texture format (22 RGB9e5, else RGBM); lightmapsMode the scene's.
    static HLRTManager* Create(int32_t threadCount, int32_t textureFormat, int32_t lightmapsMode);
    // Flushes, stops the worker and releases; null does nothing.
    static void Destroy(HLRTManager* manager);

    void Release() override;
    Enlighten::BaseSystem* CreateSystem() override;

    // The properties the engine makes the manager from.
    static Enlighten::UpdateManagerProperties MakeProperties(Enlighten::IThreadGroup* group, int32_t textureFormat,
                                                             int32_t lightmapsMode);

private:
    explicit HLRTManager(const Enlighten::UpdateManagerProperties& properties)
        : Enlighten::MultithreadCpuUpdateManager(properties)
    {
    }
    ~HLRTManager() override = default;
};

// The kit irradiance format for an irradiance texture format.
inline uint32_t GetKitIrradianceFormat(int32_t textureFormat)
{
    return textureFormat == 22 ? Enlighten::kIrradianceOutputRGB9E5 : Enlighten::kIrradianceOutputRGBM;
}

// Commands reach the worker through its ring when it has threads, else they run before this returns.
template <class Command>
void SubmitGICommand(Enlighten::MultithreadCpuUpdateManager& manager, const Command& command)
{
    manager.Post(command);
}

template <class Target, class Value>
void EnqueueSetParameter(Enlighten::MultithreadCpuUpdateManager& manager, const Geo::GeoGuid& target,
                         void (Target::*setter)(const Value&), const Value& value)
{
    SubmitGICommand(manager, Enlighten::SetParameterCommand<Target, Value>(target, setter, value));
}
