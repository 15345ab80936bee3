#pragma once

#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Strings/CoreString.h"

#include <set>

namespace ShaderLab
{
// One problem found while shader programs are read.
struct ShaderError
{
    core::string message;
    core::string file;
    core::string source;
    int line;
    int platform;
    bool warning;
    bool secondFlag;

    // Errors before warnings, then by source text, platform, line and message.
    bool operator<(const ShaderError& other) const;
};

// The problems of one shader, ordered and without duplicates. Main thread only.
class ShaderErrors
{
public:
    typedef std::set<ShaderError, std::less<ShaderError>, stl_allocator<ShaderError, kMemShader>> ErrorSet;

    // A record equal to one already listed leaves the list as it is.
    void AddError(const core::string& message, int platform, bool warning);
    const ErrorSet& GetErrors() const { return m_Errors; }
    bool HasErrorsOrWarnings() const { return !m_Errors.empty(); }
    void Clear() { m_Errors.clear(); }

private:
    ErrorSet m_Errors;
};
} // namespace ShaderLab
