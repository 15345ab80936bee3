/*
 * Writes the "rgb" seeds and returns the writer's result as exit code.
 */
#include "Runtime/GI/Tests/GIDataFuzzSeeds.h"

int main(int argc, char** argv)
{
    return WriteGIDataSeeds(argc, argv, "rgb");
}
