#include <cstdio>
#include <string>

// Writes the preferences fuzzer's seed inputs, files in the store's own form, into the folder given as
// the one argument.
int main(int argc, char** argv)
{
    if (argc != 2)
        return 1;
    const std::string seeds[] = {
        "PlimoPreferences 1\n",
        "PlimoPreferences 1\ni 1 a 2 42\n",
        "PlimoPreferences 1\nf 1 a 9 0x1.8p+1\ns 4 name 3 Ada\n",
        std::string("PlimoPreferences 1\ns 3 k\ny 5 a\nb c\n\ni 1 a 2 -7\n"),
    };
    int index = 0;
    for (const std::string& seed : seeds)
    {
        const std::string path = std::string(argv[1]) + "/seed" + std::to_string(index++);
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
            return 1;
        std::fwrite(seed.data(), 1, seed.size(), file);
        std::fclose(file);
    }
    return 0;
}
