#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Networking/CloudWebServices/CloudServiceEvent.h"

#include <cstdint>

class JsonWriteTransfer;

namespace PlimoEngine
{
namespace Connect
{
struct ConnectDeviceSource;

extern const char kConnectEngineVersion[]; // "2017.1.0z3"
extern const char kConnectSdkVersion[];    // "p2017.1.0z3"
extern const char kConnectPlatformName[];  // "iPhonePlayer"
const uint32_t kConnectPlatformId = 8;
const uint32_t kDeviceInfoHashSeed = 0x8f37154bu;

class AppStartEvent : public CloudWebService::CloudServiceEvent
{
public:
    AppStartEvent() : CloudServiceEvent("appStart", 1) {}
};

class AppStopEvent : public CloudWebService::CloudServiceEvent
{
public:
    AppStopEvent() : CloudServiceEvent("appStop", 1) {}
};

class AppInstallEvent : public CloudWebService::CloudServiceEvent
{
public:
    AppInstallEvent() : AppInstallEvent("appInstall") {}
    void Serialize(JsonWriteTransfer& transfer) override;

    core::string m_EngineVersion;
    core::string m_AppVersion;

protected:
    explicit AppInstallEvent(const char* name);
};

class AppUpdateEvent : public AppInstallEvent
{
public:
    AppUpdateEvent() : AppInstallEvent("appUpdate") {}
};

class AppRunningEvent : public CloudWebService::CloudServiceEvent
{
public:
    AppRunningEvent(uint32_t duration, uint32_t focusDuration, uint32_t playDuration, uint32_t userDuration,
                    int32_t localTimeOffset);
    void Serialize(JsonWriteTransfer& transfer) override;

    uint32_t m_Duration;
    uint32_t m_FocusDuration;
    uint32_t m_PlayDuration;
    uint32_t m_UserDuration;
    int32_t m_LocalTimeOffset;
};

// The device form's members, in the order they are written.
struct DeviceDetails
{
    DeviceDetails();

    core::string make;
    core::string model;
    core::string deviceName;
    core::string cpu;
    uint32_t cpuCount = 0;
    uint32_t cpuFreq = 0;
    uint32_t ram = 0;
    uint32_t vram = 0;
    core::string screen;
    uint32_t dpi = 0;
    core::string lang;
    uint32_t sensors = 0;
    uint32_t flags = 0;
    core::string appName;
    core::string appInstallMode;
    core::string appInstallStore;
    core::string appBuildVersion;
    int32_t gfxDeviceId = 0;
    int32_t gfxDeviceVendorId = 0;
    core::string gfxName;
    core::string gfxVendor;
    core::string gfxVersion;
    core::string gfxDriver;
    uint32_t gfxShader = 0;
    uint32_t gfxApi = 0;
    uint32_t gfxTex = 0;
    uint32_t gfxRt = 0;
    uint32_t gfxFlags = 0;
    int32_t maxTextureSize = 0;
    uint32_t copyTextureSupport = 0;
    int32_t maxCubemapSize = 0;
    int32_t renderTargetCount = 0;
};

class DeviceInfoEvent : public CloudWebService::CloudServiceEvent
{
public:
    // The device form: the quick fields from the source and the build settings, and their hash.
    explicit DeviceInfoEvent(const ConnectDeviceSource& source);
    // The advertising form.
    DeviceInfoEvent(const char* advertisingId, bool trackingEnabled);
    void Serialize(JsonWriteTransfer& transfer) override;

    // Every other member of the device form.
    void FillDeviceDetails(const ConnectDeviceSource& source);

    bool IsAdvertisingForm() const { return !m_AdvertisingId.empty(); }

    core::string m_AdvertisingId;
    bool m_AdsTracking = false;

    core::string m_OsVersion;
    core::string m_AppVersion;
    core::string m_EngineVersion;
    bool m_DebugBuild = false;
    core::string m_VRDeviceName;
    core::string m_VRDeviceModel;
    dynamic_array<core::string> m_VRDevices;
    dynamic_array<core::string> m_BuildTags;
    uint32_t m_Hash = 0;
    DeviceDetails m_Details;
};

// The session header that opens every event session.
struct ConnectHeaderInfo
{
    ConnectHeaderInfo();
    // One compact JSON object, members in the header's order.
    void ToJson(core::string& out) const;

    core::string appId;
    core::string userId;
    uint64_t sessionId = 0;
    core::string platform;
    uint32_t platformId = 0;
    core::string sdkVersion;
    bool debugDevice = false;
    core::string localProjectId;
    core::string buildGuid;
    core::string deviceId;
    // Sent only as the empty "clouduserid" request header.
    core::string cloudUserId;
};

// The device-information hash over the six quick fields.
uint32_t ComputeDeviceInfoHash(const core::string& osVersion, const core::string& appVersion,
                               const core::string& engineVersion, bool debugBuild, const core::string& vrName,
                               const core::string& vrModel);
// The version text with the driver text and the character before it removed, when the driver text
// occurs at position 2 or later; else the version text.
core::string RemoveDriverText(const core::string& version, const core::string& driver);
// Two-letter code of a system-language number; "" for numbers outside the table.
const char* SystemLanguageCode(int32_t language);
// "store", "dev_release", "adhoc", "enterprise", "editor" for 1 to 5; else "".
const char* InstallModeName(int32_t mode);
uint32_t ComputeSensorBits(const ConnectDeviceSource& source);
// Milliseconds: UTC read as local time minus local time, so UTC+3 gives -10800000.
int32_t ComputeLocalTimeOffset();
} // namespace Connect
} // namespace PlimoEngine
