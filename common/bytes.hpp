// Little-endian fields of stored records: every file format and record the project reads or
// writes byte by byte (resource and design files, Intergraph headers, the TIFF wrapper of a Group 4
// stream, preference records, DOS EPS headers) goes through these, never through a memcpy of a
// struct, so the bytes are the same on every machine.
#pragma once

#include <cstdint>
#include <cstring>

namespace pixmend::le {

inline std::uint16_t get16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline std::uint64_t get64(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(get32(p)) | static_cast<std::uint64_t>(get32(p + 4)) << 32;
}

// An IEEE double stored little-endian.
inline double getDouble(const std::uint8_t* p) {
  const std::uint64_t bits = get64(p);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

inline void put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline void put64(std::uint8_t* p, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline void putDouble(std::uint8_t* p, double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  put64(p, bits);
}

}  // namespace pixmend::le
