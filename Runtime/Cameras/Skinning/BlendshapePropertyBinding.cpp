/*
 * Connects animation curves to blend-shape weights of a skinned renderer. Binding goes through
 * hashes: an attribute is reduced to the CRC-32 of its channel name, and resolving looks that hash
 * up among the channels of the renderer's mesh to get an index. Reads and writes then use only
 * that index, without searching the mesh again. Two further conversions translate between
 * serialized property paths and attribute names.
 */
#include "Runtime/Cameras/Skinning/BlendshapePropertyBinding.h"

#include "Runtime/Cameras/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <cstdio>
#include <cstring>

namespace
{
const char kAttributePrefix[] = "blendShape.";
const char kPathPrefix[] = "m_BlendShapeWeights.Array.data[";
constexpr int32_t kFloatValueType = 100002;

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Null when the bound object is not a skinned renderer; reads then give 0 and writes do nothing.
SkinnedMeshRenderer* SkinnedTarget(const BoundCurve& bound)
{
    return ObjectCast<SkinnedMeshRenderer>(bound.targetObject);
}
} // namespace

float BlendshapePropertyBinding::ReadValue(const BoundCurve& bound) const
{
    SkinnedMeshRenderer* renderer = SkinnedTarget(bound);
    return renderer != nullptr ? renderer->GetBlendShapeWeight(bound.boundIndex) : 0.0f;
}

void BlendshapePropertyBinding::WriteValue(const BoundCurve& bound, float value) const
{
    if (SkinnedMeshRenderer* renderer = SkinnedTarget(bound))
        renderer->SetBlendShapeWeight(bound.boundIndex, value);
}

bool BlendshapePropertyBinding::MatchAttribute(const core::string& attribute, bool isReferenceCurve,
                                               GenericBinding& out) const
{
    if (isReferenceCurve || !StartsWith(attribute.c_str(), kAttributePrefix))
        return false;
    // The terminating zero is not part of the prefix, so this is 11 and "blendShape.Smile" hashes
    // just "Smile", the form compared with each channel's nameHash.
    const size_t prefix = sizeof(kAttributePrefix) - 1;
    out.attribute = CRC32End(CRC32Update(CRC32Begin(), attribute.c_str() + prefix, attribute.size() - prefix));
    return true;
}

const TypeRecord* BlendshapePropertyBinding::ResolveValueType(Object* target, const GenericBinding& binding) const
{
    // The index is needed only to make the call and is dropped; the caller gets just the type, or
    // null when no channel matches.
    uint32_t index = 0;
    return ResolveTarget(target, binding, index);
}

const TypeRecord* BlendshapePropertyBinding::ResolveTarget(Object* target, const GenericBinding& binding,
                                                           uint32_t& boundIndex) const
{
    SkinnedMeshRenderer* renderer = ObjectCast<SkinnedMeshRenderer>(target);
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    if (mesh == nullptr)
        return nullptr;
    const dynamic_array<MeshBlendShapeChannel>& channels = mesh->GetBlendShapes().channels;
    for (size_t i = 0; i < channels.size(); ++i)
    {
        // The first channel with the hash wins, so channels that share a name or collide resolve
        // to the lowest index. boundIndex is written only on a match.
        if (channels[i].nameHash != binding.attribute)
            continue;
        boundIndex = uint32_t(i);
        return GetTypeRegistry().FindTypeByClassID(kFloatValueType);
    }
    return nullptr;
}

core::string BlendshapePropertyBinding::PropertyPathToAttribute(Object* target, const char* path) const
{
    core::string result(kMemString);
    if (path == nullptr || !StartsWith(path, kPathPrefix))
        return result;
    const int32_t index = int32_t(StringToInt(path + sizeof(kPathPrefix) - 1));
    SkinnedMeshRenderer* renderer = ObjectCast<SkinnedMeshRenderer>(target);
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    if (mesh == nullptr)
        return result;
    const dynamic_array<MeshBlendShapeChannel>& channels = mesh->GetBlendShapes().channels;
    // Compared as signed numbers, so a negative index is not turned into a huge unsigned one. An
    // index at or past the channel count gives an empty string.
    if (index >= int32_t(channels.size()))
        return result;
    result = kAttributePrefix;
    if (index >= 0)
        result += channels[size_t(index)].name.c_str();
    return result;
}

core::string BlendshapePropertyBinding::AttributeToPropertyPath(const BoundCurve& bound) const
{
    char text[64];
    // Index 3 gives "m_BlendShapeWeights.Array.data[3]". The prefix takes 31 characters and an int
    // at most 11, so the text always fits.
    std::snprintf(text, sizeof(text), "%s%i]", kPathPrefix, int(bound.boundIndex));
    return core::string(text, kMemString);
}
