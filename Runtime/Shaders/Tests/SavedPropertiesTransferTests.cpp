// The saved values, tag overrides and the material itself through every reader and writer: text order on
// write, the first of repeated names, old key nodes, fields missing from stored trees, and remapping.
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderTagRegistry.h"
#include "Runtime/Shaders/Materials/MaterialTransfer.h"
#include "Runtime/Shaders/Tests/TestShader.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The maps of the saved values are keyed by property id, so the tests turn text into an id before
// each lookup.
int32_t SavedName(const char* text)
{
    return FastPropertyName::IDFromString(text);
}

// Appends the bytes in the machine's own order, which is what the unswapped writer and reader use.
void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + 4);
}

void PutFloat(std::vector<uint8_t>& out, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    PutU32(out, bits);
}

// Appends a 4-byte length, the characters without a terminator, and zeros up to a multiple of 4.
// "_TwiceName" has 10 characters, so 4 + 10 = 14 bytes are followed by 2 zeros. An empty text is
// just its length.
void PutString(std::vector<uint8_t>& out, const char* text)
{
    const uint32_t length = static_cast<uint32_t>(std::strlen(text));
    PutU32(out, length);
    out.insert(out.end(), text, text + length);
    // Padding is measured on the whole buffer, so it is right only when the buffer's start counts
    // as aligned.
    while (out.size() % 4 != 0)
        out.push_back(0);
}

dynamic_array<uint8_t> ToArray(const std::vector<uint8_t>& bytes)
{
    dynamic_array<uint8_t> out(kMemTempAlloc);
    out.assign(bytes.data(), bytes.data() + bytes.size());
    return out;
}

std::vector<uint8_t> ToVector(const dynamic_array<uint8_t>& bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Adds a string as the tree describes it: an array node holding a size and characters. It takes up
// three levels, so a key at level 4 reaches level 6.
void AddString(TreeMaker& maker, int level, const char* name)
{
    maker.Add(level, "string", name, -1, 0x8000);
    maker.Add(level + 1, "Array", "Array", -1, 0x4001, true);
    maker.Add(level + 2, "int", "size", 4);
    maker.Add(level + 2, "char", "data", 1);
}

// Says which parts a hand-made tree contains. The defaults give version 3 with string keys and all
// three maps; a test switches off what its stored bytes lack.
struct TreeShape
{
    int version = 3;
    // Applies to the keys of all three maps, while floatKey and floatValue below affect m_Floats
    // alone.
    bool oldKeys = false;
    bool texEnvs = true;
    bool floats = true;
    bool colors = true;
    bool floatKey = true;
    bool floatValue = true;
};

// Adds the "first" half of a pair. The old form wraps the string in a FastPropertyName node, which
// adds a level to the tree but no bytes to the data.
void AddKey(TreeMaker& maker, const TreeShape& shape)
{
    if (!shape.oldKeys)
    {
        AddString(maker, 4, "first");
        return;
    }
    maker.Add(4, "FastPropertyName", "first", -1, 0x8000);
    AddString(maker, 5, "name");
}

// Adds a map down to its pair node at level 3 and leaves the pair open. The caller must add the
// children at level 4 straight afterwards, since a node's place follows from order and level.
void AddMapHead(TreeMaker& maker, const char* name)
{
    maker.Add(1, "map", name, -1, 0x8000);
    maker.Add(2, "Array", "Array", -1, 0, true);
    maker.Add(3, "int", "size", 4);
    maker.Add(3, "pair", "data", -1, 0x8000);
}

// A stored tree of the saved values as files of other versions and layouts carry it.
TypeTree MakeSavedTree(const TreeShape& shape)
{
    // The maps are added in the order their data is stored: textures, floats, colors. Leaving one
    // out of the tree means its bytes must be left out of the data too.
    TreeMaker maker;
    maker.Add(0, "PlimoPropertySheet", "Base", -1, 0x8000, false, shape.version);
    if (shape.texEnvs)
    {
        AddMapHead(maker, "m_TexEnvs");
        AddKey(maker, shape);
        // 28 bytes: a 12-byte reference (4 for m_FileID, 8 for m_PathID) and two vectors of 8.
        maker.Add(4, "PlimoTexEnv", "second", 28);
        maker.Add(5, "PPtr<Texture>", "m_Texture", 12);
        maker.Add(6, "int", "m_FileID", 4);
        maker.Add(6, "SInt64", "m_PathID", 8);
        for (const char* field : {"m_Scale", "m_Offset"})
        {
            maker.Add(5, "Vector2f", field, 8, 0x200000);
            maker.Add(6, "float", "x", 4);
            maker.Add(6, "float", "y", 4);
        }
    }
    if (shape.floats)
    {
        AddMapHead(maker, "m_Floats");
        if (shape.floatKey)
            AddKey(maker, shape);
        if (shape.floatValue)
            maker.Add(4, "float", "second", 4);
    }
    if (shape.colors)
    {
        AddMapHead(maker, "m_Colors");
        AddKey(maker, shape);
        maker.Add(4, "ColorRGBA", "second", 16);
        for (const char* field : {"r", "g", "b", "a"})
            maker.Add(5, "float", field, 4);
    }
    // tree is a member of a local, so it would be copied here without the explicit move.
    return std::move(maker.tree);
}

// Gives every reference the id plus 100.
class ShiftingFunctor : public GenerateIDFunctor
{
public:
    // Also shifts an id of 0, which lets a test see that empty references are visited: 0 becomes
    // 100.
    int32_t GenerateInstanceID(int32_t oldInstanceID, uint32_t) override
    {
        ++calls;
        return oldInstanceID + 100;
    }
    int calls = 0;
};

// One texture entry, two floats and one color, so that no map is empty. The texture reference
// keeps its default, and the scale and offset differ in all four numbers so that a swap would
// show.
PlimoPropertySheet MakeSavedSample()
{
    PlimoPropertySheet saved;
    PlimoTexEnv env;
    env.m_Scale = Vector2f(2, 3);
    env.m_Offset = Vector2f(0.5f, 0.25f);
    saved.m_TexEnvs[SavedName("_SampleTex")] = env;
    saved.m_Floats[SavedName("_SampleGloss")] = 0.5f;
    saved.m_Floats[SavedName("_SampleCutoff")] = 0.125f;
    saved.m_Colors[SavedName("_SampleTint")] = ColorRGBA(0.1f, 0.2f, 0.3f, 0.4f);
    return saved;
}
} // namespace

TEST(SavedPropertiesTransfer, WritesInTextOrderWithPaddedNamesAndRewritesTheSameBytes)
{
    // Registered against text order on purpose.
    PlimoPropertySheet saved;
    // Going by registration, "_OrdZz" would come first. By text "_OrA" does, as 'A' sorts before
    // 'd' at the first character that differs.
    saved.m_Floats[SavedName("_OrdZz")] = 1.0f;
    saved.m_Floats[SavedName("_OrA")] = 2.0f;
    saved.m_Colors[SavedName("_OrdColor")] = ColorRGBA(1, 2, 3, 4);
    std::vector<uint8_t> expected;
    // Counts stand before their entries: no textures, then two floats, and further down one color.
    PutU32(expected, 0);
    PutU32(expected, 2);
    PutString(expected, "_OrA");
    PutFloat(expected, 2.0f);
    PutString(expected, "_OrdZz");
    PutFloat(expected, 1.0f);
    PutU32(expected, 1);
    PutString(expected, "_OrdColor");
    for (float component : {1.0f, 2.0f, 3.0f, 4.0f})
        PutFloat(expected, component);
    // Offset 12 follows three 4-byte fields: the texture count, the float count and the first
    // name's length. 0x5F is the underscore that starts "_OrA", whose value then begins at offset
    // 16.
    EXPECT_EQ(expected[12], 0x5F) << "a 4-byte name is followed by no padding";
    dynamic_array<uint8_t> bytes = WriteToBytes(saved);
    EXPECT_EQ(ToVector(bytes), expected);

    PlimoPropertySheet read;
    // The reader returns how far it got; equality with the size means that no byte was left over.
    EXPECT_EQ(ReadFromBytes<false>(bytes, read), bytes.size());
    EXPECT_EQ(read, saved);
    // Writing what was read must give the same bytes again, so the order depends on the names and
    // not on how the maps were filled.
    EXPECT_EQ(ToVector(WriteToBytes(read)), expected);
}

TEST(SavedPropertiesTransfer, EveryReaderGivesBackWhatWasWrittenAndTheFirstOfRepeatedNamesCounts)
{
    PlimoPropertySheet saved = MakeSavedSample();
    dynamic_array<uint8_t> bytes = WriteToBytes(saved);
    TypeTree tree(kMemTypeTree);
    // Builds the tree from the type itself, to be checked against the layout and then used to read
    // the bytes back.
    BuildTree(saved, tree);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 3);
    struct Node
    {
        const char* path;
        const char* type;
    };
    const Node nodes[] = {
        {"m_TexEnvs", "map"},
        {"m_TexEnvs.Array.data.first", "string"},
        {"m_TexEnvs.Array.data.second", "PlimoTexEnv"},
        {"m_TexEnvs.Array.data.second.m_Texture", "PPtr<Texture>"},
        {"m_TexEnvs.Array.data.second.m_Scale", "Vector2f"},
        {"m_Floats.Array.data.second", "float"},
        {"m_Colors.Array.data.second", "ColorRGBA"},
    };
    for (const Node& node : nodes)
    {
        // A path leads through the map's Array and data nodes to the pair, so "first" is the key
        // and "second" the value.
        const TypeTreeIterator found = tree.Root().FindPath(node.path);
        ASSERT_FALSE(found.IsNull()) << node.path;
        EXPECT_STREQ(found.Type(), node.type) << node.path;
    }
    const TypeTreeIterator env = tree.Root().FindPath("m_TexEnvs.Array.data.second");
    EXPECT_STREQ(env.Children().Name(), "m_Texture") << "stored texture first";
    EXPECT_NE(tree.Root().FindPath("m_TexEnvs.Array.data.second.m_Offset").GetNode().m_MetaFlag & 0x200000u,
              0u);

    PlimoPropertySheet byTree;
    EXPECT_EQ(ReadByTree(tree, bytes, byTree), bytes.size());
    EXPECT_EQ(byTree, saved);
    // Swapping works in place, so it is done on a copy and bytes stays usable for the comparisons.
    dynamic_array<uint8_t> swapped(bytes);
    // The tree tells the swap where each number lies and how wide it is. The result is the offset
    // reached, which must again be the full size.
    EXPECT_EQ(SwapDataByTypeTree(tree.Root(), swapped.data(), 0, swapped.size()), bytes.size());
    PlimoPropertySheet fromSwapped;
    EXPECT_EQ(ReadFromBytes<true>(swapped, fromSwapped), bytes.size());
    EXPECT_EQ(fromSwapped, saved);

    // Built by hand, as a map cannot hold the same name twice. The outer zeros are empty texture
    // and color maps.
    std::vector<uint8_t> twice;
    PutU32(twice, 0);
    PutU32(twice, 2);
    PutString(twice, "_TwiceName");
    PutFloat(twice, 1.5f);
    PutString(twice, "_TwiceName");
    PutFloat(twice, 9.0f);
    PutU32(twice, 0);
    dynamic_array<uint8_t> twiceBytes = ToArray(twice);
    // Starts out filled, so that entries surviving the read would be noticed.
    PlimoPropertySheet deduplicated = MakeSavedSample();
    ReadFromBytes<false>(twiceBytes, deduplicated);
    ASSERT_EQ(deduplicated.m_Floats.size(), 1u);
    // The first value, 1.5, is kept and the later 9 is dropped.
    EXPECT_EQ(deduplicated.m_Floats.at(SavedName("_TwiceName")), 1.5f);
    EXPECT_TRUE(deduplicated.m_TexEnvs.empty()) << "a streamed read replaces every map";
}

TEST(SavedPropertiesTransfer, OldKeyNodesReadLikeStringKeys)
{
    PlimoPropertySheet saved = MakeSavedSample();
    saved.m_Floats[SavedName("_NotYetRegisteredByAnyone")] = 4.0f;
    dynamic_array<uint8_t> bytes = WriteToBytes(saved);
    // The same bytes are read through both trees: version 2 with wrapped keys and version 3 with
    // plain strings. Equal results show that the wrapper changes the description only.
    for (int version : {2, 3})
    {
        TreeShape shape;
        shape.version = version;
        shape.oldKeys = version == 2;
        const TypeTree tree = MakeSavedTree(shape);
        PlimoPropertySheet read;
        EXPECT_EQ(ReadByTree(tree, bytes, read), bytes.size()) << "version " << version;
        EXPECT_EQ(read, saved) << "version " << version;
    }
}

TEST(SavedPropertiesTransfer, ConvertingReadKeepsMissingMapsAndCarriesMissingFieldsOver)
{
    PlimoPropertySheet written;
    // Textures are stored first, so the first block below can cut the bytes off right after this
    // entry.
    written.m_TexEnvs[SavedName("_OnlyTex")] = PlimoTexEnv();
    written.m_Floats[SavedName("_CarryA")] = 3.0f;
    written.m_Floats[SavedName("_CarryB")] = 5.0f;
    dynamic_array<uint8_t> bytes = WriteToBytes(written);

    {
        // Only the texture map is stored: the floats held stay.
        TreeShape shape;
        shape.floats = false;
        shape.colors = false;
        dynamic_array<uint8_t> texOnly(kMemTempAlloc);
        // Map count 4, name length 4, "_OnlyTex" 8 with no padding, reference 12, scale and offset
        // 16: 44 bytes in all.
        const size_t texBytes = 4 + 4 + 8 + 12 + 16;
        texOnly.assign(bytes.begin(), bytes.begin() + texBytes);
        // Holds entries in all three maps beforehand, which makes a kept map and a replaced one
        // tell apart.
        PlimoPropertySheet target = MakeSavedSample();
        ReadByTree(MakeSavedTree(shape), texOnly, target);
        EXPECT_EQ(target.m_Floats, MakeSavedSample().m_Floats);
        // A map that the tree does contain is replaced and not merged: "_SampleTex" is gone and
        // "_OnlyTex" is the one entry.
        ASSERT_EQ(target.m_TexEnvs.size(), 1u);
        EXPECT_EQ(target.m_TexEnvs.count(SavedName("_OnlyTex")), 1u);
    }
    {
        // Pairs without values: every key takes the start value, as no element sets one.
        TreeShape shape;
        shape.texEnvs = false;
        shape.colors = false;
        shape.floatValue = false;
        // Matches the reduced tree: a count of 2 followed by two padded names, with no floats
        // between them.
        std::vector<uint8_t> keysOnly;
        PutU32(keysOnly, 2);
        PutString(keysOnly, "_CarryA");
        PutString(keysOnly, "_CarryB");
        dynamic_array<uint8_t> stored = ToArray(keysOnly);
        PlimoPropertySheet target;
        ReadByTree(MakeSavedTree(shape), stored, target);
        ASSERT_EQ(target.m_Floats.size(), 2u);
        // The target began empty, so this 0 comes from the reader's start value and not from an
        // older entry.
        EXPECT_EQ(target.m_Floats.at(SavedName("_CarryA")), 0.0f);
        EXPECT_EQ(target.m_Floats.at(SavedName("_CarryB")), 0.0f);
    }
    {
        // Pairs without keys: each element keeps the key before it, so only the first value stays.
        TreeShape shape;
        shape.texEnvs = false;
        shape.colors = false;
        shape.floatKey = false;
        // Again cut to fit the tree: the count and two bare floats.
        std::vector<uint8_t> valuesOnly;
        PutU32(valuesOnly, 2);
        PutFloat(valuesOnly, 7.0f);
        PutFloat(valuesOnly, 8.0f);
        dynamic_array<uint8_t> stored = ToArray(valuesOnly);
        PlimoPropertySheet target;
        ReadByTree(MakeSavedTree(shape), stored, target);
        ASSERT_EQ(target.m_Floats.size(), 1u);
        // -1 is the key the reader starts with when no name is stored. Both elements therefore
        // share it, and the first-name rule keeps 7 and drops 8.
        EXPECT_EQ(target.m_Floats.at(-1), 7.0f);
    }
}

TEST(SavedPropertiesTransfer, RemappingTouchesOnlyTextures)
{
    PlimoPropertySheet saved = MakeSavedSample();
    saved.m_TexEnvs[SavedName("_SampleTex")].m_Texture.SetInstanceID(5);
    // A second entry with an empty reference, to show that it is passed to the functor as well.
    saved.m_TexEnvs[SavedName("_SampleOther")].m_Texture.SetInstanceID(0);
    // Copies taken before the remap, for comparison afterwards.
    const auto floats = saved.m_Floats;
    const auto colors = saved.m_Colors;
    ShiftingFunctor functor;
    ReferenceRemapTransfer transfer(0, &functor, true);
    transfer.Transfer(saved, "m_SavedProperties");
    // Two texture entries make two calls; a third would mean that something other than a texture
    // was treated as a reference.
    EXPECT_EQ(functor.calls, 2);
    EXPECT_EQ(saved.m_TexEnvs.at(SavedName("_SampleTex")).m_Texture.GetInstanceID(), 105);
    EXPECT_EQ(saved.m_TexEnvs.at(SavedName("_SampleOther")).m_Texture.GetInstanceID(), 100);
    EXPECT_EQ(saved.m_Floats, floats);
    EXPECT_EQ(saved.m_Colors, colors);
}

namespace
{
// Owns one material and destroys it at the end of the scope, also when a failed ASSERT leaves the
// test early. The pointer must belong to one holder alone.
struct MaterialHolder
{
    Material* material =
        static_cast<Material*>(Object::CreateObjectOfType(Material::GetClassTypeRecord(), 0, kMemBaseObject));
    ~MaterialHolder() { Object::DestroyAndFree(material); }
    Material* operator->() const { return material; }
};

// Writes the material through its virtual transfer entry and returns the bytes. CompleteWriting
// has to come before the return, since the data counts as written only after it.
dynamic_array<uint8_t> WriteMaterial(Material& material)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter cacher(bytes);
    BlockWriteTransfer transfer(0);
    transfer.SetCacheWriter(cacher);
    material.VirtualRedirectTransfer(transfer);
    transfer.CompleteWriting();
    return bytes;
}

// Reader decides whether the bytes are taken in native or swapped order. The end position is
// returned so that the caller can compare it with the size.
template <class Reader>
uint64_t ReadMaterial(dynamic_array<uint8_t>& bytes, Material& material)
{
    MemoryCacheReader cacher(bytes);
    Reader transfer(0);
    transfer.SetCacheReader(cacher, 0, bytes.size());
    material.VirtualRedirectTransfer(transfer);
    EXPECT_FALSE(transfer.HasError());
    return transfer.EndReading();
}

// Reads by the stored tree instead of the fixed layout. It checks the end position itself, so it
// returns nothing.
void ReadMaterialByTree(const TypeTree& tree, dynamic_array<uint8_t>& bytes, Material& material)
{
    MemoryCacheReader cacher(bytes);
    TypeTreeReadTransfer transfer;
    transfer.Init(tree.Root(), cacher, 0, bytes.size(), 0, kMemDefault);
    TransferObjectData(material, transfer);
    EXPECT_EQ(transfer.EndReading(), bytes.size());
}

// Compares two materials part by part; how names the reader in a failure message, as three readers
// share this check.
void ExpectSameMaterial(Material& read, Material& written, const char* how)
{
    EXPECT_STREQ(read.GetName(), written.GetName()) << how;
    EXPECT_EQ(read.GetShaderInstanceID(), written.GetShaderInstanceID()) << how;
    EXPECT_EQ(read.GetShaderKeywords(), written.GetShaderKeywords()) << how;
    EXPECT_EQ(read.GetLightmapFlags(), written.GetLightmapFlags()) << how;
    EXPECT_EQ(read.GetEnableInstancingVariants(), written.GetEnableInstancingVariants()) << how;
    EXPECT_EQ(read.GetCustomRenderQueue(), written.GetCustomRenderQueue()) << how;
    EXPECT_EQ(read.GetSavedProperties(), written.GetSavedProperties()) << how;
    const SharedMaterialData& a = read.GetSharedMaterialData();
    const SharedMaterialData& b = written.GetSharedMaterialData();
    // Copied into vectors to compare them element by element. Order counts here, both for the tags
    // and for the disabled passes below.
    EXPECT_EQ(std::vector<SharedMaterialData::TagEntry>(a.GetTags().begin(), a.GetTags().end()),
              std::vector<SharedMaterialData::TagEntry>(b.GetTags().begin(), b.GetTags().end()))
        << how;
    EXPECT_EQ(std::vector<ShaderTagID>(a.GetDisabledPasses().begin(), a.GetDisabledPasses().end()),
              std::vector<ShaderTagID>(b.GetDisabledPasses().begin(), b.GetDisabledPasses().end()))
        << how;
}
} // namespace

TEST(MaterialTransfer, EveryReaderGivesBackTheStoredMaterialWithTagsAndPassesAsNames)
{
    // Declared before the holders, so it is destroyed after the materials that refer to it.
    TestShader shader("Hidden/MaterialTransfer");
    MaterialHolder written;
    written->SetName("Stored");
    written->SetShader(shader);
    written->GetSavedProperties() = MakeSavedSample();
    written->SetEnableInstancingVariants(true);
    written->SetCustomRenderQueue(2450);
    written->SetTagOverride(ShaderTagRegistry::GetOrCreateID(core::string("RenderType", kMemTempAlloc)),
                            ShaderTagRegistry::GetOrCreateID(core::string("Opaque", kMemTempAlloc)));
    SharedMaterialData& data = written->GetSharedMaterialData();
    // Two passes in an order that is not alphabetical, so a reader that sorted or reversed them
    // would fail the comparison.
    data.AppendDisabledPass(ShaderTagRegistry::GetOrCreateID(core::string("SHADOWCASTER", kMemTempAlloc)));
    data.AppendDisabledPass(ShaderTagRegistry::GetOrCreateID(core::string("Always", kMemTempAlloc)));
    dynamic_array<uint8_t> bytes = WriteMaterial(*written.material);

    // The tag map: count 1, a 10-byte key and a 6-byte value, each padded to 4.
    std::vector<uint8_t> tagMap;
    PutU32(tagMap, 1);
    PutString(tagMap, "RenderType");
    PutString(tagMap, "Opaque");
    // Count 4, key length 4, key 10 + 2, value length 4, value 6 + 2: 32 bytes.
    EXPECT_EQ(tagMap.size(), 4u + 4 + 12 + 4 + 8);
    const std::vector<uint8_t> stored = ToVector(bytes);
    // Finding this run in the output proves that tags are stored as text; ids would not produce
    // these bytes.
    EXPECT_NE(std::search(stored.begin(), stored.end(), tagMap.begin(), tagMap.end()), stored.end());

    TypeTree tree(kMemTypeTree);
    GenerateTypeTreeForObject(*written.material, tree, 0);
    EXPECT_STREQ(tree.Root().Type(), "Material");
    EXPECT_EQ(tree.Root().GetNode().m_Version, 6);
    std::vector<std::string> fields;
    // Walks the direct children only. Their order is the order of the data, so a field moved in
    // the transfer changes this list.
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        fields.push_back(std::string(child.Name()) + ":" + child.Type());
    EXPECT_EQ(fields, (std::vector<std::string>{
                          "m_Name:string", "m_Shader:PPtr<Shader>", "m_ShaderKeywords:string",
                          "m_LightmapFlags:unsigned int", "m_EnableInstancingVariants:bool",
                          "m_DoubleSidedGI:bool", "m_CustomRenderQueue:int", "stringTagMap:map",
                          "disabledShaderPasses:vector", "m_SavedProperties:PlimoPropertySheet"}));

    MaterialHolder native;
    // Three readers take the same stored material, each into a fresh holder, so nothing left by
    // one can hide a fault in the next.
    EXPECT_EQ(ReadMaterial<BlockReadTransferNative>(bytes, *native.material), bytes.size());
    ExpectSameMaterial(*native.material, *written.material, "native");
    // A copy again, because the tree reader below still needs the unswapped bytes.
    dynamic_array<uint8_t> swapped(bytes);
    EXPECT_EQ(SwapDataByTypeTree(tree.Root(), swapped.data(), 0, swapped.size()), bytes.size());
    MaterialHolder fromSwapped;
    EXPECT_EQ(ReadMaterial<BlockReadTransferSwapped>(swapped, *fromSwapped.material), bytes.size());
    ExpectSameMaterial(*fromSwapped.material, *written.material, "swapped");
    MaterialHolder byTree;
    ReadMaterialByTree(tree, bytes, *byTree.material);
    ExpectSameMaterial(*byTree.material, *written.material, "by tree");

    // A stored override with an empty value is kept as id 0.
    std::vector<uint8_t> emptyValue;
    // The replacement takes 4 + 4 + 12 + 4 = 24 bytes against the 32 of tagMap. The 8 bytes saved
    // are a multiple of 4, so the padding of the strings after it still fits.
    PutU32(emptyValue, 1);
    PutString(emptyValue, "RenderType");
    PutString(emptyValue, "");
    dynamic_array<uint8_t> edited(kMemTempAlloc);
    // Offset of the tag map in the stored bytes; the same search was checked above.
    const auto at = std::search(stored.begin(), stored.end(), tagMap.begin(), tagMap.end()) - stored.begin();
    // Joins three pieces: what precedes the tag map, the replacement, and what follows the
    // original map.
    edited.assign(bytes.begin(), bytes.begin() + at);
    edited.insert(edited.end(), emptyValue.data(), emptyValue.data() + emptyValue.size());
    edited.insert(edited.end(), bytes.begin() + at + tagMap.size(), bytes.end());
    MaterialHolder emptied;
    ReadMaterial<BlockReadTransferNative>(edited, *emptied.material);
    // Asserted before element 0 is used, and it shows that an empty value does not drop the entry.
    ASSERT_EQ(emptied->GetSharedMaterialData().GetTags().size(), 1u);
    EXPECT_EQ(emptied->GetSharedMaterialData().GetTags()[0].second, 0);
}
