/*
 * Builds the substance graph, archive, textures and materials that the procedural tests share, and
 * takes them down again in a fixed order. MakeArchive turns Graph into assembly bytes, and
 * MakeMaterial ties an archive to two output textures whose identifiers match the graph's outputs.
 * Objects created here pass through Adopt into m_Objects, which TearDown empties once the
 * substance system is idle. The identifiers 10 to 12, 20 and 21 stand both in Graph and in
 * MakeMaterial, so a change to one has to be repeated in the other.
 */
#pragma once

#include "Platform/Substance/SubstanceAssembly.h"
#include "Platform/Substance/SubstanceKitRecorder.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/ProceduralTexture.h"
#include "Runtime/Textures/Procedural/SubstancePackage.h"
#include "Runtime/Textures/Procedural/SubstanceSystem.h"
#include "Runtime/Textures/Tests/TextureDeviceFixture.h"

#include <cstring>
#include <vector>

// Procedural materials over the stand-in kit. The graph: inputs 10 "colour" (float4), 11 "$outputsize"
// (integer2, log2 sizes), 12 "$randomseed" (integer), 13 for "$time" (float); outputs 20 (the colour input as pixels) and 21 (a
// gradient). Objects made here are destroyed after each case.
class ProceduralFixture : public TextureDeviceFixture
{
protected:
    // Gives the bit pattern of a float, 0x3F800000 for 1.0f. Comparing patterns tells 0.0f from
    // -0.0f, which == takes as equal.
    static uint32_t Bits(float value)
    {
        uint32_t bits;
        // Copying the bytes is well defined, while reading the float through a uint32_t pointer
        // would break the aliasing rules.
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }

    static SubstanceGraph Graph()
    {
        SubstanceGraph graph;
        SubstanceGraphInput colour;
        colour.identifier = 10;
        colour.type = kSubstanceInputFloat4;
        SubstanceGraphInput size;
        size.identifier = 11;
        size.type = kSubstanceInputInteger2;
        size.role = kSubstanceRoleOutputSize;
        // An exponent of 1 on each axis asks for 2x2 pixels, the same size MakeMaterial passes.
        size.value[0] = 1;
        size.value[1] = 1;
        SubstanceGraphInput seed;
        seed.identifier = 12;
        seed.type = kSubstanceInputInteger;
        SubstanceGraphInput time;
        time.identifier = 13;
        time.type = kSubstanceInputFloat;
        // The positions count: MakeMaterial gives colour, size and seed the internal indices 0, 1
        // and 2.
        graph.inputs = {colour, size, seed, time};
        SubstanceGraphOutput fromColour;
        fromColour.identifier = 20;
        fromColour.generator = SubstanceGenerator::InputColour;
        SubstanceGraphOutput gradient;
        gradient.identifier = 21;
        gradient.generator = SubstanceGenerator::Gradient;
        graph.outputs = {fromColour, gradient};
        return graph;
    }

    void SetUp() override
    {
        TextureDeviceFixture::SetUp();
        // Runs after the base set-up, so that a case starts with no recorded calls and no forced
        // failures, whatever ran before it.
        ClearSubstanceKitCalls();
        ClearSubstanceKitFailures();
    }

    void TearDown() override
    {
        // Work still running could touch the objects freed below, so it has to finish first. A
        // case that never created the system has nothing to wait for.
        if (GetSubstanceSystem() != nullptr)
            GetSubstanceSystem()->WaitForAll();
        for (Object* object : m_Objects)
            Object::DestroyAndFree(object);
        m_Objects.clear();
        SubstanceSystem::Destroy();
        ClearSubstanceKitFailures();
        TextureDeviceFixture::TearDown();
    }

    // Makes the fixture the owner and returns the same pointer. A case must neither destroy an
    // adopted object nor adopt it twice, as TearDown frees each entry once.
    template <class T>
    T* Adopt(T* object)
    {
        m_Objects.push_back(object);
        return object;
    }

    SubstanceArchive* MakeArchive()
    {
        const std::vector<uint8_t> assembly = WriteSubstanceGraph(Graph(), SubstanceGraphKind::Assembly);
        return Adopt(SubstanceArchive::CreateFromAssembly(assembly.data(), assembly.size()));
    }

    ProceduralTexture* MakeOutputTexture(uint32_t identifier, int32_t format = kProceduralOutputRAW)
    {
        auto* texture = static_cast<ProceduralTexture*>(
            Object::CreateObjectOfType(ProceduralTexture::GetClassTypeRecord(), 0, kMemTexture));
        texture->ResetDefaults();
        SubstanceOutputInfo& info = texture->GetOutputInfo();
        // The identifier fills both halves: 20 gives 0x0000001400000014.
        info.textureUID = (uint64_t{identifier} << 32) | identifier;
        info.format = format;
        info.mipmaps = 1;
        texture->PostLoadThreaded();
        return Adopt(texture);
    }

    // The altered list holds plain output identifiers such as 20, not the doubled texture UIDs.
    // Only the first two scalars are set from here; MakeMaterial fills the other two for the
    // colour.
    static SubstanceInput Input(const char* name, int32_t kitType, uint32_t index, uint32_t identifier,
                                std::initializer_list<uint32_t> altered, float x = 0, float y = 0)
    {
        SubstanceInput input;
        input.name = name;
        input.internalType = kitType;
        input.internalIndex = index;
        input.internalIdentifier = identifier;
        input.value.scalar[0] = x;
        input.value.scalar[1] = y;
        for (uint32_t id : altered)
            input.alteredTexturesUID.insert(id);
        return input;
    }

    // A material of the graph with both outputs, colour (r, g, b, a), 2x2 outputs; not post-loaded.
    ProceduralMaterial* MakeMaterial(int32_t behavior, SubstanceArchive* archive, float r = 1.0f, float g = 0.5f,
                                     float b = 0.0f, float a = 1.0f)
    {
        auto* material = static_cast<ProceduralMaterial*>(
            Object::CreateObjectOfType(ProceduralMaterial::GetClassTypeRecord(), 0, kMemBaseObject));
        material->ResetDefaults();
        material->SetName("Rock");
        material->SetLoadingBehavior(behavior);
        material->SetSubstancePackage(archive);
        ProceduralMaterialData& data = material->GetData();
        data.prototypeName = "rock";
        data.hash.bytes[0] = 7;
        data.hash.bytes[15] = 200;
        // Colour alters output 20 only, the seed 21 only and the size both. The graph's time input
        // has no counterpart in the material.
        data.inputs.push_back(Input("colour", kSubstanceInputTypeFloat4, 0, 10, {20}, r, g));
        data.inputs.back().value.scalar[2] = b;
        data.inputs.back().value.scalar[3] = a;
        data.inputs.push_back(Input("$outputsize", kSubstanceInputTypeInteger2, 1, 11, {20, 21}, 1, 1));
        data.inputs.push_back(Input("$randomseed", kSubstanceInputTypeInteger, 2, 12, {21}));
        // Output 20 lands at index 0 and 21 at index 1, which OutputOf and its callers count on.
        // Each texture also points back to the material.
        for (uint32_t id : {20u, 21u})
        {
            ProceduralTexture* texture = MakeOutputTexture(id);
            texture->SetSubstanceMaterial(material);
            material->GetTextures().push_back(PPtr<ProceduralTexture>(texture));
        }
        // Adopted after its textures, so TearDown frees the textures first.
        return Adopt(material);
    }

    ProceduralTexture* OutputOf(ProceduralMaterial& material, size_t index)
    {
        return material.GetTextures()[index];
    }

    std::vector<Object*> m_Objects;
};
