#pragma once

#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

namespace PlimoEngine
{
namespace Connect
{
// What the analytics client reports about the device and the application. The system information,
// the sensors, the graphics capabilities and the screen all live above this library, so the player's
// start-up installs a source that fills the record; without one every member stays empty or zero.
struct ConnectDeviceSource
{
    ConnectDeviceSource();

    core::string osVersion;  // name and version joined by a blank
    core::string model;      // hardware model
    core::string deviceName; // user-visible name
    core::string cpu;        // processor architecture; empty when none is reported
    core::string deviceId;   // the device's unique identifier
    uint32_t cpuCount = 0;
    uint32_t ramMB = 0;
    int32_t systemLanguage = -1;

    core::string appName; // bundle identifier
    core::string appVersion;
    int32_t installMode = 0;
    core::string installStore;

    bool gyroscope = false;
    bool heading = false;
    bool multipleTouch = false;
    bool touchPressure = false;

    // Graphics capabilities, as the device reported them.
    uint32_t vramMB = 0;
    int32_t gfxDeviceId = 0;
    int32_t gfxVendorId = 0;
    core::string gfxName;
    core::string gfxVendor;
    core::string gfxVersion; // the full version text, driver text included
    core::string gfxDriver;
    uint32_t gfxShader = 0;
    uint32_t gfxApi = 0;
    // Texture formats 12, 33, 34, 36, 47, 57, 20, 17, 18 supported, in this order.
    bool textureFormats[9] = {};
    // Render-texture formats 1, 3, 2, 11, 8, 14, 13 supported, in this order.
    bool renderTextureFormats[7] = {};
    bool capsFlagA = false;      // "flags" bit 24
    bool capsFlagB = false;      // "flags" bit 25
    bool renderTextureFlag = false; // "gfx_rt" bit 8
    uint32_t gfxFeatureBits = 0; // "gfx_flags" bits 0 to 22
    int32_t maxTextureSize = 0;
    uint32_t copyTextureSupport = 0;
    int32_t maxCubemapSize = 0;
    int32_t renderTargetCount = 0;

    bool hasScreen = false;
    uint32_t screenWidth = 0;
    uint32_t screenHeight = 0;
    float dpi = 0.0f;
};

typedef void (*ConnectDeviceSourceFunction)(ConnectDeviceSource& out);
// Null restores the empty source. Main thread, before the client starts.
void SetConnectDeviceSource(ConnectDeviceSourceFunction source);
ConnectDeviceSourceFunction GetConnectDeviceSource();
// A record filled by the installed source.
void FillConnectDeviceSource(ConnectDeviceSource& out);

// Called on the main thread when the remote settings changed; the start-up installs the managed
// "CallOnUpdate". Null: nobody is told.
typedef void (*RemoteSettingsUpdatedFunction)();
void SetRemoteSettingsUpdatedFunction(RemoteSettingsUpdatedFunction function);
RemoteSettingsUpdatedFunction GetRemoteSettingsUpdatedFunction();

} // namespace Connect
} // namespace PlimoEngine
