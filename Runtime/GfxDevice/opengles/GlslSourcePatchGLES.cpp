/*
 * Cuts a combined GLSL text into stage texts and makes small edits to such texts before they are
 * compiled. SplitGlslStages peels off one stage after another until only the common text is left,
 * then puts that in front of the stage bodies. The inserting functions all rely on
 * FindGlslPreambleEnd, a small scanner that steps over directives and comments. Everything works
 * on plain text, without parsing GLSL, and keeps no state between calls.
 */
#include "Runtime/GfxDevice/opengles/GlslSourcePatchGLES.h"

#include "Runtime/GfxDevice/GpuPrograms/ShaderSourceBlocks.h"

#include <cstdlib>
#include <initializer_list>

namespace
{
const char kTrimmed[] = " \n\t";

// Text made up of nothing but trimmed characters becomes empty, which is how a missing stage is
// reported.
void Trim(core::string& text)
{
    const size_t first = text.find_first_not_of(kTrimmed);
    if (first == core::string::npos)
    {
        text.clear();
        return;
    }
    const size_t last = text.find_last_not_of(kTrimmed);
    text = text.substr(first, last - first + 1);
}

// Extracts one stage's blocks from the text and leaves what is outside them in the text.
core::string TakeStage(const char* name, core::string& text)
{
    core::string rest(kMemTempAlloc);
    core::string body = ExtractIfdefBlocks(core::string(name, kMemTempAlloc), text, &rest);
    text = rest;
    return body;
}

core::string WithCommon(const core::string& common, const core::string& body)
{
    core::string text(common);
    text += body;
    return text;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

size_t SkipBlockComment(const core::string& text, size_t at)
{
    const size_t end = text.find("*/", at + 2);
    return end == core::string::npos ? text.size() : end + 2;
}
} // namespace

void SplitGlslStages(const core::string& source, GlslStageSourcesGLES& stages)
{
    // Shrinks with each TakeStage call, so all five must run before it is joined to a body;
    // joining sooner would copy other stages' blocks into that text.
    core::string common(source);
    const core::string vertex = TakeStage("VERTEX", common);
    const core::string fragment = TakeStage("FRAGMENT", common);
    const core::string geometry = TakeStage("GEOMETRY", common);
    const core::string domain = TakeStage("DOMAIN", common);
    const core::string hull = TakeStage("HULL", common);

    stages.vertex = WithCommon(common, vertex);
    stages.fragment = WithCommon(common, fragment);
    // A body of one or two characters stays without the common text, so a lone line break is
    // trimmed to nothing below instead of looking like a real stage.
    stages.geometry = geometry.size() > 2 ? WithCommon(common, geometry) : geometry;
    stages.domain = domain.size() > 2 ? WithCommon(common, domain) : domain;
    stages.hull = hull.size() > 2 ? WithCommon(common, hull) : hull;
    for (core::string* text :
         {&stages.vertex, &stages.fragment, &stages.geometry, &stages.hull, &stages.domain})
        Trim(*text);
}

// For "#version 300 es\nin vec4 a;" the directive scan stops at the line break, index 15, the
// blank scan steps over it, and 16 is returned. A text that is all preamble gives its full size.
size_t FindGlslPreambleEnd(const core::string& text)
{
    const size_t size = text.size();
    size_t at = 0;
    for (;;)
    {
        while (at < size && IsBlank(text[at]))
            ++at;
        if (at >= size)
            return size;
        const bool lineComment = text[at] == '/' && at + 1 < size && text[at + 1] == '/';
        if (text[at] == '#' || lineComment)
        {
            while (at < size && text[at] != '\n' && text[at] != '\r')
            {
                // A block comment opened on a directive line may run over several lines.
                if (!lineComment && text[at] == '/' && at + 1 < size && text[at + 1] == '*')
                    at = SkipBlockComment(text, at);
                else
                    ++at;
            }
            continue;
        }
        if (text[at] == '/' && at + 1 < size && text[at + 1] == '*')
        {
            at = SkipBlockComment(text, at);
            continue;
        }
        return at;
    }
}

// The line must bring its own line break, as the first code of the text follows it directly. An
// inserted "#" line counts as preamble for later calls; other lines are pushed down by the next
// insertion.
void InsertAfterGlslPreamble(core::string& text, const char* line)
{
    text.insert(FindGlslPreambleEnd(text), line);
}

void AddDefaultFloatPrecision(core::string& text, bool highPrecision)
{
    if (text.find("precision highp float") != core::string::npos ||
        text.find("precision mediump float") != core::string::npos)
        return;
    InsertAfterGlslPreamble(text, highPrecision ? "precision highp float;\n" : "precision mediump float;\n");
}

void RemoveExternalImageExtension(core::string& text)
{
    const size_t name = text.find("GL_OES_EGL_image_external");
    if (name == core::string::npos)
        return;
    const size_t directive = text.rfind("#extension", name);
    if (directive == core::string::npos)
        return;
    // The line break itself stays, so later lines keep their numbers in compiler messages.
    const size_t lineEnd = text.find('\n', directive);
    text.erase(directive, lineEnd == core::string::npos ? core::string::npos : lineEnd - directive);
}

uint32_t ReadClipDistanceMask(const core::string& vertexSource)
{
    static const char kMarker[] = "HLSLcc_ClipDistances_";
    const size_t markerLength = sizeof(kMarker) - 1;
    uint32_t mask = 0;
    for (size_t at = vertexSource.find(kMarker); at != core::string::npos;
         at = vertexSource.find(kMarker, at + markerLength))
        mask |= static_cast<uint32_t>(std::atoi(vertexSource.c_str() + at + markerLength));
    return mask;
}
