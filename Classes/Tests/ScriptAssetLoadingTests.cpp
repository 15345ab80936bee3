#include "Classes/Tests/CaseInOwnProcess.h"
#include "Classes/Tests/PlayerInProcess.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Runtime/Mono/ScriptingManager/MonoManager.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Text assets with zero bytes and without any, a script asset as stored now and one stored with the
// assembly identifier of old (no properties hash, which keeps its value).
const char kScriptAssets[] = R"({
 "objects": [
  {"localIdentifier": 1, "classID": 49, "className": "TextAsset", "version": 1, "fields": [
    {"name": "m_Name", "type": "string", "value": "Notes", "align": true},
    {"name": "m_Script", "type": "string", "value": "a\u0000b\u0000", "align": true}]},
  {"localIdentifier": 2, "classID": 49, "className": "TextAsset", "version": 1, "fields": [
    {"name": "m_Name", "type": "string", "value": "Empty", "align": true},
    {"name": "m_Script", "type": "string", "value": "", "align": true}]},
  {"localIdentifier": 3, "classID": 115, "className": "MonoScript", "version": 4, "fields": [
    {"name": "m_Name", "type": "string", "value": "Player", "align": true},
    {"name": "m_ExecutionOrder", "type": "int", "value": -20},
    {"name": "m_ClassName", "type": "string", "value": "Player", "align": true},
    {"name": "m_Namespace", "type": "string", "value": "Game", "align": true},
    {"name": "m_AssemblyName", "type": "string", "value": "Marrowtide.dll", "align": true},
    {"name": "m_IsEditorScript", "type": "bool", "value": false}]},
  {"localIdentifier": 4, "classID": 115, "className": "MonoScript", "version": 1, "fields": [
    {"name": "m_Name", "type": "string", "value": "Coroutines", "align": true},
    {"name": "m_ExecutionOrder", "type": "int", "value": 0},
    {"name": "m_ClassName", "type": "string", "value": "SetupCoroutine", "align": true},
    {"name": "m_Namespace", "type": "string", "value": "", "align": true},
    {"name": "m_AssemblyIdentifier", "type": "string", "value": "Plimo Engine Special", "align": true},
    {"name": "m_IsEditorScript", "type": "bool", "value": false}]}
 ]
})";
} // namespace

// Script and text assets written by the data writer, loaded by the started player: text keeps its
// stored length, a script binds the class its names give among the loaded assemblies, and an old
// script's assembly identifier reads as the engine API's assembly and namespace.
TEST(ScriptAssetLoading, StoredScriptAndTextAssetsLoadInThePlayer)
{
    if (RunCaseInOwnProcess())
        return;
    BundleFiles files = SampleFiles();
    files["scripts.assets"] = Serialize(kScriptAssets);
    const std::string bundle = MakeBundle("ScriptAssets", files, false).string();
    StartPlayerInProcess(bundle.c_str());

    ASSERT_NE(GetMonoManagerPtr(), nullptr);
    ASSERT_NE(GetMonoManagerPtr()->GetAssemblyImage(0), nullptr) << "the engine API is loaded";
    auto load = [](int64_t localIdentifier)
    {
        return Object::IDToPointer(GetPersistentManager().InstanceIDForPathAndLocalID(
            core::string("scripts.assets"), localIdentifier));
    };
    const TextAsset* notes = dynamic_cast<const TextAsset*>(load(1));
    ASSERT_NE(notes, nullptr);
    EXPECT_STREQ(notes->GetName(), "Notes");
    EXPECT_EQ(std::string(notes->GetText().c_str(), notes->GetText().size()), std::string("a\0b\0", 4));
    const TextAsset* empty = dynamic_cast<const TextAsset*>(load(2));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->GetText().empty());

    const MonoScript* player = dynamic_cast<const MonoScript*>(load(3));
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetExecutionOrder(), -20);
    EXPECT_EQ(player->GetScriptClassName(), "Player");
    EXPECT_EQ(player->GetNameSpace(), "Game");
    EXPECT_EQ(player->GetAssemblyName(), "Marrowtide.dll");
    EXPECT_EQ(player->GetClass(), nullptr) << "the game's image is not in the player yet";

    const MonoScript* old = dynamic_cast<const MonoScript*>(load(4));
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->GetAssemblyName(), "PlimoEngine.dll");
    EXPECT_EQ(old->GetNameSpace(), "PlimoEngine");
    ASSERT_NE(old->GetClass(), nullptr) << "bound in the engine API " << (old->GetScriptCache() != nullptr);
    PlayerShutdown();
}
