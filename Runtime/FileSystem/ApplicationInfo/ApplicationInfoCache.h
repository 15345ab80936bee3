#pragma once

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <cstdint>

// What the player knows of itself: filled by the player settings once they exist. Null texts and
// a negative install mode mean "not set" and take the defaults below.
struct ApplicationInfoSource
{
    const char* bundleIdentifier;
    const char* shortVersion;
    const char* bundleVersion;
    int32_t installMode;
};

// Copies the texts; null goes back to the defaults. Values already asked for keep their value.
void SetApplicationInfoSource(const ApplicationInfoSource* source);

// The application's bundle identifier, version, store name and install mode, each asked for once and
// kept. Defaults: the identifier "com.plimo3d." + the bundle folder's name, the version "1.0", install
// mode 0 (not installed from a store), so no store name.
class ApplicationInfoCache
{
public:
    enum
    {
        kInstallModeStore = 1
    };

    ApplicationInfoCache() = default;
    ApplicationInfoCache(const ApplicationInfoCache&) = delete;
    ApplicationInfoCache& operator=(const ApplicationInfoCache&) = delete;

    core::string GetBundleIdentifier();
    core::string GetBundleVersion();
    core::string GetStoreName();
    int32_t GetInstallMode();

private:
    Mutex m_Lock;
    core::string m_BundleIdentifier{kMemManager};
    core::string m_BundleVersion{kMemManager};
    core::string m_StoreName{kMemManager};
    int32_t m_InstallMode = 0;
    bool m_HasBundleIdentifier = false;
    bool m_HasBundleVersion = false;
    bool m_HasStoreName = false;
    bool m_HasInstallMode = false;
};

// The process's record, created by the runtime initialisation.
ApplicationInfoCache* GetApplicationInfoCache();
