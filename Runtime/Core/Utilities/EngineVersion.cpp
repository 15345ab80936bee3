#include "Runtime/Core/Utilities/EngineVersion.h"

#include "Runtime/Core/Logging/LogMessage.h"

#include <climits>
#include <cstdio>
#include <initializer_list>

namespace
{
class VersionParser
{
public:
    explicit VersionParser(const char* text) : m_Cursor(text != nullptr ? text : ""), m_Failed(false) {}

    bool Failed() const { return m_Failed; }
    bool AtEnd() const { return *m_Cursor == '\0'; }

    bool Number(int& value)
    {
        value = 0;
        if (AtEnd())
            return true;
        if (!IsDigit(*m_Cursor))
            return Fail("number digit(0 - 9)");
        // Data may hold any run of digits: one that does not fit is an invalid version.
        long long accumulated = 0;
        for (; IsDigit(*m_Cursor); ++m_Cursor)
        {
            accumulated = accumulated * 10 + (*m_Cursor - '0');
            if (accumulated > INT_MAX)
            {
                LogReport(kLogModeError, 0, "Invalid version provided - number out of range");
                m_Failed = true;
                return false;
            }
        }
        value = static_cast<int>(accumulated);
        return true;
    }

    bool Separator()
    {
        if (*m_Cursor != '.')
            return Fail("separator (.)");
        ++m_Cursor;
        return true;
    }

    // Returns false when parsing ends here (an error, or the "x" type that ends it).
    bool ReleaseType(int& type)
    {
        if (AtEnd())
        {
            type = EngineVersion::kFinal;
            return true;
        }
        char c = *m_Cursor;
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + ('a' - 'A'));
        switch (c)
        {
        case 'a':
            type = EngineVersion::kAlpha;
            break;
        case 'b':
            type = EngineVersion::kBeta;
            break;
        case 'f':
            type = EngineVersion::kFinal;
            break;
        case 'p':
            type = EngineVersion::kPatch;
            break;
        case 'x':
            type = EngineVersion::kExperimental;
            return false;
        default:
            return Fail("release type(a|b|f|p|x)");
        }
        ++m_Cursor;
        return true;
    }

private:
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    bool Fail(const char* expected)
    {
        char message[160];
        std::snprintf(message, sizeof(message),
                      "Invalid version provided - %s or end of string expected, got %c", expected, *m_Cursor);
        LogReport(kLogModeError, 0, "%s", message);
        m_Failed = true;
        return false;
    }

    const char* m_Cursor;
    bool m_Failed;
};
} // namespace

EngineVersion::EngineVersion(const char* text)
    : m_Major(0), m_Minor(0), m_Revision(0), m_ReleaseType(0), m_Build(0), m_Valid(true)
{
    VersionParser parser(text);
    bool more = parser.Number(m_Major);
    for (int* field : {&m_Minor, &m_Revision})
    {
        if (!more || parser.AtEnd())
            break;
        more = parser.Separator() && parser.Number(*field);
    }
    if (more)
        more = parser.ReleaseType(m_ReleaseType);
    if (more)
        parser.Number(m_Build);
    m_Valid = !parser.Failed();
}

bool EngineVersion::operator<(const EngineVersion& other) const
{
    const int mine[] = {m_Major, m_Minor, m_Revision, m_ReleaseType, m_Build};
    const int theirs[] = {other.m_Major, other.m_Minor, other.m_Revision, other.m_ReleaseType, other.m_Build};
    for (int i = 0; i < 5; ++i)
        if (mine[i] != theirs[i])
            return mine[i] < theirs[i];
    return false;
}
