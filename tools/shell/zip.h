// Reading files out of a ZIP archive, as a .xojo_plugin package is one:
// stored and deflated entries, each checked against its CRC-32. No ZIP64, no
// encryption, no multi-disk archives (a package has none of them).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/shell/crc32.h"

namespace zip {

struct Entry {
  std::string name;     // as stored, '/' between folders; folders end with '/'
  uint16_t method = 0;  // 0 stored, 8 deflated
  uint32_t crc = 0;
  uint64_t compressed_size = 0;
  uint64_t size = 0;
  uint64_t local_header = 0;  // offset of the entry's local header
};

// The entries of the archive's central directory, in their stored order, or
// nullopt and the reason in *error.
std::optional<std::vector<Entry>> List(std::span<const uint8_t> archive, std::string* error);

// The bytes of one entry of List(archive), or nullopt and the reason in *error.
std::optional<std::vector<uint8_t>> Extract(std::span<const uint8_t> archive, const Entry& entry,
                                            std::string* error);

// The data of a raw deflate stream (no zlib or gzip header), or nullopt and
// the reason in *error. Stops after the final block; `limit` bounds the output.
std::optional<std::vector<uint8_t>> Inflate(std::span<const uint8_t> stream, size_t limit,
                                            std::string* error);

}  // namespace zip
