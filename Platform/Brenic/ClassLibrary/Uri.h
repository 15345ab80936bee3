#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// System.Uri: absolute URIs split into their parts (scheme and host lower-cased, the scheme's default
// port dropped, an empty path of a URI with a host read as "/"), relative references kept as written,
// and the combination of a base with a relative reference (RFC 3986, section 5.2).

namespace System
{
// System.UriKind's values, passed as their integer.
enum UriKind : int32_t
{
    kUriRelativeOrAbsolute = 0,
    kUriAbsolute = 1,
    kUriRelative = 2,
};

class Uri : public Object
{
    PLIMO_CLASS(Uri, Object)
public:
    // Raises UriFormatException when the text is not of the kind, ArgumentNullException for null.
    void CtorKind(brenic::Ref<String> uriString, int32_t uriKind);
    void CtorString(brenic::Ref<String> uriString) { CtorKind(uriString, kUriAbsolute); }
    // The base (absolute) with the relative reference resolved against it; an absolute reference stands
    // alone.
    void CtorCombine(brenic::Ref<Uri> baseUri, brenic::Ref<Uri> relativeUri);
    static brenic::Ref<Uri> New(brenic::Ref<String> uriString, int32_t uriKind);
    static brenic::Ref<Uri> New(brenic::Ref<Uri> baseUri, brenic::Ref<Uri> relativeUri);

    bool get_IsAbsoluteUri() { return m_IsAbsolute; }
    // Raise InvalidOperationException for a relative reference.
    brenic::Ref<String> get_AbsoluteUri();
    brenic::Ref<String> get_Scheme();
    brenic::Ref<String> get_Host();
    int32_t get_Port();
    brenic::Ref<String> get_AbsolutePath();
    brenic::Ref<String> get_Query();
    brenic::Ref<String> get_Fragment();
    brenic::Ref<String> ToString();
    brenic::Ref<String> get_OriginalString() { return m_OriginalString; }

    brenic::Ref<String> m_OriginalString;
    brenic::Ref<String> m_Scheme;
    brenic::Ref<String> m_Authority; // user information, host and port as written, lower-cased host
    brenic::Ref<String> m_Host;
    brenic::Ref<String> m_Path;
    brenic::Ref<String> m_Query;    // with its "?", or null
    brenic::Ref<String> m_Fragment; // with its "#", or null
    int32_t m_Port;                 // -1 when none
    bool m_IsAbsolute;
    bool m_HasAuthority;

private:
    void RequireAbsolute();
};
} // namespace System
