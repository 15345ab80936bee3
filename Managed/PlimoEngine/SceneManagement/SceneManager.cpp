#include "Managed/PlimoEngine/SceneManagement/SceneManager.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE(PlimoEngine::SceneManagement::SceneManager, kPlimoEngineImage, "PlimoEngine.SceneManagement",
               "SceneManager")
{
    d.Method("Internal_SceneLoaded", &PlimoEngine::SceneManagement::SceneManager::Internal_SceneLoaded);
    d.Method("Internal_SceneUnloaded", &PlimoEngine::SceneManagement::SceneManager::Internal_SceneUnloaded);
    d.Method("Internal_ActiveSceneChanged",
             &PlimoEngine::SceneManagement::SceneManager::Internal_ActiveSceneChanged);
}
