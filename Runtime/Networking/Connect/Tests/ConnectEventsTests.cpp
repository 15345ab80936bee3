/*
 * Builds analytics events and the session header from known values, serialises them and checks the
 * JSON either as exact text or member by member. EventText produces the text, and MessageMembers
 * parses it into an ordered list of names and kinds while leaving the document with the caller for
 * value checks. Several tests share one fixed device description, and the helpers that derive
 * single values are also called directly. Two tests change process-wide state, the time zone and
 * the build settings manager, and put it back before they end.
 */
#include "Runtime/FileSystem/Tests/FileSystemTestSupport.h"
#include "Runtime/Networking/Connect/ConnectDeviceInfo.h"
#include "Runtime/Networking/Connect/ConnectEvents.h"
#include "Runtime/ScriptSerialization/Json/JsonDocumentTypes.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/Serialization/Settings/BuildSettings.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <ctime>
#include <string>
#include <utility>
#include <vector>

// The analytics events and the session header as the service receives them: members, JSON types and
// order, and the value rules of the device description.

using namespace PlimoEngine::Connect;

namespace
{
// The version picks the layout. Version 1 gives a type such as "analytics.appStart.v1" with the
// members inside "msg"; version 0 gives the bare "appStart" with the members beside it.
std::string EventText(PlimoEngine::CloudWebService::CloudServiceEvent& event, uint32_t version = 1)
{
    core::string out;
    PlimoEngine::CloudWebService::ToJson(event, out, version, "analytics");
    return std::string(out.c_str(), out.size());
}

// "s" string, "u" unsigned, "i" signed (may be negative), "b" bool, "l" list of strings.
char JsonKind(const JsonValue& value)
{
    if (value.IsString())
        return 's';
    if (value.IsBool())
        return 'b';
    if (value.IsArray())
        return 'l';
    // Must come before IsInt: RapidJSON reports a small non-negative integer as both. In this
    // order 4 is 'u' and -2 is 'i', so a signed member shows its type only when its value is
    // negative.
    if (value.IsUint())
        return 'u';
    if (value.IsInt())
        return 'i';
    // Also the result for integers wider than 32 bits, such as a real millisecond time stamp. The
    // tests that compare kinds leave "ts" at 0, which reads as 'u'.
    return '?';
}

// The members of the event's "msg" object as (key, kind) in document order.
std::vector<std::pair<std::string, char>> MessageMembers(const std::string& json, JsonDocument& document)
{
    // The parsed text stays in the caller's document for later value checks. Parsing again
    // replaces it, and references into the earlier content are then no longer valid.
    document.Parse(json.c_str());
    std::vector<std::pair<std::string, char>> members;
    // Text without a "msg" object yields an empty list, so the caller's comparison fails instead
    // of a missing member being read.
    if (document.HasParseError() || !document.IsObject() || !document.HasMember("msg"))
        return members;
    const JsonValue& msg = document["msg"];
    for (auto it = msg.MemberBegin(); it != msg.MemberEnd(); ++it)
        members.emplace_back(it->name.GetString(), JsonKind(it->value));
    return members;
}

// Members not assigned here keep their defaults; the checks on zero or absent values rely on that.
ConnectDeviceSource EventsFixedDevice()
{
    ConnectDeviceSource source;
    source.osVersion = "Linux 6.1.0";
    source.model = "iPhone10,3";
    source.deviceName = "bench";
    source.cpu = "x86_64";
    source.deviceId = "device-1";
    source.cpuCount = 4;
    source.ramMB = 7900;
    source.systemLanguage = 10;
    source.appName = "com.example.game";
    source.appVersion = "1.2";
    source.installMode = 1;
    source.installStore = "Apple Store";
    source.multipleTouch = true;
    source.vramMB = 1975;
    // The signed members carry negative values, so that their JSON type shows.
    source.gfxDeviceId = -2;
    source.gfxVendorId = -4098;
    source.gfxName = "llvmpipe";
    source.gfxVendor = "Mesa";
    source.gfxVersion = "OpenGL ES 3.2 Mesa 22.3";
    source.gfxDriver = "Mesa 22.3";
    source.gfxShader = 35;
    source.gfxApi = 11;
    // Format index i is reported as bit i + 1, so indices 0 and 8 appear as bits 1 and 9 of
    // "gfx_tex", and index 1 below as bit 2 of "gfx_rt".
    source.textureFormats[0] = true;
    source.textureFormats[8] = true;
    source.renderTextureFormats[1] = true;
    source.renderTextureFlag = true;
    source.capsFlagB = true;
    source.maxTextureSize = -8192;
    source.copyTextureSupport = 31;
    source.maxCubemapSize = -4096;
    source.renderTargetCount = -8;
    source.hasScreen = true;
    source.screenWidth = 1136;
    source.screenHeight = 640;
    // The fraction shows that the density is cut, not rounded: 326.7 is sent as 326.
    source.dpi = 326.7f;
    return source;
}
} // namespace

TEST(ConnectEvents, LifeEventsCarryTheirTypeAndTheVersionsOnlyWhenSet)
{
    AppStartEvent start;
    start.SetTimeStamp(1700000000123ull);
    EXPECT_EQ(EventText(start), R"({"type":"analytics.appStart.v1","msg":{"ts":1700000000123}})");
    EXPECT_EQ(start.GetFlags(), 1u);
    EXPECT_EQ(EventText(start, 0), R"({"type":"appStart","ts":1700000000123})");
    AppStopEvent stop;
    // Without SetTimeStamp the member is still written, as 0.
    EXPECT_EQ(EventText(stop), R"({"type":"analytics.appStop.v1","msg":{"ts":0}})");

    AppInstallEvent install;
    install.m_EngineVersion = kConnectEngineVersion;
    install.m_AppVersion = "1.2";
    EXPECT_EQ(EventText(install),
              R"({"type":"analytics.appInstall.v1","msg":{"ts":0,"plimo_ver":"2017.1.0z3","app_ver":"1.2"}})");
    // An update for a new engine alone names no application version.
    AppUpdateEvent engineOnly;
    engineOnly.m_EngineVersion = kConnectEngineVersion;
    EXPECT_EQ(EventText(engineOnly), R"({"type":"analytics.appUpdate.v1","msg":{"ts":0,"plimo_ver":"2017.1.0z3"}})");
    EXPECT_EQ(engineOnly.GetFlags(), 1u);

    // The first argument is the duration and the last the local time offset. The three zeros
    // between them leave no member in the text.
    AppRunningEvent running(75, 0, 0, 0, -10800000);
    EXPECT_EQ(EventText(running),
              R"({"type":"analytics.appRunning.v1","msg":{"ts":0,"duration":75,"local_time_offset":-10800000}})");
    EXPECT_EQ(running.GetFlags(), 0u);
}

TEST(ConnectEvents, TheDeviceFormWritesEveryMemberWithItsTypeInOrder)
{
    const ConnectDeviceSource source = EventsFixedDevice();
    // The constructor alone computes the hash. The remaining device members need the
    // FillDeviceDetails call that follows, before the event is serialised.
    DeviceInfoEvent info(source);
    info.FillDeviceDetails(source);
    EXPECT_EQ(info.GetFlags(), 2u);
    JsonDocument document;
    // Comparing vectors checks the order and the absence of extra members as well as names and
    // kinds, so a member added to the event needs its entry here at the right place.
    const std::vector<std::pair<std::string, char>> expected = {
        {"ts", 'u'},
        {"os_ver", 's'},
        {"app_ver", 's'},
        {"debug_build", 'b'},
        {"device_info_hash", 'u'},
        {"make", 's'},
        {"model", 's'},
        {"device_name", 's'},
        {"cpu", 's'},
        {"cpu_count", 'u'},
        {"cpu_freq", 'u'},
        {"ram", 'u'},
        {"vram", 'u'},
        {"screen", 's'},
        {"dpi", 'u'},
        {"lang", 's'},
        {"sensors", 'u'},
        {"flags", 'u'},
        {"app_name", 's'},
        {"app_install_mode", 's'},
        {"app_install_store", 's'},
        {"app_build_ver", 's'},
        {"gfx_device_id", 'i'},
        {"gfx_device_vendor_id", 'i'},
        {"gfx_name", 's'},
        {"gfx_vendor", 's'},
        {"gfx_ver", 's'},
        {"gfx_driver", 's'},
        {"gfx_shader", 'u'},
        {"gfx_api", 'u'},
        {"gfx_tex", 'u'},
        {"gfx_rt", 'u'},
        {"gfx_flags", 'u'},
        {"max_texture_size", 'i'},
        {"copy_texture_support", 'u'},
        {"max_cubemap_size", 'i'},
        {"render_target_count", 'i'},
    };
    // No build settings: no VR devices and no build tags, so neither list is written.
    EXPECT_EQ(MessageMembers(EventText(info), document), expected);
    const JsonValue& msg = document["msg"];
    EXPECT_STREQ(msg["os_ver"].GetString(), "Linux 6.1.0");
    EXPECT_STREQ(msg["make"].GetString(), "iPhonePlayer");
    EXPECT_STREQ(msg["screen"].GetString(), "1136 x 640");
    EXPECT_EQ(msg["dpi"].GetUint(), 326u);
    EXPECT_STREQ(msg["lang"].GetString(), "en");
    // The sum is 0xB6. The sensor table further down shows its parts: 0x86 without any flag, 0x20
    // more for an iPhone model and 0x10 for multiple touch.
    EXPECT_EQ(msg["sensors"].GetUint(), 0x2u | 0x4u | 0x80u | 0x10u | 0x20u);
    EXPECT_EQ(msg["flags"].GetUint(), 0x840u | 0xC0000000u | (1u << 25));
    EXPECT_STREQ(msg["app_install_mode"].GetString(), "store");
    EXPECT_STREQ(msg["app_install_store"].GetString(), "Apple Store");
    // The source says "OpenGL ES 3.2 Mesa 22.3". The driver text "Mesa 22.3" is taken out together
    // with the blank before it.
    EXPECT_STREQ(msg["gfx_ver"].GetString(), "OpenGL ES 3.2");
    EXPECT_EQ(msg["gfx_tex"].GetUint(), 1u | (1u << 1) | (1u << 9));
    EXPECT_EQ(msg["gfx_rt"].GetUint(), 1u | (1u << 2) | (1u << 8));
    EXPECT_EQ(msg["gfx_flags"].GetUint(), 1u | (1u << 14));
    EXPECT_EQ(msg["cpu_freq"].GetUint(), 0u);

    // A processor the system does not name, and no screen manager.
    ConnectDeviceSource bare;
    DeviceInfoEvent plain(bare);
    plain.FillDeviceDetails(bare);
    // Only the parse matters here, so the returned list is dropped. It refills the same document,
    // which is why the checks below look "msg" up again instead of using the reference taken
    // above.
    MessageMembers(EventText(plain), document);
    EXPECT_STREQ(document["msg"]["cpu"].GetString(), "UNKNOWN");
    EXPECT_EQ(document["msg"]["dpi"].GetUint(), 0u);
    EXPECT_STREQ(document["msg"]["screen"].GetString(), "0 x 0");
}

TEST(ConnectEvents, TheAdvertisingFormCarriesOnlyItsTwoMembers)
{
    // This constructor selects the advertising form, which carries the identifier and the tracking
    // flag beside the time stamp and none of the device members.
    DeviceInfoEvent ads("ad-id-1", true);
    EXPECT_TRUE(ads.IsAdvertisingForm());
    EXPECT_EQ(EventText(ads), R"({"type":"analytics.deviceInfo.v1","msg":{"ts":0,"adsid":"ad-id-1","ads_tracking":true}})");
}

TEST(ConnectEvents, ValueRulesOfTheDeviceForm)
{
    // The cut applies only when the driver text starts at index 2 or later in these cases, and it
    // takes one character before the text whatever it is: "GL-Mesa 22.3 x" loses the hyphen too
    // and becomes "GL x".
    struct VersionCase
    {
        const char* version;
        const char* driver;
        const char* expected;
    } versions[] = {
        {"Mesa 22.3", "Mesa 22.3", "Mesa 22.3"},         // at 0: kept
        {" Mesa 22.3", "Mesa 22.3", " Mesa 22.3"},       // at 1: kept
        {"GL Mesa 22.3", "Mesa 22.3", "GL"},             // at 3: it and the blank before go
        {"GL-Mesa 22.3 x", "Mesa 22.3", "GL x"},         // in the middle
        {"AB", "", "AB"},                                 // no driver text
        {"OpenGL ES 3.2", "Vulkan", "OpenGL ES 3.2"},    // absent
    };
    for (const VersionCase& c : versions)
        EXPECT_EQ(std::string(RemoveDriverText(core::string(c.version), core::string(c.driver)).c_str()), c.expected)
            << c.version << " / " << c.driver;

    // Numbers past 39 and negative ones give an empty string, not a null pointer, so the result
    // can be written as text directly.
    struct LanguageCase
    {
        int32_t number;
        const char* code;
    } languages[] = {{0, "af"}, {10, "en"}, {26, "no"}, {39, "vi"}, {40, ""}, {42, ""}, {-1, ""}};
    for (const LanguageCase& c : languages)
        EXPECT_STREQ(SystemLanguageCode(c.number), c.code) << c.number;

    // Indexed by the mode number; 0 and 6 lie on either side of the named modes and give an empty
    // name.
    const char* const modes[] = {"", "store", "dev_release", "adhoc", "enterprise", "editor", ""};
    for (int mode = 0; mode <= 6; ++mode)
        EXPECT_STREQ(InstallModeName(mode), modes[mode]) << mode;

    // Read as differences: "iPad7,1" without flags gives 0x86, the iPhone model adds 0x20 to make
    // 0xA6, and touch on an empty model adds 0x10 to make 0x96. With all four flags on,
    // "iPhone9,1" fills the byte.
    struct SensorCase
    {
        const char* model;
        bool gyro, heading, touch, pressure;
        uint32_t bits;
    } sensors[] = {
        {"iPad7,1", false, false, false, false, 0x86u},
        {"iPhone", false, false, false, false, 0xA6u},
        {"iPhone9,1", true, true, true, true, 0xFFu},
        {"", false, false, true, false, 0x96u},
    };
    for (const SensorCase& c : sensors)
    {
        ConnectDeviceSource source;
        source.model = c.model;
        source.gyroscope = c.gyro;
        source.heading = c.heading;
        source.multipleTouch = c.touch;
        source.touchPressure = c.pressure;
        EXPECT_EQ(ComputeSensorBits(source), c.bits) << c.model;
    }
}

TEST(ConnectEvents, TheDeviceHashIsXXHashOverTheSixTexts)
{
    const ConnectDeviceSource source = EventsFixedDevice();
    DeviceInfoEvent info(source);
    // The texts are joined without separators: system version, application version, engine version
    // and the debug flag as "0" or "1". The VR and model texts are empty for this event, so the
    // source's "iPhone10,3" does not enter the hash.
    const std::string text = std::string("Linux 6.1.0") + "1.2" + "2017.1.0z3" + "0";
    EXPECT_EQ(info.m_Hash, XXH32(text.data(), text.size(), 0x8f37154bu));
    // Six different texts, so a changed order or a dropped part gives another input to the hash.
    const std::string withVR = std::string("os") + "app" + "eng" + "1" + "vr" + "model";
    EXPECT_EQ(ComputeDeviceInfoHash(core::string("os"), core::string("app"), core::string("eng"), true,
                                    core::string("vr"), core::string("model")),
              XXH32(withVR.data(), withVR.size(), 0x8f37154bu));
    // Only the debug flag differs from the call above, turning "1" into "0" in the hashed text.
    EXPECT_NE(ComputeDeviceInfoHash(core::string("os"), core::string("app"), core::string("eng"), false,
                                    core::string("vr"), core::string("model")),
              XXH32(withVR.data(), withVR.size(), 0x8f37154bu));
}

TEST(ConnectEvents, TheLocalTimeOffsetIsTheNegatedOffsetFromUTC)
{
    // POSIX zone strings count westward: "XYZ-3" is three hours ahead of UTC. The expected offset
    // is in milliseconds with the sign of the string, so -3 * 3600 * 1000 = -10800000.
    struct ZoneCase
    {
        const char* tz;
        int32_t offset;
    } zones[] = {{"UTC", 0}, {"XYZ-3", -10800000}, {"XYZ+5", 18000000}, {"XYZ-5:30", -19800000}};
    for (const ZoneCase& c : zones)
    {
        fstest::ScopedEnvironment zone("TZ", c.tz);
        // The C library keeps the zone it last loaded, so a changed TZ must be announced before
        // the offset is computed.
        tzset();
        EXPECT_EQ(ComputeLocalTimeOffset(), c.offset) << c.tz;
    }
    // The last scope has put the old TZ back by now; this loads it for the tests that follow.
    tzset();
}

TEST(ConnectEvents, TheSessionHeaderWritesOptionalMembersOnlyWhenSet)
{
    ConnectHeaderInfo header;
    header.appId = "local.abc";
    header.userId = "user";
    // This is 2^53 + 1, which a double cannot hold. The exact digits in the text show that the
    // number is written as an integer.
    header.sessionId = 9007199254740993ull;
    header.platform = kConnectPlatformName;
    header.platformId = kConnectPlatformId;
    header.sdkVersion = kConnectSdkVersion;
    core::string text;
    header.ToJson(text);
    EXPECT_STREQ(text.c_str(), R"({"appid":"local.abc","userid":"user","sessionid":9007199254740993,)"
                               R"("platform":"iPhonePlayer","platformid":8,"sdk_ver":"p2017.1.0z3"})");
    header.debugDevice = true;
    header.localProjectId = "abc";
    header.buildGuid = "0123";
    header.deviceId = "dev";
    // Writes into the text that already holds the first header. The expected string has only the
    // new one, so ToJson replaces its output instead of appending.
    header.ToJson(text);
    EXPECT_STREQ(text.c_str(), R"({"appid":"local.abc","userid":"user","sessionid":9007199254740993,)"
                               R"("platform":"iPhonePlayer","platformid":8,"sdk_ver":"p2017.1.0z3",)"
                               R"("debug_device":true,"localprojectid":"abc","build_guid":"0123","deviceid":"dev"})");
}

// With build settings: the debug flag, the build version and the two lists, written only when they have
// entries, as JSON arrays of strings after the VR names.
TEST(ConnectEvents, TheBuildSettingsGiveTheDebugFlagTheVersionAndTheLists)
{
    BuildSettings* build = static_cast<BuildSettings*>(
        Object::CreateObjectOfType(BuildSettings::GetClassTypeRecord(), 0, kMemBaseObject));
    ASSERT_NE(build, nullptr);
    // Kept so that the manager slot can be restored at the end.
    Object* previous = GetGameManager(kBuildSettings);
    // Must happen before the event is constructed, because the debug flag already goes into the
    // hash there.
    SetGameManager(kBuildSettings, build);
    build->isDebugBuild = true;
    build->m_Version = "7.1";
    build->buildTags.push_back(core::string("beta"));
    build->buildTags.push_back(core::string("eu"));
    build->enabledVRDevices.push_back(core::string("None"));

    ConnectDeviceSource source = EventsFixedDevice();
    DeviceInfoEvent info(source);
    info.FillDeviceDetails(source);
    JsonDocument document;
    const std::vector<std::pair<std::string, char>> members = MessageMembers(EventText(info), document);
    // Fatal, because the checks below index up to member 6 and would read past a shorter list.
    ASSERT_GE(members.size(), 8u);
    EXPECT_EQ(members[3], std::make_pair(std::string("debug_build"), 'b'));
    // Both lists sit between "debug_build" and "device_info_hash", so the hash moves from index 4,
    // where it is without build settings, to index 6.
    EXPECT_EQ(members[4], std::make_pair(std::string("vr_devices"), 'l'));
    EXPECT_EQ(members[5], std::make_pair(std::string("build_tags"), 'l'));
    EXPECT_EQ(members[6], std::make_pair(std::string("device_info_hash"), 'u'));
    const JsonValue& msg = document["msg"];
    EXPECT_TRUE(msg["debug_build"].GetBool());
    ASSERT_EQ(msg["build_tags"].Size(), 2u);
    EXPECT_STREQ(msg["build_tags"][1].GetString(), "eu");
    EXPECT_STREQ(msg["vr_devices"][0].GetString(), "None");
    EXPECT_STREQ(msg["app_build_ver"].GetString(), "7.1");
    // The debug flag is part of the hash.
    const std::string text = std::string("Linux 6.1.0") + "1.2" + "2017.1.0z3" + "1";
    // The enabled VR device "None" is written to the list but adds nothing to the hashed text,
    // which still ends at the debug digit.
    EXPECT_EQ(info.m_Hash, XXH32(text.data(), text.size(), 0x8f37154bu));

    // The slot is restored first, so it never refers to a destroyed object.
    SetGameManager(kBuildSettings, previous);
    Object::DestroyAndFree(build);
}
