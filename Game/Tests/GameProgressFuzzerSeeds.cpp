#include "Platform/Sandbox/Sandbox.h"
#include "Platform/UserDefaults/PreferenceStore.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

// Seeds for the progress fuzz target: each typed value the game stores, whole and cut short, and a sound
// preference file holding a save.

namespace
{
void WriteSeed(const std::filesystem::path& folder, const std::string& name, const std::string& bytes)
{
    std::ofstream(folder / name, std::ios::binary) << bytes;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    // Form 0: the text stored under every typed key of the damaged slot.
    const char* const kValues[][2] = {
        {"vector3", "AAAAgD8AAABAAABAQA=="},
        {"quaternion", "AAAAAAAAAAAAAAAAAAAAgD8="},
        {"ints", "AQAAAAACAAAA/////w=="},
        {"strings", "AwQF|Door1Chest"},
        {"items", "AwYG|Sword1Arrow9"},
        {"bools", "AgMAAAAF"},
        {"colour", "BwAAgD8AAAA/AAAAAAAAgD8="},
        {"empty-ints", "AQ=="},
    };
    for (const auto& value : kValues)
    {
        const std::string text = value[1];
        WriteSeed(folder, std::string("progress-") + value[0], std::string(1, '\0') + text);
        WriteSeed(folder, std::string("progress-") + value[0] + "-cut", std::string(1, '\0') + text.substr(0, text.size() - 3));
    }

    // Form 0x80: a whole preference file, as the store writes it.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("plimo-progress-seeds-" + std::to_string(getpid()));
    SetSandboxDataRootOverride(root.c_str());
    PlayerPrefs::ReloadForTests();
    PlayerPrefs::SetInt("SaveIndex", 1);
    PlayerPrefs::SetInt("Save1.Strength", 7);
    PlayerPrefs::SetFloat("Save1.Health", 0.5f);
    PlayerPrefs::SetString("Save1.Position", "AAAAgD8AAABAAABAQA==");
    PlayerPrefs::SetString("Save1.Flagged", "AwQF|Door1Chest");
    const char* path = PlayerPrefs::GetStoreFilePath();
    if (path != nullptr && PlayerPrefs::Sync())
    {
        std::ifstream file(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        WriteSeed(folder, "progress-file", std::string(1, '\x80') + bytes);
    }
    SetSandboxDataRootOverride(nullptr);
    std::filesystem::remove_all(root);
    return 0;
}
