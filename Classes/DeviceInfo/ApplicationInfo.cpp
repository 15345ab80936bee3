#include "Classes/DeviceInfo/ApplicationInfo.h"

#include "Platform/Sandbox/Sandbox.h"
#include "Platform/UIKit/PropertyList.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace
{
const char* InfoString(const char* key)
{
    const uikit::PropertyList& info = uikit::GetMainBundleInfo();
    const int node = info.Find(uikit::PropertyList::kRoot, key);
    if (node == uikit::PropertyList::kNone || info.Kind(node) != uikit::kPlistString)
        return nullptr;
    return info.Text(node);
}

const char* Find(const char* begin, const char* end, const char* needle)
{
    const size_t length = std::strlen(needle);
    for (const char* at = begin; at + length <= end; ++at)
        if (std::memcmp(at, needle, length) == 0)
            return at;
    return nullptr;
}

bool IsTrue(const uikit::PropertyList& list, int node)
{
    return node != uikit::PropertyList::kNone && list.Kind(node) == uikit::kPlistBool && list.Bool(node);
}
} // namespace

int32_t InstallModeFromProfile(const char* bytes, size_t size)
{
    if (bytes == nullptr)
        return kInstallModeStore;
    // The profile is signed data around an XML property list: the list is cut out of it. Latin-1 maps
    // each byte to one character and back, so the bytes are used as they are.
    const char* end = bytes + size;
    core::string text(kMemTempAlloc);
    const char* start = Find(bytes, end, "<plist");
    if (start != nullptr && start != bytes)
    {
        const char* close = Find(start, end, "</plist>");
        text.assign(start, static_cast<size_t>((close != nullptr ? close : end) - start));
        text += "</plist>";
    }
    else
        text.assign(bytes, size);

    uikit::PropertyList profile;
    core::string error(kMemTempAlloc);
    if (!profile.ParseXML(text.c_str(), text.size(), error) ||
        profile.Kind(uikit::PropertyList::kRoot) != uikit::kPlistDictionary)
        return kInstallModeStore;
    const int root = uikit::PropertyList::kRoot;
    if (IsTrue(profile, profile.Find(root, "ProvisionsAllDevices")))
        return kInstallModeEnterprise;
    const int devices = profile.Find(root, "ProvisionedDevices");
    if (devices != uikit::PropertyList::kNone && profile.Kind(devices) == uikit::kPlistArray &&
        profile.ChildCount(devices) > 0)
    {
        const int entitlements = profile.Find(root, "Entitlements");
        const bool taskAllow = entitlements != uikit::PropertyList::kNone &&
                               profile.Kind(entitlements) == uikit::kPlistDictionary &&
                               IsTrue(profile, profile.Find(entitlements, "get-task-allow"));
        return taskAllow ? kInstallModeDevelopment : kInstallModeAdHoc;
    }
    return kInstallModeStore;
}

int32_t GetProcessInstallMode()
{
    static std::once_flag s_Once;
    static int32_t s_Mode = kInstallModeStore;
    std::call_once(s_Once,
                   []
                   {
                       const char* bundle = uikit::GetMainBundlePath();
                       if (bundle == nullptr || bundle[0] == '\0')
                           return;
                       core::string path(bundle, kMemTempAlloc);
                       path += "/embedded.mobileprovision";
                       FILE* file = std::fopen(path.c_str(), "rb");
                       if (file == nullptr)
                           return;
                       // A profile is a few kilobytes; one far larger is no profile.
                       const size_t kMaxProfile = 1 << 20;
                       core::string data(kMemTempAlloc);
                       char buffer[4096];
                       size_t got;
                       while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0 &&
                              data.size() <= kMaxProfile)
                           data.append(buffer, got);
                       const bool failed = std::ferror(file) != 0;
                       std::fclose(file);
                       if (!failed && data.size() <= kMaxProfile)
                           s_Mode = InstallModeFromProfile(data.c_str(), data.size());
                   });
    return s_Mode;
}

const core::string& GetBundleIdentifier(ApplicationInfo& info)
{
    if (info.bundleIdentifier.empty())
        if (const char* identifier = InfoString("CFBundleIdentifier"))
            info.bundleIdentifier = identifier;
    return info.bundleIdentifier;
}

const core::string& GetApplicationVersion(ApplicationInfo& info)
{
    if (info.applicationVersion.empty())
    {
        const char* version = InfoString("CFBundleShortVersionString");
        if (version == nullptr)
            version = InfoString("CFBundleVersion");
        if (version != nullptr)
            info.applicationVersion = version;
    }
    return info.applicationVersion;
}

int32_t GetInstallMode(ApplicationInfo& info)
{
    if (info.installMode == 0)
        info.installMode = GetProcessInstallMode();
    return info.installMode;
}

const core::string& GetStoreName(ApplicationInfo& info)
{
    if (info.storeName.empty() && GetInstallMode(info) == kInstallModeStore)
        info.storeName = "Apple Store";
    return info.storeName;
}

const char* GetLaunchStoryboardName()
{
    return InfoString("UILaunchStoryboardName");
}

bool SetFileBackupFlags(const char* path, uint32_t mask, uint32_t values)
{
    return SetFileAttributes(path, mask, values);
}
