/*
 * Measures and copies the instance fields of an object as raw memory. Both entry points first send
 * the class through CheckLayout, which raises for a reference field that is no string and reports
 * whether strings were seen. SizeOf disregards that answer, while StructureToPtr refuses to copy
 * when it is true.
 */
#include "Platform/Brenic/ClassLibrary/Marshal.h"

#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/Metadata.h"

#include <cstdio>
#include <cstring>

using brenic::ClassRecord;
using brenic::Ref;
using System::Runtime::InteropServices::Marshal;
using System::Runtime::InteropServices::MarshalDirectiveException;

namespace
{
bool IsReferenceKind(uint8_t kind)
{
    // Strings are absent because CheckLayout tests for them first. A generic instance may also be
    // a value type, which the caller sorts out by the class traits.
    switch (kind)
    {
    case brenic::kTypeClass:
    case brenic::kTypeObject:
    case brenic::kTypeSZArray:
    case brenic::kTypeArray:
    case brenic::kTypeGenericInst:
        return true;
    default:
        return false;
    }
}

// The instance fields from the root class down, in declaration order; raises for the first reference
// field that is no string. Returns whether any string field was seen.
bool CheckLayout(ClassRecord* klass)
{
    brenic::EnsureClassInitialized(klass);
    bool strings = false;
    // Base classes come first, so the error names the field nearest the root. A value type's
    // parent is not walked.
    if (klass->parent != nullptr && !(klass->traits & brenic::kClassValueType))
        strings = CheckLayout(klass->parent);
    for (int32_t i = 0; i < klass->fieldCount; ++i)
    {
        const brenic::FieldRecord& field = klass->fields[i];
        if (field.flags & brenic::kFieldStatic)
            continue;
        if (field.type->kind == brenic::kTypeString)
            strings = true;
        else if (IsReferenceKind(field.type->kind) &&
                 !(field.type->klass != nullptr && (field.type->klass->traits & brenic::kClassValueType)))
        {
            // An array field is named with the shorter text.
            const bool array =
                field.type->kind == brenic::kTypeSZArray || field.type->kind == brenic::kTypeArray;
            // The message names the class that declares the field, which can be a base of the type
            // asked about; text over the buffer's size is cut.
            char message[512];
            std::snprintf(message, sizeof message,
                          array ? "Cannot marshal field '%s' of type '%s'."
                                : "Cannot marshal field '%s' of type '%s': Reference type field marshaling "
                                  "is not supported.",
                          field.name, klass->name);
            brenic::RaiseNew(brenic::ClassOf<MarshalDirectiveException>(), message);
        }
    }
    return strings;
}

ClassRecord* RecordOf(Ref<System::Type> type)
{
    if (!type)
        brenic::RaiseNew(brenic::ClassOf<System::ArgumentNullException>(), "t");
    return type->GetRecord();
}
} // namespace

int32_t Marshal::SizeOf(Ref<Type> type)
{
    ClassRecord* klass = RecordOf(type);
    CheckLayout(klass);
    // instanceSize counts the object header, which is no part of the copied data.
    return klass->instanceSize - brenic::kObjectHeaderSize;
}

void Marshal::StructureToPtr(Ref<Object> structure, void* ptr, bool)
{
    if (!structure)
        brenic::RaiseNew(brenic::ClassOf<System::ArgumentNullException>(), "structure");
    ClassRecord* klass = structure->GetClass();
    if (CheckLayout(klass))
        brenic::RaiseNew(brenic::ClassOf<System::NotSupportedException>(),
                         "String fields are not converted.");
    // The source starts just behind the header and the length equals SizeOf's result, so ptr must
    // have room for that many bytes.
    std::memcpy(ptr, reinterpret_cast<const char*>(structure.GetObject()) + brenic::kObjectHeaderSize,
                static_cast<size_t>(klass->instanceSize - brenic::kObjectHeaderSize));
}

PLIMO_DESCRIBE(MarshalDirectiveException, brenic::kCorlibImage, "System.Runtime.InteropServices",
               "MarshalDirectiveException")
{
}

PLIMO_DESCRIBE(Marshal, brenic::kCorlibImage, "System.Runtime.InteropServices", "Marshal")
{
    d.Method("SizeOf", &Marshal::SizeOf);
    d.Method("StructureToPtr", &Marshal::StructureToPtr);
}
