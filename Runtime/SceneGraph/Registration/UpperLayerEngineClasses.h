#pragma once

// Engine classes that live in the layers above the scene graph. The scene graph's class list names them
// weakly, so it links without them; the player's start-up names them strongly (LinkUpperLayerEngineClasses),
// which is what keeps their units in a link against the static libraries.
#define PLIMO_UPPER_LAYER_ENGINE_CLASSES(X)                                                                  \
    X(TimeManager)                                                                                           \
    X(InputManager)                                                                                          \
    X(PlayerSettings)                                                                                        \
    X(BuildSettings)                                                                                         \
    X(ResourceManager)                                                                                       \
    X(PreloadData)                                                                                           \
    X(RuntimeInitializeOnLoadManager)
