/*
 * Checks what the game is told about device, system, languages, memory, vendor identifier, install
 * mode and backup flags. Plain conversions run against tables of cases, while the cached getters
 * run against a source the case controls: a device model, environment variables, a system version,
 * a memory size or a data root. Such a case changes its source and calls ResetDeviceInfoForTests
 * before it asks, because otherwise an answer kept from earlier would come back. Afterwards the
 * source is put back for the cases that follow in the same process. Bundle answers stay for the
 * life of the process, so their case runs in its own.
 */
#include "Classes/DeviceInfo/ApplicationInfo.h"
#include "Classes/DeviceInfo/DeviceInfo.h"
#include "Classes/Tests/CaseInOwnProcess.h"
#include "Platform/Device/PlatformDevice.h"
#include "Platform/OSVersion/PlatformOSVersion.h"
#include "Platform/Sandbox/Sandbox.h"
#include "Platform/UIKit/PropertyList.h"
#include "Platform/UIKit/Views.h"
#include "Runtime/Core/Threads/ProcessorCount.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// The process id in the path keeps test processes that run at the same time out of each other's
// files. The folder comes back existing and empty, whatever an earlier run left there.
fs::path DeviceInfoScratch(const char* name)
{
    const fs::path folder = fs::path(PLIMO_TEST_SCRATCH) / ("DeviceInfo-" + std::to_string(getpid())) / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// The stream is a temporary that closes at the end of the statement, so the text is in the file
// when the caller goes on to read it. Older content is replaced.
void WriteDeviceInfoFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A profile as the signing tool leaves it: signed binary data around an XML property list.
std::string Profile(const std::string& dictionaryBody)
{
    // The lengths are given because the binary parts hold zero bytes, at which a string built from
    // the pointer alone would end.
    return std::string("0\x82\x0b\x12\x06\x09*\x86H\x86\xf7\r\x01\x07\x02\xa0", 17) +
           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + dictionaryBody +
           "</dict>\n</plist>\n" + std::string("\xa0\x82\x03\xff\x00\x01", 6);
}

// Pieces of a dictionary body, to be joined in the argument of Profile. They are plain arrays, so
// one side of each join has to be a std::string.
const char kDevices[] = "<key>ProvisionedDevices</key><array><string>00008020</string></array>";
const char kTaskAllow[] = "<key>Entitlements</key><dict><key>get-task-allow</key><true/></dict>";

// The environment variables of the language, saved and restored around a case.
class LanguageEnvironment
{
public:
    LanguageEnvironment()
    {
        for (int i = 0; i < 4; ++i)
        {
            // The value is copied at once, since a later setenv or unsetenv may invalidate the
            // pointer getenv returned.
            const char* value = std::getenv(kNames[i]);
            m_Had[i] = value != nullptr;
            m_Saved[i] = value != nullptr ? value : "";
        }
    }
    ~LanguageEnvironment()
    {
        // The variables go back first and the cached answers are dropped after, so the next
        // question is answered from the restored environment.
        for (int i = 0; i < 4; ++i)
            Set(kNames[i], m_Had[i] ? m_Saved[i].c_str() : nullptr);
        ResetDeviceInfoForTests();
    }
    // A null value removes the variable, which is not the same as setting it to an empty string.
    static void Set(const char* name, const char* value)
    {
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    static constexpr const char* kNames[4] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

private:
    // Tells a variable that was unset from one that was empty, as m_Saved holds "" for both.
    bool m_Had[4];
    std::string m_Saved[4];
};
} // namespace

TEST(DeviceInfo, GenerationAndDensityTables)
{
    struct Case
    {
        const char* model;
        int generation;
        float dpi;
    };
    // Models without an entry of their own fall back by family: iPad6,5 and iPad5,0 both give
    // 10002, iPhone10,1 gives 10001 and iPod9,1 gives 10003. A name of no known family gives 0,
    // with density 0.
    const Case cases[] = {
        {"iPad6,11", 34, 264.0f},      {"iPad6,5", 10002, 264.0f}, {"iPhone5,3", 17, 326.0f},
        {"iPhone9,2", 32, 401.0f},     {"iPhone2,1", 3, 163.0f},   {"iPad2,5", 15, 163.0f},
        {"iPad2,1", 10, 132.0f},       {"iPod7,1", 33, 326.0f},    {"iPad5,0", 10002, 264.0f},
        {"iPhone10,1", 10001, 326.0f}, {"iPod9,1", 10003, 326.0f}, {"Pixel", 0, 0.0f},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(DeviceGenerationFromModel(c.model), c.generation) << c.model;
        // Asks with the expected generation, not the one just returned, so a mistake in one table
        // does not show up as a failure in the other.
        EXPECT_EQ(DeviceDPIFromGeneration(c.generation), c.dpi) << c.model;
    }
    // No screens known for 4 to 7, nor past the table.
    for (int generation : {4, 7, 35, 10004})
        EXPECT_EQ(DeviceDPIFromGeneration(generation), 0.0f) << generation;
}

TEST(DeviceInfo, AnswersAreCachedOnceKnownAndAnUnknownModelIsAskedAgain)
{
    // The generation is kept apart from the other answers and needs its own call to be forgotten.
    ForgetDeviceGenerationForTests();
    ResetDeviceInfoForTests();
    SetPlatformDeviceModel("Pixel");
    EXPECT_EQ(GetDeviceGeneration(), 0);
    // No reset in between: the 0 for "Pixel" was not kept, so the new model is asked and gives 34.
    // From here on 34 stays, even when the model changes to iPhone5,3.
    SetPlatformDeviceModel("iPad6,11");
    EXPECT_EQ(GetDeviceGeneration(), 34);
    EXPECT_EQ(GetDeviceDPI(), 264.0f);
    EXPECT_FALSE(IsIPhone());
    EXPECT_FALSE(IsStylusCapable());
    SetPlatformDeviceModel("iPhone5,3");
    EXPECT_EQ(GetDeviceGeneration(), 34);
    EXPECT_EQ(GetDeviceDPI(), 264.0f);
    EXPECT_FALSE(IsIPhone());

    SetPlatformDeviceModel(nullptr);
    ForgetDeviceGenerationForTests();
    ResetDeviceInfoForTests();
}

TEST(DeviceInfo, PreferredAndSystemLanguages)
{
    struct Number
    {
        const char* language;
        int number;
    };
    // The script or region decides for Chinese: zh-Hans-CN is 40, zh-TW and zh-HK are 41, plain zh
    // is 6. Unknown, empty and null languages all end at 42.
    for (const Number& c :
         {Number{"zh-HK", 41}, Number{"zh", 6}, Number{"pt-BR", 28}, Number{"hr", 31}, Number{"xx", 42},
          Number{"zh-Hans-CN", 40}, Number{"zh-TW", 41}, Number{"nb-NO", 26}, Number{"", 42}})
        EXPECT_EQ(SystemLanguageFromPreferredLanguage(c.language), c.number) << c.language;
    EXPECT_EQ(SystemLanguageFromPreferredLanguage(nullptr), 42);

    struct Case
    {
        const char* values[4]; // LANGUAGE, LC_ALL, LC_MESSAGES, LANG
        const char* preferred;
        int number;
    };
    // The first variable that names a real language wins, in the order of the columns. "fr_CA:en"
    // is a list whose first entry counts, giving fr-CA ahead of LC_ALL. An empty value, "C" and
    // "POSIX" are passed over, so the fourth row reaches LANG, where "@latin" is cut off and sr-RS
    // remains.
    const Case cases[] = {
        {{nullptr, nullptr, nullptr, "en_US.UTF-8"}, "en-US", 10},
        {{"fr_CA:en", "de_DE.UTF-8", nullptr, "en_US.UTF-8"}, "fr-CA", 14},
        {{nullptr, "C", "pt_BR.UTF-8", "en_US"}, "pt-BR", 28},
        {{"", "POSIX", nullptr, "sr_RS@latin"}, "sr-RS", 31},
        {{nullptr, "C.UTF-8", nullptr, nullptr}, nullptr, 42},
        {{nullptr, nullptr, nullptr, nullptr}, nullptr, 42},
    };
    // Has to stand before the loop, as its constructor must read the variables before the first
    // Set changes them.
    LanguageEnvironment saved;
    for (const Case& c : cases)
    {
        for (int i = 0; i < 4; ++i)
            LanguageEnvironment::Set(LanguageEnvironment::kNames[i], c.values[i]);
        ResetDeviceInfoForTests();
        const char* preferred = GetPreferredLanguage();
        if (c.preferred == nullptr)
            EXPECT_EQ(preferred, nullptr);
        else
            EXPECT_STREQ(preferred, c.preferred);
        EXPECT_EQ(GetSystemLanguage(), c.number) << (c.preferred ? c.preferred : "none");
    }
    // Cached: a change of the environment is not seen until the process starts again.
    LanguageEnvironment::Set("LANGUAGE", "ja");
    // 42 is the answer of the last row above, so a row added after it changes the number expected
    // here.
    EXPECT_EQ(GetSystemLanguage(), 42);
}

TEST(DeviceInfo, SystemAnswers)
{
    ResetDeviceInfoForTests();
    uikit::Device::Current().SetSystemVersion("10.2");
    // Two digits each for minor and patch: 10.2 is 10 * 10000 + 2 * 100 = 100200, and 10.2.5 below
    // adds 5.
    EXPECT_EQ(GetOperatingSystemVersion(), 100200);
    // One answer: the engine's own version checks read the same system version.
    EXPECT_EQ(GetOSVersionNumber(), 100200);
    EXPECT_STREQ(GetSystemVersion(), "10.2");
    EXPECT_EQ(std::string(GetOperatingSystemString().c_str()), std::string(GetSystemName()) + " 10.2");
    EXPECT_STREQ(GetSystemName(), "Linux");
    ASSERT_NE(GetDeviceName(), nullptr);
    char host[256] = {};
    // One byte less than the array is offered, so the name stays terminated even if gethostname
    // cuts it short.
    gethostname(host, sizeof host - 1);
    EXPECT_STREQ(GetDeviceName(), host);
    EXPECT_NE(GetProcessorType(), "UNKNOWN");
    EXPECT_GE(GetProcessorCount(), 1);
    EXPECT_EQ(GetProcessorFrequency(), 0);

    ResetDeviceInfoForTests();
    uikit::Device::Current().SetSystemVersion("10.2.5");
    EXPECT_EQ(GetOperatingSystemVersion(), 100205);
    // With no version set the answer falls back to 100300, that is 10.3.
    uikit::Device::Current().SetSystemVersion(nullptr);
    ResetDeviceInfoForTests();
    EXPECT_EQ(GetOperatingSystemVersion(), 100300);
    EXPECT_EQ(GetOSVersionNumber(), 100300);
}

TEST(DeviceInfo, MemoryAnswers)
{
    struct Case
    {
        int system;
        int graphics;
    };
    // A limit belongs to the lower step: 1024 MB still gives 256, and 1025 gives 512.
    for (const Case& c : {Case{3072, 1024}, Case{1024, 256}, Case{1025, 512}, Case{1, 0}, Case{0, 0}})
        EXPECT_EQ(GraphicsMemoryMBFromSystemMemory(c.system), c.graphics) << c.system;

    // MemTotal is not counted; the other four lines are added: 1048576 + 524288 + 524288 + 1024 =
    // 2098176 kB, and divided by 1024 that is 2049 MB. With MemTotal alone the sum is 0.
    EXPECT_EQ(MemoryMBFromMeminfo("MemTotal: 9999999 kB\nMemFree: 1048576 kB\nActive: 524288 kB\n"
                                  "Inactive: 524288 kB\nUnevictable: 1024 kB\n"),
              2049);
    EXPECT_EQ(MemoryMBFromMeminfo("MemTotal: 100 kB\n"), 0);
    EXPECT_EQ(MemoryMBFromMeminfo(""), 0);

    ResetDeviceInfoForTests();
    SetPhysicalMemoryMB(3072);
    EXPECT_EQ(GetSystemMemoryMB(), 3072);
    EXPECT_EQ(GetGraphicsMemoryMB(), 1024);
    SetPhysicalMemoryMB(0);
    EXPECT_EQ(GetSystemMemoryMB(), 3072); // cached
    // After the reset a set size of 0 counts as none, so the real memory of the machine is asked.
    ResetDeviceInfoForTests();
    EXPECT_GT(GetSystemMemoryMB(), 0);
}

TEST(DeviceInfo, VendorIdentifierIsKeptAcrossRuns)
{
    const fs::path root = DeviceInfoScratch("Vendor");
    SetSandboxDataRootOverride(root.c_str());
    ResetDeviceInfoForTests();
    const std::string first = GetVendorIdentifier();
    ASSERT_EQ(first.size(), 36u);
    // In the 8-4-4-4-12 text form, index 14 is the first digit of the third group, which holds the
    // version.
    EXPECT_EQ(first[14], '4'); // a random identifier
    const fs::path file = fs::path(GetLibraryPath()) / "VendorIdentifier";
    struct stat info;
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The reset stands in for a new run: the copy in memory is gone, so the same identifier can
    // only come from the file.
    ResetDeviceInfoForTests();
    EXPECT_EQ(GetVendorIdentifier(), first);

    // A damaged file gets a new identifier, kept from then on.
    WriteDeviceInfoFile(file, "not an identifier at all, really no");
    ResetDeviceInfoForTests();
    const std::string second = GetVendorIdentifier();
    EXPECT_EQ(second.size(), 36u);
    EXPECT_NE(second, first);
    ResetDeviceInfoForTests();
    EXPECT_EQ(GetVendorIdentifier(), second);

    SetSandboxDataRootOverride(nullptr);
    ResetDeviceInfoForTests();
    fs::remove_all(root);
}

TEST(DeviceInfo, InstallModeFromProfiles)
{
    struct Case
    {
        const char* name;
        std::string profile;
        int mode;
    };
    // ProvisionsAllDevices gives 4 even beside a device list. A list with at least one device
    // gives 2 when get-task-allow is true and 3 otherwise; everything else, unreadable data
    // included, gives 1. The "damaged" row keeps 60 bytes: 17 of binary data, 39 of the XML
    // declaration line and the four characters "<pli".
    const Case cases[] = {
        {"all devices", Profile("<key>ProvisionsAllDevices</key><true/>" + std::string(kDevices)), 4},
        {"device list, task allowed", Profile(std::string(kDevices) + kTaskAllow), 2},
        {"device list", Profile(kDevices), 3},
        {"device list, task not allowed",
         Profile(std::string(kDevices) +
                 "<key>Entitlements</key><dict><key>get-task-allow</key><false/></dict>"),
         3},
        {"empty device list", Profile("<key>ProvisionedDevices</key><array/>" + std::string(kTaskAllow)), 1},
        {"store profile", Profile("<key>Name</key><string>Store</string>"), 1},
        {"damaged", Profile(kDevices).substr(0, 60) + "<dict><key>", 1},
        {"no property list", "random bytes without a list", 1},
        {"empty", "", 1},
    };
    // The size goes along with the data because a profile contains zero bytes and cannot be
    // measured as a C string.
    for (const Case& c : cases)
        EXPECT_EQ(InstallModeFromProfile(c.profile.data(), c.profile.size()), c.mode) << c.name;

    // A development install has no store.
    const std::string development = Profile(std::string(kDevices) + kTaskAllow);
    ApplicationInfo info;
    info.installMode = InstallModeFromProfile(development.data(), development.size());
    EXPECT_EQ(GetInstallMode(info), 2);
    EXPECT_EQ(GetStoreName(info), "");
}

TEST(DeviceInfo, BundleIdentityAndInstallModeFromTheBundle)
{
    // True means the case has been run in a process of its own, so nothing is left to do in this
    // one.
    if (RunCaseInOwnProcess())
        return;
    const fs::path bundle = DeviceInfoScratch("Bundle");
    WriteDeviceInfoFile(bundle / "Info.plist",
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                        "<key>CFBundleIdentifier</key><string>com.example.game</string>"
                        "<key>CFBundleVersion</key><string>77</string>"
                        "<key>UILaunchStoryboardName</key><string>Launch</string></dict></plist>\n");
    WriteDeviceInfoFile(bundle / "embedded.mobileprovision", Profile(kDevices));
    // The files are written before the path is set and the first question asked, since the first
    // answer is the one kept.
    uikit::SetMainBundlePath(bundle.c_str());

    ApplicationInfo info;
    EXPECT_EQ(GetBundleIdentifier(info), "com.example.game");
    EXPECT_EQ(GetApplicationVersion(info), "77"); // no short version: the bundle version
    EXPECT_EQ(GetInstallMode(info), 3);
    EXPECT_EQ(GetStoreName(info), "");
    EXPECT_STREQ(GetLaunchStoryboardName(), "Launch");
    // Once per process: another profile later changes nothing.
    WriteDeviceInfoFile(bundle / "embedded.mobileprovision",
                        Profile("<key>ProvisionsAllDevices</key><true/>"));
    // A fresh object, so the 3 cannot come from a mode stored in info by the earlier call.
    ApplicationInfo again;
    EXPECT_EQ(GetInstallMode(again), 3);

    uikit::SetMainBundlePath("");
    fs::remove_all(bundle);
}

TEST(DeviceInfo, BackupFlagsFollowTheMask)
{
    const fs::path folder = DeviceInfoScratch("Backup");
    const fs::path file = folder / "save.dat";
    WriteDeviceInfoFile(file, "x");
    const unsigned char one = 1;
    if (setxattr(file.c_str(), "user.probe", &one, 1, 0) != 0)
        GTEST_SKIP() << "the file system keeps no user attributes";

    struct Case
    {
        uint32_t mask;
        uint32_t values;
        bool markedBefore;
        bool result;
        bool markedAfter;
    };
    // Bit 3 in the mask sets or clears the mark according to its value, while bit 0 can only set
    // it. Value bits outside the mask are ignored, as with mask 0x2 and value 0x1. In the last row
    // bit 0 is 0 but bit 3 is 1, and the mark is set.
    const Case cases[] = {
        {0x1, 0x1, false, true, true},   // set
        {0x8, 0x8, false, true, true},   // set through bit 3
        {0x8, 0x0, true, true, false},   // bit 3 in the mask clears
        {0x8, 0x0, false, false, false}, // nothing to clear: the system call fails
        {0x1, 0x0, true, true, true},    // bit 0 alone without a value: nothing done
        {0x2, 0x1, false, true, false},  // neither bit in the mask: nothing done
        {0x9, 0x8, false, true, true},
    };
    for (const Case& c : cases)
    {
        // The rows share one file, so the starting state is forced here and does not depend on the
        // row before.
        SetExcludedFromBackup(file.c_str(), c.markedBefore);
        EXPECT_EQ(SetFileBackupFlags(file.c_str(), c.mask, c.values), c.result) << c.mask << " " << c.values;
        EXPECT_EQ(IsExcludedFromBackup(file.c_str()), c.markedAfter) << c.mask << " " << c.values;
    }
    fs::remove_all(folder);
}
