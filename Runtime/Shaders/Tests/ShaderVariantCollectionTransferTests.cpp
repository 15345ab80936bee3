// The variant collection's stored form: per shader reference, keyword names and pass types, read back in
// every reader and visited by the reference remap.
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Shaders/Tests/TestShader.h"
#include "Runtime/Shaders/Tests/TestVariantCollection.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"
#include "Runtime/Transfer/Transfer/BlockReadTransfer.h"
#include "Runtime/Transfer/Transfer/BlockWriteTransfer.h"
#include "Runtime/Transfer/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Keywords are given as one string of names separated by spaces, and an empty string means no
// keywords.
ShaderVariantCollection::Variant MakeVariant(const char* keywords, int32_t passType)
{
    ShaderVariantCollection::Variant variant;
    variant.keywords.FromString(keywords);
    variant.passType = passType;
    return variant;
}

// Writes the collection in native byte order into a memory buffer, the input for the readers
// below.
dynamic_array<uint8_t> WriteCollection(ShaderVariantCollection& collection)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter cacher(bytes);
    BlockWriteTransfer transfer(0);
    transfer.SetCacheWriter(cacher);
    collection.VirtualRedirectTransfer(transfer);
    // Must come before the bytes are returned, since the writer may still hold back data until
    // then.
    transfer.CompleteWriting();
    return bytes;
}

// Reads with the given block reader and returns the number of bytes consumed. Callers compare it
// with the size of the buffer, which shows that nothing was left over.
template <class Reader>
uint64_t ReadCollection(dynamic_array<uint8_t>& bytes, ShaderVariantCollection& collection)
{
    MemoryCacheReader cacher(bytes);
    Reader transfer;
    transfer.SetCacheReader(cacher, 0, bytes.size());
    collection.VirtualRedirectTransfer(transfer);
    EXPECT_FALSE(transfer.HasError());
    return transfer.EndReading();
}

// Reads the same bytes guided by the type tree, so the layout comes from the tree and not from the
// collection's own code.
uint64_t ReadCollectionByTree(const TypeTree& tree, dynamic_array<uint8_t>& bytes,
                              ShaderVariantCollection& collection)
{
    MemoryCacheReader cacher(bytes);
    TypeTreeReadTransfer transfer;
    transfer.Init(tree.Root(), cacher, 0, bytes.size(), 0, kMemDefault);
    TransferObjectData(collection, transfer);
    return transfer.EndReading();
}

// Shader by shader, "keywords/pass" of each variant.
std::string Describe(const ShaderVariantCollection& collection)
{
    std::string text;
    for (const ShaderVariantCollection::ShaderEntry& entry : collection.GetShaders())
    {
        // Gives text such as "12: STORED_A/5;" for shader 12 with one variant. A variant without
        // keywords shows as " /0", with nothing before the slash.
        text += std::to_string(entry.shaderInstanceID) + ":";
        for (const ShaderVariantCollection::Variant& variant : entry.variants)
        {
            core::string names(kMemTempAlloc);
            variant.keywords.ToString(names);
            text += " " + std::string(names.c_str()) + "/" + std::to_string(variant.passType);
        }
        text += ";";
    }
    return text;
}

// Shifts each reference by a fixed amount, which makes the new IDs easy to predict and keeps their
// order.
class RemapBy : public GenerateIDFunctor
{
public:
    explicit RemapBy(int32_t offset) : m_Offset(offset) {}
    int32_t GenerateInstanceID(int32_t oldInstanceID, uint32_t) override { return oldInstanceID + m_Offset; }

private:
    int32_t m_Offset;
};
} // namespace

// One collection is written once, then read natively, from byte-swapped data and through the type
// tree. The three results must give the same text as the original.
TEST(ShaderVariantCollectionStorage, VariantsRoundTripInEveryReader)
{
    TestShader lit("Test/StoredLit");
    TestShader plain("Test/StoredPlain");
    TestVariantCollection written;
    written->SetName("Preloaded");
    written->AddVariant(plain->GetInstanceID(), MakeVariant("", 0));
    written->AddVariant(lit->GetInstanceID(), MakeVariant("STORED_B STORED_A", 4));
    written->AddVariant(lit->GetInstanceID(), MakeVariant("STORED_A", 5));
    const std::string expected = Describe(*written);
    // The keywords were added as "STORED_B STORED_A" and come out in the other order. The check
    // also makes sure that the expected text really holds keyword names, so that two empty
    // descriptions can't pass as equal.
    ASSERT_NE(expected.find("STORED_A STORED_B/4"), std::string::npos);
    dynamic_array<uint8_t> bytes = WriteCollection(*written);

    TypeTree tree(kMemTypeTree);
    GenerateTypeTreeForObject(*written, tree, 0);
    EXPECT_STREQ(tree.Root().Type(), "ShaderVariantCollection");
    EXPECT_STREQ(tree.Root().FindPath("m_Shaders").Type(), "map");
    ASSERT_FALSE(tree.Root().FindPath("m_Shaders.Array.data.second.Array.data.m_Keywords").IsNull());
    EXPECT_STREQ(tree.Root().FindPath("m_Shaders.Array.data.second.Array.data").Type(), "ShaderVariant");
    EXPECT_STREQ(tree.Root().FindPath("m_Shaders.Array.data.second.Array.data.m_PassType").Type(), "int");
    // Swapped in a copy, because the native and the tree reader still need the original bytes.
    dynamic_array<uint8_t> swapped(bytes);
    // The swap walks the data by the tree, so a result equal to the full size shows that the tree
    // describes every byte.
    EXPECT_EQ(SwapDataByTypeTree(tree.Root(), swapped.data(), 0, swapped.size()), bytes.size());

    TestVariantCollection native, fromSwapped, byTree;
    // Reading replaces what was there.
    native->AddVariant(plain->GetInstanceID(), MakeVariant("STALE", 1));
    EXPECT_EQ(ReadCollection<BlockReadTransferNative>(bytes, *native), bytes.size());
    EXPECT_EQ(ReadCollection<BlockReadTransferSwapped>(swapped, *fromSwapped), bytes.size());
    EXPECT_EQ(ReadCollectionByTree(tree, bytes, *byTree), bytes.size());
    for (TestVariantCollection* read : {&native, &fromSwapped, &byTree})
    {
        EXPECT_EQ(Describe(**read), expected);
        EXPECT_STREQ((*read)->GetName(), "Preloaded");
        // Being warmed up is not part of the stored data, so a collection just read must still be
        // warmed.
        EXPECT_FALSE((*read)->IsWarmedUp());
    }
}

// A remap rewrites the IDs in place, without any bytes being written or read.
TEST(ShaderVariantCollectionStorage, TheRemapRewritesEveryShaderReference)
{
    TestShader a("Test/RemapA");
    TestShader b("Test/RemapB");
    TestVariantCollection collection;
    collection->AddVariant(a->GetInstanceID(), MakeVariant("REMAP_K", 2));
    collection->AddVariant(b->GetInstanceID(), MakeVariant("", 0));
    // The same 1000 is added to both IDs, so the shaders can't change places.
    RemapBy remap(1000);
    ReferenceRemapTransfer transfer(0, &remap, true);
    collection->VirtualRedirectTransfer(transfer);
    // Each shader keeps its own variants under its new reference.
    EXPECT_EQ(Describe(*collection), std::to_string(b->GetInstanceID() + 1000) + ": /0;" +
                                         std::to_string(a->GetInstanceID() + 1000) + ": REMAP_K/2;");
}
