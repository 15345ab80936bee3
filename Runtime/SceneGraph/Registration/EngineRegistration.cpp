#include "Runtime/SceneGraph/Registration/EngineRegistration.h"

#include "Runtime/Core/Callbacks/ModuleRegistry.h"
#include "Runtime/SceneGraph/Registration/UpperLayerEngineClasses.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <utility>

// One line per class, in the engine's registration order; a class joins the build by adding its line at
// its place. Naming each class here is also what keeps its unit in the link. The order after the first
// three follows the persistent class IDs:
//   Behaviour, Component, EditorExtension, GameObject, LevelGameManager, Transform, TimeManager,
//   GlobalGameManager, GameManager, AudioManager, InputManager, Camera, Material, MeshRenderer, Renderer,
//   Texture, Texture2D, GraphicsSettings, MeshFilter, Mesh, QualitySettings, Shader, TextAsset,
//   PhysicsManager, Collider, MeshCollider, BoxCollider, AnimationClip, TagManager, AudioListener,
//   AudioSource, AudioClip, RenderTexture, Cubemap, Avatar, AnimatorController, GUILayer,
//   RuntimeAnimatorController, ScriptMapper, Animator, TrailRenderer, DelayedCallManager, RenderSettings,
//   Light, Animation, MonoBehaviour, MonoScript, MonoManager, Texture3D, NavMeshProjectSettings, Font,
//   PlayerSettings, NamedObject, SphereCollider, CapsuleCollider, SkinnedMeshRenderer, BuildSettings,
//   ResourceManager, NetworkView, NetworkManager, PreloadData, MasterServerInterface, TerrainData,
//   LightmapSettings, AudioBehaviour, Texture2DArray, NavMeshAgent, NavMeshSettings, ParticleSystem,
//   ParticleSystemRenderer, Motion, NavMeshObstacle, Sprite, Terrain, RectTransform, NavMeshData,
//   AudioMixer, LightProbes, SampleClip, AudioMixerSnapshot, AudioMixerGroup,
//   RuntimeInitializeOnLoadManager, CloudWebServicesManager, PlimoConnectSettings, LowerResBlitTexture.
#define PLIMO_ENGINE_CLASSES(X)                                                                              \
    X(Behaviour)                                                                                             \
    X(Component)                                                                                             \
    X(EditorExtension)                                                                                       \
    X(GameObject)                                                                                            \
    X(LevelGameManager)                                                                                      \
    X(Transform)                                                                                             \
    X(RectTransform)                                                                                         \
    X(GlobalGameManager)                                                                                     \
    X(GameManager)                                                                                           \
    X(TagManager)                                                                                            \
    X(DelayedCallManager)                                                                                    \
    X(NamedObject)

#define PLIMO_DECLARE_ENGINE_CLASS(Name) PLIMO_DECLARE_CLASS_REGISTRATION(Name);
PLIMO_ENGINE_CLASSES(PLIMO_DECLARE_ENGINE_CLASS)
#undef PLIMO_DECLARE_ENGINE_CLASS
#define PLIMO_DECLARE_UPPER_LAYER_CLASS(Name) __attribute__((weak)) PLIMO_DECLARE_CLASS_REGISTRATION(Name);
PLIMO_UPPER_LAYER_ENGINE_CLASSES(PLIMO_DECLARE_UPPER_LAYER_CLASS)
#undef PLIMO_DECLARE_UPPER_LAYER_CLASS

namespace
{
struct ModuleSlot
{
    EngineModuleFunction initialize;
    EngineModuleFunction cleanup;
};
ModuleSlot s_Modules[kEngineModuleCount] = {};
void (*s_RegisterInternalCalls)() = nullptr;

void ModuleRegistered()
{
}

template <int Index>
void InitializeModule()
{
    if (s_Modules[Index].initialize != nullptr)
        s_Modules[Index].initialize();
}

template <int Index>
void CleanupModule()
{
    if (s_Modules[Index].cleanup != nullptr)
        s_Modules[Index].cleanup();
}

template <int Index>
void RegisterModule(ModuleRegistry& registry)
{
    registry.moduleRegistered.Register(&ModuleRegistered);
    registry.initializeModules.Register(&InitializeModule<Index>);
    registry.cleanupModules.Register(&CleanupModule<Index>);
}

template <int... Indices>
void RegisterModules(ModuleRegistry& registry, std::integer_sequence<int, Indices...>)
{
    (RegisterModule<Indices>(registry), ...);
}
} // namespace

void RegisterEngineClasses()
{
    TypeRegistry& registry = GetTypeRegistry();
    RegisterBuiltinValueTypes(registry);
#define PLIMO_REGISTER_ENGINE_CLASS(Name) GetClassRegistration_##Name().Register(registry);
    PLIMO_ENGINE_CLASSES(PLIMO_REGISTER_ENGINE_CLASS)
#undef PLIMO_REGISTER_ENGINE_CLASS
#define PLIMO_REGISTER_UPPER_LAYER_CLASS(Name)                                                               \
    if (&GetClassRegistration_##Name != nullptr)                                                             \
        GetClassRegistration_##Name().Register(registry);
    PLIMO_UPPER_LAYER_ENGINE_CLASSES(PLIMO_REGISTER_UPPER_LAYER_CLASS)
#undef PLIMO_REGISTER_UPPER_LAYER_CLASS
}

void SetEngineModuleCallbacks(EngineModule module, EngineModuleFunction initialize,
                              EngineModuleFunction cleanup)
{
    s_Modules[module] = {initialize, cleanup};
}

void RegisterEngineModules()
{
    RegisterEngineModulesInto(ModuleRegistry::Get());
}

void RegisterEngineModulesInto(ModuleRegistry& registry)
{
    RegisterModules(registry, std::make_integer_sequence<int, kEngineModuleCount>());
}

void InstallEngineModuleRegistration()
{
    SetRegisterEngineModulesFunction(&RegisterEngineModules);
}

void SetInternalCallRegistration(void (*registerAll)())
{
    s_RegisterInternalCalls = registerAll;
}

void RegisterInternalCalls()
{
    if (s_RegisterInternalCalls != nullptr)
        s_RegisterInternalCalls();
}
