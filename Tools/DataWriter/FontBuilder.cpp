/*
 * Builds font objects from JSON through the engine's own font transfer, and keeps the process-wide
 * table of named input files that descriptions may refer to. A font's "fontDataFile" is looked up
 * in that table, so names have to be set before the description is read.
 */
#include "Tools/DataWriter/FontBuilder.h"

#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Sprites/Text/FontTransfer.h"
#include "Runtime/Textures/Base/Texture.h"
#include "Tools/DataWriter/BuiltObject.h"
#include "Tools/DataWriter/DescribedObject.h"
#include "Tools/DataWriter/JsonRecordReader.h"

#include <fstream>
#include <iterator>
#include <map>

namespace
{
// The build's own inputs ("name=path"), so that descriptions read in-process find them too; the command
// line may name others or replace them.
std::map<std::string, std::string>& InputFiles()
{
    // Filled once, on first use, from the built-in list; later calls share and change the same
    // map.
    static std::map<std::string, std::string> s_Files = [] {
        std::map<std::string, std::string> files;
        for (const std::string builtin : {PLIMO_DATAWRITER_INPUT_FILES})
        {
            // Splits at the first '=', so a path may contain more of them. Entries with an empty
            // name or path, such as "font=", are skipped.
            const size_t equals = builtin.find('=');
            if (equals != std::string::npos && equals > 0 && equals + 1 < builtin.size())
                files[builtin.substr(0, equals)] = builtin.substr(equals + 1);
        }
        return files;
    }();
    return s_Files;
}
// Font files are a few megabytes; anything far larger is no font.
constexpr std::streamoff kMaxFontFileSize = 64 << 20;
} // namespace

void SetDataWriterInputFile(const std::string& name, const std::string& path)
{
    // A name given again replaces the earlier path, built-in ones included.
    InputFiles()[name] = path;
}

void ForgetDataWriterInputFile(const std::string& name)
{
    InputFiles().erase(name);
}

bool FindDataWriterInputFile(const std::string& name, std::string& path)
{
    const auto file = InputFiles().find(name);
    if (file == InputFiles().end())
        return false;
    path = file->second;
    return true;
}

bool BuildFontObject(const rapidjson::Value& description, DescribedObject& object, std::string& error)
{
    if (!description.IsObject())
    {
        error = "a font is described by an object";
        return false;
    }
    // Made off the registry: only its stored fields are used.
    TextRendering::Font font(kMemFont, kCreateObjectFromNonMainThread);
    // Runs before the reader, so that values read from the description replace the defaults and
    // not the other way round.
    font.ResetDefaults();
    JsonRecordReader reader(description);
    font.Transfer(reader);
    if (!reader.Error().empty())
    {
        error = "font: " + reader.Error();
        return false;
    }
    // Comes after the transfer, so the file's bytes replace any font data read from the
    // description.
    if (description.HasMember("fontDataFile"))
    {
        const rapidjson::Value& name = description["fontDataFile"];
        const auto file = name.IsString() ? InputFiles().find(name.GetString()) : InputFiles().end();
        if (file == InputFiles().end())
        {
            error = "font: \"fontDataFile\" names no input file given on the command line";
            return false;
        }
        // Opened at its end, so the position is the size. A file that does not open gives -1 and
        // is refused along with empty ones.
        std::ifstream stream(file->second, std::ios::binary | std::ios::ate);
        const std::streamoff size = stream ? std::streamoff(stream.tellg()) : -1;
        if (size <= 0 || size > kMaxFontFileSize)
        {
            error = "font: cannot read the font file " + file->second;
            return false;
        }
        stream.seekg(0);
        dynamic_array<char>& bytes = font.GetBody().m_FontData;
        bytes.resize_uninitialized(size_t(size));
        if (!stream.read(bytes.data(), size))
        {
            error = "font: cannot read the font file " + file->second;
            return false;
        }
    }
    StoreBuiltObject(object, font, "Font", &reader.References());
    return true;
}
