/*
 * Checks the binding that lets animation curves drive blend shape weights. An attribute string is
 * parsed into a generic binding, resolved against the renderer's mesh to a channel index, and
 * values are then read and written through that index. The second test converts between serialized
 * property paths and attribute names.
 */
#include "Runtime/Cameras/Skinning/BlendshapePropertyBinding.h"
#include "Runtime/Cameras/Tests/SkinnedMeshTestSupport.h"
#include "Runtime/Core/Utilities/CRC32.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
uint32_t NameHash(const char* name)
{
    return CRC32End(CRC32Update(CRC32Begin(), name, std::strlen(name)));
}

class BlendShapeBinding : public SkinnedMeshFixture
{
protected:
    // Replaces the mesh's channels with single-frame ones. Name and hash are set together, since
    // the binding is tested by name in one direction and by hash in the other.
    void NameChannels(std::initializer_list<const char*> names)
    {
        dynamic_array<MeshBlendShapeChannel>& channels = mesh->GetBlendShapes().channels;
        channels.clear();
        for (const char* name : names)
        {
            MeshBlendShapeChannel channel;
            channel.name.assign(name, kMemString);
            channel.nameHash = NameHash(name);
            channel.frameIndex = 0;
            channel.frameCount = 1;
            channels.push_back(channel);
        }
    }
    BlendshapePropertyBinding binding;
};

TEST_F(BlendShapeBinding, CurvesBindToTheFirstChannelOfTheirName)
{
    NameChannels({"Blink", "Smile", "Smile"});
    SkinnedMeshRenderer* renderer = MakeRenderer();
    struct Case
    {
        const char* attribute;
        bool reference;
        bool parses;
        bool binds;
    };
    // The prefix is case-sensitive and object reference curves are refused. Parsing does not look
    // at the mesh, so the unknown "Frown" parses and fails only when resolved.
    const Case cases[] = {
        {"blendShape.Smile", false, true, true},   {"BlendShape.Smile", false, false, false},
        {"blendshape.Smile", false, false, false}, {"blendShape.Smile", true, false, false},
        {"blendShape.Frown", false, true, false},  {"blendShape.", false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        GenericBinding generic;
        EXPECT_EQ(binding.MatchAttribute(core::string(c.attribute), c.reference, generic), c.parses);
        if (!c.parses)
            continue;
        // Starts at a value no channel here has, so an index left unwritten would show.
        uint32_t index = 99;
        const TypeRecord* type = binding.ResolveTarget(renderer, generic, index);
        EXPECT_EQ(type != nullptr, c.binds);
        if (c.binds)
        {
            // "Smile" names channels 1 and 2, and the first one wins.
            EXPECT_EQ(index, 1u);
            EXPECT_STREQ(type->className, "float");
        }
    }
    GenericBinding empty;
    ASSERT_TRUE(binding.MatchAttribute(core::string("blendShape."), false, empty));
    EXPECT_EQ(empty.attribute, 0u);

    // Values go through the renderer's weights.
    BoundCurve bound;
    bound.targetObject = renderer;
    // Once bound, only the index counts: 2 reaches the second "Smile", which its name alone
    // cannot.
    bound.boundIndex = 2;
    binding.WriteValue(bound, 30.0f);
    EXPECT_EQ(renderer->GetBlendShapeWeight(2), 30.0f);
    EXPECT_EQ(binding.ReadValue(bound), 30.0f);
}

TEST_F(BlendShapeBinding, PathsAndAttributesRoundTrip)
{
    NameChannels({"A", "B", "C", "D"});
    SkinnedMeshRenderer* renderer = MakeRenderer();
    BoundCurve bound;
    bound.targetObject = renderer;
    bound.boundIndex = 3;
    const core::string path = binding.AttributeToPropertyPath(bound);
    EXPECT_STREQ(path.c_str(), "m_BlendShapeWeights.Array.data[3]");
    EXPECT_STREQ(binding.PropertyPathToAttribute(renderer, path.c_str()).c_str(), "blendShape.D");
    EXPECT_STREQ(binding.PropertyPathToAttribute(renderer, "m_BlendShapeWeights.Array.data[-1]").c_str(),
                 "blendShape.");
    // Another property, or an object that is not a skinned renderer, gives an empty string rather
    // than the bare prefix.
    EXPECT_STREQ(binding.PropertyPathToAttribute(renderer, "m_Materials.Array.data[0]").c_str(), "");
    EXPECT_STREQ(binding.PropertyPathToAttribute(rootTransform, path.c_str()).c_str(), "");
    // With three channels the valid indices are 0 to 2, so the same path with index 3 no longer
    // names one. The renderer is kept, which shows that the names are looked up in the mesh at
    // each call.
    NameChannels({"A", "B", "C"});
    EXPECT_STREQ(binding.PropertyPathToAttribute(renderer, path.c_str()).c_str(), "");
}
} // namespace
