#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// The scene manager and the scene events the engine raises.
// Skeleton: the classes the engine looks up exist here; their members come later.

namespace PlimoEngine::SceneManagement
{
class SceneManager : public System::Object
{
    PLIMO_CLASS(SceneManager, System::Object)
public:
    static void Internal_SceneLoaded([[maybe_unused]] int32_t scene, [[maybe_unused]] int32_t mode) {
    }                                                                     // skeleton
    static void Internal_SceneUnloaded([[maybe_unused]] int32_t scene) {} // skeleton
    static void Internal_ActiveSceneChanged([[maybe_unused]] int32_t previousActiveScene,
                                            [[maybe_unused]] int32_t newActiveScene)
    {
    } // skeleton
};
} // namespace PlimoEngine::SceneManagement
