// Whole-file reads and atomic replacement for the phone book's small data files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class DataFileRead { Ok, Missing, Failed };

// Reads at most `limit` bytes from the start of the file into `bytes`.
DataFileRead DataFileReadAll(const std::string& path, size_t limit, std::vector<uint8_t>& bytes,
                             std::string* why);
// Writes a temporary file beside `path` and renames it over `path`, so a crash never
// leaves half a file. `ownerOnly` creates it readable by the owner alone.
bool DataFileReplace(const std::string& path, const void* data, size_t size, bool ownerOnly,
                     std::string* why);
