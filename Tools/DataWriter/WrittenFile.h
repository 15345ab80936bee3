#pragma once

#include <cstddef>
#include <string>

// Whether the file at the path holds exactly these bytes, read back from the disk: a short write, a longer
// file or changed bytes answer false.
bool ReadsBackAsWritten(const std::string& path, const void* data, size_t size);

// Writes the bytes beside the path, reads them back and only then moves them into place, so that a
// failed write leaves no file of its own (what was at the path before stays). False with the reason.
bool WriteFileAndReadBack(const std::string& path, const void* data, size_t size, std::string& error);
