/*
 * Builds the analytics events and the header object and writes them as JSON. Device data flows
 * from a ConnectDeviceSource record into a DeviceInfoEvent: its constructor takes the few values
 * that make up the device hash, FillDeviceDetails adds the rest, and Serialize writes both. Fill
 * the details before serializing, or the device members go out without the source's data. The free
 * functions at the end turn raw source values into the codes, names and bit masks of the report.
 */
#include "Runtime/Networking/Connect/ConnectEvents.h"

#include "Runtime/Core/Hash/XXHash32.h"
#include "Runtime/Networking/Connect/ConnectDeviceInfo.h"
#include "Runtime/ScriptSerialization/Json/JsonWriteTransfer.h"
#include "Runtime/Serialization/Settings/BuildSettings.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace PlimoEngine
{
namespace Connect
{
// Part of the text hashed by ComputeDeviceInfoHash, so changing it changes the hash of an
// otherwise unchanged device.
const char kConnectEngineVersion[] = "2017.1.0z3";
// The engine version with a 'p' in front, but a separate literal: a change to one does not carry
// over to the other.
const char kConnectSdkVersion[] = "p2017.1.0z3";
const char kConnectPlatformName[] = "iPhonePlayer";

namespace
{
// Indexed by the source's systemLanguage number, so the order is the mapping: 6 is "zh", 10 is
// "en". Inserting or sorting entries would shift the codes after them.
const char* const kLanguageCodes[] = {"af", "ar", "eu", "be", "bg", "ca", "zh", "cs", "da", "nl",
                                      "en", "et", "fo", "fi", "fr", "de", "el", "he", "hu", "is",
                                      "id", "it", "ja", "ko", "lv", "lt", "no", "pl", "pt", "ro",
                                      "ru", "hr", "sk", "sl", "es", "sv", "th", "tr", "uk", "vi"};

// The transfer works on a local copy, so the caller's const string is never handed over itself.
void WriteString(JsonWriteTransfer& transfer, const core::string& value, const char* name)
{
    core::string copy(value);
    transfer.Transfer(copy, name);
}

// Takes the value by copy, and T follows the argument, so bools pass through here as bools.
template <typename T>
void WriteNumber(JsonWriteTransfer& transfer, T value, const char* name)
{
    transfer.Transfer(value, name);
}

void WriteList(JsonWriteTransfer& transfer, const dynamic_array<core::string>& list, const char* name)
{
    dynamic_array<core::string> copy(list);
    transfer.Transfer(copy, name);
}

// The members of the header object, for the writer.
struct HeaderMembers
{
    // Borrowed, not owned: the header has to outlive this object.
    const ConnectHeaderInfo* header;
    // Identity, session, platform and SDK members are written even when empty. The rest appear
    // only when they carry something, so a missing debug_device stands for false.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        WriteString(transfer, header->appId, "appid");
        WriteString(transfer, header->userId, "userid");
        WriteNumber(transfer, header->sessionId, "sessionid");
        WriteString(transfer, header->platform, "platform");
        WriteNumber(transfer, header->platformId, "platformid");
        WriteString(transfer, header->sdkVersion, "sdk_ver");
        if (header->debugDevice)
            WriteNumber(transfer, true, "debug_device");
        if (!header->localProjectId.empty())
            WriteString(transfer, header->localProjectId, "localprojectid");
        if (!header->buildGuid.empty())
            WriteString(transfer, header->buildGuid, "build_guid");
        if (!header->deviceId.empty())
            WriteString(transfer, header->deviceId, "deviceid");
    }
};
} // namespace

// Both versions start empty, and Serialize leaves out whichever is still empty.
AppInstallEvent::AppInstallEvent(const char* name)
    : CloudServiceEvent(name, 1), m_EngineVersion(kMemCloudService), m_AppVersion(kMemCloudService)
{
}

void AppInstallEvent::Serialize(JsonWriteTransfer& transfer)
{
    CloudServiceEvent::Serialize(transfer);
    if (!m_EngineVersion.empty())
        WriteString(transfer, m_EngineVersion, "plimo_ver");
    if (!m_AppVersion.empty())
        WriteString(transfer, m_AppVersion, "app_ver");
}

AppRunningEvent::AppRunningEvent(uint32_t duration, uint32_t focusDuration, uint32_t playDuration,
                                 uint32_t userDuration, int32_t localTimeOffset)
    : CloudServiceEvent("appRunning", 0), m_Duration(duration), m_FocusDuration(focusDuration),
      m_PlayDuration(playDuration), m_UserDuration(userDuration), m_LocalTimeOffset(localTimeOffset)
{
}

// The total duration and the time offset are written even when zero. The three partial durations
// are dropped at zero, so a reader has to take a missing one as 0.
void AppRunningEvent::Serialize(JsonWriteTransfer& transfer)
{
    CloudServiceEvent::Serialize(transfer);
    WriteNumber(transfer, m_Duration, "duration");
    WriteNumber(transfer, m_LocalTimeOffset, "local_time_offset");
    if (m_FocusDuration != 0)
        WriteNumber(transfer, m_FocusDuration, "focus_duration");
    if (m_PlayDuration != 0)
        WriteNumber(transfer, m_PlayDuration, "play_duration");
    if (m_UserDuration != 0)
        WriteNumber(transfer, m_UserDuration, "user_duration");
}

DeviceDetails::DeviceDetails()
    : make(kMemCloudService), model(kMemCloudService), deviceName(kMemCloudService), cpu(kMemCloudService),
      screen(kMemCloudService), lang(kMemCloudService), appName(kMemCloudService),
      appInstallMode(kMemCloudService), appInstallStore(kMemCloudService), appBuildVersion(kMemCloudService),
      gfxName(kMemCloudService), gfxVendor(kMemCloudService), gfxVersion(kMemCloudService),
      gfxDriver(kMemCloudService)
{
}

// Takes only what the hash covers. The initializers and the debug flag have to be set before the
// hash is computed from them at the end; m_Details is left to FillDeviceDetails.
DeviceInfoEvent::DeviceInfoEvent(const ConnectDeviceSource& source)
    : CloudServiceEvent("deviceInfo", 2), m_AdvertisingId(kMemCloudService), m_OsVersion(source.osVersion),
      m_AppVersion(source.appVersion), m_EngineVersion(kConnectEngineVersion, kMemCloudService),
      m_VRDeviceName(kMemCloudService), m_VRDeviceModel(kMemCloudService), m_VRDevices(kMemCloudService),
      m_BuildTags(kMemCloudService)
{
    const BuildSettings* build = GetBuildSettingsPtr();
    // Without build settings the build counts as a non-debug one.
    m_DebugBuild = build != nullptr && build->isDebugBuild;
    // No VR device is ever active in this player: name and model stay empty.
    m_Hash = ComputeDeviceInfoHash(m_OsVersion, m_AppVersion, m_EngineVersion, m_DebugBuild, m_VRDeviceName,
                                   m_VRDeviceModel);
}

// The advertising form: it carries just the identifier and the tracking flag, and computes no
// hash. A null identifier becomes an empty string.
DeviceInfoEvent::DeviceInfoEvent(const char* advertisingId, bool trackingEnabled)
    : CloudServiceEvent("deviceInfo", 2), m_AdvertisingId(advertisingId != nullptr ? advertisingId : "",
                                                          kMemCloudService),
      m_AdsTracking(trackingEnabled), m_OsVersion(kMemCloudService), m_AppVersion(kMemCloudService),
      m_EngineVersion(kMemCloudService), m_VRDeviceName(kMemCloudService), m_VRDeviceModel(kMemCloudService),
      m_VRDevices(kMemCloudService), m_BuildTags(kMemCloudService)
{
}

// Overwrites the details from the source record, which is not kept. It leaves the hash alone, so a
// different model or screen size does not alter it.
void DeviceInfoEvent::FillDeviceDetails(const ConnectDeviceSource& source)
{
    const BuildSettings* build = GetBuildSettingsPtr();
    if (build != nullptr)
    {
        m_VRDevices = build->enabledVRDevices;
        m_BuildTags = build->buildTags;
    }
    DeviceDetails& d = m_Details;
    d.make = kConnectPlatformName;
    d.model = source.model;
    d.deviceName = source.deviceName;
    d.cpu = source.cpu.empty() ? core::string("UNKNOWN", kMemCloudService) : source.cpu;
    d.cpuCount = source.cpuCount;
    d.cpuFreq = 0;
    d.ram = source.ramMB;
    d.vram = source.vramMB;
    // Two 32-bit numbers take at most 10 digits each, so with " x " and the terminator 24 bytes
    // are enough.
    char screen[48];
    std::snprintf(screen, sizeof screen, "%u x %u", source.screenWidth, source.screenHeight);
    d.screen = screen;
    // The fraction is dropped, so 326.9 gives 326. The test for a positive value also keeps
    // negative numbers and NaN away from the unsigned cast, where they would be undefined.
    d.dpi = source.hasScreen && source.dpi > 0.0f ? static_cast<uint32_t>(source.dpi) : 0;
    d.lang = SystemLanguageCode(source.systemLanguage);
    d.sensors = ComputeSensorBits(source);
    // Bits 6, 11, 30 and 31 are set on every device; the two capability flags add bits 24 and 25.
    // With both the value is 0xC3000840, with neither 0xC0000840.
    d.flags = 0x840u | 0xC0000000u | (source.capsFlagA ? 1u << 24 : 0u) | (source.capsFlagB ? 1u << 25 : 0u);
    d.appName = source.appName;
    d.appInstallMode = InstallModeName(source.installMode);
    d.appInstallStore = source.installStore;
    d.appBuildVersion = build != nullptr ? build->m_Version : core::string(kMemCloudService);
    d.gfxDeviceId = source.gfxDeviceId;
    d.gfxDeviceVendorId = source.gfxVendorId;
    d.gfxName = source.gfxName;
    d.gfxVendor = source.gfxVendor;
    d.gfxVersion = RemoveDriverText(source.gfxVersion, source.gfxDriver);
    d.gfxDriver = source.gfxDriver;
    d.gfxShader = source.gfxShader;
    d.gfxApi = source.gfxApi;
    // Bit 0 is set even when no format is supported, and entry i of the source array owns bit i +
    // 1. Entries 0 and 2 supported give 1 + 2 + 8 = 11. The loop limits here and below have to
    // match the array sizes in ConnectDeviceSource.
    d.gfxTex = 1;
    for (int i = 0; i < 9; ++i)
        if (source.textureFormats[i])
            d.gfxTex |= 1u << (i + 1);
    d.gfxRt = 1;
    for (int i = 0; i < 7; ++i)
        if (source.renderTextureFormats[i])
            d.gfxRt |= 1u << (i + 1);
    // The seven formats end at bit 7, so bit 8 is free for this flag. With everything supported
    // the mask is 0x1FF.
    if (source.renderTextureFlag)
        d.gfxRt |= 1u << 8;
    // The mask keeps source bits 0 to 22 and drops higher ones; bits 0 and 14 are then set
    // regardless. A source without any feature bits gives 0x4001.
    d.gfxFlags = (source.gfxFeatureBits & 0x7FFFFFu) | 1u | (1u << 14);
    d.maxTextureSize = source.maxTextureSize;
    d.copyTextureSupport = source.copyTextureSupport;
    d.maxCubemapSize = source.maxCubemapSize;
    d.renderTargetCount = source.renderTargetCount;
}

void DeviceInfoEvent::Serialize(JsonWriteTransfer& transfer)
{
    CloudServiceEvent::Serialize(transfer);
    // The advertising form ends here, so none of the device members below go out with it.
    if (IsAdvertisingForm())
    {
        WriteString(transfer, m_AdvertisingId, "adsid");
        WriteNumber(transfer, m_AdsTracking, "ads_tracking");
        return;
    }
    WriteString(transfer, m_OsVersion, "os_ver");
    WriteString(transfer, m_AppVersion, "app_ver");
    WriteNumber(transfer, m_DebugBuild, "debug_build");
    // VR names, VR devices and build tags are left out when empty, while the other strings in this
    // form are written even if they are empty.
    if (!m_VRDeviceName.empty())
        WriteString(transfer, m_VRDeviceName, "vr_device_name");
    if (!m_VRDeviceModel.empty())
        WriteString(transfer, m_VRDeviceModel, "vr_device_model");
    if (!m_VRDevices.empty())
        WriteList(transfer, m_VRDevices, "vr_devices");
    if (!m_BuildTags.empty())
        WriteList(transfer, m_BuildTags, "build_tags");
    // The value from the constructor, not computed afresh. The engine version is not written as a
    // member of its own here; it counts only through this hash.
    WriteNumber(transfer, m_Hash, "device_info_hash");
    const DeviceDetails& d = m_Details;
    WriteString(transfer, d.make, "make");
    WriteString(transfer, d.model, "model");
    WriteString(transfer, d.deviceName, "device_name");
    WriteString(transfer, d.cpu, "cpu");
    WriteNumber(transfer, d.cpuCount, "cpu_count");
    WriteNumber(transfer, d.cpuFreq, "cpu_freq");
    WriteNumber(transfer, d.ram, "ram");
    WriteNumber(transfer, d.vram, "vram");
    WriteString(transfer, d.screen, "screen");
    WriteNumber(transfer, d.dpi, "dpi");
    WriteString(transfer, d.lang, "lang");
    WriteNumber(transfer, d.sensors, "sensors");
    WriteNumber(transfer, d.flags, "flags");
    WriteString(transfer, d.appName, "app_name");
    WriteString(transfer, d.appInstallMode, "app_install_mode");
    WriteString(transfer, d.appInstallStore, "app_install_store");
    WriteString(transfer, d.appBuildVersion, "app_build_ver");
    WriteNumber(transfer, d.gfxDeviceId, "gfx_device_id");
    WriteNumber(transfer, d.gfxDeviceVendorId, "gfx_device_vendor_id");
    WriteString(transfer, d.gfxName, "gfx_name");
    WriteString(transfer, d.gfxVendor, "gfx_vendor");
    WriteString(transfer, d.gfxVersion, "gfx_ver");
    WriteString(transfer, d.gfxDriver, "gfx_driver");
    WriteNumber(transfer, d.gfxShader, "gfx_shader");
    WriteNumber(transfer, d.gfxApi, "gfx_api");
    WriteNumber(transfer, d.gfxTex, "gfx_tex");
    WriteNumber(transfer, d.gfxRt, "gfx_rt");
    WriteNumber(transfer, d.gfxFlags, "gfx_flags");
    WriteNumber(transfer, d.maxTextureSize, "max_texture_size");
    WriteNumber(transfer, d.copyTextureSupport, "copy_texture_support");
    WriteNumber(transfer, d.maxCubemapSize, "max_cubemap_size");
    WriteNumber(transfer, d.renderTargetCount, "render_target_count");
}

ConnectHeaderInfo::ConnectHeaderInfo()
    : appId(kMemCloudService), userId(kMemCloudService), platform(kMemCloudService),
      sdkVersion(kMemCloudService), localProjectId(kMemCloudService), buildGuid(kMemCloudService),
      deviceId(kMemCloudService), cloudUserId(kMemCloudService)
{
}

// The members are written straight into the transfer rather than under a name, so they form the
// top level of the text. The temporary borrows this header only for the length of the call.
void ConnectHeaderInfo::ToJson(core::string& out) const
{
    JsonWriteTransfer transfer;
    HeaderMembers members{this};
    members.Transfer(transfer);
    transfer.WriteText(out);
}

// Joins the parts without separators and hashes the result. "iOS 10.3", "1.2", "2017.1.0z3", a
// non-debug build and no VR device give "iOS 10.31.22017.1.0z30". Order, flag characters and seed
// all have to stay as they are for an unchanged device to keep its hash.
uint32_t ComputeDeviceInfoHash(const core::string& osVersion, const core::string& appVersion,
                               const core::string& engineVersion, bool debugBuild, const core::string& vrName,
                               const core::string& vrModel)
{
    core::string text(kMemTempAlloc);
    text.append(osVersion);
    text.append(appVersion);
    text.append(engineVersion);
    text.append(debugBuild ? "1" : "0");
    text.append(vrName);
    text.append(vrModel);
    return ComputeXXHash32(text.data(), text.size(), kDeviceInfoHashSeed);
}

// Cuts the first occurrence of the driver text out of the version, together with the one character
// before it. For "Metal 2 Drv5" and "Drv5" the match is at 8, so 5 characters go from position 7
// and "Metal 2" remains. Text after the match is kept.
core::string RemoveDriverText(const core::string& version, const core::string& driver)
{
    core::string result(version);
    if (driver.empty())
        return result;
    const char* found = std::strstr(version.c_str(), driver.c_str());
    if (found == nullptr)
        return result;
    const size_t position = static_cast<size_t>(found - version.c_str());
    // A match at 0 or 1 leaves the version whole. At 0 there is no character before it, and
    // position - 1 would wrap around to a huge index.
    if (position < 2)
        return result;
    result.erase(position - 1, driver.size() + 1);
    return result;
}

// Numbers outside the table, such as the source's default of -1, give an empty string. The result
// is a literal, so callers need not free it.
const char* SystemLanguageCode(int32_t language)
{
    if (language < 0 || language >= static_cast<int32_t>(sizeof(kLanguageCodes) / sizeof(kLanguageCodes[0])))
        return "";
    return kLanguageCodes[language];
}

// Mode 0, which is the source's default, and unknown numbers give an empty string.
const char* InstallModeName(int32_t mode)
{
    switch (mode)
    {
    case 1: return "store";
    case 2: return "dev_release";
    case 3: return "adhoc";
    case 4: return "enterprise";
    case 5: return "editor";
    default: return "";
    }
}

// Bits 1, 2 and 7 are set for every device, which makes 134 the smallest result. An iPhone with
// all four reported features gives 255; a model that does not begin with "iPhone" leaves bit 5
// clear, so at most 223.
uint32_t ComputeSensorBits(const ConnectDeviceSource& source)
{
    uint32_t bits = (1u << 1) | (1u << 2) | (1u << 7);
    if (source.gyroscope)
        bits |= 1u << 0;
    if (source.heading)
        bits |= 1u << 3;
    if (source.multipleTouch)
        bits |= 1u << 4;
    if (std::strncmp(source.model.c_str(), "iPhone", 6) == 0)
        bits |= 1u << 5;
    if (source.touchPressure)
        bits |= 1u << 6;
    return bits;
}

// Returns UTC minus local time in milliseconds, so zones east of Greenwich come out negative. Two
// hours ahead of UTC, noon UTC is 14:00 local, and the difference of -7200 seconds gives -7200000.
int32_t ComputeLocalTimeOffset()
{
    const time_t now = std::time(nullptr);
    tm utc = {};
    tm local = {};
    gmtime_r(&now, &utc);
    localtime_r(&now, &local);
    // Both read as local time: the daylight flag of the local reading applies to both.
    utc.tm_isdst = local.tm_isdst;
    // mktime reads its argument as local time, so the UTC clock reading is deliberately misread
    // here and the zone offset is what remains. gmtime_r sets the daylight flag to 0; without the
    // copied flag a summer result would be off by the daylight shift.
    const time_t utcAsLocal = std::mktime(&utc);
    const time_t localTime = std::mktime(&local);
    // The subtraction cancels the common instant, and widening before the multiplication keeps the
    // product from overflowing where time_t is 32 bits wide.
    return static_cast<int32_t>(static_cast<int64_t>(utcAsLocal - localTime) * 1000);
}
} // namespace Connect
} // namespace PlimoEngine
