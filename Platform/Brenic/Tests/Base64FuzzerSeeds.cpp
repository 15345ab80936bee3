#include <cstdio>
#include <string>

// Writes the Base64 fuzzer's seed inputs, preference values as the game stores them, into the folder
// given as the one argument.
int main(int argc, char** argv)
{
    if (argc != 2)
        return 1;
    const char* const seeds[] = {"AQ==",         "AQEAAAD+////", "AAAAgD8AAAC/", "AgoAAAAJAw==", "AwkBBQ==",
                                 "Zm9v\r\nYg==", "Zh==",         "Zg=a",         "====",         ""};
    int index = 0;
    for (const char* seed : seeds)
    {
        const std::string path = std::string(argv[1]) + "/seed" + std::to_string(index++);
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
            return 1;
        std::fputs(seed, file);
        std::fclose(file);
    }
    return 0;
}
