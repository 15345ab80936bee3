#pragma once

// Member names that the JSON writer and reader share for the engine value types with numbered members.

// "eRC": row R, column C of a column-major matrix, row by row.
extern const char* const kJsonMatrixMemberNames[16];
// "key<i>": red, green and blue of colour key i with the alpha of alpha key i.
extern const char* const kJsonGradientKeyNames[8];
extern const char* const kJsonGradientColorTimeNames[8];
extern const char* const kJsonGradientAlphaTimeNames[8];
