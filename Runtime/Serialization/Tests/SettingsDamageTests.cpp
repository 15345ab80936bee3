/*
 * Feeds shortened and garbled copies of the managers' own streamed bytes back into fresh objects.
 * The test fills one manager of each of four classes, and ReadDamagedCopies serializes it once,
 * then reads each damaged copy in native order, in swapped order and through the class's type
 * tree. No expectation looks at the values read: the test passes by getting through every read and
 * consistency check.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Serialization/Resources/ResourceManager.h"
#include "Runtime/Serialization/Settings/BuildSettings.h"
#include "Runtime/Serialization/Settings/PlayerSettings.h"
#include "Runtime/Serialization/Settings/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Serialization/Tests/SettingsTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Returns without doing anything, so a call through the settings exit hook leaves the test process
// running.
void KeepRunning(int)
{
}

template <typename T>
void ReadDamagedCopies(T& filled)
{
    TypeTree tree;
    GenerateTypeTreeForObject(filled, tree, 0);
    const dynamic_array<uint8_t> bytes = WriteObjectBytes(filled);
    // The fixed start value makes the garbage the same on each run, so a failing copy can be
    // reproduced.
    uint32_t seed = 12345;
    // The step keeps this to at most 64 lengths. Below 64 bytes it is 1 and every length is tried,
    // the full one included; 640 bytes give a step of 11 and the cuts 0, 11, 22 up to 638.
    for (size_t cut = 0; cut <= bytes.size(); cut += 1 + bytes.size() / 64)
    {
        // Variant 0 is only cut, variant 1 also sets every seventh byte to 0xFF, and variant 2
        // puts pseudo-random bytes there. Offsets 0, 7, 14 and 21 fall on bytes 0, 3, 2 and 1 of
        // aligned four-byte values, so each position in such a value gets hit.
        for (int variant = 0; variant < 3; ++variant)
        {
            dynamic_array<uint8_t> damaged(kMemTempAlloc);
            damaged.assign(bytes.begin(), bytes.begin() + cut);
            // Counts and lengths turned huge or negative must be refused before anything is sized by them.
            for (size_t i = 0; variant > 0 && i < damaged.size(); i += 7)
            {
                seed = seed * 1103515245u + 12345u;
                damaged[i] = variant == 1 ? 0xFF : static_cast<uint8_t>(seed >> 16);
            }
            T* read = NewObject<T>();
            dynamic_array<uint8_t> copy(damaged);
            // All three reads go into the same object, so the second and third also have to
            // replace whatever the damaged read before them left behind.
            ReadObjectBytes(*read, copy);
            ReadObjectBytes(*read, copy, true);
            ReadObjectByTree(*read, tree, copy);
            read->CheckConsistency();
            DeleteObject(read);
        }
    }
}
} // namespace

TEST(SettingsDamageTest, CutAndGarbledSettingsReadWithoutHarm)
{
    LogCapture log;
    SetSettingsExitFunction(&KeepRunning);
    BuildSettings* build = NewObject<BuildSettings>();
    build->scenes = {core::string("Assets/Menu.plimo"), core::string("Assets/Battle.plimo")};
    build->m_Version = "5.6.1f1";
    build->runtimeClassHashes.push_back(
        BuildSettings::ClassHash{SampleAsset::GetClassTypeRecord(), Hash128()});
    build->m_GraphicsAPIs = {16, 8};
    ReadDamagedCopies(*build);
    PlayerSettings* player = NewObject<PlayerSettings>();
    player->companyName = "Company";
    player->m_SplashScreen.m_SplashScreenLogos.resize_initialized(2);
    player->preloadedAssets = {PPtr<Object>(4)};
    ReadDamagedCopies(*player);
    RuntimeInitializeOnLoadManager* methods = NewObject<RuntimeInitializeOnLoadManager>();
    methods->m_AssemblyNames = {core::string("Game.dll")};
    methods->m_ClassInfos.resize_initialized(1);
    methods->m_ClassMethodInfos.resize_initialized(2);
    methods->m_AfterMethodExecutionOrders = {1, 0};
    ReadDamagedCopies(*methods);
    ResourceManager* resources = NewObject<ResourceManager>();
    resources->AddResource(core::string("ui/icon"), 6);
    resources->SetDependencies(6, dynamic_array<int32_t>({8, 10}, kMemTempAlloc));
    ReadDamagedCopies(*resources);
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (Object* object : {static_cast<Object*>(build), static_cast<Object*>(player),
                           static_cast<Object*>(methods), static_cast<Object*>(resources)})
        DeleteObject(object);
    SetSettingsExitFunction(nullptr);
}
