#pragma once

#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Serialization/Tests/SerializedFileTestSupport.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"

#include <string>

// Makes an object of the class under a run-time ID, entered into the map.
template <typename T>
T* NewObject()
{
    EnsureSerializedFileTestClasses();
    return static_cast<T*>(Object::CreateObjectOfType(T::GetClassTypeRecord(), 0, kMemBaseObject));
}

// The object's own streamed bytes and tree, as a serialized file stores them.
dynamic_array<uint8_t> WriteObjectBytes(Object& object, uint32_t flags = 0);
void ReadObjectBytes(Object& object, dynamic_array<uint8_t>& bytes, bool swapped = false, uint32_t flags = 0);
void ReadObjectByTree(Object& object, const TypeTree& tree, dynamic_array<uint8_t>& bytes);

// Writes the object into a serialized file at path (local identifier 1) with the data writer's file
// writer, then reads it back into target through the file's object access. False when any step fails.
bool WriteFileAndReadBack(const std::string& path, Object& source, Object& target);
