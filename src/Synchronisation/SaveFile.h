#pragma once
// Whole-file reads and writes for the game's own files (save games, the options file).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A save game's raw image may announce at most this many bytes; larger files are refused
// before anything is allocated.
constexpr size_t SAVE_RAW_LIMIT = 104857600;

// Writes the bytes to "<path>.tmp" and renames that over path only once every byte is
// written and the file is closed, so a failed write never destroys the previous file.
bool WriteFileReplacing(const std::string& path, std::span<const uint8_t> data);

// Reads a whole file. False when it cannot be opened or read, or holds more than maxSize
// bytes (out is then empty).
bool ReadFileBytes(const std::string& path, size_t maxSize, std::vector<uint8_t>& out);
