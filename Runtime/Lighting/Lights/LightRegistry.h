#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/RenderLoops/Lighting/SharedLightData.h"

#include <cstdint>

class Light;

// A light's node in the registry's circular list; both pointers are null while it is not registered.
struct LightListNode
{
    LightListNode* m_Prev = nullptr;
    LightListNode* m_Next = nullptr;
    bool IsInList() const { return m_Prev != nullptr; }
};

// The lights that are enabled in an active game object, in registration order, and the shared falloff
// tables of their falloff descriptions.
class LightRegistry
{
public:
    LightRegistry();
    ~LightRegistry();
    LightRegistry(const LightRegistry&) = delete;
    LightRegistry& operator=(const LightRegistry&) = delete;

    void AddLight(Light& light);
    void RemoveLight(Light& light);

    // First and following registered light; null at the end.
    Light* First() const;
    Light* Next(const Light& light) const;
    size_t GetLightCount() const;
    // Registered lights of the type whose culling mask has the layer's bit, in list order.
    void GetLightsOfType(int32_t type, int32_t layer, dynamic_array<Light*>& out) const;

    // Brings every light whose transform changed up to date.
    void ApplyTransformChanges();

    // The shared table of the description; null is the default table (all-zero descriptions and any
    // description hashing as the default's samples).
    LightFalloff::Table* GetFalloffTable(const float (&description)[LightFalloff::kSampleCount]);
    size_t GetCachedTableCount() const { return m_Tables.size(); }

    int32_t GetTransformSystem() const { return m_TransformSystem; }

private:
    void SortTables();

    LightListNode m_Head;
    dynamic_array<LightFalloff::Table*> m_Tables = dynamic_array<LightFalloff::Table*>(kMemDefault);
    bool m_TablesNeedSorting = false;
    int32_t m_TransformSystem = -1;
};

// Made and freed by the render settings' class hooks.
void InitializeLightRegistry();
void CleanupLightRegistry();
LightRegistry* GetLightRegistry();

// The brightest registered directional light (the sun fallback); with requireUsable only lights usable for
// every layer count.
Light* FindBrightestDirectionalLight(bool requireUsable);
