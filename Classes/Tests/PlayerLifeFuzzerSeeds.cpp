/*
 * Fills the folder given as the first argument with five seed files. It turns the sample's JSON
 * descriptions into binary data files and writes them without names, then reads the built game's
 * data folder and writes its files with their names. Each seed is a Bundle passed through
 * playerlife::Encode, so it has the layout that Decode reads back. The one game bundle is changed
 * between its three writes, so their order matters.
 */
#include "Classes/Tests/PlayerLifeInput.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Tools/DataWriter/DataDescription.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Writes the sample bundle and the game bundle as the build wrote it (every file of its data folder,
// whatever its scenes), loose and packed, as the player-life fuzz seeds; the game also on a saved
// preference file whose typed progress values are damaged.
int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    // The memory manager has to be up before the registered initializations run and before the
    // dynamic_array below allocates under kMemTempAlloc.
    InitializeMemoryManager();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    playerlife::Bundle bundle;
    for (size_t i = 0; i < playerlife::kFileCount; ++i)
    {
        const std::string path = std::string(PLIMO_SAMPLE_DESCRIPTIONS) + "/" + playerlife::kFiles[i] + ".json";
        std::ifstream in(path);
        std::stringstream json;
        json << in.rdbuf();
        DataDescription description;
        std::string error;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        if (!ParseDataDescription(json.str(), description, error) || !WriteDataDescription(description, bytes))
        {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
        // The slot number is all that identifies a file in an unnamed seed, so it must stay the
        // index into kFiles.
        bundle.files[i].assign(bytes.begin(), bytes.end());
    }
    for (bool packed : {false, true})
    {
        bundle.packed = packed;
        const std::vector<uint8_t> input = playerlife::Encode(bundle);
        const std::string path = std::string(argv[1]) + (packed ? "/packed" : "/loose");
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
    }

    playerlife::Bundle game;
    game.named = true;
    std::vector<std::filesystem::path> names;
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator(std::filesystem::path(PLIMO_GAME_BUNDLE) / "Data"))
        if (entry.is_regular_file() && playerlife::IsPlainFileName(entry.path().filename().string()))
            names.push_back(entry.path());
    // Directory iteration has no fixed order; sorting makes the seeds come out the same on each
    // run over the same folder.
    std::sort(names.begin(), names.end());
    for (const std::filesystem::path& name : names)
    {
        std::ifstream in(name, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        game.namedFiles.emplace_back(name.filename().string(), std::move(bytes));
    }
    if (game.namedFiles.empty())
    {
        std::fprintf(stderr, "no game bundle in %s\n", PLIMO_GAME_BUNDLE);
        return 1;
    }
    const auto write = [&](const playerlife::Bundle& bundle, const char* name)
    {
        const std::vector<uint8_t> input = playerlife::Encode(bundle);
        std::ofstream out(std::string(argv[1]) + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
    };
    write(game, "game-loose");
    game.packed = true;
    write(game, "game-packed");
    // The damaged-save seed is a loose one, so the flag set for the packed seed is taken back.
    game.packed = false;
    std::string store = "PlimoPreferences 1\n";
    // An entry becomes a type letter, key length, key, value length and value, such as "i 9
    // SaveIndex 1 1" or "s 13 Save1.Flagged 9 @@@@|Gate". The lengths are taken from the strings
    // themselves, so the damage stays inside the values.
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"SaveIndex", "1"},
                                     {"Save1.Flagged", "@@@@|Gate"},
                                     {"Save1.Position", "AAAAgD8AAABAAABA"},
                                     {"Save1.Items", "AwQF|Sword"},
                                     {"Save1.Equipped", "AQAAAAACAAAA/////w=="}})
        store += std::string(key == "SaveIndex" ? "i " : "s ") + std::to_string(key.size()) + " " + key + " " +
                 std::to_string(value.size()) + " " + value + "\n";
    // Added only after the other two game seeds are written, which therefore carry no preferences.
    game.namedFiles.emplace_back(playerlife::kPreferencesFile, std::vector<uint8_t>(store.begin(), store.end()));
    write(game, "game-damaged-save");
    return 0;
}
