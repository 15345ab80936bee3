#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The stand-in kit's record of calls, for tests: every call of SubstanceKit.h is kept with its values in
// the order made, from any thread, and a chosen call can be made to answer a chosen code. Only the latest
// kSubstanceKitRecordedCallLimit calls are kept, so a long-running program's record does not grow.

inline constexpr size_t kSubstanceKitRecordedCallLimit = 4096;

struct SubstanceKitCall
{
    std::string name;
    // The call's values as 32-bit words: identifiers, flags, counts, and the words of any record passed in.
    std::vector<uint32_t> values;
};

std::vector<SubstanceKitCall> GetSubstanceKitCalls();
void ClearSubstanceKitCalls();
// The recorded names only, in order; handy to check the order of a sequence.
std::vector<std::string> GetSubstanceKitCallNames();

// The call named `name` answers `code` without doing anything, once it has been made `skip` more times;
// with `repeat` it keeps failing after that. A code of 0 removes the rule for that name.
void FailSubstanceKitCall(const char* name, uint32_t code, uint32_t skip = 0, bool repeat = false);
void ClearSubstanceKitFailures();

// Used by the stand-in: records the call, then answers the injected code or 0.
uint32_t RecordSubstanceKitCall(const char* name, std::vector<uint32_t> values);
