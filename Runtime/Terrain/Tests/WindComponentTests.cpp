#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Terrain/Wind/TreeWindRegistry.h"
#include "Runtime/Terrain/Wind/WindAsset.h"
#include "Runtime/Terrain/Wind/WindSource.h"
#include "Runtime/Terrain/Wind/WindZone.h"

#include <gtest/gtest.h>

// The components that give trees their wind: the zone that lists its source, the asset whose model the
// wind stage moves.
namespace
{
bool ZoneListed(const WindZone& zone)
{
    for (const WindSource* source = GetFirstWindSource(); source != nullptr; source = source->next)
        if (source == &zone.GetSource())
            return true;
    return false;
}

WindZone* MakeZone(GameObject*& host)
{
    host = static_cast<GameObject*>(Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
    AddComponent(*host, Transform::GetClassTypeRecord());
    return static_cast<WindZone*>(AddComponent(*host, WindZone::GetClassTypeRecord()));
}
} // namespace

// Listed exactly while enabled on an active game object, with its owner; destroying it unlists it.
TEST(WindZoneComponent, ItsSourceIsListedWhileEnabled)
{
    GameObject* host = nullptr;
    WindZone* zone = MakeZone(host);
    EXPECT_FALSE(ZoneListed(*zone)) << "inactive";
    host->Activate();
    ASSERT_TRUE(ZoneListed(*zone));
    EXPECT_EQ(zone->GetSource().owner, host);
    zone->SetEnabled(false);
    EXPECT_FALSE(ZoneListed(*zone));
    zone->SetEnabled(true);
    EXPECT_TRUE(ZoneListed(*zone));
    host->Deactivate(0);
    EXPECT_FALSE(ZoneListed(*zone));
    host->Activate();
    EXPECT_TRUE(ZoneListed(*zone));
    DestroyObjectImmediateChecked(host, true);
    EXPECT_EQ(GetFirstWindSource(), nullptr);
}

// The asset's stored words and options replace the first defaults, the rest stay; loaded, its model is
// one of the global winds, and it
// leaves them when destroyed.
TEST(WindAssetObject, ItsModelTakesTheStoredValuesAndIsAGlobalWindUntilDestroyed)
{
    TreeWindRegistry& registry = GetTreeWindRegistry();
    const size_t before = registry.GetGlobalWindCount();
    WindAsset* asset = static_cast<WindAsset*>(
        Object::CreateObjectOfType(WindAsset::GetClassTypeRecord(), 0, kMemBaseObject));
    EXPECT_FALSE(asset->IsRegistered());

    WindParameters defaults;
    defaults.SetDefaults();
    {
        // As read from a file: the first two words and one option.
        dynamic_array<float> words(kMemTempAlloc);
        words.push_back(0.25f);
        words.push_back(0.75f);
        dynamic_array<uint8_t> options(kMemTempAlloc);
        options.push_back(1);
        asset->SetStoredValues(words.data(), words.size(), options.data(), options.size(), true);
    }
    asset->PostLoad(kPostLoadFromFile);
    ASSERT_TRUE(asset->IsRegistered());
    EXPECT_EQ(registry.GetGlobalWindCount(), before + 1);
    const WindModel& model = asset->GetModel();
    EXPECT_EQ(model.parameters.words[0], 0.25f);
    EXPECT_EQ(model.parameters.words[1], 0.75f);
    EXPECT_EQ(model.parameters.words[2], defaults.words[2]);
    EXPECT_EQ(model.parameters.options[0], 1);
    EXPECT_EQ(model.parameters.options[1], defaults.options[1]);
    EXPECT_EQ(model.gustsEnabled, 1);

    asset->PostLoad(kPostLoadFromFile);
    EXPECT_EQ(registry.GetGlobalWindCount(), before + 1) << "a reload registers once";
    Object::DestroyAndFree(asset);
    EXPECT_EQ(registry.GetGlobalWindCount(), before);
}
