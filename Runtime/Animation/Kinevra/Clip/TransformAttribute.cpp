/*
 * Maps the CRC-32 of a transform property name to its TransformAttribute code by comparing it with
 * the hashes of the four known names.
 */
#include "Runtime/Animation/Kinevra/Clip/TransformAttribute.h"

#include "Runtime/Core/Utilities/CRC32.h"

#include <cstring>

namespace kinevra
{
namespace
{
uint32_t HashOf(const char* name)
{
    return ComputeCRC32(name, std::strlen(name));
}
} // namespace

int32_t TransformAttributeFromHash(uint32_t attributeHash)
{
    // Each hash is computed on the first call and kept, so later calls cost at most four
    // comparisons.
    static const uint32_t kPosition = HashOf("m_LocalPosition");
    static const uint32_t kRotation = HashOf("m_LocalRotation");
    static const uint32_t kScale = HashOf("m_LocalScale");
    static const uint32_t kEuler = HashOf("m_LocalEuler");
    if (attributeHash == kPosition)
        return kTransformAttributePosition;
    if (attributeHash == kRotation)
        return kTransformAttributeRotation;
    if (attributeHash == kScale)
        return kTransformAttributeScale;
    if (attributeHash == kEuler)
        return kTransformAttributeEuler;
    return kTransformAttributeNone;
}
} // namespace kinevra
