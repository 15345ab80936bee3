#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Transfer/TypeTree/TypeTree.h"

#include <cstdint>

// Stored type trees come in two forms: the blob (file versions 10 and 12 on: node count, string
// buffer size, the 24-byte nodes, the string buffer) and the older recursive node form (versions 1 to
// 9 and 11). Both readers take untrusted bytes: every count and offset is checked against the bytes
// present, and a tree that fails leaves false and a tree unfit for use.

bool IsTypeTreeBlobFormat(int fileVersion);

// Reads one tree at *cursor, moving *cursor past it; false on damaged data.
bool ReadTypeTree(TypeTree& tree, const uint8_t** cursor, const uint8_t* end, int fileVersion,
                  bool swapEndian);
bool ReadTypeTreeBlob(TypeTree& tree, const uint8_t** cursor, const uint8_t* end, bool swapEndian);
// The recursive form from its root; the type names "SInt32" and "UInt32" become "int" and
// "unsigned int".
bool ReadTypeTreeNodes(TypeTree& tree, const uint8_t** cursor, const uint8_t* end, int fileVersion,
                       bool swapEndian);

// Appends the tree in the form of the file version.
void WriteTypeTree(const TypeTree& tree, dynamic_array<uint8_t>& out, int fileVersion, bool swapEndian);
