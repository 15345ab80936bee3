#include "Platform/Sandbox/Sandbox.h"
#include "Platform/UserDefaults/PreferenceStore.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

// Writes the preferences fuzzer's seed inputs, files in the store's own form (as the store writes them,
// with their check values) and in the first layout, into the folder given as the one argument.
int main(int argc, char** argv)
{
    if (argc != 2)
        return 1;
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("plimo-prefs-seeds-" + std::to_string(getpid()));
    SetSandboxDataRootOverride(root.c_str());
    PlayerPrefs::ReloadForTests();
    PlayerPrefs::SetInt("a", 42);
    PlayerPrefs::SetFloat("f", 2.5f);
    PlayerPrefs::SetString("name", "Ada\nLovelace");
    PlayerPrefs::Sync();
    std::stringstream written;
    written << std::ifstream(PlayerPrefs::GetStoreFilePath(), std::ios::binary).rdbuf();
    PlayerPrefs::ReloadForTests();
    SetSandboxDataRootOverride(nullptr);
    std::filesystem::remove_all(root);

    const std::string seeds[] = {
        written.str(),
        "PlimoPreferences 1\n",
        "PlimoPreferences 1\ni 1 a 2 42\n",
        "PlimoPreferences 1\r\nf 1 a 9 0x1.8p+1\r\ns 4 name 3 Ada\r\n",
        std::string("PlimoPreferences 1\ns 3 k\ny 5 a\nb c\n\ni 1 a 2 -7\n"),
    };
    int index = 0;
    for (const std::string& seed : seeds)
    {
        const std::string path = std::string(argv[1]) + "/seed" + std::to_string(index++);
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr || seed.empty())
            return 1;
        std::fwrite(seed.data(), 1, seed.size(), file);
        std::fclose(file);
    }
    return 0;
}
