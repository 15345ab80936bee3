/*
 * Builds procedural materials through the shared fixture and checks how their inputs, flags and
 * output list react to loading, setting values and cloning. Three of the cases finish the textures
 * and then the material through one helper, and read the results from flags, inputs and GetData().
 * The cases about incomplete materials and alpha sources edit the outputs before the material's
 * PostLoad, because that call works out the results they check. LogCapture collects messages, so a
 * refused change can be told apart from a silent one.
 */
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/Textures/Tests/ProceduralFixture.h"

#include <cmath>
#include <limits>
#include <string>

namespace
{
class ProceduralMaterialTest : public ProceduralFixture
{
protected:
    // Finishes the textures first: a texture's PostLoad writes its instance ID into its output
    // info, so the info is filled in by the time the material's own PostLoad runs.
    ProceduralMaterial* Loaded(int32_t behavior)
    {
        ProceduralMaterial* material = MakeMaterial(behavior, MakeArchive());
        for (PPtr<ProceduralTexture>& texture : material->GetTextures())
            static_cast<ProceduralTexture*>(texture)->PostLoad(kPostLoadFromFile);
        material->PostLoad(kPostLoadFromFile);
        return material;
    }
};
} // namespace

TEST_F(ProceduralMaterialTest, InputValuesAreRoundedClampedAndCheckedAgainstTheirItems)
{
    ProceduralMaterial* material = Loaded(kProceduralGenerateAtLoad);
    SubstanceInput* seed = material->FindInput("$randomseed");
    seed->minimum = 0.0f;
    seed->maximum = 10.0f;
    SubstanceInput* colour = material->FindInput("colour");
    colour->minimum = 0.0f;
    colour->maximum = 1.0f;
    struct Case
    {
        const char* input;
        bool clamp;
        float given;
        // Expected seeds fit adding 0.5 and cutting toward zero: 2.5 becomes 3.0 and stores 3,
        // while -2.9 becomes -2.4 and stores -2, not -3. NaN stores 0 even with clamping off. The
        // colour input is not rounded, so 1.5 survives unclamped.
        float stored;
    } cases[] = {
        {"$randomseed", true, 10.6f, 10.0f},   {"$randomseed", true, -0.7f, 0.0f},
        {"$randomseed", false, 2.5f, 3.0f},    {"$randomseed", false, -2.9f, -2.0f},
        {"$randomseed", false, std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {"colour", true, 1.5f, 1.0f},          {"colour", false, 1.5f, 1.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.input) + " " + std::to_string(c.given));
        SubstanceInput* input = material->FindInput(c.input);
        // The whole flag word is replaced, so neither the clamp bit nor the changed bit of the
        // previous case carries over.
        input->flags = c.clamp ? uint32_t{kSubstanceInputClamp} : 0u;
        const float value[4] = {c.given, 0, 0, 0};
        material->SetInputValue(c.input, value, 0);
        EXPECT_EQ(input->value.scalar[0], c.stored);
    }

    // The same value twice: changed the first time only.
    SubstanceInput* input = material->FindInput("colour");
    const float value[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    // Clearing the flags before both calls means the changed bit seen afterwards can come from
    // that call alone.
    input->flags = 0;
    material->SetInputValue("colour", value, 0);
    EXPECT_NE(input->flags & kSubstanceInputChanged, 0u);
    input->flags = 0;
    material->SetInputValue("colour", value, 0);
    EXPECT_EQ(input->flags & kSubstanceInputChanged, 0u);

    // An enumeration takes the first item's value for a value no item has.
    input->type = kProceduralPropertyEnum;
    SubstanceEnumItem a, b;
    a.value = 3;
    b.value = 5;
    input->enumValues.push_back(a);
    input->enumValues.push_back(b);
    // The comparison uses the whole part, so 5.9 matches the item 5, yet the stored value stays
    // 5.9. With 7 no item matches and the first item's 3 is stored.
    const float five[4] = {5.9f, 0, 0, 0};
    material->SetInputValue("colour", five, 0);
    EXPECT_EQ(input->value.scalar[0], 5.9f) << "5 is an item: kept as given";
    const float seven[4] = {7.0f, 0, 0, 0};
    material->SetInputValue("colour", seven, 0);
    EXPECT_EQ(input->value.scalar[0], 3.0f);

    // A name that matches nothing changes nothing and says nothing.
    LogCapture log;
    material->SetInputValue("nothing", seven, 0);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(ProceduralMaterialTest, BakeAndDiscardInputsCannotBeSetInPlayMode)
{
    ProceduralMaterial* material = Loaded(kProceduralBakeAndDiscard);
    ASSERT_TRUE(IsPlayModeActive());
    LogCapture log;
    // 0.5 differs from the 1.0 the input holds, so the last check would notice a value written
    // despite the message.
    const float value[4] = {0.5f, 0, 0, 0};
    material->SetInputValue("colour", value, 0);
    EXPECT_TRUE(log.Contains("ProceduralMaterial Rock is in 'BakeAndDiscard' mode and its inputs cannot be set."));
    EXPECT_EQ(material->FindInput("colour")->value.scalar[0], 1.0f);
}

TEST_F(ProceduralMaterialTest, ACloneSharesTexturesUntilItsFirstRegenerationMakesItsOwn)
{
    ProceduralMaterial* source = Loaded(kProceduralGenerateAtLoad);
    OutputOf(*source, 0)->SetName("rock_diffuse");
    ProceduralMaterial* clone = Adopt(source->Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_FALSE(clone->HasFlag(kProceduralBroken));
    EXPECT_TRUE(clone->HasFlag(kProceduralSharesTextures));
    EXPECT_TRUE(clone->HasFlag(kProceduralLinkedDataInPackage));
    EXPECT_EQ(clone->GetTextures()[0], source->GetTextures()[0]);
    EXPECT_EQ(clone->GetData().prototypeName, "rock");

    // Until this call the clone's references still lead to the source's textures. They may be
    // passed to Adopt only afterwards, when they name the clone's own new objects.
    clone->RequestRegeneration();
    for (PPtr<ProceduralTexture>& texture : clone->GetTextures())
        Adopt(static_cast<ProceduralTexture*>(texture));
    EXPECT_FALSE(clone->HasFlag(kProceduralSharesTextures));
    EXPECT_NE(clone->GetTextures()[0], source->GetTextures()[0]);
    EXPECT_STREQ(OutputOf(*clone, 0)->GetName(), "rock_diffuse (Clone)");
    EXPECT_EQ(OutputOf(*clone, 0)->GetOwnerID(), clone->GetInstanceID());
    // The output entry has to follow the replacement: it must hold the new texture's instance ID,
    // not the one copied from the source.
    EXPECT_EQ(clone->GetData().outputs[0].texture, OutputOf(*clone, 0)->GetInstanceID());
}

TEST_F(ProceduralMaterialTest, MissingPiecesMarkTheMaterialBrokenExceptAPackageForBakeAndDiscard)
{
    ProceduralMaterial* noPackage = MakeMaterial(kProceduralGenerateAtLoad, nullptr);
    noPackage->PostLoad(kPostLoadFromFile);
    EXPECT_TRUE(noPackage->HasFlag(kProceduralBroken));

    // The same null archive as above is accepted here, because the behaviour is bake-and-discard.
    ProceduralMaterial* baked = MakeMaterial(kProceduralBakeAndDiscard, nullptr);
    baked->PostLoad(kPostLoadFromFile);
    EXPECT_FALSE(baked->HasFlag(kProceduralBroken));

    ProceduralMaterial* noTexture = MakeMaterial(kProceduralGenerateAtLoad, MakeArchive());
    // Clearing one texture reference is enough to break the material although its archive is
    // present. Two outputs are still expected afterwards.
    noTexture->GetTextures()[1].SetInstanceID(0);
    noTexture->PostLoad(kPostLoadFromFile);
    EXPECT_TRUE(noTexture->HasFlag(kProceduralBroken));
    EXPECT_EQ(noTexture->GetData().outputs.size(), 2u);
}

TEST_F(ProceduralMaterialTest, AlphaSourcesTakeTheStableIdentifierOfTheirKind)
{
    ProceduralMaterial* material = MakeMaterial(kProceduralGenerateAtLoad, MakeArchive());
    // Output 0 names kind 6 as its alpha source and output 1 is of kind 6, so the two are matched
    // by kind and not by index.
    OutputOf(*material, 1)->GetOutputInfo().type = 6;
    OutputOf(*material, 0)->GetOutputInfo().alphaSource = 6;
    OutputOf(*material, 0)->GetOutputInfo().alphaSourceUID = 0x77;
    material->PostLoad(kPostLoadFromFile);
    // The upper 32 bits become 21 and the lower ones keep the stored 0x77, which gives
    // 0x1500000077.
    EXPECT_EQ(material->GetData().outputs[0].alphaSourceUID, (uint64_t{21} << 32) | 0x77);
}
