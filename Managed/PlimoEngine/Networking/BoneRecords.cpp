/*
 * Converts bone records between their managed form and the plain structs that the engine reads.
 * ToNative allocates a UTF-8 copy of each name and copies the numbers, and CleanupNative frees
 * just those copies, so each conversion must be paired with one clean-up. The two private helpers
 * keep allocation and release under the same memory label. The tables at the end publish the
 * records' fields and accessors by name.
 */
#include "Managed/PlimoEngine/Networking/BoneRecords.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <cstring>

using PlimoEngine::HumanBone;
using PlimoEngine::HumanLimit;
using PlimoEngine::SkeletonBone;

namespace
{
// Null for null.
char* NewUtf8Copy(brenic::Ref<System::String> text)
{
    if (!text)
        return nullptr;
    const core::string utf8 = brenic::Strings::ToUtf8(text);
    // The extra byte holds the terminator, which c_str supplies to the copy below. An empty name
    // thus still gets a one-byte block and stays distinct from null.
    char* copy = static_cast<char*>(AllocateWithLabel(utf8.size() + 1, 1, kMemMono));
    std::memcpy(copy, utf8.c_str(), utf8.size() + 1);
    return copy;
}

// Takes the pointer by reference and nulls it, so a second clean-up of the same record does
// nothing.
void FreeUtf8Copy(char*& copy)
{
    if (copy != nullptr)
        FreeWithLabel(copy, kMemMono);
    copy = nullptr;
}
} // namespace

// The caller owns both name copies and must hand the result to CleanupNative.
HumanBone::Native HumanBone::ToNative() const
{
    return Native{NewUtf8Copy(m_BoneName), NewUtf8Copy(m_HumanName), limit};
}

void HumanBone::CleanupNative(Native& native)
{
    FreeUtf8Copy(native.boneName);
    FreeUtf8Copy(native.humanName);
}

SkeletonBone::Native SkeletonBone::ToNative() const
{
    // The empty braces zero the arrays, which the copies below then fill completely.
    Native native{NewUtf8Copy(name), NewUtf8Copy(parentName), {}, {}, {}};
    // The copies take their length from the managed field, so a larger one would overrun the
    // native array.
    static_assert(sizeof native.position == sizeof position && sizeof native.rotation == sizeof rotation &&
                  sizeof native.scale == sizeof scale);
    std::memcpy(native.position, &position, sizeof position);
    std::memcpy(native.rotation, &rotation, sizeof rotation);
    std::memcpy(native.scale, &scale, sizeof scale);
    return native;
}

// Only the names own memory; the numbers live inside the struct.
void SkeletonBone::CleanupNative(Native& native)
{
    FreeUtf8Copy(native.name);
    FreeUtf8Copy(native.parentName);
}

PLIMO_DESCRIBE_VALUE_TYPE(HumanLimit, kPlimoEngineImage, "PlimoEngine", "HumanLimit")
{
    d.Field("m_Min", &HumanLimit::m_Min);
    d.Field("m_Max", &HumanLimit::m_Max);
    d.Field("m_Center", &HumanLimit::m_Center);
    d.Field("m_AxisLength", &HumanLimit::m_AxisLength);
    d.Field("m_UseDefaultValues", &HumanLimit::m_UseDefaultValues);
}

// ToNative and CleanupNative are not registered, so they are called from C++ only.
PLIMO_DESCRIBE_VALUE_TYPE(HumanBone, kPlimoEngineImage, "PlimoEngine", "HumanBone")
{
    d.Field("m_BoneName", &HumanBone::m_BoneName);
    d.Field("m_HumanName", &HumanBone::m_HumanName);
    d.Field("limit", &HumanBone::limit, brenic::kFieldPublic);
    d.Method("get_boneName", &HumanBone::get_boneName);
    d.Method("set_boneName", &HumanBone::set_boneName);
    d.Method("get_humanName", &HumanBone::get_humanName);
    d.Method("set_humanName", &HumanBone::set_humanName);
}

PLIMO_DESCRIBE_VALUE_TYPE(SkeletonBone, kPlimoEngineImage, "PlimoEngine", "SkeletonBone")
{
    d.Field("name", &SkeletonBone::name, brenic::kFieldPublic);
    d.Field("parentName", &SkeletonBone::parentName, brenic::kFieldPublic);
    d.Field("position", &SkeletonBone::position, brenic::kFieldPublic);
    d.Field("rotation", &SkeletonBone::rotation, brenic::kFieldPublic);
    d.Field("scale", &SkeletonBone::scale, brenic::kFieldPublic);
    // Registered as accessors alone, with no field to match.
    d.Method("get_transformModified", &SkeletonBone::get_transformModified);
    d.Method("set_transformModified", &SkeletonBone::set_transformModified);
}
