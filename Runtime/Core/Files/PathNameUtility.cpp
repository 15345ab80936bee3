/*
 * Joins, cuts and rewrites paths by looking for "/" and ".". Most functions return a new string,
 * but ConvertBackslashesInPlace edits its buffer and SkipPathPrefix returns a pointer into its
 * argument. ReplacePathPrefix builds on the others: it converts copies of its inputs, then joins
 * them with AppendPathName.
 */
#include "Runtime/Core/Files/PathNameUtility.h"

#include <cstring>

core::string AppendPathName(const char* a, const char* b)
{
    const size_t aLength = std::strlen(a);
    const size_t bLength = std::strlen(b);
    // An empty side adds no slash, and returning here keeps the a[aLength - 1] below within range.
    if (aLength == 0)
        return core::string(b, bLength);
    if (bLength == 0)
        return core::string(a, aLength);
    const bool aSlash = a[aLength - 1] == '/';
    const bool bSlash = b[0] == '/';
    core::string result;
    result.reserve(aLength + bLength + 1);
    result.assign(a, aLength);
    // "a/" and "/b" give "a/b": the slash of b is left out.
    if (aSlash && bSlash)
        result.append(b + 1, bLength - 1);
    else if (aSlash || bSlash)
        result.append(b, bLength);
    else
    {
        result.append("/", 1);
        result.append(b, bLength);
    }
    return result;
}

core::string AppendPathName(const core::string& a, const core::string& b)
{
    return AppendPathName(a.c_str(), b.c_str());
}

core::string AppendFileExtension(const core::string& path, const core::string& extension)
{
    if (extension.empty())
        return path;
    core::string result(path);
    result.append(".", 1);
    result.append(extension);
    return result;
}

core::string GetFileExtension(const core::string& path)
{
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a directory, so "v1.2/readme" has no extension, while
    // "a/b.tar.gz" gives "gz".
    if (dot == core::string::npos || (slash != core::string::npos && dot < slash))
        return core::string();
    return path.substr(dot + 1);
}

core::string DeletePathNameExtension(const core::string& path)
{
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    // The same test as in GetFileExtension, so both agree on where an extension begins. Here the
    // dot goes too: "a/b.tar.gz" becomes "a/b.tar".
    if (dot == core::string::npos || (slash != core::string::npos && dot < slash))
        return path;
    return path.substr(0, dot);
}

core::string GetLastPathNameComponent(const core::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == core::string::npos)
        return path;
    // A path that ends in a slash, such as "a/b/", gives empty text.
    return path.substr(slash + 1);
}

core::string RemoveLastPathSegment(const core::string& path)
{
    // "a/b//" has end 5: dropping the trailing slashes gives 3, dropping "b" gives 2 and dropping
    // the slash before it gives 1, which leaves "a".
    size_t end = path.size();
    while (end > 0 && path[end - 1] == '/')
        --end;
    // A path of slashes alone is its own parent: "//" gives "/".
    if (end == 0)
        return path.empty() ? core::string() : core::string("/");
    while (end > 0 && path[end - 1] != '/')
        --end;
    // The last component had no "/" before it.
    if (end == 0)
        return core::string();
    while (end > 0 && path[end - 1] == '/')
        --end;
    // "/a" ends here, because the slashes before its single component reach the start of the path.
    if (end == 0)
        return core::string("/");
    return path.substr(0, end);
}

core::string RemoveFirstPathSegment(const core::string& path)
{
    const size_t slash = path.find('/');
    if (slash == core::string::npos)
        return core::string();
    // The first segment of "/a/b" is the empty text before the slash, so the result is "a/b".
    return path.substr(slash + 1);
}

core::string StripLeadingSlash(const core::string& path)
{
    if (path.size() > 1 && path[0] == '/' && path[1] != '/')
        return path.substr(1);
    return path;
}

core::string ReplacePathPrefix(const core::string& path, const core::string& oldBase,
                               const core::string& newBase)
{
    // Copies, because the conversion writes in place and the arguments are const.
    core::string p(path);
    core::string o(oldBase);
    core::string n(newBase);
    ConvertBackslashesInPlace(p.data());
    ConvertBackslashesInPlace(o.data());
    ConvertBackslashesInPlace(n.data());
    // Limited to the path's size, so a longer oldBase leaves an empty rest and the result is
    // newBase alone.
    const size_t cut = o.size() < p.size() ? o.size() : p.size();
    // "old/x" with bases "old" and "new" leaves "/x", which joins to "new/x" without a doubled
    // slash.
    return AppendPathName(n, p.substr(cut));
}

void ConvertBackslashesInPlace(char* path)
{
    if (path == nullptr)
        return;
    for (char* c = path; *c != '\0'; ++c)
        if (*c == '\\')
            *c = '/';
}

const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength, bool atStart)
{
    const char* p;
    if (atStart)
    {
        // strncmp stops at the terminator of a path shorter than the prefix, so nothing beyond the
        // path is read.
        if (std::strncmp(path, prefix, prefixLength) != 0)
            return path;
        p = path + prefixLength;
    }
    else
    {
        const char* found = nullptr;
        if (prefixLength == 0)
            found = path;
        else
            for (const char* s = path; *s != '\0'; ++s)
                if (std::strncmp(s, prefix, prefixLength) == 0)
                {
                    found = s;
                    break;
                }
        p = found != nullptr ? found + prefixLength : path;
    }
    while (*p == '/')
        ++p;
    // Points into path, so it is valid only as long as that buffer is.
    return p;
}
