#pragma once

#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

namespace kinevra
{
// The generic curves that drive a humanoid, bound by attribute name on the Animator: root and motion,
// goals, muscles, finger muscles and translation offsets. A name's position is its binding index, the
// index a muscle clip's index array is laid out by.
constexpr uint32_t kHumanBindingCount = 161;
// Indices up to this one are root and motion curves; above it the humanoid body.
constexpr uint32_t kLastRootBindingIndex = 13;

// Fills the names and the table of their IDs; the animation module calls it at start-up.
void BuildHumanBindingNames();
// Frees the names; the ID table keeps answering.
void ReleaseHumanBindingNames();
// Empty before the build and after the release.
const core::string* GetHumanBindingNames();
uint32_t GetHumanBindingNameCount();
// The binding index of an attribute name's CRC-32; 0xFFFFFFFF when it names none.
uint32_t FindHumanBindingIndex(uint32_t id);
} // namespace kinevra
