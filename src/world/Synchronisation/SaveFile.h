#pragma once
// Whole-file reads and writes for the game's own files (save games, the options file), and
// where a save game lives.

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

// The longest save name, in UTF-8 bytes.
constexpr size_t SAVE_NAME_LIMIT = 128;

// A save name typed by the player or given by a script becomes a file name only when it
// passes: not empty, at most SAVE_NAME_LIMIT bytes of UTF-8, no '/' or '\', no "..", no
// leading dot, no control characters. Such a name cannot leave the save folder.
bool IsValidSaveName(const std::string& name);
// "<save folder><name>.cv2"; false for an invalid name or when the save folder cannot be had.
bool SaveGamePath(const std::string& name, std::string& path);
// Reads and unpacks the save game of a name into its raw image. False when the name is
// invalid, the file is missing or larger than any save can be, or its packed data is
// damaged or announces more than SAVE_RAW_LIMIT bytes.
bool ReadSaveImage(const std::string& name, std::vector<uint8_t>& raw);
