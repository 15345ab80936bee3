#pragma once

#include <cstdint>

namespace kinevra
{
// What a transform curve drives, as the binding stores it in place of its attribute hash.
enum TransformAttribute : int32_t
{
    kTransformAttributeNone = -1,
    kTransformAttributePosition = 1,
    kTransformAttributeRotation = 2,
    kTransformAttributeScale = 3,
    kTransformAttributeEuler = 4,
};

// The attribute whose name ("m_LocalPosition", ...) has this CRC-32; kTransformAttributeNone else.
int32_t TransformAttributeFromHash(uint32_t attributeHash);
} // namespace kinevra
