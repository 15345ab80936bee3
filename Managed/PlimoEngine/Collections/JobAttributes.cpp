/*
 * Registers the allocator enum and the native container attributes in the engine image under their
 * managed namespace and names. The bodies are empty, so the types can be found by name but show no
 * members of their own.
 */
#include "Managed/PlimoEngine/Collections/JobAttributes.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

// Uses the enum form of the macro, which pairs with PLIMO_DECLARE_ENUM at the end of the header.
PLIMO_DESCRIBE_ENUM(PlimoEngine::Collections::Allocator, kPlimoEngineImage, "PlimoEngine.Collections",
                    "Allocator")
{
}

// Like the other attributes here, it has a name to be looked up by and carries no data.
PLIMO_DESCRIBE(PlimoEngine::Collections::NativeContainerAttribute, kPlimoEngineImage,
               "PlimoEngine.Collections", "NativeContainerAttribute")
{
}

PLIMO_DESCRIBE(PlimoEngine::Collections::NativeContainerSupportsAtomicWriteAttribute, kPlimoEngineImage,
               "PlimoEngine.Collections", "NativeContainerSupportsAtomicWriteAttribute")
{
}

PLIMO_DESCRIBE(PlimoEngine::Collections::NativeContainerSupportsMinMaxWriteRestrictionAttribute,
               kPlimoEngineImage, "PlimoEngine.Collections",
               "NativeContainerSupportsMinMaxWriteRestrictionAttribute")
{
}

PLIMO_DESCRIBE(PlimoEngine::Collections::ReadOnlyAttribute, kPlimoEngineImage, "PlimoEngine.Collections",
               "ReadOnlyAttribute")
{
}

PLIMO_DESCRIBE(PlimoEngine::Collections::ReadWriteAttribute, kPlimoEngineImage, "PlimoEngine.Collections",
               "ReadWriteAttribute")
{
}

PLIMO_DESCRIBE(PlimoEngine::Collections::WriteOnlyAttribute, kPlimoEngineImage, "PlimoEngine.Collections",
               "WriteOnlyAttribute")
{
}

PLIMO_DESCRIBE(PlimoEngine::Collections::DeallocateOnJobCompletionAttribute, kPlimoEngineImage,
               "PlimoEngine.Collections", "DeallocateOnJobCompletionAttribute")
{
}
