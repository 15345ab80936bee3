// The render snapshot of a material (copies, tag overrides, disabled passes, copy on write while another
// thread holds it) and the saved values (applying them to a sheet, adding a shader's defaults).
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/SavedProperties.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
// The tests rely on one text giving one ID: a property is set under RecordName("_Gloss") and found
// again through a second call.
int32_t RecordName(const char* text)
{
    return FastPropertyName::IDFromString(text);
}

// Owns the single reference a new record starts with. It calls Release and not a delete, so a
// record that something else still references outlives the holder.
struct RecordHolder
{
    SharedMaterialData* data = PLIMO_NEW(SharedMaterialData, kMemMaterial)(kMemMaterial);
    ~RecordHolder()
    {
        if (data != nullptr)
            data->Release();
    }
};
} // namespace

TEST(SharedMaterialData, StartsEmptyAndACopyKeepsLabelFlagsHashesAndInstanceID)
{
    RecordHolder source;
    EXPECT_EQ(alignof(SharedMaterialData), 16u);
    // The type's alignment alone does not prove this: the allocation behind PLIMO_NEW has to
    // honour the 16 bytes as well.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(source.data) % 16, 0u);
    EXPECT_EQ(source.data->GetRefCount(), 1);
    EXPECT_EQ(source.data->GetMemoryLabel(), kMemMaterial);
    EXPECT_EQ(source.data->GetFlags(), 0);
    EXPECT_EQ(source.data->m_ShadowCasterHash, 0u);
    EXPECT_EQ(source.data->m_RenderStateKey, 0u);
    EXPECT_EQ(source.data->m_MaterialInstanceID, 0);

    source.data->SetFlag(SharedMaterialData::kPropertiesBuilt, true);
    source.data->SetFlag(SharedMaterialData::kPassStateOutOfDate, true);
    source.data->m_ShadowCasterHash = 0x1234;
    source.data->m_RenderStateKey = 0x5678;
    source.data->m_MaterialInstanceID = -42;
    // Bit 70 would fall outside a first 64-bit word, so a copy that stopped there would fail the
    // IsEnabled check below.
    source.data->m_ShaderKeywordSet.Enable(70);
    source.data->m_Properties.SetFloat(RecordName("_Gloss"), 0.25f);
    source.data->AppendDisabledPass(3);
    source.data->AppendDisabledPass(3);
    source.data->SetTag(5, 9);
    // Raises the source to two references. The copy must still report 1, which shows that it
    // starts a count of its own and does not take over the source's.
    source.data->AddRef();

    // The copy lives on the stack and ends with the scope, so it is never given to Release.
    SharedMaterialData copy(*source.data);
    EXPECT_EQ(copy.GetRefCount(), 1);
    EXPECT_EQ(copy.GetMemoryLabel(), kMemMaterial);
    EXPECT_EQ(copy.GetFlags(),
              SharedMaterialData::kPropertiesBuilt | SharedMaterialData::kPassStateOutOfDate);
    EXPECT_EQ(copy.m_ShadowCasterHash, 0x1234u);
    EXPECT_EQ(copy.m_RenderStateKey, 0x5678u);
    EXPECT_EQ(copy.m_MaterialInstanceID, -42);
    EXPECT_TRUE(copy.m_ShaderKeywordSet.IsEnabled(70));
    EXPECT_EQ(copy.m_Properties.GetFloat(
                  copy.m_Properties.FindPropertyIndex(RecordName("_Gloss"), ShaderPropertySheet::kFloat)),
              0.25f);
    ASSERT_EQ(copy.GetDisabledPasses().size(), 2u) << "duplicates are kept";
    EXPECT_EQ(copy.GetDisabledPasses().capacity(), 2u);
    ASSERT_NE(copy.FindTag(5), nullptr);
    EXPECT_EQ(copy.FindTag(5)->second, 9);
    // Returns the extra reference. The holder's destructor then drops the last one, and without
    // this line the record would leak.
    source.data->Release();
}

TEST(SharedMaterialData, TagOverridesStaySortedAndEmptyValuesRemove)
{
    RecordHolder record;
    SharedMaterialData& data = *record.data;
    struct Step
    {
        ShaderTagID name;
        ShaderTagID value;
        std::vector<SharedMaterialData::TagEntry> expected;
    };
    // The rows run in order on one record, each with the whole list expected after its step, so a
    // row cannot be moved alone. They insert, insert in front, insert between, overwrite, remove,
    // remove a name that is not there, and remove through a negative value. Names compare as
    // signed numbers, which puts -3 before 7.
    const Step steps[] = {
        {7, 2, {{7, 2}}},
        {-3, 4, {{-3, 4}, {7, 2}}},
        {5, 1, {{-3, 4}, {5, 1}, {7, 2}}},
        {5, 8, {{-3, 4}, {5, 8}, {7, 2}}},
        {5, 0, {{-3, 4}, {7, 2}}},
        {6, 0, {{-3, 4}, {7, 2}}},
        {-3, -1, {{7, 2}}},
    };
    for (const Step& step : steps)
    {
        data.SetTag(step.name, step.value);
        EXPECT_EQ(std::vector<SharedMaterialData::TagEntry>(data.GetTags().begin(), data.GetTags().end()),
                  step.expected)
            << "after setting " << step.name << " to " << step.value;
    }
    EXPECT_EQ(data.FindTag(6), nullptr);
    // Skips the rule of SetTag that a value of 0 or less removes the entry. The list now holds 4
    // and 7, which is where the size of 2 below comes from.
    data.InsertTagAsRead(4, 0);
    ASSERT_NE(data.FindTag(4), nullptr) << "a stored empty value is kept as 0";
    EXPECT_EQ(data.FindTag(4)->second, 0);

    RecordHolder other;
    other.data->AssignTags(data);
    // No pass was disabled in this record, so this covers assigning from an empty list.
    other.data->AssignDisabledPasses(data);
    EXPECT_EQ(other.data->GetTags().size(), 2u);
    // Assigning a record to itself must keep its entries. An implementation that cleared the
    // target before copying would leave 0 here.
    data.AssignTags(data);
    EXPECT_EQ(data.GetTags().size(), 2u);
}

TEST(SharedMaterialData, DisabledPassesGrowByDoublingAndClearFreesThem)
{
    RecordHolder record;
    SharedMaterialData& data = *record.data;
    // Capacity after each append: a full list doubles, so 1, 2 and 4 fill up in turn, the fourth
    // entry still fits in 4, and the fifth takes it to 8.
    const size_t capacities[] = {1, 2, 4, 4, 8};
    for (size_t i = 0; i < 5; ++i)
    {
        data.AppendDisabledPass(static_cast<ShaderTagID>(i));
        EXPECT_EQ(data.GetDisabledPasses().capacity(), capacities[i]);
    }
    data.ClearDisabledPasses();
    EXPECT_EQ(data.GetDisabledPasses().size(), 0u);
    // Clearing gives the storage back as well. A list that only set its size to 0 would still
    // report 8.
    EXPECT_EQ(data.GetDisabledPasses().capacity(), 0u);
}

// A render job holds the record while the main thread changes the material.
TEST(SharedMaterialDataThreads, CopyOnWriteLeavesAHeldRecordUnchangedAndItsHolderFreesIt)
{
    Material* material =
        static_cast<Material*>(Object::CreateObjectOfType(Material::GetClassTypeRecord(), 0, kMemBaseObject));
    ASSERT_NE(material, nullptr);
    const int32_t color = RecordName("_HeldColor");
    SharedMaterialData& first = material->GetSharedMaterialData();
    first.m_Properties.SetVector(color, Vector4f(1, 0, 0, 1));
    first.SetFlag(SharedMaterialData::kPropertiesBuilt, true);
    // Just a non-null value: no Shader lives at this address, and the test never follows it.
    first.m_ResolvedShader = reinterpret_cast<Shader*>(&first);

    // Takes a second reference to the very record the material uses. That sharing is what makes
    // the later write copy the record, and the job has to give the reference back.
    SharedMaterialData* held = material->AcquireSharedMaterialDataIfReady();
    ASSERT_EQ(held, &first);
    // The release store after the material's change pairs with the acquire load in the job. Once
    // the job sees true, its last read is certain to come after the change.
    std::atomic<bool> changed{false};
    std::atomic<int> readsAfterChange{0};
    // A plain value with no lock: only the job writes it, and the main thread reads it after join,
    // which orders the two.
    Vector4f seen(0, 0, 0, 0);
    std::thread job(
        [&]
        {
            const int index = held->m_Properties.FindPropertyIndex(color, ShaderPropertySheet::kVector);
            // Keeps reading while the main thread makes its copy, so the read and the write really
            // overlap in time.
            while (!changed.load(std::memory_order_acquire))
                seen = held->m_Properties.GetVector(index);
            seen = held->m_Properties.GetVector(index);
            readsAfterChange.fetch_add(1);
            // The material has moved to its new record by now, so this drops the last reference
            // and the held record is freed on this thread. Neither thread may touch it afterwards.
            held->Release();
        });
    // The record has two owners here, so the green vector goes into a fresh record with a count of
    // 1 and the held one stays red.
    material->SetVectorOnSheet(color, Vector4f(0, 1, 0, 1));
    SharedMaterialData& second = material->GetSharedMaterialData();
    // Compared while the job still waits for the flag. The held record is therefore alive, and its
    // address cannot have been reused for the new one.
    EXPECT_NE(&second, held);
    EXPECT_EQ(second.GetRefCount(), 1);
    changed.store(true, std::memory_order_release);
    job.join();
    EXPECT_EQ(readsAfterChange.load(), 1);
    EXPECT_EQ(seen.x, 1.0f);
    EXPECT_EQ(seen.y, 0.0f);
    const ShaderPropertySheet& sheet = second.m_Properties;
    EXPECT_EQ(sheet.GetVector(sheet.FindPropertyIndex(color, ShaderPropertySheet::kVector)).y, 1.0f);
    Object::DestroyAndFree(material);
}

TEST(SharedMaterialDataThreads, AHolderOnAnotherThreadKeepsTheRecordPastTheMaterial)
{
    Material* material =
        static_cast<Material*>(Object::CreateObjectOfType(Material::GetClassTypeRecord(), 0, kMemBaseObject));
    SharedMaterialData& data = material->GetSharedMaterialData();
    data.SetFlag(SharedMaterialData::kPropertiesBuilt, true);
    SharedMaterialData* held = material->AcquireSharedMaterialDataIfReady();
    ASSERT_NE(held, nullptr);
    std::atomic<bool> destroyed{false};
    // Written by the job alone and read after join, so it needs no atomic.
    bool builtSeen = false;
    std::thread job(
        [&]
        {
            while (!destroyed.load(std::memory_order_acquire))
                builtSeen = held->HasFlag(SharedMaterialData::kPropertiesBuilt);
            builtSeen = held->HasFlag(SharedMaterialData::kPropertiesBuilt);
            // With the material gone this is the last reference, so the record ends here and not
            // in DestroyAndFree.
            held->Release();
        });
    // The record is shared: destruction leaves its flags alone.
    Object::DestroyAndFree(material);
    // Set only after the material is destroyed, so the job's read after its loop proves that the
    // record outlived it.
    destroyed.store(true, std::memory_order_release);
    job.join();
    EXPECT_TRUE(builtSeen);
}

TEST(SavedProperties, ApplyingSkipsAndKeepsNamesTheSheetLacks)
{
    ShaderPropertySheet sheet(kMemMaterial);
    const int32_t gloss = RecordName("_Glossiness"), tint = RecordName("_Tint"),
                  unknown = RecordName("_NotDeclared");
    sheet.SetFloat(gloss, 0.5f);
    sheet.SetVector(tint, Vector4f(1, 1, 1, 1));
    PlimoPropertySheet saved;
    saved.m_Floats[gloss] = 0.75f;
    saved.m_Floats[unknown] = 3.0f;
    // Saved colours land in the sheet's vectors component by component, so the green of 0.25 is
    // read back as y.
    saved.m_Colors[tint] = ColorRGBA(0.5f, 0.25f, 0.0f, 1.0f);
    saved.m_Colors[unknown] = ColorRGBA(1, 2, 3, 4);
    saved.ApplyToPropertySheet(sheet);
    EXPECT_EQ(sheet.GetFloat(sheet.FindPropertyIndex(gloss, ShaderPropertySheet::kFloat)), 0.75f);
    EXPECT_EQ(sheet.GetVector(sheet.FindPropertyIndex(tint, ShaderPropertySheet::kVector)).y, 0.25f);
    // A name the sheet does not have is not added to it, and the saved set keeps its entry, so
    // applying loses no saved value.
    EXPECT_FALSE(sheet.HasProperty(unknown));
    EXPECT_EQ(saved.m_Floats.count(unknown), 1u);
    EXPECT_EQ(saved.m_Colors.count(unknown), 1u);
}

TEST(SavedProperties, AddingMissingDefaultsTakesSheetValuesOnceAndSkipsSideVectors)
{
    ShaderPropertySheet sheet(kMemMaterial);
    const int32_t gloss = RecordName("_Glossiness"), tint = RecordName("_Tint"),
                  mainTex = RecordName("_MainTex");
    const int32_t bare = RecordName("_BareTex");
    sheet.SetFloat(gloss, 0.5f);
    sheet.SetVector(tint, Vector4f(0.1f, 0.2f, 0.3f, 0.4f));
    const ShaderPropertySheet::TextureDefault texture{2, 0, -1};
    sheet.AddTexture(ShaderPropertySheet::TexturePropertyNames(mainTex), &texture);
    const float scale[2] = {2, 3}, offset[2] = {0.5f, 0.25f};
    sheet.SetTextureScaleAndOffset(ShaderPropertySheet::TexturePropertyNames(mainTex), scale, offset);
    // Set by ID alone, with no scale or offset given. The saved entry must then come out with
    // scale 1, 1 and offset 0, 0.
    sheet.SetTextureByID(bare, 0, 2, 0);

    PlimoPropertySheet saved;
    // Held before the merge and different from the sheet's 0.5, so the check for 0.9 can tell
    // keeping from overwriting.
    saved.m_Floats[gloss] = 0.9f;
    // The result tells whether anything was added. The second call finds every name held already
    // and returns false.
    EXPECT_TRUE(saved.AddMissingFromPropertySheet(sheet));
    EXPECT_FALSE(saved.AddMissingFromPropertySheet(sheet));
    EXPECT_EQ(saved.m_Floats.at(gloss), 0.9f) << "held entries keep their values";
    EXPECT_EQ(saved.m_Colors.size(), 1u) << "the texture's side vectors are not colours";
    EXPECT_EQ(saved.m_Colors.at(tint).b, 0.3f);
    const PlimoTexEnv& main = saved.m_TexEnvs.at(mainTex);
    EXPECT_EQ(main.m_Scale.x, 2.0f);
    EXPECT_EQ(main.m_Offset.y, 0.25f);
    const PlimoTexEnv& plain = saved.m_TexEnvs.at(bare);
    EXPECT_EQ(plain.m_Scale.x, 1.0f);
    EXPECT_EQ(plain.m_Scale.y, 1.0f);
    EXPECT_EQ(plain.m_Offset.x, 0.0f);
    EXPECT_EQ(plain.m_Texture.GetInstanceID(), 0);

    PlimoPropertySheet other;
    other.m_Floats[gloss] = 0.1f;
    other.m_Floats[RecordName("_Extra")] = 7.0f;
    // The same rule between two saved sets: _Glossiness stays at 0.9 and not 0.1, while _Extra is
    // new and comes over.
    saved.AddMissingEntries(other);
    EXPECT_EQ(saved.m_Floats.at(gloss), 0.9f);
    EXPECT_EQ(saved.m_Floats.at(RecordName("_Extra")), 7.0f);
    // A colour created on demand starts with alpha 0 and not opaque, whereas a new texture entry
    // starts with scale 1.
    EXPECT_EQ(saved.GetOrCreateColor(RecordName("_Fresh")).a, 0.0f);
    EXPECT_EQ(saved.GetOrCreateTexEnv(RecordName("_FreshTex")).m_Scale.y, 1.0f);
}
