// Old built-in shader names and the shaders that answer to them.
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderRenames.h"
#include "Runtime/Shaders/Tests/TestShader.h"

#include <gtest/gtest.h>

namespace
{
// Looks up each old name by its exact text and compares the new name. Leading spaces matter: "
// Glossy" has a row while "Glossy" has none.
TEST(ShaderRenames, RowsAreMatchedExactly)
{
    const struct
    {
        const char* oldName;
        // Null means that no row is expected for the old name.
        const char* newName;
    } cases[] = {
        {"Diffuse", "Legacy Shaders/Diffuse"},
        {"Transparent/Cutout/Bumped Diffuse", "Legacy Shaders/Transparent/Cutout/Bumped Diffuse"},
        {"RenderFX/Skybox Cubed", "Skybox/Cubemap"},
        {"RenderFX/Skybox", "Skybox/6 Sided"},
        {" Glossy", "Legacy Shaders/Specular"},
        {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
        {"Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit"},
        {"Diffuse Fast", "Legacy Shaders/Diffuse Fast"},
        {"ParallaxBump/IlluminSpecular", "Legacy Shaders/Self-Illumin/Parallax Specular"},
        {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
        {"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"},
        // No row: leading space, case, new names and the empty name all count.
        {"Glossy", nullptr},
        {"diffuse", nullptr},
        {"Legacy Shaders/Diffuse", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases)
    {
        const char* renamed = GetRenamedShaderName(core::string(c.oldName));
        // A null result needs its own branch, since the other one compares the text of two strings
        // and not their addresses.
        if (c.newName == nullptr)
            EXPECT_EQ(renamed, nullptr) << '"' << c.oldName << '"';
        else
            EXPECT_STREQ(renamed, c.newName) << '"' << c.oldName << '"';
    }
}

// A dependency can be asked for by its old name: "Diffuse" is renamed to "Legacy Shaders/Diffuse",
// which is the second entry of the list, while "Other" is found under the name it was asked by.
TEST(ShaderRenames, DependenciesFoundUnderTheirOldNames)
{
    TestShader diffuse("Legacy Shaders/Diffuse");
    TestShader other("Other");
    dynamic_array<Shader*> dependencies(kMemShader);
    dependencies.push_back(&other);
    dependencies.push_back(&diffuse);
    EXPECT_EQ(Shader::FindDependencyShader(core::string("Diffuse"), dependencies, true), &diffuse);
    EXPECT_EQ(Shader::FindDependencyShader(core::string("Other"), dependencies, true), &other);
    // The rename goes one way only.
    TestShader old("Diffuse");
    dynamic_array<Shader*> onlyOld(kMemShader);
    onlyOld.push_back(&old);
    EXPECT_EQ(Shader::FindDependencyShader(core::string("Legacy Shaders/Diffuse"), onlyOld, true), nullptr);
    // Baked shaders look nowhere else; others find live shaders, old names included.
    dynamic_array<Shader*> none(kMemShader);
    EXPECT_EQ(Shader::FindDependencyShader(core::string("Diffuse"), none, true), nullptr);
    // The list is empty, so the answer comes from the live shaders. The leading space keeps the
    // request from matching `old`, which is also alive under the plain name "Diffuse", so only the
    // rename can lead to `diffuse`.
    EXPECT_EQ(Shader::FindDependencyShader(core::string(" Diffuse"), none, false), &diffuse);
}
} // namespace
