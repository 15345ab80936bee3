#pragma once

#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TypeTree;
class SerializedFileWriter;

// A field of a described object: its layout (type, name, children) and its value. The data writer
// passes described objects through the engine's own type-tree builder and streamed writer, so a
// described object is laid out exactly as a class with the same transfer routine.
struct DescribedField
{
    enum Kind
    {
        kBasic,
        kString,
        kReference,
        kArray,
        kStruct,
        // Raw bytes stored as one block ("TypelessData"): pixel data and other blobs.
        kTypeless,
    };

    std::string name;
    std::string type;
    Kind kind = kBasic;
    // Padding to 4 after the field.
    bool alignAfter = false;
    // An array's padding to 4 after its elements, inside the array (as script arrays have it).
    bool alignInside = false;
    int version = 1;
    uint32_t metaFlags = 0;

    // Values: numbers of basic fields (integers kept exactly), text, references.
    int64_t integer = 0;
    uint64_t unsignedInteger = 0;
    double real = 0;
    std::string text;
    int32_t fileID = 0;
    int64_t pathID = 0;
    std::vector<uint8_t> bytes;
    // Struct members, or array elements.
    std::vector<DescribedField> children;
    // The layout of an array's elements (name "data").
    std::shared_ptr<DescribedField> element;
};

struct DescribedObject
{
    int64_t localIdentifier = 0;
    int32_t classID = 0;
    std::string className;
    int version = 1;
    std::vector<DescribedField> fields;
    // Objects the tools build from engine records (shaders) carry their layout and bytes ready-made.
    std::shared_ptr<TypeTree> builtTree;
    std::vector<uint8_t> builtBytes;
    // A built mesh's positions (3 floats each) and triangles, for navigation baked from the file's scene.
    std::vector<float> meshPositions;
    std::vector<uint32_t> meshTriangles;
};

// True for the names of the basic types the visitors know ("int", "float", "UInt8", ...).
bool IsBasicTypeName(const std::string& type);
// Builds the object's type tree and streamed bytes.
void BuildDescribedTypeTree(const DescribedObject& object, TypeTree& tree);
std::vector<uint8_t> WriteDescribedObject(const DescribedObject& object);
// Adds the object (its type deduplicated by layout) to a file. False, naming the field, when the layout
// holds the placeholder name of an unregistered class, which no reader matches.
bool AddDescribedObject(SerializedFileWriter& writer, const DescribedObject& object, std::string& error);
// The classes that the records built from engine types reference take their names, which references
// store in their type ("PPtr<Shader>"); before any object is built. Only engine classes are registered
// here, so an engine started later in the same process finds its class list as it makes it.
void RegisterWrittenClasses();
