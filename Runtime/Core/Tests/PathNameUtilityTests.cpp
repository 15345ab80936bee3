/*
 * Runs the path helpers over tables of inputs and expected strings, covering joining, splitting,
 * extensions, prefix handling and slash conversion. Most of the helpers work purely on text, so
 * the tables concentrate on edges: empty strings, a lone slash, doubled slashes and dots in
 * directory names. One-argument helpers share a common checker, and the others are called
 * directly.
 */
#include "Runtime/Core/Files/PathNameUtility.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
struct UnaryCase
{
    const char* input;
    const char* expected;
};

struct BinaryCase
{
    const char* a;
    const char* b;
    const char* expected;
};

// The list's element type is spelled out because a template cannot deduce it from nested braces.
// The input is printed on failure, since all rows share one source line.
template <typename Function>
void ExpectUnary(Function function, std::initializer_list<UnaryCase> cases)
{
    for (const UnaryCase& c : cases)
        EXPECT_STREQ(function(core::string(c.input)).c_str(), c.expected) << "input: \"" << c.input << "\"";
}
} // namespace

TEST(PathNameUtility, AppendPathNamePutsExactlyOneSlashAtTheJoint)
{
    // An empty side is returned without adding a slash, so "" + "b" stays relative.
    const BinaryCase cases[] = {
        {"a", "b", "a/b"}, {"a/", "/b", "a/b"}, {"a/", "b", "a/b"}, {"a", "/b", "a/b"},   {"", "b", "b"},
        {"a", "", "a"},    {"", "", ""},        {"/", "/x", "/x"},  {"a//", "b", "a//b"}, // only the joint is
                                                                                          // looked at
    };
    for (const BinaryCase& c : cases)
        EXPECT_STREQ(AppendPathName(core::string(c.a), core::string(c.b)).c_str(), c.expected)
            << c.a << " + " << c.b;
}

TEST(PathNameUtility, RemoveLastPathSegmentGivesTheParent)
{
    // A trailing slash does not count as a segment, so "a/b/c/" and "a/b/c" have the same parent.
    // The root is its own parent, and a bare name has an empty one.
    ExpectUnary(RemoveLastPathSegment, {
                                           {"a/b/c/", "a/b"},
                                           {"a/b/c", "a/b"},
                                           {"/a", "/"},
                                           {"//a", "/"},
                                           {"/", "/"},
                                           {"abc", ""},
                                           {"abc/", ""},
                                           {"", ""},
                                           {"a//b", "a"},
                                       });
}

TEST(PathNameUtility, ExtensionsBelongToTheLastComponentOnly)
{
    // The dot in "dir.x" lies before the last slash and is ignored; of several dots in the name,
    // the last one counts.
    ExpectUnary(GetFileExtension, {
                                      {"dir.x/file", ""},
                                      {"file.txt", "txt"},
                                      {"a/b.tar.gz", "gz"},
                                      {"name.", ""},
                                      {"noext", ""},
                                  });
    ExpectUnary(DeletePathNameExtension, {
                                             {"dir.x/file", "dir.x/file"},
                                             {"dir/file.txt", "dir/file"},
                                             {"a.b.c", "a.b"},
                                             {"plain", "plain"},
                                         });
    EXPECT_STREQ(AppendFileExtension(core::string("a/b"), core::string("png")).c_str(), "a/b.png");
    // An empty extension adds no dot either.
    EXPECT_STREQ(AppendFileExtension(core::string("a/b"), core::string()).c_str(), "a/b");
}

TEST(PathNameUtility, ComponentsAndSlashes)
{
    ExpectUnary(GetLastPathNameComponent,
                {{"dir/file.txt", "file.txt"}, {"file.txt", "file.txt"}, {"dir/", ""}});
    // In "/abc" the first segment is the empty text before the slash, so just the slash goes;
    // without a slash nothing is left.
    ExpectUnary(RemoveFirstPathSegment, {{"a/b/c", "b/c"}, {"abc", ""}, {"/abc", "abc"}});
    // A doubled leading slash is kept whole, and so is a lone one.
    ExpectUnary(StripLeadingSlash, {{"//server", "//server"}, {"/a", "a"}, {"/", "/"}, {"a", "a"}, {"", ""}});
}

TEST(PathNameUtility, ReplacePathPrefixCutsByLengthWithoutComparing)
{
    // "C:\old" is 6 characters long; what follows, "\dir\f", is appended with its backslashes
    // turned round.
    EXPECT_STREQ(
        ReplacePathPrefix(core::string("C:\\old\\dir\\f"), core::string("C:\\old"), core::string("/new"))
            .c_str(),
        "/new/dir/f");
    // The old base is not compared, only its length counts.
    EXPECT_STREQ(ReplacePathPrefix(core::string("abcdef"), core::string("xyz"), core::string("n")).c_str(),
                 "n/def");
}

TEST(PathNameUtility, ConvertBackslashesInPlace)
{
    // An array rather than a pointer to a literal, because the text is modified.
    char text[] = "a\\b\\\\c/d";
    ConvertBackslashesInPlace(text);
    EXPECT_STREQ(text, "a/b//c/d");
    // Null has to be accepted as nothing to convert.
    ConvertBackslashesInPlace(nullptr);
}

TEST(PathNameUtility, SkipPathPrefix)
{
    const char* path = "/data/files//level0";
    // Length 11 covers "/data/files"; both slashes after it are skipped too.
    EXPECT_STREQ(SkipPathPrefix(path, "/data/files", 11, true), "level0");
    // With true the prefix must stand at the start, and a mismatch gives the path back unchanged.
    EXPECT_STREQ(SkipPathPrefix(path, "/other", 6, true), path);
    // With false the text is searched for anywhere in the path and skipped together with all
    // before it.
    EXPECT_STREQ(SkipPathPrefix(path, "files", 5, false), "level0");
    // Even when the search fails, the leading slash is dropped.
    EXPECT_STREQ(SkipPathPrefix(path, "absent", 6, false), "data/files//level0");
}
