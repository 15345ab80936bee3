#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"

#include <cstdint>

// One native plug-in: the events it takes are the non-null callbacks; the remaining words belong to
// the plug-in interface.
struct NativePluginEntry
{
    void* reserved0;
    void (*deviceEvent)(void* deviceHandle, int32_t rendererCode, int32_t eventCode);
    void (*renderEvent)(int32_t eventID);
    int32_t (*audioEffectDefinitions)(void** definitions);
    void* reserved[5];
};

enum PluginDeviceEvent : int32_t
{
    kPluginDeviceInitialized = 0,
    kPluginDeviceShutdown = 1,
};

// The process-wide plug-in list. The player adds none; entries are added before the device and render
// threads use it, which read it without a lock.
dynamic_array<NativePluginEntry>& GetNativePluginList();
int32_t GetCurrentPluginRenderer();

// Stores the renderer code on initialisation, runs the device-event callback list, then tells every
// plug-in (entries added by a callback are reached in the same walk).
void SendGraphicsDeviceEventToPlugins(void* deviceHandle, int32_t rendererCode, int32_t eventCode);
// Render thread: each plug-in's render callback, bracketed by the device's plug-in event steps.
void InvokePluginRenderEvents(int32_t eventID);
size_t GetNativePluginCount();
// 0 and the pointer untouched for an index outside the list or a plug-in without audio effects.
int64_t GetPluginAudioEffectDefinitions(size_t index, void** definitions);

// What the dispatch needs of the graphics device, which installs it when it exists.
struct PluginDeviceHooks
{
    bool (*isGfxDevice)() = nullptr;
    // The device that executes commands (the render thread's when one runs).
    void* (*renderThreadDevice)() = nullptr;
    void (*beforePluginEvent)(void* device) = nullptr;
    void (*afterPluginEvent)(void* device) = nullptr;
};
void SetPluginDeviceHooks(const PluginDeviceHooks& hooks);
