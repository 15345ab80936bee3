/*
 * Splits URI text into its parts, stores them normalised on a managed object and resolves
 * references against a base. CtorKind trims the text, runs Split into a Parts value, checks the
 * kind and the host, and lets Store write the fields. CtorCombine first goes the other way: Load
 * turns both stored objects back into Parts, the target is assembled from them, and Store writes
 * it. Store is the one place that fills the part fields, so both routes end in the same normal
 * form, which the getters read or join.
 */
#include "Platform/Brenic/ClassLibrary/Uri.h"

#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/Runtime.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using brenic::ClassOf;
using brenic::Ref;
using System::Uri;

namespace
{
typedef std::string UriText;

// Working copy of a URI between text and object. The scheme has no colon, while query and fragment
// keep their leading ? and #. The flags tell an absent part from an empty one: "a?" has a query
// that is just "?", "a" has none. The authority may be as written (Split) or normalised (Load),
// since Store takes only the user information from it.
struct Parts
{
    UriText scheme, authority, host, path, query, fragment;
    int32_t port = -1;
    bool hasScheme = false, hasAuthority = false, hasQuery = false, hasFragment = false;
};

// Expects a lower-case scheme. The -1 for other schemes, and for the empty scheme of a relative
// reference, equals the no-port mark in Parts.
int32_t DefaultPort(const UriText& scheme)
{
    if (scheme == "http" || scheme == "ws")
        return 80;
    if (scheme == "https" || scheme == "wss")
        return 443;
    if (scheme == "ftp")
        return 21;
    return -1;
}

UriText Lower(UriText text)
{
    // tolower is undefined for negative values, hence the detour through unsigned char.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// RFC 3986 appendix B, the parts in order; false when the authority holds a bad port.
bool Split(const UriText& text, Parts& parts)
{
    size_t at = 0;
    size_t colon = text.find(':');
    const size_t stop = text.find_first_of("/?#");
    // A colon ends a scheme only when it comes before the first /, ? or # and the text starts with
    // a letter: a/b:c is all path, and 1a:b is a relative reference.
    if (colon != UriText::npos && colon > 0 && (stop == UriText::npos || colon < stop) &&
        std::isalpha(static_cast<unsigned char>(text[0])))
    {
        bool valid = true;
        for (size_t i = 1; i < colon && valid; ++i)
            valid = std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '+' || text[i] == '-' ||
                    text[i] == '.';
        if (valid)
        {
            parts.hasScheme = true;
            parts.scheme = Lower(text.substr(0, colon));
            at = colon + 1;
        }
    }
    if (text.compare(at, 2, "//") == 0)
    {
        parts.hasAuthority = true;
        const size_t end = text.find_first_of("/?#", at + 2);
        parts.authority = text.substr(at + 2, end == UriText::npos ? UriText::npos : end - at - 2);
        at = end == UriText::npos ? text.size() : end;
        const size_t user = parts.authority.rfind('@');
        UriText hostPort = user == UriText::npos ? parts.authority : parts.authority.substr(user + 1);
        const size_t portColon = hostPort.rfind(':');
        // A ] after the last colon means the colon lies inside an IPv6 literal: [::1] has no port,
        // while [::1]:80 gives 80. A bare trailing colon, as in "host:", is cut off and leaves the
        // port at -1.
        if (portColon != UriText::npos && hostPort.find(']', portColon) == UriText::npos)
        {
            const UriText port = hostPort.substr(portColon + 1);
            hostPort.resize(portColon);
            if (!port.empty())
            {
                for (char c : port)
                    if (!std::isdigit(static_cast<unsigned char>(c)))
                        return false;
                // The length test comes first so that atoi never meets a number too large for int;
                // it also turns away padded ports such as 000080.
                if (port.size() > 5 || std::atoi(port.c_str()) > 65535)
                    return false;
                parts.port = std::atoi(port.c_str());
            }
        }
        parts.host = Lower(hostPort);
    }
    const size_t pathEnd = text.find_first_of("?#", at);
    parts.path = text.substr(at, pathEnd == UriText::npos ? UriText::npos : pathEnd - at);
    at = pathEnd == UriText::npos ? text.size() : pathEnd;
    if (at < text.size() && text[at] == '?')
    {
        parts.hasQuery = true;
        const size_t end = text.find('#', at);
        parts.query = text.substr(at, end == UriText::npos ? UriText::npos : end - at);
        at = end == UriText::npos ? text.size() : end;
    }
    if (at < text.size())
    {
        parts.hasFragment = true;
        parts.fragment = text.substr(at);
    }
    return true;
}

// RFC 3986 section 5.2.4.
UriText RemoveDotSegments(UriText input)
{
    // Every pass shortens input, so the loop ends. For /a/b/../c, the segments /a and /b move to
    // output, /../c becomes /c and drops /b again, then /c is appended, giving /a/c.
    UriText output;
    while (!input.empty())
    {
        if (input.compare(0, 3, "../") == 0)
            input.erase(0, 3);
        else if (input.compare(0, 2, "./") == 0)
            input.erase(0, 2);
        else if (input.compare(0, 3, "/./") == 0)
            input.erase(0, 2);
        else if (input == "/.")
            input = "/";
        else if (input.compare(0, 4, "/../") == 0 || input == "/..")
        {
            // The slash after the dots stays on input to open the next segment. At the root output
            // is already empty, so surplus .. segments vanish: /../a gives /a.
            input = input.size() == 3 ? UriText("/") : input.substr(3);
            const size_t last = output.rfind('/');
            output.resize(last == UriText::npos ? 0 : last);
        }
        else if (input == "." || input == "..")
            input.clear();
        else
        {
            // The search skips a leading slash, which belongs to the segment being moved;
            // otherwise next would be 0 and the loop would never advance.
            const size_t next = input.find('/', input[0] == '/' ? 1 : 0);
            output += input.substr(0, next);
            input = next == UriText::npos ? UriText() : input.substr(next);
        }
    }
    return output;
}

Ref<System::String> StringOrNull(bool present, const UriText& text)
{
    return present ? brenic::Strings::FromUtf8(text.c_str()) : nullptr;
}

void Store(Uri* uri, const Parts& parts)
{
    uri->m_IsAbsolute = parts.hasScheme;
    uri->m_HasAuthority = parts.hasAuthority;
    uri->m_Scheme = StringOrNull(parts.hasScheme, parts.scheme);
    uri->m_Host = StringOrNull(parts.hasAuthority, parts.host);
    const int32_t defaultPort = DefaultPort(parts.scheme);
    uri->m_Port = parts.port >= 0 ? parts.port : defaultPort;
    // Rebuilt from the lower-cased host, so only the user information keeps its case. An authority
    // that came through Load may already hold a port; cutting it at the @ stops the port from
    // appearing twice.
    UriText authority = parts.host;
    const size_t user = parts.authority.rfind('@');
    if (user != UriText::npos)
        authority = parts.authority.substr(0, user + 1) + authority;
    if (parts.port >= 0 && parts.port != defaultPort)
    {
        char port[16];
        std::snprintf(port, sizeof port, ":%d", parts.port);
        authority += port;
    }
    uri->m_Authority = StringOrNull(parts.hasAuthority, authority);
    // A relative //host keeps its empty path, and so does a scheme without an authority.
    const bool rootPath = parts.hasScheme && parts.hasAuthority && parts.path.empty();
    uri->m_Path = brenic::Strings::FromUtf8(rootPath ? "/" : parts.path.c_str());
    uri->m_Query = StringOrNull(parts.hasQuery, parts.query);
    uri->m_Fragment = StringOrNull(parts.hasFragment, parts.fragment);
}

UriText ToText(Ref<System::String> value)
{
    const core::string text = brenic::Strings::ToUtf8(value);
    return UriText(text.c_str(), text.size());
}

Parts Load(Uri* uri)
{
    Parts parts;
    parts.hasScheme = uri->m_IsAbsolute;
    parts.hasAuthority = uri->m_HasAuthority;
    parts.scheme = ToText(uri->m_Scheme);
    parts.authority = ToText(uri->m_Authority);
    parts.host = ToText(uri->m_Host);
    parts.port = uri->m_Port;
    parts.path = ToText(uri->m_Path);
    parts.hasQuery = bool(uri->m_Query);
    parts.query = ToText(uri->m_Query);
    parts.hasFragment = bool(uri->m_Fragment);
    parts.fragment = ToText(uri->m_Fragment);
    return parts;
}

[[noreturn]] void RaiseInvalid()
{
    brenic::RaiseNew(ClassOf<System::UriFormatException>(),
                     "Invalid URI: The format of the URI could not be determined.");
}
} // namespace

// A bad port raises before the kind is looked at, so it fails for relative references too. Kinds
// other than kUriAbsolute and kUriRelative accept both forms.
void Uri::CtorKind(Ref<String> uriString, int32_t uriKind)
{
    if (!uriString)
        brenic::RaiseNew(ClassOf<ArgumentNullException>(), "uriString");
    m_OriginalString = uriString;
    const core::string trimmed = brenic::Strings::ToUtf8(brenic::Strings::Trim(uriString));
    const UriText text(trimmed.c_str(), trimmed.size());
    Parts parts;
    if (!Split(text, parts))
        brenic::RaiseNew(ClassOf<UriFormatException>(), "Invalid URI: Invalid port specified.");
    const bool absolute = parts.hasScheme;
    if (uriKind == kUriAbsolute && !absolute)
        RaiseInvalid();
    if (uriKind == kUriRelative && absolute)
        brenic::RaiseNew(ClassOf<UriFormatException>(),
                         "A relative URI cannot be created because the 'uriString' "
                         "parameter represents an absolute URI.");
    if (absolute && parts.hasAuthority && parts.host.empty() && parts.scheme != "file")
        brenic::RaiseNew(ClassOf<UriFormatException>(), "Invalid URI: The hostname could not be parsed.");
    Store(this, parts);
}

void Uri::CtorCombine(Ref<Uri> baseUri, Ref<Uri> relativeUri)
{
    if (!baseUri)
        brenic::RaiseNew(ClassOf<ArgumentNullException>(), "baseUri");
    if (!relativeUri)
        brenic::RaiseNew(ClassOf<ArgumentNullException>(), "relativeUri");
    if (!baseUri->m_IsAbsolute)
        brenic::RaiseNew(ClassOf<ArgumentOutOfRangeException>(), "baseUri");
    m_OriginalString = relativeUri->m_OriginalString;
    const Parts base = Load(baseUri.Get());
    const Parts reference = Load(relativeUri.Get());
    if (reference.hasScheme)
    {
        Parts target = reference;
        target.path = RemoveDotSegments(reference.path);
        Store(this, target);
        return;
    }
    Parts target = base;
    target.hasFragment = reference.hasFragment;
    target.fragment = reference.fragment;
    if (reference.hasAuthority)
    {
        target.hasAuthority = true;
        target.authority = reference.authority;
        target.host = reference.host;
        // Goes with the host, so that //other does not inherit a port such as 8080 from the base.
        // When the reference names none, -1 lets Store apply the scheme's default.
        target.port = reference.port;
        target.path = RemoveDotSegments(reference.path);
        target.hasQuery = reference.hasQuery;
        target.query = reference.query;
    }
    else if (reference.path.empty())
    {
        if (reference.hasQuery)
        {
            target.hasQuery = true;
            target.query = reference.query;
        }
    }
    else
    {
        if (reference.path[0] == '/')
            target.path = RemoveDotSegments(reference.path);
        else
        {
            // Everything after the base's last slash is replaced: /a/b with ../c merges to
            // /a/../c, which reduces to /c.
            const size_t slash = base.path.rfind('/');
            const UriText merged =
                base.hasAuthority && base.path.empty()
                    ? "/" + reference.path
                    : (slash == UriText::npos ? UriText() : base.path.substr(0, slash + 1)) + reference.path;
            target.path = RemoveDotSegments(merged);
        }
        target.hasQuery = reference.hasQuery;
        target.query = reference.query;
    }
    // Store reads the port as given: keep the base's own (a default one is dropped again).
    if (target.port == DefaultPort(target.scheme))
        target.port = -1;
    Store(this, target);
}

Ref<Uri> Uri::New(Ref<String> uriString, int32_t uriKind)
{
    Ref<Uri> uri = Ref<Uri>::FromObject(brenic::NewObject(ClassOf<Uri>()));
    uri->CtorKind(uriString, uriKind);
    return uri;
}

Ref<Uri> Uri::New(Ref<Uri> baseUri, Ref<Uri> relativeUri)
{
    Ref<Uri> uri = Ref<Uri>::FromObject(brenic::NewObject(ClassOf<Uri>()));
    uri->CtorCombine(baseUri, relativeUri);
    return uri;
}

void Uri::RequireAbsolute()
{
    if (!m_IsAbsolute)
        brenic::RaiseNew(ClassOf<InvalidOperationException>(),
                         "This operation is not supported for a relative URI.");
}

Ref<System::String> Uri::get_AbsoluteUri()
{
    RequireAbsolute();
    UriText text = ToText(m_Scheme) + ":";
    if (m_HasAuthority)
        text += "//" + ToText(m_Authority);
    text += ToText(m_Path) + ToText(m_Query) + ToText(m_Fragment);
    return brenic::Strings::FromUtf8(text.c_str());
}

Ref<System::String> Uri::get_Scheme()
{
    RequireAbsolute();
    return m_Scheme;
}

Ref<System::String> Uri::get_Host()
{
    RequireAbsolute();
    // Null when there is no authority, as in mailto:x.
    return m_Host ? m_Host : brenic::Strings::Empty();
}

int32_t Uri::get_Port()
{
    RequireAbsolute();
    return m_Port;
}

Ref<System::String> Uri::get_AbsolutePath()
{
    RequireAbsolute();
    return m_Path;
}

Ref<System::String> Uri::get_Query()
{
    RequireAbsolute();
    return m_Query ? m_Query : brenic::Strings::Empty();
}

Ref<System::String> Uri::get_Fragment()
{
    RequireAbsolute();
    return m_Fragment ? m_Fragment : brenic::Strings::Empty();
}

Ref<System::String> Uri::ToString()
{
    // get_AbsoluteUri would raise for a relative reference, so that one gives back its text as
    // passed in, untrimmed.
    return m_IsAbsolute ? get_AbsoluteUri() : m_OriginalString;
}

PLIMO_DESCRIBE(Uri, brenic::kCorlibImage, "System", "Uri")
{
    d.Field("m_OriginalString", &Uri::m_OriginalString);
    d.Field("m_Scheme", &Uri::m_Scheme);
    d.Field("m_Authority", &Uri::m_Authority);
    d.Field("m_Host", &Uri::m_Host);
    d.Field("m_Path", &Uri::m_Path);
    d.Field("m_Query", &Uri::m_Query);
    d.Field("m_Fragment", &Uri::m_Fragment);
    d.Field("m_Port", &Uri::m_Port);
    d.Field("m_IsAbsolute", &Uri::m_IsAbsolute);
    d.Field("m_HasAuthority", &Uri::m_HasAuthority);
    d.Method(".ctor", &Uri::CtorString);
    d.Method(".ctor", &Uri::CtorKind);
    d.Method(".ctor", &Uri::CtorCombine);
    d.Method("get_IsAbsoluteUri", &Uri::get_IsAbsoluteUri);
    d.Method("get_AbsoluteUri", &Uri::get_AbsoluteUri);
    d.Method("get_Host", &Uri::get_Host);
    d.Method("get_AbsolutePath", &Uri::get_AbsolutePath);
    d.Method("ToString", &Uri::ToString);
}
