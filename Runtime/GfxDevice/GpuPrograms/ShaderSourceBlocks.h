#pragma once

#include "Runtime/Core/Strings/CoreString.h"

// A GLSL pass arrives as one text holding every stage, each inside "#ifdef <STAGE>" ... "#endif", with
// common text outside the blocks. Returns the bodies of every block for the name, concatenated; when
// remainder is given it receives the source without those blocks (each block's terminator and the one
// character after it dropped).
core::string ExtractIfdefBlocks(const core::string& name, const core::string& source, core::string* remainder);

// Whether a reflected uniform is an array: its name ends in "[0]" (reported through outEndsWithIndex
// when given) or it has more than one element.
bool IsArrayUniformName(const char* name, int length, int arraySize, bool* outEndsWithIndex);
