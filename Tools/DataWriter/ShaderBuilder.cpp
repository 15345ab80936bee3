/*
 * Turns a readable shader description into a stored Shader object. BuildShaderObject reads
 * "parsedForm" into the shader's own serialized form, then AddPassPrograms walks the same JSON
 * again beside that form to pick up the pass texts and their keyword variants. A program made
 * there adds an entry to a shared list and a record with that entry's index to its pass, so the
 * order of the list must not change afterwards. The entries are then joined into one blob, packed
 * with LZ4 and handed to the transfer that stores the object. Keyword names are looked up on the
 * way, so the registry scope has to open before the programs are made.
 */
#include "Tools/DataWriter/ShaderBuilder.h"

#include "Runtime/ShaderProperties/ShaderKeywords.h"
#include "Runtime/Shaders/Serialized/ProgramBlobWriter.h"
#include "Runtime/Shaders/ShaderTransfer.h"
#include "Tools/DataWriter/BuiltObject.h"
#include "Tools/DataWriter/DescribedObject.h"
#include "Tools/DataWriter/JsonRecordReader.h"

#include <lz4.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
constexpr uint32_t kDefaultPlatform = 9;
constexpr int32_t kDefaultProgramType = 4;
// The slot numbers serve twice: as index into a pass's programs and as bit position in its program
// mask.
constexpr int kVertexSlot = 1;
constexpr int kFragmentSlot = 2;

// A single string is taken as it is, while the lines of a list are joined with a newline after
// each one: ["a", "b"] gives "a\nb\n". The list form appends, so the caller passes in an empty
// text. An empty list succeeds with no text; a line that is not a string fails and leaves the
// earlier lines in the text.
bool ReadPassText(const rapidjson::Value& glsl, std::string& text)
{
    if (glsl.IsString())
    {
        text.assign(glsl.GetString(), glsl.GetStringLength());
        return true;
    }
    if (!glsl.IsArray())
        return false;
    for (const rapidjson::Value& line : glsl.GetArray())
    {
        if (!line.IsString())
            return false;
        text.append(line.GetString(), line.GetStringLength());
        text += '\n';
    }
    return true;
}

// The keyword lists of a pass's variants besides the plain one: each a text of names split by spaces.
bool ReadVariantKeywords(const rapidjson::Value& pass, std::vector<std::vector<std::string>>& variants)
{
    // The plain variant is an empty keyword list at the front, so a pass without "variants" still
    // gets its programs.
    variants.assign(1, {});
    if (!pass.HasMember("variants"))
        return true;
    if (!pass["variants"].IsArray())
        return false;
    for (const rapidjson::Value& variant : pass["variants"].GetArray())
    {
        if (!variant.IsString())
            return false;
        std::vector<std::string> names;
        std::string text(variant.GetString(), variant.GetStringLength());
        for (size_t at = 0; at < text.size();)
        {
            // With no further space, find gives npos and the minimum turns that into the end of
            // the text, so the last name is still taken and the next start ends the loop. An empty
            // stretch is skipped: "A  B" with two spaces gives just "A" and "B".
            const size_t end = std::min(text.find(' ', at), text.size());
            if (end > at)
                names.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        variants.push_back(names);
    }
    return true;
}

// The pass text with the variant's keywords defined after its first (version) line.
std::string VariantText(const std::string& text, const std::vector<std::string>& keywords)
{
    if (keywords.empty())
        return text;
    std::string defines;
    for (const std::string& keyword : keywords)
        defines += "#define " + keyword + " 1\n";
    // GLSL wants its #version line ahead of the defines, so they are spliced in behind the first
    // newline. With keyword FOO, "#version 300 es\nBODY" becomes "#version 300 es\n#define FOO
    // 1\nBODY". A text of one line without a newline gets one first, or the define would run into
    // it.
    const size_t firstLine = text.find('\n');
    if (firstLine == std::string::npos)
        return text + "\n" + defines;
    return text.substr(0, firstLine + 1) + defines + text.substr(firstLine + 1);
}

// Keyword names need the process's keyword registry while the programs are written.
class KeywordRegistryScope
{
public:
    // The scope sets up the registry only if none exists, and remembers that. A registry that was
    // already there is left alone on destruction, since its owner still needs it.
    KeywordRegistryScope() : m_Owned(!ShaderKeywords::GetTable().Exists())
    {
        if (m_Owned)
            ShaderKeywords::Initialize();
    }
    ~KeywordRegistryScope()
    {
        if (m_Owned)
            ShaderKeywords::Cleanup();
    }
    // A copy would carry the same ownership flag and clean the registry up a second time.
    KeywordRegistryScope(const KeywordRegistryScope&) = delete;
    KeywordRegistryScope& operator=(const KeywordRegistryScope&) = delete;

private:
    bool m_Owned;
};

// A member of the wrong kind counts as absent: a negative number, a fraction or a string gives the
// fallback and no error.
uint32_t UintMember(const rapidjson::Value& value, const char* name, uint32_t fallback)
{
    return value.HasMember(name) && value[name].IsUint() ? value[name].GetUint() : fallback;
}

// Adds a vertex-slot variant holding each described pass text, and its blob entry.
bool AddPassPrograms(const rapidjson::Value& parsedJson, SerializedShader& parsed, int32_t programType,
                     std::vector<dynamic_array<uint8_t>>& entries, std::string& error)
{
    // A description without sub-shaders is valid. The entry list stays empty and the caller then
    // stores no program blob.
    if (!parsedJson.HasMember("m_SubShaders") || !parsedJson["m_SubShaders"].IsArray())
        return true;
    const rapidjson::Value& subShaders = parsedJson["m_SubShaders"];
    // The JSON and the form read from it are walked by the same indices, so sub-shader s and pass
    // p mean the same thing in both. The loops stop at the shorter of the two.
    for (rapidjson::SizeType s = 0; s < subShaders.Size() && s < parsed.m_SubShaders.size(); ++s)
    {
        if (!subShaders[s].HasMember("m_Passes") || !subShaders[s]["m_Passes"].IsArray())
            continue;
        const rapidjson::Value& passes = subShaders[s]["m_Passes"];
        for (rapidjson::SizeType p = 0; p < passes.Size() && p < parsed.m_SubShaders[s].m_Passes.size(); ++p)
        {
            // A pass without "glsl" gets no program here and keeps what the transfer read for it.
            if (!passes[p].IsObject() || !passes[p].HasMember("glsl"))
                continue;
            std::string text;
            if (!ReadPassText(passes[p]["glsl"], text))
            {
                error = "the glsl of sub-shader " + std::to_string(s) + " pass " + std::to_string(p) +
                        " must be text or a list of lines";
                return false;
            }
            std::vector<std::vector<std::string>> variants;
            if (!ReadVariantKeywords(passes[p], variants))
            {
                error = "the variants of sub-shader " + std::to_string(s) + " pass " + std::to_string(p) +
                        " must be a list of keyword texts";
                return false;
            }
            // The vertex slot carries the whole pass; the fragment slot's empty text makes no program of
            // its own but gives the pass its fragment stage.
            SerializedPass& pass = parsed.m_SubShaders[s].m_Passes[p];
            for (const std::vector<std::string>& keywords : variants)
            {
                const std::string variantText = VariantText(text, keywords);
                // Both slots take an entry for each variant. If the first pass has the plain
                // variant and one keyword variant, the plain one takes entries 0 (vertex) and 1
                // (fragment), the other 2 and 3.
                for (int slot : {kVertexSlot, kFragmentSlot})
                {
                    SerializedSubProgram variant;
                    // The index is taken before the entry is appended below, so the current size
                    // is exactly the position the new entry will have. Appending first would make
                    // it one too high.
                    variant.m_BlobIndex = static_cast<uint32_t>(entries.size());
                    variant.m_GpuProgramType = programType;
                    // Two records are kept apart on purpose of size: the pass gets the small one
                    // with index and program type, while this copy also takes the keywords and the
                    // text and goes into the blob entry.
                    SerializedSubProgram code = variant;
                    for (const std::string& keyword : keywords)
                        code.m_KeywordSet.Enable(ShaderKeywords::GetOrCreate(keyword.c_str()));
                    if (slot == kVertexSlot)
                        code.m_Code.assign(reinterpret_cast<const uint8_t*>(variantText.data()),
                                           reinterpret_cast<const uint8_t*>(variantText.data()) +
                                               variantText.size());
                    entries.emplace_back(kMemTempAlloc);
                    ProgramBlob::WriteProgramBlobEntry(code, entries.back());
                    pass.programs[slot].m_SubPrograms.push_back(variant);
                    // Slot 1 sets bit value 2 and slot 2 sets 4, so a pass with programs made here
                    // has at least 6 in its mask.
                    pass.m_ProgramMask |= 1u << slot;
                }
            }
        }
    }
    return true;
}

bool CompressBlob(const dynamic_array<uint8_t>& blob, uint32_t platform, StoredPlatformBlobs& blobs)
{
    // The bound is the largest size LZ4 can need for this input, a little above the input itself:
    // 1000 bytes give 1019. The buffer is made that large first and cut to the packed size
    // afterwards.
    const int bound = LZ4_compressBound(static_cast<int>(blob.size()));
    blobs.compressedBlob.resize_uninitialized(static_cast<size_t>(bound));
    const int packed = LZ4_compress_default(reinterpret_cast<const char*>(blob.data()),
                                            reinterpret_cast<char*>(blobs.compressedBlob.data()),
                                            static_cast<int>(blob.size()), bound);
    // LZ4 reports failure as zero. Nothing has been added to the platform lists at this point.
    if (packed <= 0)
        return false;
    blobs.compressedBlob.resize_uninitialized(static_cast<size_t>(packed));
    // The four lists run in parallel, one element per platform. Only one platform is stored, so
    // its data starts at offset 0. The unpacked length must be kept because a raw LZ4 block does
    // not record it.
    blobs.platforms.push_back(platform);
    blobs.offsets.push_back(0);
    blobs.compressedLengths.push_back(static_cast<uint32_t>(packed));
    blobs.decompressedLengths.push_back(static_cast<uint32_t>(blob.size()));
    return true;
}
} // namespace

bool BuildShaderObject(const rapidjson::Value& description, DescribedObject& object, std::string& error)
{
    if (!description.IsObject() || !description.HasMember("parsedForm") ||
        !description["parsedForm"].IsObject())
    {
        error = "a shader needs its parsedForm object";
        return false;
    }
    const rapidjson::Value& parsedJson = description["parsedForm"];
    // Made off the registry: only its stored fields are used.
    Shader shader(kMemShader, kCreateObjectFromNonMainThread);
    SerializedShader& parsed = shader.GetParsedForm();
    JsonRecordReader reader(parsedJson);
    parsed.Transfer(reader);
    if (!reader.Error().empty())
    {
        error = "shader: " + reader.Error();
        return false;
    }
    // The object's name is taken from the parsed form, so the two agree.
    shader.SetName(parsed.m_Name.c_str());

    // Lives to the end of the function, so the names registered for the programs remain valid
    // while the blob is written and the object stored.
    KeywordRegistryScope keywordRegistry;
    std::vector<dynamic_array<uint8_t>> entries;
    const int32_t programType =
        static_cast<int32_t>(UintMember(description, "gpuProgramType", kDefaultProgramType));
    if (!AddPassPrograms(parsedJson, parsed, programType, entries, error))
        return false;
    StoredPlatformBlobs blobs;
    if (!entries.empty())
    {
        dynamic_array<uint8_t> blob(kMemTempAlloc);
        ProgramBlob::WriteProgramBlob(entries.data(), entries.size(), blob);
        if (!CompressBlob(blob, UintMember(description, "platform", kDefaultPlatform), blobs))
        {
            error = "shader '" + std::string(parsed.m_Name.c_str()) + "': the program blob does not compress";
            return false;
        }
    }

    // The compressed blobs sit in a local rather than in the shader, so a transfer of its own
    // passes them in. The named-object part goes before the shader's fields, and this order
    // decides the stored layout.
    StoreBuiltObject(object, shader, "Shader", nullptr,
                     [&](BlockWriteTransfer& transfer)
                     {
                         shader.NamedObject::Transfer(transfer);
                         shader.TransferShaderFields(transfer, &blobs);
                     });
    return true;
}
