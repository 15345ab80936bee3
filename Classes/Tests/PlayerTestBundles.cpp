#include "Classes/Tests/PlayerTestBundles.h"

#include "Tools/ArchiveWriter/ArchiveWriter.h"
#include "Tools/DataWriter/DataDescription.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unordered_map>
#include <utility>

namespace
{
struct WrittenDescription
{
    std::vector<uint8_t> bytes;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> resources;
};

// The cases of a program write the same descriptions again and again (the sample's files, the game's
// scenes with their bakes), and the data writer's output depends on nothing but the text: each text is
// written once a process, as long as what is kept stays within a bound. A description that fails is
// written again each time, so that every case reports it.
const WrittenDescription* WrittenOnce(const std::string& json)
{
    static std::unordered_map<std::string, WrittenDescription> written;
    static size_t keptBytes = 0;
    const auto known = written.find(json);
    if (known != written.end())
        return &known->second;
    DataDescription description;
    std::string error;
    if (!ParseDataDescription(json, description, error))
    {
        ADD_FAILURE() << error;
        return nullptr;
    }
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!WriteDataDescription(description, bytes, error))
    {
        ADD_FAILURE() << error;
        return nullptr;
    }
    WrittenDescription entry;
    entry.bytes.assign(bytes.begin(), bytes.end());
    size_t size = json.size() + entry.bytes.size();
    for (const auto& [resource, content] : description.resources)
    {
        entry.resources.emplace_back(resource, content);
        size += content.size();
    }
    const size_t kKeptBytesLimit = size_t(512) << 20;
    if (keptBytes + size > kKeptBytesLimit)
    {
        written.clear();
        keptBytes = 0;
    }
    keptBytes += size;
    return &written.emplace(json, std::move(entry)).first->second;
}
} // namespace

std::vector<uint8_t> Serialize(const std::string& json)
{
    const WrittenDescription* written = WrittenOnce(json);
    return written ? written->bytes : std::vector<uint8_t>();
}

void SerializeInto(BundleFiles& files, const std::string& name, const std::string& json)
{
    const WrittenDescription* written = WrittenOnce(json);
    files[name] = written ? written->bytes : std::vector<uint8_t>();
    if (written == nullptr)
        return;
    for (const auto& [resource, content] : written->resources)
        files[resource] = content;
}

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> CropRGBA(const std::string& rgba, int width, int x, int y, int side)
{
    std::vector<uint8_t> crop;
    const uint8_t* pixels = reinterpret_cast<const uint8_t*>(rgba.data());
    for (int row = y; row < y + side; ++row)
        crop.insert(crop.end(), pixels + (size_t(row) * width + size_t(x)) * 4,
                    pixels + (size_t(row) * width + size_t(x + side)) * 4);
    return crop;
}

std::vector<uint8_t> CropRGBAAround(const std::string& rgba, int width, int x, int y, int side)
{
    return CropRGBA(rgba, width, x - side / 2, y - side / 2, side);
}

double MeanChannelAround(const std::string& rgba, int width, int x, int y, int channel, int side)
{
    double sum = 0;
    for (int row = y - side / 2; row < y + side / 2; ++row)
        for (int column = x - side / 2; column < x + side / 2; ++column)
            sum += uint8_t(rgba[(size_t(row) * width + column) * 4 + channel]);
    return sum / (side * side);
}

BundleFiles SampleFiles()
{
    BundleFiles files;
    for (const char* name : {"globalgamemanagers", "globalgamemanagers.assets", "level0",
                             "sharedassets0.assets", "resources.assets", "plimo default resources"})
        files[name] =
            Serialize(ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / (std::string(name) + ".json")));
    return files;
}

namespace
{
// CTest runs every case in a process of its own and side by side, and several cases build a bundle
// of the same name: each case gets a folder so one never reads a bundle another is rewriting. The
// folder is named by a hash, since cases search the player's output (which shows paths) for words.
fs::path ScratchOfRunningCase()
{
    const fs::path scratch(PLIMO_TEST_SCRATCH);
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    if (info == nullptr)
        return scratch;
    uint32_t hash = 2166136261u;
    for (const char* part : {info->test_suite_name(), ".", info->name()})
    {
        for (const char* c = part; *c != 0; ++c)
            hash = (hash ^ static_cast<uint8_t>(*c)) * 16777619u;
    }
    char folder[16];
    std::snprintf(folder, sizeof(folder), "case-%08x", hash);
    return scratch / folder;
}

// DataHome objects alive in this process.
int s_DataHomes = 0;
} // namespace

fs::path MakeBundle(const std::string& name, const BundleFiles& files, bool packed)
{
    const fs::path bundle = ScratchOfRunningCase() / name;
    fs::remove_all(bundle);
    fs::create_directories(bundle / "Data");
    std::vector<archivewriter::File> members;
    for (const auto& [file, bytes] : files)
    {
        if (bytes.empty())
            continue;
        if (packed)
            members.push_back({file, bytes, 0});
        else
        {
            // Some files sit in folders of the data (a scene's GI data).
            fs::create_directories((bundle / "Data" / file).parent_path());
            WriteBytes(bundle / "Data" / file, bytes);
        }
    }
    if (packed)
    {
        EXPECT_TRUE(archivewriter::WriteArchiveFile(members, archivewriter::Options(),
                                                    (bundle / "Data" / "data.plimo3d").string()));
    }
    return bundle;
}

std::vector<fs::path> LooseAndPacked(const fs::path& loose)
{
    return {loose, loose.parent_path() / (loose.filename().string() + "Packed")};
}

bool MentionsAnyOf(const std::string& output, std::initializer_list<const char*> words)
{
    for (const char* word : words)
    {
        if (output.find(word) != std::string::npos)
            return true;
    }
    return false;
}

int CountOccurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

PlayerRun RunPlayer(const fs::path& bundle, const std::string& options)
{
    // The user's own data folder holds whatever run last saved there, this machine's other cases and
    // developers included, and a game scene continues a saved run: a run without a DataHome of its case
    // starts from an empty one instead.
    std::string home;
    if (s_DataHomes == 0)
    {
        const fs::path fresh = ScratchOfRunningCase() / "DataHome";
        fs::remove_all(fresh);
        fs::create_directories(fresh);
        home = "XDG_DATA_HOME='" + fresh.string() + "' ";
    }
    const std::string command = home + "'" + PLIMO_PLAYER_PROGRAM + "' -bundle '" + bundle.string() + "' " +
                                options + " 2>&1";
    PlayerRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        run.output.append(buffer, got);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string Data(const fs::path& bundle)
{
    return (fs::canonical(bundle) / "Data").string();
}

std::vector<uint8_t> SampleManagersWithSplashScreen(int logoCount, float logoSeconds,
                                                    const std::string& fields)
{
    std::string json = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "globalgamemanagers.json");
    const size_t field = json.find("\"m_ShowPlimoSplashScreen\"");
    const size_t value = json.find("false", field);
    EXPECT_NE(std::string::npos, value);
    json.replace(value, 5, "true");
    std::string logos =
        R"({"name": "m_SplashScreenLogos", "type": "vector", "element": {"type": "SplashScreenLogo",
        "fields": [{"name": "logo", "type": "PPtr<Sprite>"}, {"name": "duration", "type": "float", "align": true}]},
        "value": [)";
    for (int i = 0; i < logoCount; ++i)
        logos += std::string(i ? ", " : "") + R"({"logo": {"fileID": 0, "pathID": 0}, "duration": )" +
                 std::to_string(logoSeconds) + "}";
    logos += "]}, " + fields;
    const size_t next = json.rfind('{', json.find("\"defaultScreenOrientation\""));
    json.insert(next, logos);
    return Serialize(json);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

void ReplaceInSampleObject(std::string& level, int id, const std::string& from, const std::string& to)
{
    const size_t start = level.find("{\"localIdentifier\": " + std::to_string(id) + ", ");
    if (start == std::string::npos)
    {
        ADD_FAILURE() << "the description has no object " << id;
        return;
    }
    const size_t end = level.find('\n', start);
    const std::string line = level.substr(start, end - start);
    const std::string changed = Replaced(line, from, to);
    if (changed == line && from != to)
        ADD_FAILURE() << "object " << id << " has no " << from;
    level.replace(start, end - start, changed);
}

DataHome::DataHome(const fs::path& folder)
{
    if (const char* old = std::getenv("XDG_DATA_HOME"))
        m_Old = old;
    m_Had = std::getenv("XDG_DATA_HOME") != nullptr;
    fs::remove_all(folder);
    fs::create_directories(folder);
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    ++s_DataHomes;
}

DataHome::~DataHome()
{
    --s_DataHomes;
    if (m_Had)
        setenv("XDG_DATA_HOME", m_Old.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}
