#pragma once
// The save game's own LZ packer. A packed buffer is a sequence of little-endian 32-bit words:
// either the stored form (-n, then the n raw bytes) or the packed form (n, then a bit stream
// of literals and back-references into the last 510 bytes).

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Packs n bytes of in into out, which must hold n + 4 bytes; returns the packed length
// (at most n + 4). Throws CException for a negative n.
int32_t PackData(const uint8_t* in, uint8_t* out, int32_t n);

// The raw length a packed buffer announces in its first word. Throws CException when the
// buffer is shorter than one word or the word cannot be a length (INT_MIN).
int32_t PackedRawLength(const uint8_t* packed, size_t size);

// Unpacks into out, which holds capacity bytes, and returns the number of bytes produced
// (the announced raw length). Every read of the packed data, every write and every
// back-reference is checked: damaged data throws CException and never touches memory
// outside the two buffers.
int32_t UnpackData(const uint8_t* packed, size_t size, uint8_t* out, size_t capacity);

// The same over vectors. PackBuffer throws CException for inputs above 2^31 - 1 bytes;
// UnpackBuffer refuses an announced raw length above rawLimit before it allocates.
std::vector<uint8_t> PackBuffer(std::span<const uint8_t> raw);
std::vector<uint8_t> UnpackBuffer(std::span<const uint8_t> packed, size_t rawLimit);
