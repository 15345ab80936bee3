/*
 * Checks the bindings through which animation curves read and write a renderer. A path string is
 * first matched into a 32-bit attribute word, that word is resolved against the renderer into a
 * bound index, and values then pass through a curve holding the renderer and the index. Matching
 * needs no renderer, while resolving takes what matching stored, so the two steps keep that order.
 * The cases compare what a curve reports with what the renderer, its override sheet and its
 * material hold.
 */
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Cameras/Renderers/RendererAnimationBindings.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <gtest/gtest.h>

// Animation curves on renderers: material slots, the materials' shader properties through the
// renderer's own override sheet, and receive shadows.
namespace
{
using namespace renderer_binding;

class RendererBindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host = static_cast<GameObject*>(
            Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        renderer = static_cast<MeshRenderer*>(AddComponent(*host, MeshRenderer::GetClassTypeRecord()));
    }
    void TearDown() override
    {
        // The host goes first and takes the renderer with it, then the material its slots may
        // name. The material belongs to no game object, so it is freed by hand, and stays null in
        // cases that make none.
        DestroyObjectImmediateChecked(host, true);
        if (material != nullptr)
            Object::DestroyAndFree(material);
    }
    // A curve bound the way the animation module binds it: matched, then resolved on the renderer.
    BoundCurve Bind(IAnimationBinding& binding, const char* path, bool reference)
    {
        GenericBinding generic;
        // These are EXPECTs because a fatal gtest assertion returns void and can't stand in a
        // function that returns a BoundCurve; after a failure a curve still comes back.
        EXPECT_TRUE(binding.MatchAttribute(core::string(path, kMemString), reference, generic)) << path;
        BoundCurve bound;
        bound.targetObject = renderer;
        EXPECT_NE(binding.ResolveTarget(renderer, generic, bound.boundIndex), nullptr) << path;
        return bound;
    }

    GameObject* host = nullptr;
    MeshRenderer* renderer = nullptr;
    Material* material = nullptr;
};
} // namespace

TEST_F(RendererBindingTest, ShaderPropertyPathsGiveTheirAttributeWords)
{
    IAnimationBinding& binding = GetRendererMaterialPropertyBinding();
    const uint32_t color = FastPropertyName::ComputeNameCRC("_TintColor");
    struct Case
    {
        const char* path;
        bool reference;
        bool binds;
        uint32_t flags;
    };
    // The suffix gives a component number and says whether it was spelt as a colour or a vector.
    // So .a and .w are both component 3, but only .a carries kColorBit, and .r is component 0 with
    // the colour bit alone. No suffix means a plain float. An empty, unknown or three-letter
    // suffix, another prefix and a reference curve are refused.
    const Case cases[] = {
        {"material._TintColor.a", false, true, 3u << kComponentShift | kColorBit},
        {"material._TintColor.w", false, true, 3u << kComponentShift},
        {"material._TintColor.r", false, true, kColorBit},
        {"material._TintColor.y", false, true, 1u << kComponentShift},
        {"material._TintColor.b", false, true, 2u << kComponentShift | kColorBit},
        {"material._TintColor", false, true, kFloatBit},
        {"material._TintColor.rgb", false, false, 0},
        {"material._TintColor.", false, false, 0},
        {"material._TintColor.q", false, false, 0},
        {"material._TintColor.a", true, false, 0},
        {"materials._TintColor.a", false, false, 0},
    };
    for (const Case& c : cases)
    {
        GenericBinding out;
        ASSERT_EQ(binding.MatchAttribute(core::string(c.path, kMemString), c.reference, out), c.binds) << c.path;
        if (c.binds)
            EXPECT_EQ(out.attribute, c.flags | color) << c.path;
    }
    // Flags can be joined to the checksum with | because it has no bits outside kNameMask;
    // otherwise a name could set a component or type bit.
    EXPECT_EQ(color, FastPropertyName::ComputeNameCRC("_TintColor") & kNameMask);

    // Resolving swaps the checksum for the property's id and keeps the flags.
    GenericBinding matched;
    ASSERT_TRUE(binding.MatchAttribute(core::string("material._TintColor.g", kMemString), false, matched));
    uint32_t bound = 0;
    EXPECT_EQ(binding.ResolveTarget(renderer, matched, bound), &BuiltinValueTypes::Float);
    // The suffix g is component 1, so only the name part differs between the matched and the bound
    // word.
    EXPECT_EQ(bound, (uint32_t(FastPropertyName::IDFromString("_TintColor")) & kNameMask) |
                         1u << kComponentShift | kColorBit);
}

TEST_F(RendererBindingTest, MaterialSlotCurvesSwapExistingSlotsOnly)
{
    IAnimationBinding& binding = GetRendererMaterialSlotBinding();
    GenericBinding out;
    // Slots hold object references, so a float curve on such a path is refused, as are a negative
    // index and the array's size. The attribute is the plain index, with both digits of 12 read.
    EXPECT_FALSE(binding.MatchAttribute(core::string("m_Materials.Array.data[1]", kMemString), false, out));
    EXPECT_FALSE(binding.MatchAttribute(core::string("m_Materials.Array.data[-1]", kMemString), true, out));
    EXPECT_FALSE(binding.MatchAttribute(core::string("m_Materials.Array.size", kMemString), true, out));
    ASSERT_TRUE(binding.MatchAttribute(core::string("m_Materials.Array.data[12]", kMemString), true, out));
    EXPECT_EQ(out.attribute, 12u);

    const int32_t materials[] = {501, 502};
    renderer->SetMaterialInstanceIDs(materials, 2);
    BoundCurve second = Bind(binding, "m_Materials.Array.data[1]", true);
    // Slot 2 lies past the two materials, yet the curve binds. The missing slot shows up later: a
    // read gives 0 and a write is dropped without lengthening the list.
    BoundCurve third = Bind(binding, "m_Materials.Array.data[2]", true);
    EXPECT_EQ(binding.ReadReference(second), 502);
    binding.WriteReference(second, 777);
    EXPECT_EQ(renderer->GetMaterial(1), 777);
    EXPECT_EQ(binding.ReadReference(third), 0);
    binding.WriteReference(third, 888);
    EXPECT_EQ(renderer->GetMaterialCount(), 2);
    EXPECT_EQ(renderer->GetMaterial(0), 501);
    EXPECT_EQ(renderer->GetMaterial(1), 777);
    EXPECT_EQ(binding.ReadValue(second), 0.0f);
}

TEST_F(RendererBindingTest, AnimatedColoursGoToTheRenderersOwnSheet)
{
    IAnimationBinding& binding = GetRendererMaterialPropertyBinding();
    const int32_t tint = FastPropertyName::IDFromString("_TintColor");
    material = static_cast<Material*>(Object::CreateObjectOfType(Material::GetClassTypeRecord(), 0, kMemBaseObject));
    material->SetColor(tint, ColorRGBA(0.1f, 0.2f, 0.3f, 0.4f));
    // Slot 0 is empty, so a read has to go past it to the material in slot 1 to find the tint.
    const int32_t materials[] = {0, material->GetInstanceID()};
    renderer->SetMaterialInstanceIDs(materials, 2);

    BoundCurve green = Bind(binding, "material._TintColor.g", false);
    BoundCurve alpha = Bind(binding, "material._TintColor.a", false);
    BoundCurve missing = Bind(binding, "material._NeverDeclared", false);
    // Before any write the material answers; nobody has the float.
    EXPECT_FLOAT_EQ(binding.ReadValue(green), 0.2f);
    EXPECT_EQ(binding.ReadValue(missing), 0.0f);
    EXPECT_EQ(renderer->GetCustomProperties(), nullptr);

    binding.WriteValue(alpha, 0.75f);
    const ShaderPropertySheet* sheet = renderer->GetCustomProperties();
    ASSERT_NE(sheet, nullptr);
    EXPECT_NE(sheet->GetHash(), 0u);
    EXPECT_FLOAT_EQ(binding.ReadValue(alpha), 0.75f);
    // The override starts from zeros, not from the material.
    EXPECT_EQ(binding.ReadValue(green), 0.0f);
    // The write stayed with the renderer: its alpha reads 0.75 while the material, which other
    // renderers could share, keeps 0.4.
    EXPECT_FLOAT_EQ(material->GetColor(tint).a, 0.4f);

    binding.WriteValue(missing, 2.5f);
    EXPECT_EQ(renderer->GetCustomProperties(), sheet);
    EXPECT_EQ(binding.ReadValue(missing), 2.5f);
}

TEST_F(RendererBindingTest, ReceiveShadowsFollowsCurvesAwayFromZero)
{
    IAnimationBinding& binding = GetRendererGenericBinding();
    GenericBinding out;
    EXPECT_FALSE(binding.MatchAttribute(core::string("m_CastShadows", kMemString), false, out));
    EXPECT_FALSE(binding.MatchAttribute(core::string("m_ReceiveShadows", kMemString), true, out));
    ASSERT_TRUE(binding.MatchAttribute(core::string("m_ReceiveShadows", kMemString), false, out));
    EXPECT_EQ(binding.ResolveValueType(renderer, out), &BuiltinValueTypes::Bool);
    BoundCurve bound = Bind(binding, "m_ReceiveShadows", false);
    // Values close to zero on either side count as off: 0.0005 and -0.0009 do, 0.002 and -0.5
    // don't. A new renderer receives shadows, so each case flips the setting and a write that did
    // nothing would fail.
    const struct
    {
        float value;
        bool receive;
    } cases[] = {{0.0f, false}, {1.0f, true}, {0.0005f, false}, {-0.5f, true}, {-0.0009f, false}, {0.002f, true}};
    for (const auto& c : cases)
    {
        binding.WriteValue(bound, c.value);
        EXPECT_EQ(renderer->GetReceiveShadows(), c.receive) << c.value;
        EXPECT_EQ(binding.ReadValue(bound), c.receive ? 1.0f : 0.0f) << c.value;
    }
}
