/*
 * Pins down the stored layout of procedural materials and textures: the field order, the bytes,
 * and what older or odd data turns into when read. An object filled with distinctive values is
 * written to a byte stream, a type tree is built from the same object, and the stream is read back
 * natively, byte-swapped and through the tree. Older layouts are made by editing the current tree
 * with EditTree and cutting the bytes to match. Writing can change the source object, so the tests
 * set its state before the write and check it afterwards.
 */
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/Textures/Tests/ProceduralFixture.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Serializes in the machine's byte order. The object is not const because the transfer may alter
// it: a material loses its changed-since-load flag here and can gain a prototype name.
dynamic_array<uint8_t> WriteProceduralBytes(Object& object)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter cacher(bytes);
    BlockWriteTransfer transfer(0);
    transfer.SetCacheWriter(cacher);
    TransferObjectData(object, transfer);
    // Writing has to be completed before the bytes are handed out, or the stream could lack its
    // end.
    transfer.CompleteWriting();
    return bytes;
}

// Reads the whole stream with the given block reader and returns how many bytes were consumed.
// Callers compare that with the stream's size, so a field that is skipped or read twice shows up
// even when the values look right.
template <class Reader>
uint64_t ReadProceduralBytes(dynamic_array<uint8_t>& bytes, Object& object)
{
    MemoryCacheReader cacher(bytes);
    Reader transfer(0, kMemBaseObject);
    transfer.SetCacheReader(cacher, 0, bytes.size());
    TransferObjectData(object, transfer);
    return transfer.EndReading();
}

// Derives the tree from the object's own transfer code, so it describes the same fields in the
// same order as WriteProceduralBytes stores them.
void BuildProceduralTree(Object& object, TypeTree& tree)
{
    TypeTreeBuildTransfer transfer(tree, 0, &object, 0);
    TransferObjectData(object, transfer);
}

// Finds fields through the tree instead of by fixed order, which is what lets renamed and missing
// fields load. Pass kSwapEndianess when the bytes are swapped. No byte count is returned, so
// callers can judge only by the values.
void ReadProceduralByTree(const TypeTree& tree, dynamic_array<uint8_t>& bytes, Object& object, uint32_t flags = 0)
{
    MemoryCacheReader cacher(bytes);
    TypeTreeReadTransfer transfer;
    transfer.Init(tree.Root(), cacher, 0, bytes.size(), flags, kMemBaseObject);
    TransferObjectData(object, transfer);
    transfer.EndReading();
}

// The names of the root's direct fields, in order.
std::vector<std::string> RootFields(const TypeTree& tree)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        const TypeTreeIterator node(&tree, i);
        // The root is at level 0, so level 1 picks its direct fields and passes over whatever is
        // nested in them.
        if (node.GetNode().m_Level == 1)
            names.emplace_back(node.Name());
    }
    return names;
}

// A copy of a built tree with the root's version changed, root fields renamed or left out: old layouts
// are the current one with a few differences.
struct TreeEdit
{
    // A negative value keeps the version of the source tree.
    int rootVersion = -1;
    // Names of root fields to leave out, each together with everything nested below it.
    std::vector<std::string> dropped;
    // The first is the root field to rename, the second its new name. Type, size and flags of the
    // field stay as they are.
    std::string replaceName, replacement;
};

// Copies the nodes one by one in their stored order, where a field is followed directly by its
// nested nodes. Only the tree changes; the caller has to cut the byte stream to match.
TypeTree EditTree(const TypeTree& source, const TreeEdit& edit)
{
    TreeMaker maker;
    bool skipping = false;
    for (size_t i = 0; i < source.GetNodeCount(); ++i)
    {
        const TypeTreeIterator node(&source, i);
        const TypeTreeNode& n = node.GetNode();
        // Decided anew at each root field and kept for the deeper nodes after it. Dropping
        // m_Height thus leaves out that node and any children, until the next level 1 node sets
        // the answer again.
        if (n.m_Level == 1)
            skipping = std::find(edit.dropped.begin(), edit.dropped.end(), node.Name()) != edit.dropped.end();
        if (skipping && n.m_Level >= 1)
            continue;
        // The level check keeps a nested field that happens to share the name from being renamed.
        const std::string name = n.m_Level == 1 && node.Name() == edit.replaceName ? edit.replacement : node.Name();
        const int version = n.m_Level == 0 && edit.rootVersion >= 0 ? edit.rootVersion : n.m_Version;
        maker.Add(n.m_Level, node.Type(), name.c_str(), n.m_ByteSize, n.m_MetaFlag, n.m_IsArray != 0, version);
    }
    // The tree is a member of a local, so without the move it would be copied.
    return std::move(maker.tree);
}

// Offers two ends of a round trip: MakeStored gives the source, and MakeBare a target holding
// nothing but defaults, so that a value found there after reading came from the stream.
class ProceduralLayoutTest : public ProceduralFixture
{
protected:
    ProceduralMaterial* MakeBare()
    {
        auto* material = static_cast<ProceduralMaterial*>(
            Object::CreateObjectOfType(ProceduralMaterial::GetClassTypeRecord(), 0, kMemBaseObject));
        material->ResetDefaults();
        return Adopt(material);
    }

    // A material whose every stored field holds a value of its own.
    ProceduralMaterial* MakeStored()
    {
        ProceduralMaterial* material = MakeMaterial(kProceduralCacheOnDemand, MakeArchive());
        material->SetAnimationUpdateRate(17);
        ProceduralMaterialData& data = material->GetData();
        // The last flag is there to disappear: the round trip expects it gone from the source
        // after the write and absent from each copy.
        data.flags = kProceduralAnimated | kProceduralReadable | kProceduralInputsChangedSinceLoad;
        // The colour is the first input MakeMaterial adds. It carries the labels, limits and
        // lists, while the other two keep their defaults.
        SubstanceInput& colour = data.inputs[0];
        colour.label = "Colour";
        colour.group = "Base";
        colour.visibleIf = "always";
        colour.type = 3;
        colour.componentLabels.push_back(core::string("R"));
        colour.componentLabels.push_back(core::string("G"));
        colour.minimum = -2.0f;
        colour.maximum = 5.0f;
        colour.step = 0.25f;
        // The hint flag is set so that the round trip can show it does not survive a read.
        colour.flags = kSubstanceInputClamp | kSubstanceInputHinted;
        SubstanceEnumItem item;
        item.value = 3;
        item.text = "three";
        colour.enumValues.push_back(item);
        return material;
    }
};
} // namespace

// Compares only the last eleven names, so the fields in front of them, which belong to the
// material part, are left to other tests.
TEST_F(ProceduralLayoutTest, MaterialFieldsFollowTheMaterialPartInTheirOrder)
{
    ProceduralMaterial* material = MakeStored();
    TypeTree tree(kMemTypeTree);
    BuildProceduralTree(*material, tree);
    std::vector<std::string> fields = RootFields(tree);
    const std::vector<std::string> tail = {"m_Width",          "m_Height",        "m_GenerateMipmaps",
                                           "m_Textures",       "m_Flags",         "m_LoadingBehavior",
                                           "m_SubstancePackage", "m_Inputs",      "m_PrototypeName",
                                           "m_AnimationUpdateRate", "m_Hash"};
    // Without this check a short list would make the iterator below start before the beginning.
    ASSERT_GE(fields.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(fields.end() - static_cast<ptrdiff_t>(tail.size()), fields.end()), tail);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 6);
    // Walks from the list to its array node, then past the first child, the element count, to the
    // element itself.
    EXPECT_STREQ(tree.Root().FindPath("m_Inputs").Children().Children().Next().Type(), "SubstanceInput");
}

// Reads one material in four ways and expects the same result each time: native, swapped, by tree,
// and by tree over swapped bytes.
TEST_F(ProceduralLayoutTest, MaterialRoundTripsThroughEveryReader)
{
    ProceduralMaterial* source = MakeStored();
    dynamic_array<uint8_t> bytes = WriteProceduralBytes(*source);
    // The changed-since-load mark is written, then dropped in memory.
    EXPECT_FALSE(source->HasFlag(kProceduralInputsChangedSinceLoad));
    TypeTree tree(kMemTypeTree);
    BuildProceduralTree(*source, tree);
    dynamic_array<uint8_t> swapped(bytes);
    // The swap walks the data along the tree and returns how far it got. Reaching the exact end
    // shows that the tree covers the whole stream, which the tree readers rely on.
    ASSERT_EQ(bytes.size(), SwapDataByTypeTree(tree.Root(), swapped.data(), 0, swapped.size()));

    // The lambdas hold references to the two buffers and the tree, which have to stay alive and
    // unchanged until the loop is done.
    const std::function<void(ProceduralMaterial&)> reads[] = {
        [&](ProceduralMaterial& m) { EXPECT_EQ(bytes.size(), ReadProceduralBytes<BlockReadTransferNative>(bytes, m)); },
        [&](ProceduralMaterial& m)
        { EXPECT_EQ(swapped.size(), ReadProceduralBytes<BlockReadTransferSwapped>(swapped, m)); },
        [&](ProceduralMaterial& m) { ReadProceduralByTree(tree, bytes, m); },
        [&](ProceduralMaterial& m) { ReadProceduralByTree(tree, swapped, m, kSwapEndianess); },
    };
    int which = 0;
    for (const auto& read : reads)
    {
        SCOPED_TRACE(which++);
        // A fresh target for each reader, so that values left by one cannot hide a field the next
        // one misses.
        ProceduralMaterial* copy = MakeBare();
        read(*copy);
        EXPECT_STREQ(copy->GetName(), "Rock");
        EXPECT_EQ(copy->GetLoadingBehavior(), kProceduralCacheOnDemand);
        EXPECT_EQ(copy->GetFlags(), kProceduralAnimated | kProceduralReadable);
        EXPECT_EQ(copy->GetAnimationUpdateRate(), 17);
        // References come back as the same instance IDs, because nothing remaps them on the way.
        EXPECT_EQ(copy->GetSubstancePackageID(), source->GetSubstancePackageID());
        ASSERT_EQ(copy->GetTextures().size(), 2u);
        EXPECT_EQ(copy->GetTextures()[1].GetInstanceID(), source->GetTextures()[1].GetInstanceID());
        EXPECT_EQ(copy->GetData().prototypeName, "rock");
        EXPECT_TRUE(copy->GetData().hash == source->GetData().hash);
        ASSERT_EQ(copy->GetData().inputs.size(), 3u);
        const SubstanceInput& colour = copy->GetData().inputs[0];
        EXPECT_EQ(colour.name, "colour");
        EXPECT_EQ(colour.label, "Colour");
        EXPECT_EQ(colour.visibleIf, "always");
        // 0.5 is the default green value of MakeMaterial.
        EXPECT_EQ(colour.value.scalar[1], 0.5f);
        EXPECT_EQ(colour.internalIdentifier, 10u);
        ASSERT_EQ(colour.componentLabels.size(), 2u);
        EXPECT_EQ(colour.componentLabels[1], "G");
        EXPECT_EQ(colour.step, 0.25f);
        ASSERT_EQ(colour.enumValues.size(), 1u);
        EXPECT_EQ(colour.enumValues[0].text, "three");
        EXPECT_EQ(copy->GetData().inputs[1].alteredTexturesUID, (SubstanceIdentifierSet{20, 21}));
        // Read inputs are pushed at the next generation; hints start afresh.
        EXPECT_EQ(colour.flags, kSubstanceInputClamp | kSubstanceInputDirty);
    }
}

// Builds version 2 data from a current stream by taking out eight bytes: one of the two sizes and
// the loading behaviour, four bytes each. The reader has to fill both sizes from the single one
// and work out the behaviour from the flags.
TEST_F(ProceduralLayoutTest, OldMaterialDataTakesItsSizeAndLoadingBehaviourFromWhatItHas)
{
    ProceduralMaterial* source = MakeStored();
    source->GetData().flags = kProceduralOldDefaultBehavior | kProceduralReadable;
    // This value sits only in the bytes cut out below, so it must not turn up in the loaded
    // material.
    source->SetLoadingBehavior(kProceduralGenerateOnDemand);
    TypeTree tree(kMemTypeTree);
    BuildProceduralTree(*source, tree);

    // Version 2: one m_MaximumSize of 10 in place of both sizes, and no stored loading behaviour.
    TreeEdit edit;
    edit.rootVersion = 2;
    edit.dropped = {"m_Height", "m_LoadingBehavior"};
    edit.replaceName = "m_Width";
    edit.replacement = "m_MaximumSize";
    TypeTree old = EditTree(tree, edit);
    dynamic_array<uint8_t> bytes = WriteProceduralBytes(*source);
    // Only the two sizes hold 9 side by side: that is where the old stream differs.
    size_t widthAt = 0;
    const int32_t nine = 9;
    // Tries each byte offset instead of relying on a fixed one, since the fields in front vary in
    // length.
    for (size_t at = 0; at + 8 <= bytes.size(); ++at)
        if (std::memcmp(bytes.data() + at, &nine, 4) == 0 && std::memcmp(bytes.data() + at + 4, &nine, 4) == 0)
        {
            widthAt = at;
            break;
        }
    // Zero doubles as "not found". A real match lies further in, because the material part is
    // stored before the sizes.
    ASSERT_NE(widthAt, 0u);
    dynamic_array<uint8_t> oldBytes(kMemTempAlloc);
    oldBytes.assign(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(widthAt));
    const int32_t ten = 10;
    // The single size takes the place of the eight bytes of width and height. Ten differs from the
    // nine in the source, so the checks can tell which of them was read.
    oldBytes.insert(oldBytes.end(), reinterpret_cast<const uint8_t*>(&ten), reinterpret_cast<const uint8_t*>(&ten) + 4);
    // After the sizes: mipmaps (4 with padding), textures (4 + 2 x 12), flags (4), then the behaviour (4).
    const size_t flagsEnd = widthAt + 8 + 4 + 4 + 2 * 12 + 4;
    // Copies the 36 bytes from the mipmap setting to the end of the flags unchanged.
    oldBytes.insert(oldBytes.end(), bytes.begin() + static_cast<ptrdiff_t>(widthAt + 8),
                    bytes.begin() + static_cast<ptrdiff_t>(flagsEnd));
    // Starts four bytes later and so leaves the loading behaviour out.
    oldBytes.insert(oldBytes.end(), bytes.begin() + static_cast<ptrdiff_t>(flagsEnd + 4), bytes.end());

    ProceduralMaterial* loaded = MakeBare();
    // Set to something other than the expected result. Generate-at-load can then come only from
    // the old-default flag, not from a value left in the target.
    loaded->SetLoadingBehavior(kProceduralCacheAtLoad);
    ReadProceduralByTree(old, oldBytes, *loaded);
    EXPECT_EQ(loaded->GetWidth(), 10);
    EXPECT_EQ(loaded->GetHeight(), 10);
    EXPECT_EQ(loaded->GetLoadingBehavior(), kProceduralGenerateAtLoad);
    // The old-default flag is used up by the read and does not stay in memory.
    EXPECT_EQ(loaded->GetFlags(), kProceduralReadable);
    EXPECT_EQ(loaded->GetData().prototypeName, "rock");
    EXPECT_EQ(loaded->GetAnimationUpdateRate(), 17);
}

TEST_F(ProceduralLayoutTest, AnEmptyPrototypeNameIsWrittenEmptyThenTakesTheMaterialName)
{
    ProceduralMaterial* source = MakeStored();
    source->GetData().prototypeName = "";
    dynamic_array<uint8_t> bytes = WriteProceduralBytes(*source);
    EXPECT_EQ(source->GetData().prototypeName, "Rock");
    ProceduralMaterial* copy = MakeBare();
    // A name that the read replaces. Had the fallback used the name from before the read, the
    // prototype would end up as "Other".
    copy->SetName("Other");
    ReadProceduralBytes<BlockReadTransferNative>(bytes, *copy);
    // The stored name was empty: the reader's own (just read) name fills it.
    EXPECT_EQ(copy->GetData().prototypeName, "Rock");
}

// Checks the full field list and three readers, then patches one number in the stream to see how
// an unknown format loads.
TEST_F(ProceduralLayoutTest, TextureRoundTripsAndAnUnknownFormatReadsAsCompressed)
{
    ProceduralTexture* source = MakeOutputTexture(20, kProceduralOutputRAWNoAlpha);
    source->SetName("rock_diffuse");
    SubstanceOutputInfo& info = source->GetOutputInfo();
    info.type = 2;
    info.alphaSource = 5;
    // Both halves are 0x15, which is 21, the UID that MakeOutputTexture would give output 21.
    info.alphaSourceUID = 0x0000001500000015ull;
    info.alphaSourceIsGrayscale = false;
    info.alphaSourceIsInverted = true;
    info.mipmaps = 3;
    // Five bytes is not a multiple of four, so three bytes of padding follow them in the stream
    // and the readers have to step over those.
    const uint8_t baked[5] = {1, 2, 3, 4, 5};
    source->GetBakedData().assign(baked, baked + 5);
    source->SetBakedParameters({1, 1, 1, kTexFormatRGBA32});
    source->GetSettings().m_Aniso = 4;
    source->SetStoredColorSpaceNoApply(1);

    dynamic_array<uint8_t> bytes = WriteProceduralBytes(*source);
    TypeTree tree(kMemTypeTree);
    BuildProceduralTree(*source, tree);
    // The whole list is compared here, not just its end, so a field added anywhere in the texture
    // fails this test.
    const std::vector<std::string> expected = {"m_Name",          "m_SubstanceMaterial",   "m_SubstanceTextureUID",
                                               "Type",            "AlphaSource",           "m_AlphaSourceUID",
                                               "AlphaSourceIsGrayscale", "m_AlphaSourceIsInverted", "m_Mipmaps",
                                               "Format",          "m_TextureSettings",     "m_BakedData",
                                               "m_BakedParameters", "m_TextureParameters", "m_LightmapFormat",
                                               "m_ColorSpace"};
    EXPECT_EQ(RootFields(tree), expected);

    dynamic_array<uint8_t> swapped(bytes);
    ASSERT_EQ(bytes.size(), SwapDataByTypeTree(tree.Root(), swapped.data(), 0, swapped.size()));
    for (int variant = 0; variant < 3; ++variant)
    {
        SCOPED_TRACE(variant);
        // Made with identifier 0 and another format, so the matches below cannot come from the
        // target's own values.
        ProceduralTexture* copy = MakeOutputTexture(0, kProceduralOutputRAW);
        if (variant == 0)
            EXPECT_EQ(bytes.size(), ReadProceduralBytes<BlockReadTransferNative>(bytes, *copy));
        else if (variant == 1)
            EXPECT_EQ(swapped.size(), ReadProceduralBytes<BlockReadTransferSwapped>(swapped, *copy));
        else
            ReadProceduralByTree(tree, bytes, *copy);
        const SubstanceOutputInfo& read = copy->GetOutputInfo();
        EXPECT_STREQ(copy->GetName(), "rock_diffuse");
        EXPECT_EQ(read.textureUID, info.textureUID);
        EXPECT_EQ(read.alphaSourceUID, info.alphaSourceUID);
        EXPECT_EQ(read.alphaSource, 5);
        EXPECT_FALSE(read.alphaSourceIsGrayscale);
        EXPECT_TRUE(read.alphaSourceIsInverted);
        EXPECT_EQ(read.mipmaps, 3);
        EXPECT_EQ(read.format, kProceduralOutputRAWNoAlpha);
        EXPECT_EQ(copy->GetSettings().m_Aniso, 4);
        EXPECT_EQ(copy->GetStoredColorSpace(), 1);
        ASSERT_EQ(copy->GetBakedData().size(), 5u);
        EXPECT_EQ(copy->GetBakedData()[4], 5);
        EXPECT_EQ(copy->GetBakedParameters().textureFormat, kTexFormatRGBA32);
    }

    // Format sits before the sampler settings (six values), the baked bytes and the two parameter
    // records: 7 there reads as 0.
    const size_t formatAt = bytes.size() - 4 * 2 - 16 * 2 - (4 + 5 + 3) - 24 - 4;
    int32_t stored;
    std::memcpy(&stored, bytes.data() + formatAt, 4);
    // Confirms that the offset really hits the format before it is overwritten.
    ASSERT_EQ(stored, kProceduralOutputRAWNoAlpha);
    const int32_t seven = 7;
    std::memcpy(bytes.data() + formatAt, &seven, 4);
    ProceduralTexture* odd = MakeOutputTexture(0);
    ReadProceduralBytes<BlockReadTransferNative>(bytes, *odd);
    EXPECT_EQ(odd->GetOutputInfo().format, kProceduralOutputCompressed);
}

// Runs the remapping transfer with a functor that records each ID and returns it unchanged, so the
// objects keep their references while the order of visits is captured.
TEST_F(ProceduralLayoutTest, RemappingVisitsEveryReferenceOfBothClasses)
{
    ProceduralMaterial* material = MakeStored();
    // The number only needs to be recognisable in the list.
    material->GetData().inputs[0].value.texture.SetInstanceID(4242);
    std::vector<int32_t> seen;
    struct Collect : GenerateIDFunctor
    {
        std::vector<int32_t>* seen;
        int32_t GenerateInstanceID(int32_t id, uint32_t) override
        {
            seen->push_back(id);
            return id;
        }
    } collect;
    collect.seen = &seen;
    ReferenceRemapTransfer remap(0, &collect, true);
    TransferObjectData(*material, remap);
    // The order is that of the stored fields: both textures, the package, then one texture
    // reference per input. The zeros belong to the size and seed inputs, as empty references are
    // visited too.
    const std::vector<int32_t> tail = {material->GetTextures()[0].GetInstanceID(), material->GetTextures()[1].GetInstanceID(),
                                       material->GetSubstancePackageID(), 4242, 0, 0};
    ASSERT_GE(seen.size(), tail.size());
    EXPECT_EQ(std::vector<int32_t>(seen.end() - static_cast<ptrdiff_t>(tail.size()), seen.end()), tail);

    // The functor still points at this vector, so it has to be emptied before the texture is
    // visited.
    seen.clear();
    TransferObjectData(*OutputOf(*material, 0), remap);
    // The texture's one reference is the material that MakeMaterial set on it; the alpha source is
    // a plain number and is not visited.
    EXPECT_EQ(seen, std::vector<int32_t>{material->GetInstanceID()});
}
