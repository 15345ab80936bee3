/*
 * Hands the engine's classes to the type registry in one fixed sequence. A macro list declares the
 * registration accessors at global scope; RegisterEngineClasses then calls each accessor and
 * passes the result to Add, which lets the registration enter itself. A class still without code
 * goes through AddRecord instead, which fills a descriptor by hand and points it at a record kept
 * in s_Records. The declaration list and the sequence of calls are separate, and only the order of
 * the calls decides the order of registration.
 */
#include "Classes/EngineClasses/EngineClassList.h"

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Avatar/Avatar.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Audio/Clip/AudioClip.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/Mixer/AudioMixer.h"
#include "Runtime/Audio/Source/AudioSource.h"
#include "Runtime/Cameras/LOD/LODGroup.h"
#include "Runtime/Cameras/Renderers/BillboardAsset.h"
#include "Runtime/Cameras/Renderers/BillboardRenderer.h"
#include "Runtime/Cameras/Renderers/MeshFilter.h"
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Cameras/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Navigation/Components/NavMeshAgent.h"
#include "Runtime/Navigation/Components/NavMeshObstacle.h"
#include "Runtime/Navigation/Data/NavMeshData.h"
#include "Runtime/Navigation/Manager/NavMeshSettings.h"
#include "Runtime/Navigation/Settings/NavMeshProjectSettings.h"
#include "Runtime/Networking/CloudWebServices/CloudWebServicesManager.h"
#include "Runtime/Networking/Connect/PlimoConnectSettings.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/Networking/Legacy/NetworkView.h"
#include "Runtime/Particles/Rendering/ParticleSystemRenderer.h"
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/Physics/Colliders/MeshCollider.h"
#include "Runtime/Physics/Colliders/PrimitiveColliders.h"
#include "Runtime/RenderLoops/Effects/Flare.h"
#include "Runtime/RenderLoops/Effects/FlareLayer.h"
#include "Runtime/RenderLoops/GUI/GUILayer.h"
#include "Runtime/SceneGraph/Behaviours/Behaviour.h"
#include "Runtime/SceneGraph/GameObjects/Component.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Tags/NamedObject.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Sprites/Sprite/Sprite.h"
#include "Runtime/Sprites/Text/Font.h"
#include "Runtime/Sprites/Trails/TrailRenderer.h"
#include "Runtime/Terrain/Terrain/Terrain.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Wind/WindAsset.h"
#include "Runtime/Terrain/Wind/WindReceiver.h"
#include "Runtime/Terrain/Wind/WindZone.h"
#include "Runtime/Textures/Base/Texture.h"
#include "Runtime/Textures/Cubemap/Cubemap.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/ProceduralTexture.h"
#include "Runtime/Textures/Procedural/SubstancePackage.h"
#include "Runtime/Textures/CustomRenderTexture/CustomRenderTexture.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/Textures/Volume/Texture2DArray.h"
#include "Runtime/Textures/Volume/Texture3D.h"

// The classes of the build, each named by its registration accessor: naming them here is also what
// keeps every class's unit in the player's link.
#define PLIMO_CLASSES_IN_BUILD(X)                                                                            \
    X(Behaviour)                                                                                             \
    X(Mesh)                                                                                                  \
    X(LODGroup)                                                                                              \
    X(BillboardAsset)                                                                                        \
    X(BillboardRenderer)                                                                                     \
    X(WindAsset)                                                                                             \
    X(WindReceiver)                                                                                          \
    X(WindZone)                                                                                              \
    X(MeshFilter)                                                                                            \
    X(MeshRenderer)                                                                                          \
    X(SkinnedMeshRenderer)                                                                                   \
    X(Renderer)                                                                                              \
    X(Component)                                                                                             \
    X(EditorExtension)                                                                                       \
    X(GameObject)                                                                                            \
    X(LevelGameManager)                                                                                      \
    X(Transform)                                                                                             \
    X(TimeManager)                                                                                           \
    X(GlobalGameManager)                                                                                     \
    X(GameManager)                                                                                           \
    X(InputManager)                                                                                          \
    X(GraphicsSettings)                                                                                      \
    X(Light)                                                                                                 \
    X(QualitySettings)                                                                                       \
    X(TagManager)                                                                                            \
    X(DelayedCallManager)                                                                                    \
    X(PlayerSettings)                                                                                        \
    X(NamedObject)                                                                                           \
    X(BuildSettings)                                                                                         \
    X(ResourceManager)                                                                                       \
    X(PreloadData)                                                                                           \
    X(RectTransform)                                                                                         \
    X(RuntimeInitializeOnLoadManager)                                                                        \
    X(Texture)                                                                                               \
    X(TextAsset)                                                                                             \
    X(MonoScript)                                                                                            \
    X(MonoBehaviour)                                                                                         \
    X(Camera)                                                                                                \
    X(GUILayer)                                                                                              \
    X(Flare)                                                                                                 \
    X(FlareLayer)                                                                                            \
    X(MonoManager)                                                                                           \
    X(RenderTexture)                                                                                         \
    X(Texture2D)                                                                                             \
    X(Cubemap)                                                                                               \
    X(Texture3D)                                                                                             \
    X(Texture2DArray)                                                                                        \
    X(TrailRenderer)                                                                                         \
    X(AudioManager)                                                                                          \
    X(AudioListener)                                                                                         \
    X(AudioSource)                                                                                           \
    X(AudioClip)                                                                                             \
    X(AudioBehaviour)                                                                                        \
    X(AudioMixer)                                                                                            \
    X(SampleClip)                                                                                            \
    X(AudioMixerSnapshot)                                                                                    \
    X(AudioMixerGroup)                                                                                       \
    X(Animator)                                                                                              \
    X(Animation)                                                                                             \
    X(AnimationClip)                                                                                         \
    X(Motion)                                                                                                \
    X(RuntimeAnimatorController)                                                                             \
    X(Avatar)                                                                                                \
    X(AnimatorController)                                                                                    \
    X(NavMeshProjectSettings)                                                                                \
    X(NavMeshAgent)                                                                                          \
    X(NavMeshObstacle)                                                                                       \
    X(NavMeshData)                                                                                           \
    X(NavMeshSettings)                                                                                       \
    X(Rigidbody)                                                                                             \
    X(PhysicsManager)                                                                                        \
    X(PhysicMaterial)                                                                                        \
    X(Collider)                                                                                              \
    X(MeshCollider)                                                                                          \
    X(BoxCollider)                                                                                           \
    X(SphereCollider)                                                                                        \
    X(CapsuleCollider)                                                                                       \
    X(TerrainData)                                                                                           \
    X(ParticleSystem)                                                                                        \
    X(ParticleSystemRenderer)                                                                                \
    X(ShaderVariantCollection)                                                                               \
    X(Terrain)                                                                                               \
    X(Shader)                                                                                                \
    X(Material)                                                                                              \
    X(ScriptMapper)                                                                                          \
    X(RenderTexture)                                                                                         \
    X(LowerResBlitTexture)                                                                                   \
    X(SubstanceArchive)                                                                                      \
    X(ProceduralMaterial)                                                                                    \
    X(ProceduralTexture)                                                                                     \
    X(CustomRenderTexture)                                                                                   \
    X(Sprite)                                                                                                \
    X(CloudWebServicesManager)                                                                               \
    X(PlimoConnectSettings)                                                                                  \
    X(NetworkView)                                                                                           \
    X(NetworkManager)                                                                                        \
    X(RenderSettings)                                                                                        \
    X(LightProbes)                                                                                           \
    X(LightmapSettings)

// Turns a name into one declaration: X(Mesh) becomes PLIMO_DECLARE_CLASS_REGISTRATION(Mesh) and a
// semicolon, which provides the GetClassRegistration_Mesh called further down. The semicolon sits
// in the macro body because the list puts nothing between its entries.
#define PLIMO_DECLARE_CLASS_IN_BUILD(Name) PLIMO_DECLARE_CLASS_REGISTRATION(Name);
// This has to stay at global scope. Inside the unnamed namespace below, the same lines would
// declare new functions local to this unit, and the calls would no longer reach the accessors
// defined with the classes. A name that appears twice in the list only repeats a declaration,
// which C++ allows for functions; it does not register the class twice. A name listed here without
// an Add call further down still compiles, but this unit then leaves the class unregistered.
PLIMO_CLASSES_IN_BUILD(PLIMO_DECLARE_CLASS_IN_BUILD)
#undef PLIMO_DECLARE_CLASS_IN_BUILD

namespace
{
// Classes whose code arrives with a later subsystem. Their records are registered already, so the
// runtime type indices, the class-ID lookups, the manager slots and the required-component rules are
// final; such a class has no factory yet. When its subsystem lands, its own registration takes over its
// line in the list below and its home here goes.
#define PLIMO_CLASSES_TO_COME(X)                                                                             \
    X(MasterServerInterface)

// One record for each class still to come, as a member that carries the class's own name. Building
// the members from the list ties it to the calls: if a name is dropped while its AddRecord line
// remains, the build stops at the missing member, whereas a name added without such a line only
// leaves a record that nobody registers.
struct RecordsToCome
{
// X(MasterServerInterface) becomes a member of type TypeRecord called MasterServerInterface. The
// semicolon is again part of the body, as the list has no separators of its own.
#define PLIMO_RECORD_HOME(Name) TypeRecord Name;
    PLIMO_CLASSES_TO_COME(PLIMO_RECORD_HOME)
#undef PLIMO_RECORD_HOME
};
// These records need static storage, since the registry is given their addresses as homes. They
// must stay in the same place after RegisterEngineClasses has returned, which a local object would
// not do.
RecordsToCome s_Records;

// Turns the call round: the registration holds what is known about its class and enters itself,
// while this side only supplies the registry. Nothing is copied or kept here, so the registration
// stays with whoever owns it. Having the same short form for each class keeps the long sequence
// below easy to compare and reorder.
void Add(TypeRegistry& registry, ClassRegistration& registration)
{
    registration.Register(registry);
}

// Name, class ID, base and flags; no factory and no native size yet.
void AddRecord(TypeRegistry& registry, TypeRecord& home, const char* name, int32_t classID,
               const TypeRecord* base, const ClassRegistrationOptions& options = {})
{
    // The descriptor is a local that ends with this call, unlike home, which lives on. Whatever is
    // not assigned below, the factory included, keeps the value the descriptor starts with.
    TypeRegistrationDescriptor descriptor;
    // The hierarchy is linked through pointers between records, so base has to be the lasting
    // record of the parent class and not the address of a temporary copy.
    descriptor.record.base = base;
    // The caller passes a string literal, whose storage lasts for the whole run, so the name stays
    // valid however long the record is used. A name built in a temporary buffer would not give
    // that.
    descriptor.record.className = name;
    descriptor.record.classNamespace = options.classNamespace;
    // The ID is taken as given. A mistyped or repeated number is not noticed in this function, so
    // it has to be right at the call.
    descriptor.record.persistentTypeID = classID;
    // There is no native type here to take a sizeof from. Zero therefore means that no size is
    // known, and it must not be used to allocate an instance.
    descriptor.record.size = 0;
    // Whether the class is abstract comes from the options alone. Lacking a factory does not make
    // it so: a class to come can be described as concrete even though nothing can create it yet.
    descriptor.record.isAbstract = options.isAbstract ? 1 : 0;
    descriptor.record.flags1 = options.flags1;
    descriptor.record.flags2 = options.flags2;
    // The three callbacks are handed over exactly as the options hold them. A caller that leaves
    // the options out gets the values a fresh ClassRegistrationOptions starts with, and the same
    // goes for the namespace and the flags above.
    descriptor.initializer = options.initializer;
    descriptor.postInitializer = options.postInitializer;
    descriptor.cleanup = options.cleanup;
    // Tells the registry where the record is to live; for MasterServerInterface that is the member
    // of the same name in s_Records. The values above were written into the descriptor's own
    // record, and this function writes nothing into home itself.
    descriptor.home = &home;
    // This comes last because the descriptor must be complete, home included, when the registry
    // gets it.
    registry.RegisterType(descriptor);
}
} // namespace

// Feeds the registry in two stages, value types and then classes, so it has to run before anything
// looks up one of these classes. It returns nothing and has no check for an earlier call: each
// call goes through the whole sequence again.
void RegisterEngineClasses()
{
    TypeRegistry& r = GetTypeRegistry();
    // A reference and not a copy, because AddRecord passes on the address of the member it is
    // given. The address of a member in a local copy would be useless once this function returned.
    RecordsToCome& c = s_Records;
    // Fetched before GlobalGameManager itself is registered further down. Only the pointer is
    // taken at this point and nothing is read through it; by the time AddRecord uses it,
    // GlobalGameManager has been added.
    const TypeRecord* globalManager = GlobalGameManager::GetClassTypeRecord();

    // The value types go in ahead of the classes, so they come before Behaviour in the order of
    // registration.
    RegisterBuiltinValueTypes(r);
    // The generated order: these three first, then by class ID.
    Add(r, GetClassRegistration_Behaviour());
    Add(r, GetClassRegistration_Component());
    Add(r, GetClassRegistration_EditorExtension());
    // The run by class ID starts here. A new class goes between the neighbours with the next
    // smaller and next larger ID, not beside the classes it is related to, and Behaviour,
    // Component and EditorExtension stay above the run whatever their IDs are.
    Add(r, GetClassRegistration_GameObject());
    Add(r, GetClassRegistration_LevelGameManager());
    Add(r, GetClassRegistration_Transform());
    Add(r, GetClassRegistration_TimeManager());
    // Registered well before the MasterServerInterface line, whose record names this class as its
    // base.
    Add(r, GetClassRegistration_GlobalGameManager());
    Add(r, GetClassRegistration_GameManager());
    // Classes of one subsystem are not kept together. The audio classes, for instance, are spread
    // from this line to AudioMixerGroup near the end, so search for a class by name or ID before
    // concluding that it is absent.
    Add(r, GetClassRegistration_AudioManager());
    Add(r, GetClassRegistration_InputManager());
    Add(r, GetClassRegistration_Camera());
    Add(r, GetClassRegistration_Material());
    // The order pays no heed to how general a class is: MeshRenderer comes just before Renderer,
    // as LevelGameManager and GlobalGameManager come before GameManager. Moving the general
    // classes up would change the position of everything in between.
    Add(r, GetClassRegistration_MeshRenderer());
    Add(r, GetClassRegistration_Renderer());
    Add(r, GetClassRegistration_Texture());
    Add(r, GetClassRegistration_Texture2D());
    Add(r, GetClassRegistration_GraphicsSettings());
    Add(r, GetClassRegistration_MeshFilter());
    Add(r, GetClassRegistration_Mesh());
    Add(r, GetClassRegistration_QualitySettings());
    Add(r, GetClassRegistration_Shader());
    Add(r, GetClassRegistration_TextAsset());
    Add(r, GetClassRegistration_Rigidbody());
    Add(r, GetClassRegistration_PhysicsManager());
    Add(r, GetClassRegistration_Collider());
    Add(r, GetClassRegistration_MeshCollider());
    Add(r, GetClassRegistration_BoxCollider());
    Add(r, GetClassRegistration_AnimationClip());
    Add(r, GetClassRegistration_TagManager());
    Add(r, GetClassRegistration_AudioListener());
    Add(r, GetClassRegistration_AudioSource());
    Add(r, GetClassRegistration_AudioClip());
    // The one registration of RenderTexture, although the class list above names it twice. The
    // number of Add calls is what counts here, not the number of declarations.
    Add(r, GetClassRegistration_RenderTexture());
    Add(r, GetClassRegistration_Cubemap());
    Add(r, GetClassRegistration_Avatar());
    Add(r, GetClassRegistration_AnimatorController());
    Add(r, GetClassRegistration_GUILayer());
    Add(r, GetClassRegistration_RuntimeAnimatorController());
    Add(r, GetClassRegistration_ScriptMapper());
    Add(r, GetClassRegistration_Animator());
    Add(r, GetClassRegistration_TrailRenderer());
    Add(r, GetClassRegistration_DelayedCallManager());
    Add(r, GetClassRegistration_RenderSettings());
    Add(r, GetClassRegistration_Light());
    Add(r, GetClassRegistration_Animation());
    Add(r, GetClassRegistration_MonoBehaviour());
    Add(r, GetClassRegistration_MonoScript());
    Add(r, GetClassRegistration_MonoManager());
    Add(r, GetClassRegistration_Texture3D());
    Add(r, GetClassRegistration_Flare());
    Add(r, GetClassRegistration_FlareLayer());
    Add(r, GetClassRegistration_NavMeshProjectSettings());
    // The only accessor that lives in a namespace. The macro list declares its names at global
    // scope and so cannot supply this one, which is why Font is missing from that list; the
    // declaration has to come from an included header. Removing that include would break this
    // line, while the unqualified calls around it get their declarations from the list.
    Add(r, TextRendering::GetClassRegistration_Font());
    Add(r, GetClassRegistration_PlayerSettings());
    Add(r, GetClassRegistration_NamedObject());
    Add(r, GetClassRegistration_PhysicMaterial());
    Add(r, GetClassRegistration_SphereCollider());
    Add(r, GetClassRegistration_CapsuleCollider());
    Add(r, GetClassRegistration_SkinnedMeshRenderer());
    Add(r, GetClassRegistration_BuildSettings());
    Add(r, GetClassRegistration_ResourceManager());
    Add(r, GetClassRegistration_NetworkView());
    Add(r, GetClassRegistration_NetworkManager());
    Add(r, GetClassRegistration_PreloadData());
    // The one class registered by hand. Its ID, 155, places it between PreloadData and
    // TerrainData, so it already holds its position in the sequence. A real registration should
    // take over this very line, so that the classes after it keep their places. No options are
    // passed, so namespace, flags, callbacks and the abstract mark are all defaults.
    AddRecord(r, c.MasterServerInterface, "MasterServerInterface", 155, globalManager);
    Add(r, GetClassRegistration_TerrainData());
    Add(r, GetClassRegistration_LightmapSettings());
    Add(r, GetClassRegistration_SubstanceArchive());
    Add(r, GetClassRegistration_ProceduralMaterial());
    Add(r, GetClassRegistration_ProceduralTexture());
    // Comes long after AudioListener and AudioSource, again because the ID decides the place and
    // not the kinship of the classes.
    Add(r, GetClassRegistration_AudioBehaviour());
    Add(r, GetClassRegistration_WindZone());
    Add(r, GetClassRegistration_Texture2DArray());
    Add(r, GetClassRegistration_NavMeshAgent());
    Add(r, GetClassRegistration_NavMeshSettings());
    Add(r, GetClassRegistration_ParticleSystem());
    Add(r, GetClassRegistration_ParticleSystemRenderer());
    Add(r, GetClassRegistration_ShaderVariantCollection());
    Add(r, GetClassRegistration_LODGroup());
    Add(r, GetClassRegistration_Motion());
    Add(r, GetClassRegistration_NavMeshObstacle());
    Add(r, GetClassRegistration_Sprite());
    Add(r, GetClassRegistration_Terrain());
    Add(r, GetClassRegistration_RectTransform());
    Add(r, GetClassRegistration_BillboardAsset());
    Add(r, GetClassRegistration_BillboardRenderer());
    Add(r, GetClassRegistration_NavMeshData());
    Add(r, GetClassRegistration_AudioMixer());
    Add(r, GetClassRegistration_LightProbes());
    Add(r, GetClassRegistration_SampleClip());
    Add(r, GetClassRegistration_AudioMixerSnapshot());
    Add(r, GetClassRegistration_AudioMixerGroup());
    Add(r, GetClassRegistration_RuntimeInitializeOnLoadManager());
    Add(r, GetClassRegistration_CloudWebServicesManager());
    Add(r, GetClassRegistration_PlimoConnectSettings());
    Add(r, GetClassRegistration_WindAsset());
    Add(r, GetClassRegistration_WindReceiver());
    Add(r, GetClassRegistration_LowerResBlitTexture());
    // The end of the run by ID, so a class with a larger ID than this one goes below it. Nothing
    // follows the last registration here: a step that needs the complete set of classes has to
    // wait until this function has returned.
    Add(r, GetClassRegistration_CustomRenderTexture());
}
