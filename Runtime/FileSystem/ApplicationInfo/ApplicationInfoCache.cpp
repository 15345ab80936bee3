#include "Runtime/FileSystem/ApplicationInfo/ApplicationInfoCache.h"

#include "Platform/Sandbox/Sandbox.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Initialization/RuntimeRegisteredGlobal.h"

namespace
{
RuntimeRegisteredGlobal<ApplicationInfoCache> s_Cache("", "", kRuntimeGlobalCreateAtInitialization, 0,
                                                      kMemManager, 16);

// The registered source, copied so that callers may pass temporary text.
Mutex s_SourceLock;
core::string* s_Identifier = nullptr;
core::string* s_ShortVersion = nullptr;
core::string* s_BundleVersion = nullptr;
int32_t s_InstallMode = -1;

void Assign(core::string*& slot, const char* text)
{
    if (text == nullptr)
    {
        PLIMO_DELETE(slot, kMemManager);
        slot = nullptr;
        return;
    }
    if (slot == nullptr)
        slot = PLIMO_NEW(core::string, kMemManager)(kMemManager);
    *slot = text;
}

core::string DefaultBundleIdentifier()
{
    core::string name("player");
    const char* bundle = GetBundlePath();
    if (bundle != nullptr)
    {
        const core::string last = DeletePathNameExtension(GetLastPathNameComponent(core::string(bundle)));
        if (!last.empty())
            name = last;
    }
    // Only the characters an identifier may hold.
    core::string identifier("com.plimo3d.");
    for (size_t i = 0; i < name.size(); ++i)
    {
        const char c = name[i];
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.';
        identifier.push_back(keep ? c : '-');
    }
    return identifier;
}
} // namespace

void SetApplicationInfoSource(const ApplicationInfoSource* source)
{
    Mutex::AutoLock lock(s_SourceLock);
    Assign(s_Identifier, source != nullptr ? source->bundleIdentifier : nullptr);
    Assign(s_ShortVersion, source != nullptr ? source->shortVersion : nullptr);
    Assign(s_BundleVersion, source != nullptr ? source->bundleVersion : nullptr);
    s_InstallMode = source != nullptr ? source->installMode : -1;
}

core::string ApplicationInfoCache::GetBundleIdentifier()
{
    Mutex::AutoLock lock(m_Lock);
    if (!m_HasBundleIdentifier)
    {
        Mutex::AutoLock sourceLock(s_SourceLock);
        m_BundleIdentifier = s_Identifier != nullptr ? *s_Identifier : DefaultBundleIdentifier();
        m_HasBundleIdentifier = true;
    }
    return m_BundleIdentifier;
}

core::string ApplicationInfoCache::GetBundleVersion()
{
    Mutex::AutoLock lock(m_Lock);
    if (!m_HasBundleVersion)
    {
        Mutex::AutoLock sourceLock(s_SourceLock);
        // The short version, else the bundle version.
        if (s_ShortVersion != nullptr && !s_ShortVersion->empty())
            m_BundleVersion = *s_ShortVersion;
        else if (s_BundleVersion != nullptr && !s_BundleVersion->empty())
            m_BundleVersion = *s_BundleVersion;
        else
            m_BundleVersion = "1.0";
        m_HasBundleVersion = true;
    }
    return m_BundleVersion;
}

int32_t ApplicationInfoCache::GetInstallMode()
{
    Mutex::AutoLock lock(m_Lock);
    if (!m_HasInstallMode)
    {
        Mutex::AutoLock sourceLock(s_SourceLock);
        m_InstallMode = s_InstallMode >= 0 ? s_InstallMode : 0;
        m_HasInstallMode = true;
    }
    return m_InstallMode;
}

core::string ApplicationInfoCache::GetStoreName()
{
    const int32_t mode = GetInstallMode();
    Mutex::AutoLock lock(m_Lock);
    if (!m_HasStoreName)
    {
        m_StoreName = mode == kInstallModeStore ? "Apple Store" : "";
        m_HasStoreName = true;
    }
    return m_StoreName;
}

ApplicationInfoCache* GetApplicationInfoCache()
{
    return s_Cache.GetIfExists();
}
