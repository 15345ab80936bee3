/*
 * Checks ShaderPropertySheet, which stores shader values of several kinds in one byte buffer
 * beside a list of properties. The list is grouped by kind, while the values stay in the order
 * they were added, so each property carries the offset of its value. Setters overwrite an existing
 * property of the same name and kind in place, and otherwise append one. The tests also cover the
 * array and buffer limits, the flat byte form that saves and restores a sheet, and copying and
 * reference counting.
 */
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/ShaderProperties/Tests/SheetTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// _C is added last but is listed before the vector _B, because floats come first. Its value stays
// behind _B's: _A is at 0, _B at 0 + 4 = 4, _C at 4 + 16 = 20, and the buffer ends at 24.
TEST(ShaderPropertySheet, KindsKeepTheirRangesWhileValuesKeepTheirOrder)
{
    ShaderPropertySheet sheet;
    sheet.SetFloat(Id("_A"), 1.5f);
    const float b[4] = {1, 2, 3, 4};
    sheet.SetVector(Id("_B"), b);
    sheet.SetFloat(Id("_C"), 2.5f);
    ASSERT_EQ(sheet.GetPropertyCount(), 3);
    EXPECT_EQ(sheet.GetName(0), Id("_A"));
    EXPECT_EQ(sheet.GetName(1), Id("_C"));
    EXPECT_EQ(sheet.GetName(2), Id("_B"));
    // Each entry is where a kind starts: floats at 0, vectors at 2, and the kinds with no
    // properties at 3, the end of the list.
    const int boundaries[] = {0, 2, 3, 3, 3, 3};
    for (int k = 0; k < ShaderPropertySheet::kKindCount; ++k)
        EXPECT_EQ(sheet.GetRangeStart(ShaderPropertySheet::PropertyKind(k)), boundaries[k]) << k;
    EXPECT_EQ(sheet.GetRangeEnd(ShaderPropertySheet::kBuffer), 3);
    EXPECT_EQ(sheet.FindFloatValueOffset(Id("_A")), 0);
    EXPECT_EQ(sheet.FindVectorValueOffset(Id("_B")), 4);
    EXPECT_EQ(sheet.FindFloatValueOffset(Id("_C")), 20);
    // The search covers one kind only, so a float is not found as a vector.
    EXPECT_EQ(sheet.FindVectorValueOffset(Id("_A")), -1);
    EXPECT_EQ(sheet.GetValueSize(), 24u);
    EXPECT_EQ(*sheet.GetValueAt<float>(20), 2.5f);
    EXPECT_EQ(sheet.GetArraySize(2), 1);
    EXPECT_TRUE(sheet.HasProperty(Id("_B")));
    EXPECT_FALSE(sheet.HasProperty(Id("_D")));

    // Setting an existing float rewrites its 4 bytes and adds nothing, so offsets found earlier
    // stay valid.
    sheet.SetFloat(Id("_A"), 7.0f);
    EXPECT_EQ(sheet.GetPropertyCount(), 3);
    EXPECT_EQ(*sheet.GetValueAt<float>(0), 7.0f);
}

TEST(ShaderPropertySheet, ArraysCapAtTheLimitAndKeepTheirFirstSize)
{
    LogCapture log;
    ShaderPropertySheet sheet;
    std::vector<float> data(2000 * 4, 1.0f);
    const int big = sheet.SetArray(Id("_Big"), ShaderPropertySheet::kVector, data.data(), 2000);
    ASSERT_GE(big, 0);
    EXPECT_EQ(sheet.GetArraySize(big), 1023);
    EXPECT_TRUE(log.Contains("Property (_Big) exceeds maximum allowed array size (2000). Cap to (1023).",
                             kLogModeWarning));
    std::vector<float> twos(500 * 4, 2.0f);
    // A shorter array keeps the stored size: only the first 500 vectors are overwritten, and the
    // other 523 keep their ones.
    EXPECT_EQ(sheet.SetArray(Id("_Big"), ShaderPropertySheet::kVector, twos.data(), 500), big);
    EXPECT_EQ(sheet.GetArraySize(big), 1023);
    const float* stored = sheet.GetValueAt<float>(sheet.GetValueOffset(big));
    // Float 1999 is the last of vector 500 and is new; float 2000 starts the next vector and is
    // old.
    EXPECT_EQ(stored[500 * 4 - 1], 2.0f);
    EXPECT_EQ(stored[500 * 4], 1.0f);

    const float ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const float twenty[20] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    const int small = sheet.SetArray(Id("_Small"), ShaderPropertySheet::kFloat, ten, 10);
    log.Clear();
    sheet.SetArray(Id("_Small"), ShaderPropertySheet::kFloat, twenty, 20);
    EXPECT_TRUE(log.Contains(
        "Property (_Small) exceeds previous array size (20 vs 10). Cap to previous size.", kLogModeWarning));
    EXPECT_EQ(sheet.GetArraySize(small), 10);
    // The array held 10 here before, so 9 shows that the values that fit are still written when
    // the count is cut.
    EXPECT_EQ(sheet.GetValueAt<float>(sheet.GetValueOffset(small))[9], 9.0f);

    // Null data asks for a zero-filled array; two matrices are 32 floats.
    const int zeroed = sheet.SetArray(Id("_Zeroed"), ShaderPropertySheet::kMatrix, nullptr, 2);
    const float* matrices = sheet.GetValueAt<float>(sheet.GetValueOffset(zeroed));
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(matrices[i], 0.0f);
    // A count of zero adds no property and returns -1.
    EXPECT_EQ(sheet.SetArray(Id("_None"), ShaderPropertySheet::kFloat, ten, 0), -1);
    EXPECT_FALSE(sheet.HasProperty(Id("_None")));
}

TEST(ShaderPropertySheet, ReserveArrayAddsOnceCapsAndIgnoresZero)
{
    LogCapture log;
    ShaderPropertySheet sheet;
    sheet.ReserveArray(Id("_M"), ShaderPropertySheet::kMatrix, 1024);
    EXPECT_TRUE(log.Contains("Property (_M) exceeds maximum allowed array size (1024). Cap to (1023).",
                             kLogModeWarning));
    const int index = sheet.FindPropertyIndex(Id("_M"), ShaderPropertySheet::kMatrix);
    ASSERT_GE(index, 0);
    EXPECT_EQ(sheet.GetArraySize(index), 1023);
    // Reserving an existing array again, even with a smaller count, changes nothing.
    sheet.ReserveArray(Id("_M"), ShaderPropertySheet::kMatrix, 3);
    EXPECT_EQ(sheet.GetPropertyCount(), 1);
    EXPECT_EQ(sheet.GetArraySize(index), 1023);
    sheet.ReserveArray(Id("_Z"), ShaderPropertySheet::kFloat, 0);
    EXPECT_EQ(sheet.GetPropertyCount(), 1);
    // Another kind under the same name is a property of its own.
    sheet.ReserveArray(Id("_M"), ShaderPropertySheet::kFloat, 2);
    EXPECT_EQ(sheet.GetPropertyCount(), 2);
}

TEST(ShaderPropertySheet, ValuesPastTheOffsetFieldAreRefused)
{
    LogCapture log;
    ShaderPropertySheet sheet;
    // 1023 matrices are 65,472 bytes: sixteen such arrays reach the 2^20 limit.
    for (int i = 0; i < 16; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof(name), "_Fill%d", i);
        sheet.ReserveArray(Id(name), ShaderPropertySheet::kMatrix, 1023);
    }
    EXPECT_EQ(sheet.GetPropertyCount(), 16);
    // Compared after the refused call, to show that a failed add leaves neither a property nor
    // extra bytes behind.
    const std::vector<uint8_t> before = Flat(sheet);
    log.Clear();
    EXPECT_EQ(sheet.AddProperty(Id("_OneTooMany"), ShaderPropertySheet::kMatrix, 1023), -1);
    EXPECT_EQ(Flat(sheet), before);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].logType, kLogTypeError);
    EXPECT_NE(log.Entries()[0].message.find("_OneTooMany"), std::string::npos);
    // The setters treat the refusal as absent; what still fits is added.
    EXPECT_EQ(sheet.SetArray(Id("_OneTooMany"), ShaderPropertySheet::kMatrix, nullptr, 17), -1);
    EXPECT_FALSE(sheet.HasProperty(Id("_OneTooMany")));
    sheet.SetFloat(Id("_StillFits"), 1.0f);
    EXPECT_TRUE(sheet.HasProperty(Id("_StillFits")));
    EXPECT_LE(sheet.GetValueSize(), size_t(1) << 20);
}

TEST(ShaderPropertySheet, TextureByIdAddsAFreshSlotWithoutSideVectors)
{
    // A texture value is a 32-byte slot. A new one gets only what the call passes; its default
    // name and its two side-vector indices are -1, for none.
    ShaderPropertySheet sheet;
    sheet.SetTextureByID(Id("_MainTex"), 42, 4, 7);
    EXPECT_EQ(sheet.GetPropertyCount(), 1);
    const auto* slot =
        sheet.GetValueAt<ShaderPropertySheet::TexEnv>(sheet.FindTextureValueOffset(Id("_MainTex")));
    EXPECT_EQ(slot->textureID, 42);
    EXPECT_EQ(slot->dimension, 4);
    EXPECT_EQ(slot->declaredDimension, 1);
    EXPECT_EQ(slot->auxiliary, 7);
    EXPECT_EQ(slot->defaultTextureName, -1);
    EXPECT_EQ(slot->scaleOffsetIndex, -1);
    EXPECT_EQ(slot->hdrDecodeIndex, -1);
    // The second call reuses the slot, so the size stays at 32 bytes.
    sheet.SetTextureByID(Id("_MainTex"), 43, 2, 0);
    EXPECT_EQ(sheet.GetPropertyCount(), 1);
    EXPECT_EQ(sheet.GetValueSize(), 32u);
}

TEST(ShaderPropertySheet, FlatFormRoundTripsAndClearWithKeptMemoryRebuildsTheSame)
{
    ShaderPropertySheet empty;
    EXPECT_EQ(empty.GetFlatSize(), 32u);

    // Adds one property of each kind, not in kind order. It runs again after Clear, so the two
    // results can be compared byte for byte.
    auto fill = [](ShaderPropertySheet& sheet)
    {
        sheet.SetFloat(Id("_F"), 0.25f);
        Matrix4x4f m;
        m.SetIdentity();
        // Makes the matrix differ from a plain identity, so that reading it back below proves
        // something.
        m.m_Data[12] = 5.0f;
        sheet.SetMatrix(Id("_M"), m);
        sheet.SetBuffer(Id("_Buf"), 0xABCD0123u);
        sheet.SetTextureByID(Id("_T"), 11, 2, 0);
        const float v[4] = {1, 2, 3, 4};
        sheet.SetVector(Id("_V"), v);
    };
    ShaderPropertySheet source;
    fill(source);
    const std::vector<uint8_t> flat = Flat(source);
    // The flat form is 32 bytes, as for the empty sheet, plus 8 for each property and the value
    // bytes: 72 more than the values here.
    ASSERT_EQ(flat.size(), source.GetValueSize() + 8 * 5 + 32);
    // The block opens with the six range boundaries. With one property of each kind they rise by
    // one each time.
    int32_t boundaries[6];
    std::memcpy(boundaries, flat.data(), sizeof(boundaries));
    const int32_t expected[6] = {0, 1, 2, 3, 4, 5};
    EXPECT_EQ(0, std::memcmp(boundaries, expected, sizeof(expected)));

    ShaderPropertySheet view;
    ASSERT_TRUE(view.ReadFlat(flat.data(), flat.size()));
    EXPECT_EQ(Flat(view), flat);
    EXPECT_EQ(view.FindBufferValueOffset(Id("_Buf")), source.FindBufferValueOffset(Id("_Buf")));
    EXPECT_EQ(*view.GetValueAt<uint32_t>(view.FindBufferValueOffset(Id("_Buf"))), 0xABCD0123u);
    EXPECT_EQ(view.GetValueAt<float>(view.FindMatrixValueOffset(Id("_M")))[12], 5.0f);

    // Keeps the allocated memory, yet the flat size must return to 32 and a refill must give
    // identical bytes, with nothing left from the earlier contents.
    source.Clear(true);
    EXPECT_EQ(source.GetFlatSize(), 32u);
    fill(source);
    EXPECT_EQ(Flat(source), flat);

    // A block too short for the properties it declares is refused.
    ShaderPropertySheet damaged;
    // 40 bytes have room for one property entry after the first 32, but the block declares five.
    EXPECT_FALSE(damaged.ReadFlat(flat.data(), 40));
    EXPECT_EQ(damaged.GetPropertyCount(), 0);
}

TEST(ShaderPropertySheet, CopiesAreDeepAndTheLastReleaseFrees)
{
    // Made on the heap because the last Release frees it. The count starts at 1 for the creator,
    // so one AddRef needs two Releases.
    ShaderPropertySheet* shared = PLIMO_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
    shared->SetFloat(Id("_F"), 3.0f);
    // The copy takes the memory label passed here, not the source's, and has its own values:
    // setting 4 in it leaves the source at 3.
    ShaderPropertySheet copy(*shared, kMemTempAlloc);
    copy.SetFloat(Id("_F"), 4.0f);
    EXPECT_EQ(*shared->GetValueAt<float>(0), 3.0f);
    EXPECT_EQ(copy.GetMemoryLabel(), kMemTempAlloc);
    shared->AddRef();
    EXPECT_EQ(shared->GetRefCount(), 2);
    shared->Release();
    EXPECT_EQ(shared->GetRefCount(), 1);
    shared->Release(); // frees: AddressSanitizer reports a leak otherwise
}
} // namespace
