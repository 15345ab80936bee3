#pragma once

#include "Platform/Substance/SubstanceKit.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Textures/Procedural/SubstanceInput.h"
#include "Runtime/Textures/Procedural/SubstanceOutputInfo.h"

struct SubstancePackageData;

// The linker's collision callback; its user data points to the slot holding the snapshot being pushed,
// which takes the replacement identifiers (kind 0 output, 1 input).
void* OnLinkerIdentifierCollision(void* userData, uint32_t kind, uint32_t oldIdentifier, uint32_t newIdentifier);
// The channel routing of one output by its usage mode, alpha source and inversion.
SubstanceShuffleRecord MakeShuffleRecord(const SubstanceOutputInfo& output);
// One shuffled output per output; the first failing kit code, or 0.
uint32_t ShuffleOutputs(SubstanceLinkerHandle* linker, dynamic_array<SubstanceOutputInfo>& outputs,
                        dynamic_array<SubstanceInput>& inputs);
bool SaveLinkedDataToPackage(SubstancePackageData& package, const core::string& name, const void* data, size_t size);
