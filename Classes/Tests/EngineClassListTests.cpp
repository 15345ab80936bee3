/*
 * Starts the player on the sample bundle and compares the engine's type registry with a table
 * written out by hand. The table kClasses drives the checks of indices, base classes and flags,
 * while the other tests look classes up by name to check required components and manager slots.
 * Start-up fills state shared by the whole process, so each test first moves into its own process
 * and then calls StartPlayer before it touches the registry.
 */
#include "Classes/Startup/PlayerServices.h"
#include "Classes/Tests/CaseInOwnProcess.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"
#include "Runtime/SceneGraph/GameObjects/ComponentRequirements.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

// The engine's class list after the player's real start-up on the sample bundle. Each case runs in a process
// of its own, as the player does.

namespace
{
// Runs the start-up steps in a fixed order, with the services installed between the early
// initialisation and the application's. Both later steps get the same bundle path.
void StartPlayer()
{
    // Static storage keeps the array alive after this function returns, should the start-up hold
    // on to the pointer.
    static const char* argv[] = {"player", "-batchmode"};
    PlatformPreInit(2, argv);
    InstallPlayerServices(PLIMO_SAMPLE_BUNDLE);
    PlatformInitApplication(PLIMO_SAMPLE_BUNDLE);
}

const TypeRecord* Find(const char* name)
{
    // Looks up by exact class name. Some callers use the result without a null check, so they pass
    // names that the first test has shown to be registered.
    return GetTypeRegistry().FindTypeByName(name);
}

// One expected row of the registry; the rows are compared field by field after start-up.
struct ClassCase
{
    // Position in the walk, where a class comes directly before its own subtree.
    uint32_t index;
    // Counts the class itself, so a leaf has 1. Index plus count is the first index after the
    // subtree: Component has 2 + 36 = 38, which is GameObject, so a class derives from Component
    // exactly when its index lies from 2 to 37.
    int32_t descendantCount;
    const char* name;
    // The key for the lookup. It has no relation to the index: Component is 2 in both, but
    // Behaviour has index 3 and ID 8.
    int32_t classID;
    // Null for the root, Object, alone.
    const char* base;
    bool isAbstract;
    const char* classNamespace;
};

// The numbering is a pre-order walk of the class tree with siblings by name.
const ClassCase kClasses[] = {
    {0, 102, "Object", 0, nullptr, true, ""},
    {1, 76, "EditorExtension", 18, "Object", true, ""},
    {2, 36, "Component", 2, "EditorExtension", false, "Plimo"},
    {3, 17, "Behaviour", 8, "Component", true, ""},
    {4, 1, "Animation", 111, "Behaviour", false, ""},
    {5, 1, "Animator", 95, "Behaviour", false, ""},
    {6, 3, "AudioBehaviour", 180, "Behaviour", true, ""},
    {7, 1, "AudioListener", 81, "AudioBehaviour", false, ""},
    {8, 1, "AudioSource", 82, "AudioBehaviour", false, ""},
    {9, 1, "Camera", 20, "Behaviour", false, ""},
    {10, 1, "FlareLayer", 124, "Behaviour", false, ""},
    {11, 1, "GUILayer", 92, "Behaviour", false, ""},
    {12, 1, "Light", 108, "Behaviour", false, ""},
    {13, 1, "LightProbeVolume", 262, "Behaviour", false, ""},
    {14, 1, "MonoBehaviour", 114, "Behaviour", false, ""},
    {15, 1, "NavMeshAgent", 195, "Behaviour", false, ""},
    {16, 1, "NavMeshObstacle", 208, "Behaviour", false, ""},
    {17, 1, "NetworkView", 148, "Behaviour", false, ""},
    {18, 1, "Terrain", 218, "Behaviour", false, ""},
    {19, 1, "WindZone", 182, "Behaviour", false, ""},
    {20, 5, "Collider", 56, "Component", true, ""},
    {21, 1, "BoxCollider", 65, "Collider", false, ""},
    {22, 1, "CapsuleCollider", 136, "Collider", false, ""},
    {23, 1, "MeshCollider", 64, "Collider", false, ""},
    {24, 1, "SphereCollider", 135, "Collider", false, ""},
    {25, 1, "LODGroup", 205, "Component", false, ""},
    {26, 1, "MeshFilter", 33, "Component", false, ""},
    {27, 1, "ParticleSystem", 198, "Component", false, ""},
    {28, 6, "Renderer", 25, "Component", true, ""},
    {29, 1, "BillboardRenderer", 227, "Renderer", false, ""},
    {30, 1, "MeshRenderer", 23, "Renderer", false, ""},
    {31, 1, "ParticleSystemRenderer", 199, "Renderer", false, ""},
    {32, 1, "SkinnedMeshRenderer", 137, "Renderer", false, ""},
    {33, 1, "TrailRenderer", 96, "Renderer", false, ""},
    {34, 1, "Rigidbody", 54, "Component", false, ""},
    {35, 2, "Transform", 4, "Component", false, ""},
    {36, 1, "RectTransform", 224, "Transform", false, "UI"},
    {37, 1, "WindReceiver", 31611, "Component", false, ""},
    {38, 1, "GameObject", 1, "EditorExtension", false, ""},
    {39, 38, "NamedObject", 130, "EditorExtension", true, ""},
    {40, 1, "AudioMixer", 240, "NamedObject", false, ""},
    {41, 1, "AudioMixerGroup", 273, "NamedObject", false, ""},
    {42, 1, "AudioMixerSnapshot", 272, "NamedObject", false, ""},
    {43, 1, "Avatar", 90, "NamedObject", false, ""},
    {44, 1, "BillboardAsset", 226, "NamedObject", false, ""},
    {45, 1, "Flare", 121, "NamedObject", false, ""},
    {46, 1, "Font", 128, "NamedObject", false, "TextRendering"},
    {47, 1, "LightProbes", 258, "NamedObject", false, ""},
    {48, 2, "Material", 21, "NamedObject", false, ""},
    {49, 1, "ProceduralMaterial", 161, "Material", false, ""},
    {50, 1, "Mesh", 43, "NamedObject", false, ""},
    {51, 2, "Motion", 207, "NamedObject", true, ""},
    {52, 1, "AnimationClip", 74, "Motion", false, ""},
    {53, 1, "NavMeshData", 238, "NamedObject", false, ""},
    {54, 1, "PhysicMaterial", 134, "NamedObject", false, ""},
    {55, 1, "PreloadData", 150, "NamedObject", false, ""},
    {56, 2, "RuntimeAnimatorController", 93, "NamedObject", true, ""},
    {57, 1, "AnimatorController", 91, "RuntimeAnimatorController", false, ""},
    {58, 2, "SampleClip", 271, "NamedObject", false, ""},
    {59, 1, "AudioClip", 83, "SampleClip", false, ""},
    {60, 1, "Shader", 48, "NamedObject", false, ""},
    {61, 1, "ShaderVariantCollection", 200, "NamedObject", false, ""},
    {62, 1, "Sprite", 213, "NamedObject", false, ""},
    {63, 1, "SubstanceArchive", 160, "NamedObject", false, ""},
    {64, 1, "TerrainData", 156, "NamedObject", false, ""},
    {65, 2, "TextAsset", 49, "NamedObject", false, ""},
    {66, 1, "MonoScript", 115, "TextAsset", false, ""},
    {67, 9, "Texture", 27, "NamedObject", true, ""},
    {68, 1, "LowerResBlitTexture", 1480428607, "Texture", false, ""},
    {69, 1, "ProceduralTexture", 162, "Texture", false, ""},
    {70, 2, "RenderTexture", 84, "Texture", false, ""},
    {71, 1, "CustomRenderTexture", 86, "RenderTexture", false, ""},
    {72, 2, "Texture2D", 28, "Texture", false, ""},
    {73, 1, "Cubemap", 89, "Texture2D", false, ""},
    {74, 1, "Texture2DArray", 187, "Texture", false, ""},
    {75, 1, "Texture3D", 117, "Texture", false, ""},
    {76, 1, "WindAsset", 31610, "NamedObject", false, ""},
    {77, 25, "GameManager", 9, "Object", true, ""},
    {78, 20, "GlobalGameManager", 6, "GameManager", true, ""},
    {79, 1, "AudioManager", 11, "GlobalGameManager", false, ""},
    {80, 1, "BuildSettings", 141, "GlobalGameManager", false, ""},
    {81, 1, "CloudWebServicesManager", 301, "GlobalGameManager", false, ""},
    {82, 1, "DelayedCallManager", 98, "GlobalGameManager", false, ""},
    {83, 1, "GraphicsSettings", 30, "GlobalGameManager", false, ""},
    {84, 1, "InputManager", 13, "GlobalGameManager", false, ""},
    {85, 1, "MasterServerInterface", 155, "GlobalGameManager", false, ""},
    {86, 1, "MonoManager", 116, "GlobalGameManager", false, ""},
    {87, 1, "NavMeshProjectSettings", 126, "GlobalGameManager", false, ""},
    {88, 1, "NetworkManager", 149, "GlobalGameManager", false, ""},
    {89, 1, "PhysicsManager", 55, "GlobalGameManager", false, ""},
    {90, 1, "PlayerSettings", 129, "GlobalGameManager", false, ""},
    {91, 1, "PlimoConnectSettings", 310, "GlobalGameManager", false, ""},
    {92, 1, "QualitySettings", 47, "GlobalGameManager", false, ""},
    {93, 1, "ResourceManager", 147, "GlobalGameManager", false, ""},
    {94, 1, "RuntimeInitializeOnLoadManager", 300, "GlobalGameManager", false, ""},
    {95, 1, "ScriptMapper", 94, "GlobalGameManager", false, ""},
    {96, 1, "TagManager", 78, "GlobalGameManager", false, ""},
    {97, 1, "TimeManager", 5, "GlobalGameManager", false, ""},
    {98, 4, "LevelGameManager", 3, "GameManager", true, ""},
    {99, 1, "LightmapSettings", 157, "LevelGameManager", false, ""},
    {100, 1, "NavMeshSettings", 196, "LevelGameManager", false, ""},
    {101, 1, "RenderSettings", 104, "LevelGameManager", false, ""},
};

// Checks each row in both directions, from class ID to record and from index back to the same
// record.
TEST(EngineClassList, EveryClassHasItsRuntimeTypeIndexAndDescendantCount)
{
    // On true this body ends, as the checks run in the process started for the case. Start-up must
    // stay below this line, or it would run in the shared test process too.
    if (RunCaseInOwnProcess())
        return;
    StartPlayer();
    const TypeRegistry& registry = GetTypeRegistry();
    for (const ClassCase& c : kClasses)
    {
        // Adds the class name to any failure in this round, since the checks below do not print it
        // themselves.
        SCOPED_TRACE(c.name);
        const TypeRecord* type = registry.FindTypeByClassID(c.classID);
        // Stops the test here, because the following lines read through the pointer.
        ASSERT_NE(type, nullptr);
        EXPECT_STREQ(type->className, c.name);
        EXPECT_EQ(type->runtimeTypeIndex, c.index);
        EXPECT_EQ(type->descendantCount, c.descendantCount);
        // A missing base becomes an empty string on both sides, so the root can be compared like
        // any other row without reading through null.
        EXPECT_STREQ(type->base != nullptr ? type->base->className : "", c.base != nullptr ? c.base : "");
        EXPECT_EQ(type->isAbstract != 0, c.isAbstract);
        EXPECT_STREQ(type->classNamespace, c.classNamespace);
        // Compares addresses, so the index must lead to the very same record and not to an equal
        // copy.
        EXPECT_EQ(registry.GetRuntimeType(c.index), type);
        if (c.isAbstract)
        {
            // An abstract class must have no factory. For the other classes nothing is checked
            // about it.
            EXPECT_EQ(type->factory, nullptr);
        }
    }

    // The twelve value types follow the class tree, one root each.
    std::set<uint32_t> valueTypeIndices;
    // The IDs 100000 to 100011 are twelve in number, both ends included.
    for (int32_t id = 100000; id <= 100011; ++id)
    {
        const TypeRecord* type = registry.FindTypeByClassID(id);
        ASSERT_NE(type, nullptr) << id;
        EXPECT_EQ(type->descendantCount, 1) << id;
        // A set drops duplicates and sorts, which the three checks after the loop rely on.
        valueTypeIndices.insert(type->runtimeTypeIndex);
    }
    // Lowest 102, highest 113 and twelve distinct values together mean that the range has no gap,
    // whatever the order of the IDs. It begins right after the last class, index 101.
    EXPECT_EQ(*valueTypeIndices.begin(), 102u);
    EXPECT_EQ(*valueTypeIndices.rbegin(), 113u);
    EXPECT_EQ(valueTypeIndices.size(), 12u);
    // 102 classes and 12 value types make 114, so a type registered in addition to these would
    // fail here.
    EXPECT_EQ(registry.GetRuntimeTypeCount(), 114u);

    // No row has class ID 7. The plain lookup and the total count are checked before the next call
    // creates a placeholder for that ID.
    EXPECT_EQ(registry.FindTypeByClassID(7), nullptr);
    const TypeRecord* placeholder = GetTypeRegistry().FindOrCreateUnregisteredType(7);
    EXPECT_STREQ(placeholder->className, "[UNREGISTERED]");
    // The placeholder can be told from a real class by this answer as well as by its name.
    EXPECT_FALSE(placeholder->IsRegistered());
}

TEST(EngineClassList, ClassesCarryTheirFlags)
{
    if (RunCaseInOwnProcess())
        return;
    StartPlayer();
    // The flag is not passed on through the tree: RectTransform has it while its base Transform
    // does not, and the four colliders are listed beside Collider itself.
    const std::set<std::string> flagged = {
        "Camera",   "Light",       "MeshRenderer",   "MonoBehaviour",   "RectTransform", "TagManager",
        "Collider", "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider"};
    // Expects exactly 1 or 0, so any other bit set in flags1 fails as well. The names come from
    // kClasses.
    for (const ClassCase& c : kClasses)
        EXPECT_EQ(Find(c.name)->flags1, flagged.count(c.name) != 0 ? 1 : 0) << c.name;
}

// Checks the requirements as they stand after start-up, then the table of pairs they are declared
// in.
TEST(EngineClassList, EveryRequiredComponentPairIsInForce)
{
    if (RunCaseInOwnProcess())
        return;
    StartPlayer();
    struct Case
    {
        const char* name;
        // The single class expected in the requirement list.
        const char* required;
    };
    const Case cases[] = {
        {"Camera", "Transform"},
        {"Light", "Transform"},
        {"MeshFilter", "Transform"},
        {"MeshRenderer", "Transform"},
        {"SkinnedMeshRenderer", "Transform"},
        {"TrailRenderer", "Transform"},
        {"ParticleSystemRenderer", "Transform"},
        {"ParticleSystem", "Transform"},
        {"BoxCollider", "Transform"},
        {"SphereCollider", "Transform"},
        {"CapsuleCollider", "Transform"},
        {"MeshCollider", "Transform"},
        {"AudioListener", "Transform"},
        {"AudioSource", "Transform"},
        {"GUILayer", "Camera"},
        {"FlareLayer", "Camera"},
    };
    for (const Case& c : cases)
    {
        // The answer holds direct requirements only: GUILayer lists Camera and nothing else,
        // although Camera in turn needs Transform.
        const TypeList& required = ComponentRequirements::GetRequired(Find(c.name));
        // Must hold before the first element is read, and it also rules out a second requirement.
        ASSERT_EQ(required.size(), 1u) << c.name;
        EXPECT_STREQ(required[0]->className, c.required) << c.name;
    }
    // A class without requirements gives an empty list.
    EXPECT_TRUE(ComponentRequirements::GetRequired(Find("Transform")).empty());
    EXPECT_TRUE(ComponentRequirements::GetRequired(Find("MonoBehaviour")).empty());

    // Every pair of the table names two registered classes.
    const RequiredComponentPairList pairs = GetRequiredComponentPairs();
    // Goes through the whole table and not just the cases above, so a misspelt name in any pair is
    // found.
    for (size_t i = 0; i < pairs.count; ++i)
    {
        EXPECT_NE(Find(pairs.pairs[i].className), nullptr) << pairs.pairs[i].className;
        EXPECT_NE(Find(pairs.pairs[i].requiredClassName), nullptr) << pairs.pairs[i].requiredClassName;
    }
}

// Walks all manager slots and compares the class in each with the name the table gives for that
// slot.
TEST(EngineClassList, ManagerSlotsHaveTheirClasses)
{
    if (RunCaseInOwnProcess())
        return;
    StartPlayer();
    // Only the managers no class of the list serves stay empty.
    const std::set<std::string> withoutClass = {"Physics2DSettings",           "ClusterInputManager",
                                                "PlimoAnalyticsManager",       "CrashReportManager",
                                                "PerformanceReportingManager", "OcclusionCullingSettings"};
    const GameManagerTable& table = GetGameManagerTable();
    for (int slot = 0; slot < kManagerCount; ++slot)
    {
        // The name comes from the slot number alone, so it is known for empty slots too.
        const char* name = GameManagerTable::GetManagerClassName(slot);
        // The set holds std::string, so the lookup compares the text and not the address of the
        // name. A slot on the list must be empty; giving it a class means taking its name off the
        // list.
        if (withoutClass.count(name) != 0)
            EXPECT_EQ(table.types[slot], nullptr) << name;
        else
        {
            // Ends the test at the first slot without a class, since the next line reads through
            // the pointer.
            ASSERT_NE(table.types[slot], nullptr) << name;
            EXPECT_STREQ(table.types[slot]->className, name);
        }
    }
}
} // namespace
