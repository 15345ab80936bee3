// A shader's life after loading: the build from its description, the fallback to the default shader-lab
// shader, the shadow-caster pass, and the per-frame revalidation and replacement.
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Shaders/Serialized/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Shaders/ShaderTransfer.h"
#include "Runtime/Shaders/Tests/ShaderLabTestBuilders.h"
#include "Runtime/Shaders/Tests/ShaderLabTestDevice.h"
#include "Runtime/Shaders/Tests/TestShader.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"
#include "Runtime/Transfer/Transfer/BlockReadTransfer.h"
#include "Runtime/Transfer/Transfer/BlockWriteTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

using namespace shaderlabtest;

namespace
{
// Fills a shader's parsed form by hand, runs ThreadedPostLoad and then PostLoad, and checks which
// runtime form the shader ends up with. AddStoredPass gives both stages a variant of program type
// 4, the one type the ShaderAsset fixture lists as supported, so a build succeeds unless a case
// spoils it. The fixture also installs an error shader, and comparing a shader's form with
// errorRuntime tells the shared default from one of its own. The change queues, the error shader,
// the device limits and the one-entry cache are static state that outlives a case. SetUp therefore
// empties the queues, TearDown takes the error shader away, and the cache case resets the cache
// itself.
SerializedPass& AddStoredPass(SerializedSubShader& subShader, const char* lightMode)
{
    SerializedPass& pass = *subShader.m_Passes.emplace_back();
    // Bits 1 and 2, value 6, for the two stages filled below.
    pass.m_ProgramMask = (1 << 1) | (1 << 2);
    for (int stage : {1, 2})
    {
        SerializedSubProgram& variant = *pass.programs[stage].m_SubPrograms.emplace_back();
        variant.m_GpuProgramType = 4;
        const char code[] = "ok";
        // Two bytes are taken, which leaves out the terminating zero of the literal.
        variant.m_Code.assign(reinterpret_cast<const uint8_t*>(code),
                              reinterpret_cast<const uint8_t*>(code) + 2);
    }
    pass.m_State.m_Tags.tags[Tag("LIGHTMODE")] = Tag(lightMode);
    return pass;
}

class ShaderAsset : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Held in an optional so that TearDown can end the device scope at a chosen point, after
        // the runtime form is deleted.
        scope.emplace();
        GraphicsCaps& caps = GetGraphicsCaps();
        // A list of one entry. A variant of another type, such as the 5 used further down, is
        // unsupported.
        caps.supportedGpuProgramTypes[0] = 4;
        caps.supportedGpuProgramTypeCount = 1;
        caps.activeTier = 1;
        caps.maxTexUnits = 8;
        Shader::GetRevalidationQueue().clear();
        Shader::GetReplacementQueue().clear();
        errorRuntime = PLIMO_NEW(ShaderLab::RuntimeShader, kMemShader)();
        // Its only pass has the light mode "Always", so a shader that falls back to this form has
        // no shadow caster.
        errorRuntime->AddSubShader(MakeSubShader({MakePass({{"LIGHTMODE", "Always"}})}));
        // The form is set before the shader is registered as the error shader, and the case that
        // swaps in another form keeps this order too.
        errorShader->SetShaderLabShader(errorRuntime);
        Shader::SetErrorShader(&errorShader);
    }
    // Undoes SetUp from the outside in. The errorShader member lives on after TearDown, so it has
    // to let go of the form before that is deleted.
    void TearDown() override
    {
        Shader::SetErrorShader(nullptr);
        errorShader->SetShaderLabShader(nullptr);
        PLIMO_DELETE(errorRuntime, kMemShader);
        scope.reset();
    }

    std::optional<DeviceScope> scope;
    TestShader errorShader{"Hidden/Error"};
    // Owned by the fixture. Shaders that use it as their default share the pointer and do not own
    // it.
    ShaderLab::RuntimeShader* errorRuntime = nullptr;
};

TEST_F(ShaderAsset, PostLoadBuildsFreesTheDescriptionAndFindsTheShadowCaster)
{
    // Made without a name, so the name checked after the post-load can only come from the
    // description.
    TestShader shader("");
    EXPECT_EQ(shader->GetShaderLabShader(), errorRuntime) << "a new shader draws with the default one";
    // Drops the shared default and marks the shader, which leaves it without any form until
    // PostLoad. Nothing may draw with it in between.
    shader->ThreadedPostLoad();
    EXPECT_TRUE(shader->NeedsBuild()) << "marked for building while on the default shader-lab shader";
    EXPECT_EQ(shader->GetShaderLabShader(), nullptr);
    SerializedShader& parsed = shader->GetParsedForm();
    parsed.m_Name = "Test/Asset";
    SerializedSubShader& plain = *parsed.m_SubShaders.emplace_back();
    AddStoredPass(plain, "ForwardBase");
    // The first sub-shader refuses to cast shadows and the second has its caster as pass 1, so the
    // two give different answers below.
    plain.m_Tags.tags[Tag("ForceNoShadowCasting")] = Tag("True");
    SerializedSubShader& caster = *parsed.m_SubShaders.emplace_back();
    AddStoredPass(caster, "ForwardBase");
    AddStoredPass(caster, "ShadowCaster");
    // One byte is enough to show later that PostLoad emptied the blob.
    shader->GetProgramBlob().push_back(1);

    shader->PostLoad();
    EXPECT_EQ(shader->GetNameString(), "Test/Asset");
    ASSERT_NE(shader->GetShaderLabShader(), nullptr);
    EXPECT_NE(shader->GetShaderLabShader(), errorRuntime);
    EXPECT_TRUE(shader->GetProgramBlob().empty());
    // The description is gone; what a later transfer sees is a fresh empty one.
    EXPECT_TRUE(shader->GetParsedForm().m_SubShaders.empty());

    const ShaderLab::RuntimeShader& runtime = *shader->GetShaderLabShader();
    ASSERT_EQ(runtime.GetSubShaderCount(), 2);
    // Begins as -1, so the 1 expected below must have been written by the call.
    int index = -1;
    EXPECT_EQ(shader->GetShadowCasterPass(1, &index), runtime.GetSubShader(1).GetPass(1));
    EXPECT_EQ(index, 1);
    // Asked only if the tag made a sub-shader that casts no shadows. The result is then null, yet
    // the index is still written and goes from 1 to 0.
    if (!runtime.GetSubShader(0).CastsShadows())
    {
        EXPECT_EQ(shader->GetShadowCasterPass(0, &index), nullptr);
        EXPECT_EQ(index, 0);
    }
    // Built once: a second post-load without a new read changes nothing.
    const ShaderLab::RuntimeShader* before = shader->GetShaderLabShader();
    // The mark was used up by the first call, so the same pointer must remain.
    shader->PostLoad();
    EXPECT_EQ(shader->GetShaderLabShader(), before);
}

TEST_F(ShaderAsset, AnUnsupportedShaderDrawsWithTheDefaultShaderLabShader)
{
    TestShader shader("");
    shader->ThreadedPostLoad();
    SerializedShader& parsed = shader->GetParsedForm();
    parsed.m_Name = "Test/Nothing";
    SerializedPass& pass = AddStoredPass(*parsed.m_SubShaders.emplace_back(), "ForwardBase");
    // One stage without a supported variant is enough to rule out the pass, and with it the only
    // sub-shader.
    pass.programs[1].m_SubPrograms[0].m_GpuProgramType = 5; // not listed by the device
    // Made just before PostLoad, so that it is listening when the messages are printed.
    ConsoleLines console;
    shader->PostLoad();
    EXPECT_EQ(shader->GetShaderLabShader(), errorRuntime);
    const std::vector<std::string> lines = console.Get();
    // Compares whole entries, so a line break inside an expected text counts as part of it.
    const auto has = [&](const char* line)
    { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has("WARNING: Shader "));
    EXPECT_TRUE(has("Unsupported: 'Test/Nothing' - Setting to default shader.\n"));
    EXPECT_TRUE(has("Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)"));

    // A new read of a shader on the default one is marked for building and built again.
    shader->ThreadedPostLoad();
    EXPECT_TRUE(shader->NeedsBuild());
    EXPECT_EQ(shader->GetShaderLabShader(), nullptr);
    // The form is fetched anew, because a post-load can free the one that parsed refers to. Both
    // stages now have type 4, which gives the build something the device supports.
    AddStoredPass(*shader->GetParsedForm().m_SubShaders.emplace_back(), "ForwardBase");
    shader->PostLoad();
    EXPECT_FALSE(shader->NeedsBuild());
    EXPECT_NE(shader->GetShaderLabShader(), errorRuntime);
    EXPECT_NE(shader->GetShaderLabShader(), nullptr);
}

TEST_F(ShaderAsset, PendingChangesAreDrainedOncePerFrame)
{
    // Two shaders with the same content, so that only the queue each is put in explains their
    // different ends.
    TestShader healthy("");
    healthy->ThreadedPostLoad();
    AddStoredPass(*healthy->GetParsedForm().m_SubShaders.emplace_back(), "ForwardBase");
    healthy->PostLoad();
    TestShader replaced("");
    replaced->ThreadedPostLoad();
    AddStoredPass(*replaced->GetParsedForm().m_SubShaders.emplace_back(), "ForwardBase");
    replaced->PostLoad();
    // Kept to show that revalidation leaves the very same object in place and does not build an
    // equal one.
    const ShaderLab::RuntimeShader* own = healthy->GetShaderLabShader();
    // Both built their own, so the replacement below is seen.
    ASSERT_NE(own, errorRuntime);
    ASSERT_NE(replaced->GetShaderLabShader(), errorRuntime);

    Shader::QueueForRevalidation(&healthy);
    // Null entries go into both queues, and draining has to pass over them.
    Shader::QueueForRevalidation(nullptr);
    Shader::QueueForReplacement(&replaced);
    Shader::QueueForReplacement(nullptr);
    Shader::ProcessPendingShaderChanges();
    // A revalidated shader that keeps its sub-shaders stays on its own shader-lab shader.
    EXPECT_EQ(healthy->GetShaderLabShader(), own);
    EXPECT_EQ(replaced->GetShaderLabShader(), errorRuntime);
    int index = -1;
    // The default form has no shadow-caster pass, so the look-up has to follow the replacement and
    // give null.
    EXPECT_EQ(replaced->GetShadowCasterPass(0, &index), nullptr);
    EXPECT_TRUE(Shader::GetRevalidationQueue().empty());
    EXPECT_TRUE(Shader::GetReplacementQueue().empty());
    // Nothing queued: nothing changes.
    Shader::ProcessPendingShaderChanges();
    EXPECT_EQ(healthy->GetShaderLabShader(), own);
}

// The one-entry cache loses its value whenever its shader's shader-lab form goes (replaced by the
// default one, or released); another shader's going leaves it alone.
TEST_F(ShaderAsset, TheOneEntryCacheForgetsItsShadersFreedForm)
{
    // A reference to the static cache: what is assigned here stays until the last line of the case
    // resets it.
    Shader::OneEntryCache& cache = Shader::GetOneEntryCache();
    // Gives a shader a form of its own, without which replacing it would free nothing. A failed
    // ASSERT leaves the lambda only.
    const auto built = [this](TestShader& shader)
    {
        shader->ThreadedPostLoad();
        AddStoredPass(*shader->GetParsedForm().m_SubShaders.emplace_back(), "ForwardBase");
        shader->PostLoad();
        ASSERT_NE(shader->GetShaderLabShader(), errorRuntime);
    };
    TestShader cached("");
    built(cached);
    TestShader other("");
    built(other);
    // The entry pairs an instance ID with a value; 7 is any value that differs from the -1 of a
    // forgotten entry.
    cache = {cached->GetInstanceID(), 7};

    // The cache is keyed to another shader, so this replacement must leave the 7.
    Shader::QueueForReplacement(&other);
    Shader::ProcessPendingShaderChanges();
    EXPECT_EQ(cache.value, 7);

    Shader::QueueForReplacement(&cached);
    Shader::ProcessPendingShaderChanges();
    EXPECT_EQ(cache.value, -1) << "replaced by the default one";
    // On the default shader-lab form there is nothing to free.
    cache.value = 7;
    // This shader already uses the default form, so the second replacement frees nothing and the 7
    // stays.
    Shader::QueueForReplacement(&cached);
    Shader::ProcessPendingShaderChanges();
    EXPECT_EQ(cache.value, 7);

    TestShader released("");
    built(released);
    cache = {released->GetInstanceID(), 7};
    // Called directly while the shader still exists, so that the release can be watched on its
    // own.
    released->OnWillDestroy();
    EXPECT_EQ(cache.value, -1) << "released";
    // Later cases must not find the ID of a shader that is gone.
    cache = {};
}

TEST_F(ShaderAsset, DependenciesComeFromTheNameMapOnceAndAreBuiltFirst)
{
    TestShader dependency("Test/Dependency");
    // The form is filled before ThreadedPostLoad here, which shows that this call keeps what was
    // read.
    AddStoredPass(*dependency->GetParsedForm().m_SubShaders.emplace_back(), "ShadowCaster");
    dependency->GetParsedForm().m_Name = "Test/Dependency";
    dependency->ThreadedPostLoad();
    ASSERT_TRUE(dependency->NeedsBuild());

    dynamic_array<Shader*> recorded(kMemShader);
    // The second look-up finds the shader already recorded, so the list must still have one entry.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Shader::FindDependencyShader(core::string("Test/Dependency"), recorded, false),
                  &dependency);
    EXPECT_FALSE(dependency->NeedsBuild()) << "built before the dependent shader goes on";
    EXPECT_NE(dependency->GetShaderLabShader(), errorRuntime);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0], &dependency);

    // Baked shaders look only at their list, never at the name map.
    dynamic_array<Shader*> none(kMemShader);
    // The name is in the map, as the calls above prove, so null here shows that the map was not
    // asked.
    EXPECT_EQ(Shader::FindDependencyShader(core::string("Test/Dependency"), none, true), nullptr);
    EXPECT_TRUE(none.empty());
    // A miss gives null and adds nothing to the list.
    EXPECT_EQ(Shader::FindDependencyShader(core::string("Test/Missing"), recorded, false), nullptr);
    EXPECT_EQ(recorded.size(), 1u);
}

TEST_F(ShaderAsset, MadeOnTheMainThreadAShaderFindsItsShadowCasterAtOnce)
{
    // The default shader-lab shader here casts shadows with the second pass of its second sub-shader; its
    // first sub-shader has no caster of its own and so gives the shader's.
    ShaderLab::RuntimeShader* withCaster = PLIMO_NEW(ShaderLab::RuntimeShader, kMemShader)();
    withCaster->AddSubShader(MakeSubShader({MakePass({{"LIGHTMODE", "Always"}})}));
    ShaderLab::Pass* caster = MakePass({{"LIGHTMODE", "ShadowCaster"}});
    // This form is put together by hand, so the caster's light mode is worked out here, before the
    // pass joins its sub-shader.
    caster->ComputeLightModeAndFlags();
    withCaster->AddSubShader(MakeSubShader({MakePass({{"LIGHTMODE", "Always"}}), caster}));
    errorShader->SetShaderLabShader(withCaster);
    // Registered again after the form was exchanged, so that shaders made from now on get
    // withCaster.
    Shader::SetErrorShader(&errorShader);
    {
        // No post-load runs for this shader, so its caster must have been found while it was made.
        // The index 1 is the place of the pass within the second sub-shader. The block ends the
        // shader before withCaster is deleted.
        TestShader shader("Test/Made");
        int index = -1;
        EXPECT_NE(shader->GetShadowCasterPass(0, &index), nullptr);
        EXPECT_EQ(index, 1);
    }
    // The creation flag makes the difference, not the thread the case runs on: the shader gets the
    // default form at once but looks for no caster.
    Shader* loading = static_cast<Shader*>(Object::CreateObjectOfType(
        Shader::GetClassTypeRecord(), 0, kMemShader, kCreateObjectFromNonMainThread));
    int index = -1;
    EXPECT_EQ(loading->GetShaderLabShader(), withCaster);
    EXPECT_EQ(loading->GetShadowCasterPass(0, &index), nullptr) << "left to the post-load";
    Object::DestroyAndFree(loading);
    // Both pointers are cleared before the delete. TearDown clears them once more and then deletes
    // errorRuntime, which the fixture kept all along.
    Shader::SetErrorShader(nullptr);
    errorShader->SetShaderLabShader(nullptr);
    PLIMO_DELETE(withCaster, kMemShader);
}

// The stored shader: name, description, the platform tables and runs, dependencies and the baked flag.
TEST_F(ShaderAsset, StoredShaderReadsInEveryReaderAndPicksThePlatformBlob)
{
    TestShader dependency("Test/Dependency");
    TestShader written("Test/Stored");
    written->GetParsedForm().m_Name = "Test/Stored";
    AddStoredPass(*written->GetParsedForm().m_SubShaders.emplace_back(), "ForwardBase");
    written->GetDependencies().push_back(&dependency);
    written->SetBaked(true);
    // Two platforms, each run one LZ4 block of four literal bytes.
    StoredPlatformBlobs blobs;
    // In the LZ4 token 0x40 the high half gives 4 literals and the low half no match, so 5 stored
    // bytes unpack to 4.
    const uint8_t gles[] = {0x40, 'G', 'L', 'E', 'S'};
    const uint8_t metal[] = {0x40, 'M', 'T', 'L', '!'};
    blobs.compressedBlob.assign(gles, gles + 5);
    blobs.compressedBlob.insert(blobs.compressedBlob.end(), metal, metal + 5);
    for (uint32_t value :
         {14u, ShaderPlatform::GetShaderPlatformForRenderer(CurrentGfxDevice().GetRenderer())})
        blobs.platforms.push_back(value);
    // The device's platform is the second entry and its offset is 0, which leads to "GLES".
    // Platform 14 has offset 5 and leads to "MTL!", so taking the wrong entry shows in the text.
    for (uint32_t value : {5u, 0u})
        blobs.offsets.push_back(value);
    // The four lists run in parallel: entry i of each describes the same platform.
    for (int i = 0; i < 2; ++i)
    {
        blobs.compressedLengths.push_back(5);
        blobs.decompressedLengths.push_back(4);
    }
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        MemoryCacheWriter cacher(bytes);
        BlockWriteTransfer transfer;
        transfer.SetCacheWriter(cacher);
        // Writes in two calls so that the prepared blobs can be handed in. The name has to come
        // first, because the readers below expect it ahead of the shader's own fields.
        written->NamedObject::Transfer(transfer);
        written->TransferShaderFields(transfer, &blobs);
        transfer.CompleteWriting();
    }
    TypeTree tree(kMemTypeTree);
    // Serves both the swap and the third reader.
    GenerateTypeTreeForObject(*written, tree, 0);
    dynamic_array<uint8_t> swapped(bytes);
    // Stops the case on a mismatch, as the second reader would otherwise work on half-swapped
    // data.
    ASSERT_EQ(SwapDataByTypeTree(tree.Root(), swapped.data(), 0, swapped.size()), bytes.size());

    const struct
    {
        int reader; // 0 native, 1 swapped, 2 by type tree
        const char* blob;
    } cases[] = {{0, "GLES"}, {1, "GLES"}, {2, "GLES"}};
    for (const auto& c : cases)
    {
        TestShader read("");
        if (c.reader == 0)
        {
            MemoryCacheReader cacher(bytes);
            BlockReadTransferNative transfer;
            transfer.SetCacheReader(cacher, 0, bytes.size());
            read->VirtualRedirectTransfer(transfer);
            EXPECT_EQ(transfer.EndReading(), bytes.size());
        }
        else if (c.reader == 1)
        {
            MemoryCacheReader cacher(swapped);
            BlockReadTransferSwapped transfer;
            transfer.SetCacheReader(cacher, 0, swapped.size());
            read->VirtualRedirectTransfer(transfer);
            EXPECT_EQ(transfer.EndReading(), swapped.size());
        }
        else
        {
            MemoryCacheReader cacher(bytes);
            TypeTreeReadTransfer transfer;
            transfer.Init(tree.Root(), cacher, 0, bytes.size(), 0, kMemDefault);
            // Goes through the tree instead of fixed positions; unlike the other two readers, no
            // end position is compared here.
            TransferObjectData(*read, transfer);
        }
        EXPECT_EQ(read->GetNameString(), "Test/Stored") << c.reader;
        EXPECT_EQ(read->GetParsedForm().m_SubShaders.size(), 1u) << c.reader;
        EXPECT_TRUE(read->IsBaked()) << c.reader;
        // Has to hold before entry 0 is read. The stored reference must then lead back to the same
        // living shader.
        ASSERT_EQ(read->GetDependencies().size(), 1u) << c.reader;
        EXPECT_EQ(read->GetDependencies()[0], &dependency) << c.reader;
        // The second run is the one of the device's platform, decompressed.
        const dynamic_array<uint8_t>& blob = read->GetProgramBlob();
        // The blob has no terminating zero, so the text is built from its begin and end.
        EXPECT_EQ(std::string(blob.begin(), blob.end()), c.blob) << c.reader;
    }
}

TEST_F(ShaderAsset, SubShadersByTagAndNamedDependencies)
{
    // Never used directly before the checks: it only has to exist under the name that the
    // dependency points to.
    TestShader billboard("Test/Billboard");
    TestShader shader("Test/Tagged");
    SerializedShader& parsed = shader->GetParsedForm();
    parsed.m_Name = "Test/Tagged";
    // The order here decides the indices expected below, "Opaque" 0 and "Transparent" 1.
    for (const char* type : {"Opaque", "Transparent"})
    {
        SerializedSubShader& subShader = *parsed.m_SubShaders.emplace_back();
        AddStoredPass(subShader, "ForwardBase");
        subShader.m_Tags.tags[Tag("RenderType")] = Tag(type);
    }
    SerializedShaderDependency& named = *parsed.m_Dependencies.emplace_back();
    // from is the key a caller asks with, to the name of the shader that is given back.
    named.from = "BillboardShader";
    named.to = "Test/Billboard";
    shader->ThreadedPostLoad();
    shader->PostLoad();

    // Tag name and value must match together: "Opaque" exists, but under "RenderType", so asking
    // for it under "Queue" gives -1.
    const struct
    {
        const char* name;
        const char* value;
        int index;
    } cases[] = {{"RenderType", "Opaque", 0},
                 {"RenderType", "Transparent", 1},
                 {"RenderType", "Cutout", -1},
                 {"Queue", "Opaque", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(shader->FindSubShaderWithTagValue(Tag(c.name), Tag(c.value)), c.index) << c.name << c.value;
    EXPECT_EQ(shader->GetActiveSubShaderIndex(), 0);

    EXPECT_EQ(shader->GetDependency(core::string("BillboardShader")), &billboard);
    // A key that the description does not list gives null.
    EXPECT_EQ(shader->GetDependency(core::string("AddPassShader")), nullptr);
    // The largest 32-bit signed number, 2^31 - 1, so no sub-shader's LOD can lie above it.
    EXPECT_EQ(Shader::GetGlobalMaximumLOD(), 2147483647);
}
} // namespace
