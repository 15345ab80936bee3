#pragma once

#include "Runtime/Core/Strings/CoreString.h"

// An engine version as data files record it: major.minor.revision, a release-type letter and a build
// number (1.2.3f4). Fields missing at the end of the text default to a final release.
class EngineVersion
{
public:
    enum ReleaseType
    {
        kAlpha = 0,        // "a"
        kBeta = 1,         // "b"
        kFinal = 2,        // "f"
        kPatch = 3,        // "p"
        kExperimental = 4, // "x"
    };

    // Malformed text is reported; the fields parsed before the fault keep their values.
    explicit EngineVersion(const char* text);
    explicit EngineVersion(const core::string& text) : EngineVersion(text.c_str()) {}

    bool operator<(const EngineVersion& other) const;
    bool operator>(const EngineVersion& other) const { return other < *this; }

    // False when the text was malformed or a number did not fit.
    bool IsValid() const { return m_Valid; }

    int m_Major;
    int m_Minor;
    int m_Revision;
    int m_ReleaseType;
    int m_Build;

private:
    bool m_Valid;
};
