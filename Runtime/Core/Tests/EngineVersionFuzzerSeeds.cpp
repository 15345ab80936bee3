#include <cstdio>
#include <string>

// Writes the version fuzzer's seed inputs into the folder given as the one argument.
int main(int argc, char** argv)
{
    if (argc != 2)
        return 1;
    const char* const seeds[] = {"5.0.0a1",  "2017.4.40f1", "1.2.3",   "1.2",  "7",
                                 "3.1.0b12", "2019.2.0x3",  "1.2.3p4", "1..3", "99999999999999999999.1"};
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
