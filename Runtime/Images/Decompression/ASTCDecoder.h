#pragma once

#include <cstddef>
#include <cstdint>

// Where the ASTC decoder reports its internal errors.
void ReportASTCDecoderError(const char* file, int32_t line);

// An ASTC image of footprint blockSide x blockSide (16-byte blocks, row by row) to RGBA32 rows of
// dstWidth x 4 bytes: min(dstWidth, width) columns of min(dstHeight, height) rows are written. Blocks
// past srcSize read as zero. Decodes with the linear LDR profile, so sRGB-tagged data is not converted.
bool DecodeASTCImage(uint8_t* dst, const uint8_t* src, size_t srcSize, int32_t width, int32_t height,
                     int32_t blockSide, int32_t dstWidth, int32_t dstHeight);
