// Plain references of the slicing rules, in wide arithmetic so that no sum of
// two 64-bit arguments can wrap. A size of 0 is unknown: a range there is
// trusted, unless its end lies past the largest 64-bit offset.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

namespace slicing_ref {

using Wide = __int128;

inline bool EndExists(int64_t offset, int64_t count) {
  return Wide{offset} + count <= Wide{INT64_MAX};
}

// True when byte `offset`, or the place just past the end, may be addressed.
inline bool AddressAccepted(int64_t size, int64_t offset) {
  if (offset < 0) return false;
  if (size != 0 && offset > size) return false;
  return true;
}

// Bytes a string read takes: every i in [offset, offset + numBytes) that lies
// in a known block.
inline int64_t StringRead(int64_t size, int64_t offset, int64_t numBytes) {
  if (offset < 0 || numBytes < 0) return 0;
  if (size == 0) return EndExists(offset, numBytes) ? numBytes : 0;
  if (offset > size) return 0;
  Wide end = std::min<Wide>(Wide{offset} + numBytes, size);
  return static_cast<int64_t>(end - offset);
}

inline int64_t StringWrite(int64_t size, int64_t offset, int64_t length) {
  if (offset < 0 || length <= 0) return 0;
  if (size == 0) return EndExists(offset, length) ? length : 0;
  if (offset >= size) return 0;
  Wide end = std::min<Wide>(Wide{offset} + length, size);
  return static_cast<int64_t>(end - offset);
}

inline bool CodeFits(int64_t size, int64_t offset) {
  if (offset < 0) return false;
  return size == 0 ? EndExists(offset, 4) : Wide{offset} + 4 <= size;
}

inline int64_t Mid(int64_t size, int64_t offset, int64_t length) {
  if (offset < 0 || length <= 0 || size == 0 || offset >= size) return 0;
  Wide end = std::min<Wide>(Wide{offset} + length, size);
  return static_cast<int64_t>(end - offset);
}

inline int64_t Edge(int64_t size, int64_t length) {
  if (length <= 0) return 0;
  return std::min(length, size);
}

// The code's text: MacRoman bytes padded at the front with spaces to four;
// only the first four count.
inline std::string CodeText(const std::string& value) {
  std::string t = value.substr(0, 4);
  return std::string(4 - t.size(), ' ') + t;
}

}  // namespace slicing_ref
