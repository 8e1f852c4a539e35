// Whole-file reads and atomic replacement for the phone book's small data files. The
// book, the queue and the prefix codes go through the program's file layer, which retries
// and reports failures itself; icons are read quietly (they have messages of their own).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class DataFileRead { Ok, Missing, Failed };

// Reads at most `limit` bytes from the start of the file into `bytes`, without retries
// or reports.
DataFileRead DataFileReadAll(const std::string& path, size_t limit, std::vector<uint8_t>& bytes,
                             std::string* why);
// Through the file layer: a missing file is Missing (nothing reported); a failure has
// been reported and retried by the layer before Failed comes back.
DataFileRead DataFileLoad(const std::string& path, size_t limit, std::vector<uint8_t>& bytes,
                          std::string* why);
// Through the file layer: writes a temporary file beside `path` and renames it over
// `path`, so a crash never leaves half a file. `ownerOnly` creates it readable by the
// owner alone.
bool DataFileReplace(const std::string& path, const void* data, size_t size, bool ownerOnly,
                     std::string* why);
