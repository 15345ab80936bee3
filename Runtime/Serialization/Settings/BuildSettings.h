#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Hash/Hash128.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Utilities/GUID.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <utility>

// What a build contains: its scenes in build-index order and the level files made from them, the
// optional features it carries and the version of its settings data. Read once at start-up, then
// only read.
class BuildSettings : public GlobalGameManager
{
    PLIMO_DECLARE_OBJECT_CLASS(BuildSettings, GlobalGameManager)
public:
    // One engine class's hash; stored as the class ID (-1 for none), read back to the class record or
    // a placeholder for an ID this build does not register.
    struct ClassHash
    {
        DECLARE_SERIALIZE_TYPE("pair")
        const TypeRecord* first = nullptr;
        Hash128 second;
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };
    typedef std::pair<Hash128, Hash128> ScriptHash;

    BuildSettings(MemLabelIdentifier label, ObjectCreationMode mode);
    ~BuildSettings() override;

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Rebuilds the level file names: "level0", "level1", ... one per scene.
    void PostLoad(PostLoadMode mode) override;

    // Empty outside the list.
    core::string GetLevelFileName(int index) const;
    // Build index of the scene named by a short name, a path or a shortened path; -1 when none.
    int GetSceneIndex(const core::string& nameOrPath) const;

    dynamic_array<core::string> scenes;
    dynamic_array<core::string> levelFileNames;
    dynamic_array<core::string> preloadedPlugins;
    dynamic_array<core::string> enabledVRDevices;
    dynamic_array<core::string> buildTags;
    GUID buildGUID;
    // Sorted by record address, equal keys by hash.
    dynamic_array<ClassHash> runtimeClassHashes;
    dynamic_array<ScriptHash> scriptHashes;
    bool enableDynamicBatching;
    bool isEmbedded;
    bool hasShadows;
    bool hasSoftShadows;
    bool hasLocalLightShadows;
    bool isDebugBuild;
    bool usesOnMouseEvents;
    bool hasClusterRendering;
    // Never logged.
    core::string m_AuthToken;
    core::string m_Version;
    dynamic_array<int32_t> m_GraphicsAPIs;

private:
    // Settings data older than this version stop the player.
    bool CheckVersionOrQuit() const;
    void SortRuntimeClassHashes();
};

BuildSettings& GetBuildSettings();
BuildSettings* GetBuildSettingsPtr();

// "Assets/Scenes/Battle.plimo" <-> "Scenes/Battle".
core::string ShortenScenePath(const core::string& path);
core::string CompleteScenePath(const core::string& name);

// Case-insensitive path-prefix test: the prefix must end at a "/" of the path or at its end.
bool PathStartsWith(const core::string& path, const core::string& prefix);

// How the player ends when its settings data are too old; tests replace it. Default: exit(status).
typedef void (*SettingsExitFunction)(int status);
void SetSettingsExitFunction(SettingsExitFunction function);
