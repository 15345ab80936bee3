// The shader name map: look-ups with one rename retry, the hide-flag rule among shaders of one name,
// entries whose shader is gone, and the stored map in every reader.
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Tests/TestShader.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"
#include "Runtime/Transfer/Transfer/BlockReadTransfer.h"
#include "Runtime/Transfer/Transfer/BlockWriteTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
// Registers shaders in a ScriptMapper under chosen names and checks what a look-up gives back.
// Each case builds its own map in a MapperHolder, so no entry reaches another case. The stored
// form is tested by sending a map through WriteMapper and its bytes through ReadMapper into a
// second map. The value 61 is 1 + 4 + 8 + 16 + 32, five flag bits, and the hide-flag case takes
// one away to test the limit.
constexpr uint32_t kBuiltinHidden = 61;

// A name map of its own, destroyed with the case.
struct MapperHolder
{
    ScriptMapper* mapper = static_cast<ScriptMapper*>(
        Object::CreateObjectOfType(ScriptMapper::GetClassTypeRecord(), 0, kMemShader));
    // The holder owns the map and must not be copied, since both copies would destroy the same
    // object.
    ~MapperHolder() { Object::DestroyAndFree(mapper); }
    ScriptMapper* operator->() const { return mapper; }
};

dynamic_array<uint8_t> WriteMapper(ScriptMapper& mapper, uint32_t flags = 0)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter cacher(bytes);
    BlockWriteTransfer transfer(flags);
    transfer.SetCacheWriter(cacher);
    mapper.VirtualRedirectTransfer(transfer);
    transfer.CompleteWriting();
    return bytes;
}

// Returns the end position so that a caller can compare it with the size and see that nothing was
// left unread. The check is an EXPECT because gtest's ASSERT needs a function returning void.
template <class Reader>
uint64_t ReadMapper(dynamic_array<uint8_t>& bytes, ScriptMapper& mapper)
{
    MemoryCacheReader cacher(bytes);
    Reader transfer;
    transfer.SetCacheReader(cacher, 0, bytes.size());
    mapper.VirtualRedirectTransfer(transfer);
    EXPECT_FALSE(transfer.HasError());
    return transfer.EndReading();
}

TEST(ScriptMapper, NamesRenamesAndTheirLimits)
{
    TestShader diffuse("Legacy Shaders/Diffuse");
    TestShader specular("Legacy Shaders/Specular");
    TestShader skybox("Skybox/6 Sided");
    // Registered under its old name only, to show that a look-up of the new name does not run the
    // rename backwards.
    TestShader oldOnly("Bumped Diffuse");
    MapperHolder map;
    for (Shader* shader : {&diffuse, &specular, &skybox, &oldOnly})
        map->AddShader(shader, shader->GetNameString());

    const struct
    {
        // exact is the result without a rename, found the one with it. "Diffuse" misses, is
        // retried as "Legacy Shaders/Diffuse" and hits.
        const char* lookup;
        Shader* exact;
        Shader* found;
    } cases[] = {
        {"Legacy Shaders/Diffuse", diffuse, diffuse},
        {"Diffuse", nullptr, diffuse},
        {" Glossy", nullptr, specular},
        {"Glossy", nullptr, nullptr},
        {"RenderFX/Skybox", nullptr, skybox},
        {"Skybox", nullptr, nullptr},
        // The rename goes one way only, and an old name whose new name is missing finds nothing.
        {"Legacy Shaders/Bumped Diffuse", nullptr, nullptr},
        {"Bumped Specular", nullptr, nullptr},
        {"legacy shaders/diffuse", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const auto& c : cases)
    {
        const core::string name(c.lookup, kMemTempAlloc);
        EXPECT_EQ(map->FindShaderExact(name), c.exact) << '"' << c.lookup << '"';
        EXPECT_EQ(map->FindShader(name), c.found) << '"' << c.lookup << '"';
    }
}

TEST(ScriptMapper, AmongShadersOfOneNameTheLastWithoutBuiltinHideFlagsWins)
{
    const struct
    {
        // Flags and expected index go by position in instance-ID order. {61, 0, 61} gives 1, the
        // one shader without the full set; with {61, 61} there is none, so the first is taken; in
        // {0, 60} the last lacks one bit and wins as an ordinary shader.
        uint32_t hideFlags[3];
        int count;
        int expected;
    } cases[] = {
        {{0, kBuiltinHidden}, 2, 0},
        {{kBuiltinHidden, 0}, 2, 1},
        {{0, 0}, 2, 1},
        {{kBuiltinHidden, kBuiltinHidden}, 2, 0},
        {{kBuiltinHidden, 0, kBuiltinHidden}, 3, 1},
        // Only all five flags together count as built-in.
        {{0, kBuiltinHidden & ~1u}, 2, 1},
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<TestShader> shaders[3];
        for (int i = 0; i < c.count; ++i)
            shaders[i] = std::make_unique<TestShader>("Same");
        // The index keeps one name's shaders in instance-ID order; the flags follow that order.
        std::sort(shaders, shaders + c.count,
                  [](const std::unique_ptr<TestShader>& x, const std::unique_ptr<TestShader>& y)
                  { return (*x)->GetInstanceID() < (*y)->GetInstanceID(); });
        // Declared after the shaders, so it is destroyed before them.
        MapperHolder map;
        for (int i = 0; i < c.count; ++i)
        {
            (*shaders[i])->SetHideFlags(c.hideFlags[i]);
            map->AddShader(*shaders[i], core::string("Same", kMemTempAlloc));
        }
        EXPECT_EQ(map->FindShader(core::string("Same", kMemTempAlloc)),
                  static_cast<Shader*>(*shaders[c.expected]))
            << "case with " << c.count << " shaders, expected " << c.expected;
    }
}

TEST(ScriptMapper, EntriesWhoseShaderIsGoneAreSkipped)
{
    MapperHolder map;
    TestShader kept("Twice");
    {
        // Both shaders made in this block die at its end, while the map still holds their entries.
        TestShader gone("Twice");
        map->AddShader(gone, core::string("Twice", kMemTempAlloc));
        map->AddShader(kept, core::string("Twice", kMemTempAlloc));
        TestShader alone("Alone");
        map->AddShader(alone, core::string("Alone", kMemTempAlloc));
    }
    EXPECT_EQ(map->FindShader(core::string("Twice", kMemTempAlloc)), &kept);
    EXPECT_EQ(map->FindShader(core::string("Alone", kMemTempAlloc)), nullptr);
}

TEST(ScriptMapper, StoredMapRoundTripsAndKeepsTheFirstPairOfAShader)
{
    TestShader a("Alpha");
    TestShader b("Beta");
    MapperHolder written;
    written->AddShader(a, core::string("Alpha", kMemTempAlloc));
    // The name differs from the shader's own, "Beta", so finding "Betas" after a read proves that
    // the map's name is the one stored.
    written->AddShader(b, core::string("Betas", kMemTempAlloc));
    written->SetPreloadShaders(true);
    // Both names have five characters and take 8 bytes padded, so a pair is 24 bytes and the whole
    // 4 + 48 + 1 = 53.
    dynamic_array<uint8_t> bytes = WriteMapper(*written.mapper);
    // count, two (reference, padded string) pairs, then the preload flag.
    EXPECT_EQ(bytes.size(), 4u + 2 * (12 + 4 + 8) + 1);

    MapperHolder native;
    EXPECT_EQ(ReadMapper<BlockReadTransferNative>(bytes, *native.mapper), bytes.size());
    EXPECT_TRUE(native->GetPreloadShaders());
    EXPECT_EQ(native->FindShader(core::string("Betas", kMemTempAlloc)), &b);
    EXPECT_EQ(native->FindShader(core::string("Alpha", kMemTempAlloc)), &a);

    TypeTree tree(kMemTypeTree);
    GenerateTypeTreeForObject(*written.mapper, tree, 0);
    ASSERT_FALSE(tree.Root().FindPath("m_Shaders").IsNull());
    EXPECT_STREQ(tree.Root().FindPath("m_Shaders").Type(), "NameToObjectMap");
    EXPECT_FALSE(tree.Root().FindPath("m_Shaders.m_ObjectToName").IsNull());
    // The swap works in place, and the unswapped bytes are needed again below.
    dynamic_array<uint8_t> swapped(bytes);
    EXPECT_EQ(SwapDataByTypeTree(tree.Root(), swapped.data(), 0, swapped.size()), bytes.size());
    MapperHolder fromSwapped;
    EXPECT_EQ(ReadMapper<BlockReadTransferSwapped>(swapped, *fromSwapped.mapper), bytes.size());
    EXPECT_EQ(fromSwapped->FindShader(core::string("Betas", kMemTempAlloc)), &b);

    // A second pair for a shader already listed is dropped; reading replaces what was there.
    dynamic_array<uint8_t> twice(bytes);
    const size_t pairSize = 12 + 4 + 8;
    // The pairs start at offsets 4 and 28. The first pair's 12-byte reference goes over the
    // second's, so one shader is now listed under two names.
    std::memcpy(twice.data() + 4 + pairSize, twice.data() + 4, 12);
    MapperHolder deduplicated;
    TestShader stale("Stale");
    deduplicated->AddShader(stale, core::string("Stale", kMemTempAlloc));
    ReadMapper<BlockReadTransferNative>(twice, *deduplicated.mapper);
    ASSERT_EQ(deduplicated->GetObjectToName().size(), 1u);
    Shader* first = deduplicated->GetObjectToName().begin()->first;
    // No order of the pairs is assumed: native was read from the unchanged bytes and tells which
    // name belonged to this shader, the name of the first pair.
    const core::string firstName = native->GetObjectToName().at(PPtr<Shader>(first));
    EXPECT_EQ(deduplicated->GetObjectToName().begin()->second, firstName);
    EXPECT_EQ(deduplicated->FindShader(firstName), first);
    EXPECT_EQ(deduplicated->FindShader(core::string("Stale", kMemTempAlloc)), nullptr);
}

TEST(ScriptMapper, StrippedWritesLeaveTheMapOutUnlessShadersArePreloaded)
{
    TestShader a("Alpha");
    MapperHolder map;
    map->AddShader(a, core::string("Alpha", kMemTempAlloc));
    // The single byte is the preload flag; the full form would be 4 + 24 + 1 = 29 bytes.
    EXPECT_EQ(WriteMapper(*map.mapper, kLeaveOutOptionalFields).size(), 1u);
    EXPECT_GT(WriteMapper(*map.mapper).size(), 1u);
    map->SetPreloadShaders(true);
    EXPECT_GT(WriteMapper(*map.mapper, kLeaveOutOptionalFields).size(), 1u);
}
} // namespace
