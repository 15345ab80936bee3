#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Lighting/Probes/LightProbeVolume.h"
#include "Runtime/Lighting/Probes/ProbeVolumeManager.h"
#include "Runtime/Lighting/Tests/LightmapTestFixture.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Textures/Volume/Texture3D.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
bool VolumeListed(const LightProbeVolume& component)
{
    const dynamic_array<ProbeVolume*>& volumes = GetProbeVolumeManager()->GetVolumes();
    return std::find(volumes.begin(), volumes.end(), &component.GetVolume()) != volumes.end();
}
} // namespace

// The volume component is in the manager's list exactly while it is enabled on an active game object, and
// leaves it when its game object goes; each return asks for a fresh grid.
TEST(LightProbeVolume, ItsVolumeIsListedWhileEnabledOnAnActiveGameObject)
{
    const bool owned = GetProbeVolumeManager() == nullptr;
    InitializeProbeVolumeManager();
    GameObject* host =
        static_cast<GameObject*>(Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
    AddComponent(*host, Transform::GetClassTypeRecord());
    LightProbeVolume* volume =
        static_cast<LightProbeVolume*>(AddComponent(*host, LightProbeVolume::GetClassTypeRecord()));
    ASSERT_NE(volume, nullptr);
    EXPECT_FALSE(VolumeListed(*volume)) << "on an inactive game object";

    host->Activate();
    EXPECT_TRUE(VolumeListed(*volume));
    EXPECT_EQ(volume->GetVolume().gameObject, host);
    EXPECT_EQ(GetProbeVolumeManager()->GetVolumeCount(), 1);

    const struct
    {
        const char* step;
        bool enabled, active, listed;
    } steps[] = {
        {"disabled", false, true, false},
        {"enabled again", true, true, true},
        {"game object deactivated", true, false, false},
        {"game object activated again", true, true, true},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.step);
        volume->SetEnabled(s.enabled);
        if (s.active)
            host->Activate();
        else
            host->Deactivate(0);
        EXPECT_EQ(VolumeListed(*volume), s.listed);
        if (s.listed)
            EXPECT_TRUE(volume->GetVolume().dirty);
    }

    DestroyObjectImmediateChecked(host, true);
    EXPECT_EQ(GetProbeVolumeManager()->GetVolumeCount(), 0) << "gone with its game object";
    if (owned)
        CleanupProbeVolumeManager();
}

namespace
{
// A device to make the coefficient textures on and the job queue their fill runs on.
class LightProbeVolumeTextures : public LightmapFixture
{
protected:
    static void SetUpTestSuite() { CreateJobSystemQueue(); }
    static void TearDownTestSuite() { DestroyJobSystemQueue(); }
};
} // namespace

// A refreshed volume's two coefficient textures go with the component: nothing keeps them once its game
// object is destroyed.
TEST_F(LightProbeVolumeTextures, TheCoefficientTexturesGoWithTheComponent)
{
    const bool owned = GetProbeVolumeManager() == nullptr;
    InitializeProbeVolumeManager();
    GameObject* host =
        static_cast<GameObject*>(Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
    AddComponent(*host, Transform::GetClassTypeRecord());
    LightProbeVolume* volume =
        static_cast<LightProbeVolume*>(AddComponent(*host, LightProbeVolume::GetClassTypeRecord()));
    host->Activate();
    ProbeVolumeManager& manager = *GetProbeVolumeManager();
    // Refreshed twice, so that both textures of the pair are made.
    manager.Update(true, nullptr);
    manager.GetVolumes()[0]->dirty = true;
    manager.Update(true, nullptr);
    int32_t ids[2] = {};
    for (int slot = 0; slot < 2; ++slot)
    {
        Texture3D* texture = volume->GetVolume().textures[slot];
        ASSERT_NE(texture, nullptr) << slot;
        ids[slot] = texture->GetInstanceID();
    }
    DestroyObjectImmediateChecked(host, true);
    for (int32_t id : ids)
        EXPECT_EQ(Object::IDToPointer(id), nullptr);
    EXPECT_EQ(manager.GetVolumeCount(), 0);
    manager.GetFrameRenderData().clear();
    if (owned)
        CleanupProbeVolumeManager();
}
