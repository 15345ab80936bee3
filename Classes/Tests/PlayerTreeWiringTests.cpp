// The player's start-up installs the tree code's lookups the engine's components answer, and no lookup
// stays one that only tests set.
#include "Classes/Startup/PlayerServices.h"
#include "Classes/Tests/CaseInOwnProcess.h"
#include "Runtime/Cameras/LOD/LODGroup.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Terrain/Data/TreeComponentLookups.h"
#include "Runtime/Terrain/Data/TreeDatabase.h"
#include "Runtime/Terrain/Trees/TreeComponents.h"

#include <gtest/gtest.h>

#include <utility>

// Runs the start-up sequence, compares the installed table with the engine's own by address and
// then entry by entry, and finally uses it on a real prefab through TreeDatabase.
TEST(PlayerTreeWiring, StartUpInstallsTheLookupsTheEngineOffers)
{
    // The installed lookups outlast a single test, so the null check below needs a process in
    // which start-up has not yet run. A true result skips the body here.
    if (RunCaseInOwnProcess())
        return;
    const TreeComponentLookups& before = GetTreeComponentLookups();
    EXPECT_EQ(before.billboardRenderer, nullptr) << "nothing is installed before start-up";

    static const char* argv[] = {"player", "-batchmode"};
    PlatformPreInit(2, argv);
    InstallPlayerServices(PLIMO_SAMPLE_BUNDLE);
    PlatformInitApplication(PLIMO_SAMPLE_BUNDLE);

    // Fetched again after start-up, since the reference taken earlier need not name the table
    // installed now.
    const TreeComponentLookups& installed = GetTreeComponentLookups();
    const TreeComponentLookups& engine = GetEngineTreeComponentLookups();
    EXPECT_EQ(&installed, &engine);
    using Entry = const void*;
    const std::pair<Entry, Entry> entries[] = {
        {reinterpret_cast<Entry>(installed.billboardRenderer), reinterpret_cast<Entry>(engine.billboardRenderer)},
        {reinterpret_cast<Entry>(installed.billboardAsset), reinterpret_cast<Entry>(engine.billboardAsset)},
        {reinterpret_cast<Entry>(installed.windAssetHolder), reinterpret_cast<Entry>(engine.windAssetHolder)},
        {reinterpret_cast<Entry>(installed.windModel), reinterpret_cast<Entry>(engine.windModel)},
    };
    for (const auto& [got, offered] : entries)
    {
        // Two null entries would pass the equality check below, so a lookup the engine leaves out
        // is caught only here.
        EXPECT_NE(offered, nullptr) << "the engine answers every lookup";
        EXPECT_EQ(got, offered);
    }

    // A prefab's group is found through the installed lookup, with its stored levels, though the prefab
    // is not active.
    GameObject* prefab =
        static_cast<GameObject*>(Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
    AddComponent(*prefab, Transform::GetClassTypeRecord());
    LODGroup* group = static_cast<LODGroup*>(AddComponent(*prefab, LODGroup::GetClassTypeRecord()));
    LODLevel levels[2];
    // Only the first level gets a renderer; the second stays empty yet must still count, giving
    // levelCount 2. The 17 is only compared as a number.
    levels[0].m_Renderers.push_back(17);
    group->SetLODs(levels, 2);
    const LODGroupDescription* found = TreeDatabase::FindLODGroup(*prefab);
    ASSERT_EQ(found, FindPrefabLODGroup(*prefab));
    // The comparison above also holds when both searches return null, so this must stop the test
    // before found is dereferenced.
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->levelCount, 2u);
    EXPECT_EQ(found->instanceID, group->GetInstanceID());
    // Asserted rather than expected because the next line reads renderers[0].
    ASSERT_EQ(found->levels[0].rendererCount, 1);
    EXPECT_EQ(found->levels[0].renderers[0], 17);
    // Destroyed last, as the checks above still read the group. A failed ASSERT returns before
    // reaching this.
    DestroyObjectImmediateChecked(prefab, true);
}
