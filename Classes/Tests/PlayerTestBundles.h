#pragma once

#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

// Bundles written by the data writer for the tests of the player, and runs of the player program on them.

namespace fs = std::filesystem;

// The sample's files by name, each replaceable; an empty entry leaves the file out.
typedef std::map<std::string, std::vector<uint8_t>> BundleFiles;

// The serialized file of a data-writer description.
std::vector<uint8_t> Serialize(const std::string& json);
// Serializes the description into files under name, with the resource files it appends to (sounds)
// under theirs.
void SerializeInto(BundleFiles& files, const std::string& name, const std::string& json);
std::string ReadText(const fs::path& path);
// The text with the first occurrence of from replaced; a missing one fails the case.
std::string Replaced(std::string text, const std::string& from, const std::string& to);
// Replaces text within the line of one object of a description (a missing object or text fails the case).
void ReplaceInSampleObject(std::string& level, int id, const std::string& from, const std::string& to);
void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes);
// The side x side square of an RGBA frame, width pixels wide, whose top-left pixel is (x, y); and the one
// centred on (x, y).
std::vector<uint8_t> CropRGBA(const std::string& rgba, int width, int x, int y, int side = 64);
std::vector<uint8_t> CropRGBAAround(const std::string& rgba, int width, int x, int y, int side = 64);
// The mean of one channel over the side x side square of an RGBA frame centred on (x, y).
double MeanChannelAround(const std::string& rgba, int width, int x, int y, int channel, int side);

BundleFiles SampleFiles();
// A bundle folder in the test scratch folder, its files loose in "Data" or packed into "data.plimo3d".
fs::path MakeBundle(const std::string& name, const BundleFiles& files, bool packed);

struct PlayerRun
{
    std::string output;
    int status = -1;
};
PlayerRun RunPlayer(const fs::path& bundle, const std::string& options = "-batchmode -frames 5");

// The loose bundle and its packed twin beside it ("PlayerTestSampleBundle" and "PlayerTestSampleBundlePacked").
std::vector<fs::path> LooseAndPacked(const fs::path& loose);
// Whether the output holds any of the words.
bool MentionsAnyOf(const std::string& output, std::initializer_list<const char*> words);
// How often the part occurs in the text, occurrences not overlapping.
int CountOccurrences(const std::string& text, const std::string& part);

// The bundle's canonical "Data" folder, as the player prints it.
std::string Data(const fs::path& bundle);

// The sample's settings with the splash screen switched on, showing empty logo slots (no sprite) of the
// given time each (shown for two seconds at least), with more player-settings fields described in JSON
// (each followed by a comma).
std::vector<uint8_t> SampleManagersWithSplashScreen(int logoCount, float logoSeconds = 0.5f,
                                                    const std::string& fields = "");

// The player's preferences and documents in a fresh folder of their own (XDG_DATA_HOME) while it lives, kept
// from one run to the next. Without one, every run starts from an empty folder of its own.
class DataHome
{
public:
    explicit DataHome(const fs::path& folder);
    ~DataHome();
    DataHome(const DataHome&) = delete;
    DataHome& operator=(const DataHome&) = delete;

private:
    std::string m_Old;
    bool m_Had = false;
};
