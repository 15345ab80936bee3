#include "Runtime/Serialization/Settings/BuildSettings.h"

#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Utilities/EngineVersion.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

PLIMO_REGISTER_CLASS(BuildSettings, 141);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(BuildSettings)

namespace
{
void ExitProcess(int status)
{
    std::exit(status);
}

SettingsExitFunction s_ExitFunction = &ExitProcess;

const char kOldestSupportedVersion[] = "5.0.0a1";

bool NamesMatch(const core::string& a, const core::string& b)
{
    return a.size() == b.size() && StrICmp(a.c_str(), b.c_str()) == 0;
}

void TransferStringList(dynamic_array<core::string>& list, const char* name, auto& transfer)
{
    transfer.Transfer(list, name);
    transfer.Align();
}
} // namespace

void SetSettingsExitFunction(SettingsExitFunction function)
{
    s_ExitFunction = function != nullptr ? function : &ExitProcess;
}

template <class TransferFunction>
void BuildSettings::ClassHash::Transfer(TransferFunction& transfer)
{
    int32_t classID = first != nullptr ? first->persistentTypeID : -1;
    transfer.TransferWithTypeString(classID, "first", "Type*");
    if (transfer.IsReading())
        first = classID == -1 ? nullptr : GetTypeRegistry().FindTypeOrPlaceholderByClassID(classID);
    transfer.Transfer(second, "second");
}

BuildSettings::BuildSettings(MemLabelIdentifier label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), scenes(label), levelFileNames(label), preloadedPlugins(label),
      enabledVRDevices(label), buildTags(label), buildGUID{{0, 0, 0, 0}}, runtimeClassHashes(label),
      scriptHashes(label), enableDynamicBatching(true), isEmbedded(false), hasShadows(true),
      hasSoftShadows(true), hasLocalLightShadows(true), isDebugBuild(true), usesOnMouseEvents(true),
      hasClusterRendering(false), m_AuthToken(label), m_Version("1.6.0", label), m_GraphicsAPIs(label)
{
}

BuildSettings::~BuildSettings() = default;

template <class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer)
{
    // No references: the remap back end has nothing to visit.
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.SetVersion(2);
    TransferStringList(scenes, "scenes", transfer);
    TransferStringList(preloadedPlugins, "preloadedPlugins", transfer);
    TransferStringList(enabledVRDevices, "enabledVRDevices", transfer);
    TransferStringList(buildTags, "buildTags", transfer);
    TRANSFER(buildGUID);
    TRANSFER(isEmbedded);
    TRANSFER(hasShadows);
    TRANSFER(hasSoftShadows);
    TRANSFER(hasLocalLightShadows);
    TRANSFER(enableDynamicBatching);
    TRANSFER(isDebugBuild);
    TRANSFER(usesOnMouseEvents);
    TRANSFER(hasClusterRendering);
    transfer.Align();
    TRANSFER(m_Version);
    TRANSFER(m_AuthToken);

    if (transfer.IsReading() && !CheckVersionOrQuit())
        return;

    transfer.TransferWithTypeString(runtimeClassHashes, "runtimeClassHashes", "map");
    if (transfer.IsReading())
        SortRuntimeClassHashes();
    transfer.TransferWithTypeString(scriptHashes, "scriptHashes", "map");
    TRANSFER(m_GraphicsAPIs);
    transfer.Align();
}

bool BuildSettings::CheckVersionOrQuit() const
{
    const EngineVersion stored(m_Version);
    const EngineVersion oldest(kOldestSupportedVersion);
    if (!(stored < oldest))
        return true;
    LogReport(kLogModeError, 0, "Incompatible build settings.");
    s_ExitFunction(1);
    return false;
}

void BuildSettings::SortRuntimeClassHashes()
{
    std::sort(runtimeClassHashes.begin(), runtimeClassHashes.end(),
              [](const ClassHash& a, const ClassHash& b)
              {
                  const uintptr_t keyA = reinterpret_cast<uintptr_t>(a.first);
                  const uintptr_t keyB = reinterpret_cast<uintptr_t>(b.first);
                  if (keyA != keyB)
                      return keyA < keyB;
                  uint64_t wordsA[2];
                  uint64_t wordsB[2];
                  std::memcpy(wordsA, a.second.bytes, 16);
                  std::memcpy(wordsB, b.second.bytes, 16);
                  return wordsA[0] != wordsB[0] ? wordsA[0] < wordsB[0] : wordsA[1] < wordsB[1];
              });
}

void BuildSettings::PostLoad(PostLoadMode mode)
{
    (void)mode;
    levelFileNames.resize_initialized(scenes.size(), core::string(GetMemoryLabel()), true);
    for (size_t i = 0; i < scenes.size(); ++i)
        levelFileNames[i] = Format("level%d", static_cast<int>(i));
}

core::string BuildSettings::GetLevelFileName(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= levelFileNames.size())
        return core::string();
    return levelFileNames[index];
}

int BuildSettings::GetSceneIndex(const core::string& nameOrPath) const
{
    if (std::strchr(nameOrPath.c_str(), '/') == nullptr)
    {
        for (size_t i = 0; i < scenes.size(); ++i)
            if (NamesMatch(DeletePathNameExtension(GetLastPathNameComponent(scenes[i])), nameOrPath))
                return static_cast<int>(i);
        return -1;
    }
    for (size_t i = 0; i < scenes.size(); ++i)
        if (NamesMatch(scenes[i], nameOrPath))
            return static_cast<int>(i);
    for (size_t i = 0; i < scenes.size(); ++i)
        if (NamesMatch(ShortenScenePath(scenes[i]), nameOrPath))
            return static_cast<int>(i);
    return -1;
}

BuildSettings& GetBuildSettings()
{
    return *static_cast<BuildSettings*>(GetGameManager(kBuildSettings));
}

BuildSettings* GetBuildSettingsPtr()
{
    return static_cast<BuildSettings*>(GetGameManager(kBuildSettings));
}

bool PathStartsWith(const core::string& path, const core::string& prefix)
{
    const size_t length = prefix.size();
    if (length > path.size())
        return false;
    if (length == 0)
        return true;
    if (StrNICmp(path.c_str(), prefix.c_str(), length) != 0)
        return false;
    return length == path.size() || prefix[length - 1] == '/' || path[length] == '/';
}

core::string ShortenScenePath(const core::string& path)
{
    core::string result = DeletePathNameExtension(path);
    if (PathStartsWith(result, core::string("Assets/")))
        result = RemoveFirstPathSegment(result);
    return result;
}

core::string CompleteScenePath(const core::string& name)
{
    static const char kAssets[] = "Assets/";
    static const char kExtension[] = ".plimo";
    core::string result;
    if (!PathStartsWith(name, core::string(kAssets)))
        result = kAssets;
    result += name;
    if (!EndsWithCaseInsensitive(name.c_str(), name.size(), kExtension, sizeof(kExtension) - 1))
        result += kExtension;
    return result;
}
