#pragma once

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Utilities/StlLabelAllocator.h"

#include <vector>

// A list of engine strings, its storage under the String label.
typedef std::vector<core::string, StlLabelAllocator<core::string, kMemString>> StringArray;
