/*
 * Holds the tables of numbered JSON member names that the matrix and gradient reads index with
 * their loop counters.
 */
#include "Runtime/ScriptSerialization/Json/JsonEngineValueNames.h"

// Entry i stands for row i / 4, column i % 4, so entry 6 is "e12".
const char* const kJsonMatrixMemberNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                                "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
const char* const kJsonGradientKeyNames[8] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
const char* const kJsonGradientColorTimeNames[8] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                    "ctime4", "ctime5", "ctime6", "ctime7"};
const char* const kJsonGradientAlphaTimeNames[8] = {"atime0", "atime1", "atime2", "atime3",
                                                    "atime4", "atime5", "atime6", "atime7"};
