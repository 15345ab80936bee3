// A camera read again with post-load mode bit 2 has the enabled scripts on its game object register their
// image filters with it again, through the hook the player's start-up installs.
#include "Classes/Tests/ScriptComponents/ScriptComponentTestEngine.h"
#include "Classes/Tests/ScriptComponents/ScriptComponentTestScripts.h"
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <gtest/gtest.h>

TEST(ScriptImageFilters, ALoadedCameraHasTheEnabledScriptsRegisterTheirFiltersAgain)
{
    GameObject& host = NewGameObject("Filtered camera");
    Camera* camera = static_cast<Camera*>(AddComponent(host, Camera::GetClassTypeRecord()));
    ASSERT_NE(camera, nullptr);
    MonoBehaviour* script = AddScript(host, brenic::ClassOf<ScriptTests::FiltersImages>());
    ASSERT_NE(script, nullptr);
    ASSERT_EQ(camera->GetFinalImageFilters().size(), 1u);
    EXPECT_EQ(camera->GetFinalImageFilters()[0].behaviour, script);

    struct Case
    {
        bool scriptEnabled;
        PostLoadMode mode;
        size_t filters;
    };
    const Case cases[] = {
        {true, kPostLoadDefault, 0},
        {true, kPostLoadFromFile, 0},
        {true, PostLoadMode(kPostLoadFromFile | 4), 1},
        {true, PostLoadMode(4), 1},
        // A disabled script is left out.
        {false, PostLoadMode(4), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "enabled " << c.scriptEnabled << ", mode " << int(c.mode));
        script->SetEnabled(c.scriptEnabled);
        camera->RemoveImageFilter(script, &MonoBehaviour::RenderImageFilter);
        camera->PostLoad(c.mode);
        EXPECT_EQ(camera->GetFinalImageFilters().size(), c.filters);
        EXPECT_TRUE(camera->GetAfterOpaqueImageFilters().empty());
    }
    DestroyImmediate(&host);
    TakeEvents();
}
