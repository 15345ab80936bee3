#pragma once

#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

// The application's identity for the analytics client: its bundle identifier and version from the
// bundle's "Info.plist", and how it was installed, from the provisioning profile in the bundle.

enum InstallMode : int32_t
{
    kInstallModeStore = 1,
    kInstallModeDevelopment = 2,
    kInstallModeAdHoc = 3,
    kInstallModeEnterprise = 4,
};

// The caller's record; empty strings and install mode 0 mean not computed yet.
struct ApplicationInfo
{
    core::string bundleIdentifier{kMemString};
    core::string applicationVersion{kMemString};
    core::string storeName{kMemString};
    int32_t installMode = 0;
};

const core::string& GetBundleIdentifier(ApplicationInfo& info);
// "CFBundleShortVersionString", else "CFBundleVersion".
const core::string& GetApplicationVersion(ApplicationInfo& info);
// "Apple Store" for a store install, else empty.
const core::string& GetStoreName(ApplicationInfo& info);
int32_t GetInstallMode(ApplicationInfo& info);
// "UILaunchStoryboardName" of "Info.plist", null without one.
const char* GetLaunchStoryboardName();

// The install mode a provisioning profile's bytes give; a missing or damaged profile is a store install.
int32_t InstallModeFromProfile(const char* bytes, size_t size);
// The mode of the main bundle's "embedded.mobileprovision", computed once per process.
int32_t GetProcessInstallMode();

// Marks a file as excluded from backups or not, as the mask and values select (bits 0 and 3).
bool SetFileBackupFlags(const char* path, uint32_t mask, uint32_t values);
