/*
 * Checks two text helpers with tables of cases: one cuts the #ifdef blocks of a given name out of
 * a shader source, the other decides from a uniform's name and size whether it is an array. Each
 * row is run with and without the optional output argument, and the main result must be the same
 * both times.
 */
#include "Runtime/GfxDevice/GpuPrograms/ShaderSourceBlocks.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(ExtractIfdefBlocks, SplitsBlocksFromTheCommonText)
{
    // A body begins right after the name, with the character that ended it, and the newline after
    // #endif is dropped, so the first row leaves A and C on adjacent lines. Several bodies are
    // joined in order, and a block with no #endif stays in the remainder.
    const struct
    {
        const char* label;
        const char* name;
        std::string source;
        std::string body;
        std::string remainder;
    } cases[] = {
        {"A, a block for X holding B, C", "X", "A\n#ifdef X\nB\n#endif\nC", "\nB\n", "A\nC"},
        {"VERTEXLIT is not VERTEX", "VERTEX", "#ifdef VERTEXLIT\nv\n#endif\n", "", "#ifdef VERTEXLIT\nv\n#endif\n"},
        {"nested #if ends at the outer #endif", "VERTEX",
         "#ifdef VERTEX\na\n#if defined(Q)\nb\n#endif\nc\n#endif\nrest",
         "\na\n#if defined(Q)\nb\n#endif\nc\n", "rest"},
        {"no block", "FRAGMENT", "void main() {}\n", "", "void main() {}\n"},
        {"unterminated block gives no body", "X", "A\n#ifdef X\nB\n", "", "A\n#ifdef X\nB\n"},
        {"unterminated second block keeps the tail", "X", "#ifdef X\n1\n#endif\nmid\n#ifdef X\n2\n",
         "\n1\n", "mid\n#ifdef X\n2\n"},
        {"block at the very end of the text", "X", "A\n#ifdef X\nB\n#endif", "\nB\n", "A\n"},
        {"several blocks", "VERTEX",
         "common\n#ifdef VERTEX\nv1\n#endif\n#ifdef FRAGMENT\nf\n#endif\n#ifdef VERTEX\tv2\n#endif\nend",
         "\nv1\n\tv2\n", "common\n#ifdef FRAGMENT\nf\n#endif\nend"},
        {"tab, carriage return and form feed open a block", "X", "#ifdef X\r\nb\n#endif\n#ifdef X\fc\n#endif\n",
         "\r\nb\n\fc\n", ""},
        {"needle at the end of the text", "X", "A\n#ifdef X", "", "A\n#ifdef X"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Starts with junk to show that the function overwrites it, also when there is no block.
        core::string remainder("stale");
        const core::string body = ExtractIfdefBlocks(core::string(c.name), core::string(c.source.c_str()), &remainder);
        EXPECT_EQ(std::string(body.c_str()), c.body);
        EXPECT_EQ(std::string(remainder.c_str()), c.remainder);
        EXPECT_EQ(std::string(ExtractIfdefBlocks(core::string(c.name), core::string(c.source.c_str()), nullptr).c_str()),
                  c.body);
    }
}

TEST(IsArrayUniformName, IndexSuffixOrSeveralElements)
{
    // An [0] suffix after a non-empty name is enough, even with size 0; otherwise the size must
    // exceed 1. So light[1] with size 1 is no array.
    const struct
    {
        const char* name;
        int arraySize;
        bool isArray;
        bool endsWithIndex;
    } cases[] = {
        {"a[0]", 1, true, true}, {"ab", 3, true, false}, {"[0]", 1, false, false},
        {"ab", 1, false, false}, {"ab", 0, false, false}, {"light[1]", 1, false, false},
        {"x[0]", 0, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of the expected value, so an output left unwritten fails.
        bool endsWithIndex = !c.endsWithIndex;
        EXPECT_EQ(IsArrayUniformName(c.name, static_cast<int>(std::strlen(c.name)), c.arraySize, &endsWithIndex),
                  c.isArray);
        EXPECT_EQ(endsWithIndex, c.endsWithIndex);
        EXPECT_EQ(IsArrayUniformName(c.name, static_cast<int>(std::strlen(c.name)), c.arraySize, nullptr), c.isArray);
    }
}
} // namespace
