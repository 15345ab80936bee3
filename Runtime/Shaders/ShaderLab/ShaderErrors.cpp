/*
 * Ranks shader problems so that a std::set lists errors first and drops repeats. File and
 * secondFlag take no part, so records differing only there count as equal.
 */
#include "Runtime/Shaders/ShaderLab/ShaderErrors.h"

namespace ShaderLab
{
bool ShaderError::operator<(const ShaderError& other) const
{
    if (warning != other.warning)
        return !warning;
    if (const int order = source.compare(other.source); order != 0)
        return order < 0;
    if (platform != other.platform)
        return platform < other.platform;
    if (line != other.line)
        return line < other.line;
    return message.compare(other.message) < 0;
}

void ShaderErrors::AddError(const core::string& message, int platform, bool warning)
{
    // Source stays empty and line -1, so only message, platform and severity tell these records
    // apart.
    m_Errors.insert(ShaderError{message, core::string(), core::string(), -1, platform, warning, false});
}
} // namespace ShaderLab
