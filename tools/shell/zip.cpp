#include "tools/shell/zip.h"

#include <array>
#include <cstring>

namespace zip {

namespace {

uint32_t Le(std::span<const uint8_t> b, size_t at, int width) {
  uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<size_t>(i)];
  return v;
}

bool Fail(std::string* error, const std::string& why) {
  if (error != nullptr) *error = why;
  return false;
}

// ------------------------------------------------------------------ inflate

constexpr int kMaxBits = 15;

// A canonical Huffman code: how many codes of each length, and the symbols
// in code order.
struct Huffman {
  std::array<uint16_t, kMaxBits + 1> count{};
  std::vector<uint16_t> symbol;
};

// Builds the code from the lengths of each symbol (0: unused). False for a
// set of lengths that no prefix code has (over-subscribed).
bool Build(Huffman* h, const uint8_t* lengths, int n) {
  h->count.fill(0);
  for (int s = 0; s < n; ++s) ++h->count[lengths[s]];
  h->count[0] = 0;
  int left = 1;
  for (int len = 1; len <= kMaxBits; ++len) {
    left = left * 2 - h->count[len];
    if (left < 0) return false;
  }
  std::array<uint16_t, kMaxBits + 2> offset{};
  for (int len = 1; len <= kMaxBits; ++len) offset[len + 1] = offset[len] + h->count[len];
  h->symbol.assign(static_cast<size_t>(n), 0);
  for (int s = 0; s < n; ++s) {
    if (lengths[s] != 0) h->symbol[offset[lengths[s]]++] = static_cast<uint16_t>(s);
  }
  return true;
}

class Inflater {
 public:
  Inflater(std::span<const uint8_t> in, size_t limit) : in_(in), limit_(limit) {}

  bool Run(std::string* error) {
    bool last = false;
    while (!last) {
      int header = 0;
      if (!Bits(3, &header)) return Fail(error, "deflate data ends inside a block header");
      last = (header & 1) != 0;
      const int type = header >> 1;
      bool ok = false;
      if (type == 0) {
        ok = Stored(error);
      } else if (type == 1) {
        ok = Fixed(error);
      } else if (type == 2) {
        ok = Dynamic(error);
      } else {
        return Fail(error, "deflate block of the reserved type 3");
      }
      if (!ok) return false;
    }
    return true;
  }

  std::vector<uint8_t>& out() { return out_; }

 private:
  bool Bits(int need, int* value) {
    while (bit_count_ < need) {
      if (pos_ >= in_.size()) return false;
      bit_buffer_ |= static_cast<uint32_t>(in_[pos_++]) << bit_count_;
      bit_count_ += 8;
    }
    *value = static_cast<int>(bit_buffer_ & ((1u << need) - 1));
    bit_buffer_ >>= need;
    bit_count_ -= need;
    return true;
  }

  // One symbol, reading its code bit by bit (codes are stored first bit first).
  bool Decode(const Huffman& h, int* symbol) {
    int code = 0, first = 0, index = 0;
    for (int len = 1; len <= kMaxBits; ++len) {
      int bit = 0;
      if (!Bits(1, &bit)) return false;
      code |= bit;
      const int count = h.count[len];
      if (code - first < count) {
        *symbol = h.symbol[static_cast<size_t>(index + code - first)];
        return true;
      }
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    return false;
  }

  bool Stored(std::string* error) {
    bit_buffer_ = 0;
    bit_count_ = 0;
    if (pos_ + 4 > in_.size()) return Fail(error, "deflate data ends inside a stored block");
    const uint32_t len = Le(in_, pos_, 2);
    const uint32_t nlen = Le(in_, pos_ + 2, 2);
    pos_ += 4;
    if ((len ^ 0xFFFFu) != nlen) return Fail(error, "stored block with a damaged length");
    if (pos_ + len > in_.size()) return Fail(error, "deflate data ends inside a stored block");
    if (out_.size() + len > limit_) return Fail(error, "inflated data larger than announced");
    out_.insert(out_.end(), in_.begin() + static_cast<std::ptrdiff_t>(pos_),
                in_.begin() + static_cast<std::ptrdiff_t>(pos_ + len));
    pos_ += len;
    return true;
  }

  bool Fixed(std::string* error) {
    static const auto codes = [] {
      std::pair<Huffman, Huffman> c;
      uint8_t lengths[288];
      for (int s = 0; s < 288; ++s) lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
      Build(&c.first, lengths, 288);
      uint8_t dist[30];
      std::memset(dist, 5, sizeof dist);
      Build(&c.second, dist, 30);
      return c;
    }();
    return Codes(codes.first, codes.second, error);
  }

  bool Dynamic(std::string* error) {
    static constexpr int kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                       11, 4,  12, 3, 13, 2, 14, 1, 15};
    int hlit = 0, hdist = 0, hclen = 0;
    if (!Bits(5, &hlit) || !Bits(5, &hdist) || !Bits(4, &hclen)) {
      return Fail(error, "deflate data ends inside a code table");
    }
    hlit += 257;
    hdist += 1;
    hclen += 4;
    if (hlit > 286 || hdist > 30) return Fail(error, "deflate code table too large");
    uint8_t lengths[286 + 30] = {};
    for (int i = 0; i < hclen; ++i) {
      int v = 0;
      if (!Bits(3, &v)) return Fail(error, "deflate data ends inside a code table");
      lengths[kOrder[i]] = static_cast<uint8_t>(v);
    }
    Huffman lencode;
    if (!Build(&lencode, lengths, 19)) return Fail(error, "damaged code-length code");
    std::memset(lengths, 0, sizeof lengths);
    int at = 0;
    while (at < hlit + hdist) {
      int sym = 0;
      if (!Decode(lencode, &sym)) return Fail(error, "damaged code lengths");
      if (sym < 16) {
        lengths[at++] = static_cast<uint8_t>(sym);
        continue;
      }
      int repeat = 0, value = 0, extra = 0;
      if (sym == 16) {
        if (at == 0) return Fail(error, "a repeat of no previous code length");
        value = lengths[at - 1];
        if (!Bits(2, &extra)) return Fail(error, "damaged code lengths");
        repeat = 3 + extra;
      } else if (sym == 17) {
        if (!Bits(3, &extra)) return Fail(error, "damaged code lengths");
        repeat = 3 + extra;
      } else {
        if (!Bits(7, &extra)) return Fail(error, "damaged code lengths");
        repeat = 11 + extra;
      }
      if (at + repeat > hlit + hdist) return Fail(error, "code lengths run past the table");
      while (repeat-- > 0) lengths[at++] = static_cast<uint8_t>(value);
    }
    if (lengths[256] == 0) return Fail(error, "a code table without an end-of-block code");
    Huffman lit, dist;
    if (!Build(&lit, lengths, hlit) || !Build(&dist, lengths + hlit, hdist)) {
      return Fail(error, "damaged literal or distance code");
    }
    return Codes(lit, dist, error);
  }

  bool Codes(const Huffman& lit, const Huffman& dist, std::string* error) {
    static constexpr uint16_t kLenBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                              15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                              67, 83, 99, 115, 131, 163, 195, 227, 258};
    static constexpr uint8_t kLenExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static constexpr uint16_t kDistBase[30] = {
        1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static constexpr uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                               6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    for (;;) {
      int sym = 0;
      if (!Decode(lit, &sym)) return Fail(error, "damaged deflate data");
      if (sym == 256) return true;
      if (sym < 256) {
        if (out_.size() >= limit_) return Fail(error, "inflated data larger than announced");
        out_.push_back(static_cast<uint8_t>(sym));
        continue;
      }
      sym -= 257;
      if (sym >= 29) return Fail(error, "damaged deflate data");
      int extra = 0;
      if (!Bits(kLenExtra[sym], &extra)) return Fail(error, "damaged deflate data");
      const size_t len = kLenBase[sym] + static_cast<size_t>(extra);
      int dsym = 0;
      if (!Decode(dist, &dsym) || dsym >= 30) return Fail(error, "damaged deflate data");
      if (!Bits(kDistExtra[dsym], &extra)) return Fail(error, "damaged deflate data");
      const size_t distance = kDistBase[dsym] + static_cast<size_t>(extra);
      if (distance > out_.size()) return Fail(error, "a back-reference before the data's start");
      if (out_.size() + len > limit_) return Fail(error, "inflated data larger than announced");
      // Byte by byte: the copy may overlap the bytes it produces.
      for (size_t i = 0; i < len; ++i) out_.push_back(out_[out_.size() - distance]);
    }
  }

  std::span<const uint8_t> in_;
  size_t limit_;
  size_t pos_ = 0;
  uint32_t bit_buffer_ = 0;
  int bit_count_ = 0;
  std::vector<uint8_t> out_;
};

}  // namespace

std::optional<std::vector<uint8_t>> Inflate(std::span<const uint8_t> stream, size_t limit,
                                            std::string* error) {
  Inflater inflater(stream, limit);
  if (!inflater.Run(error)) return std::nullopt;
  return std::move(inflater.out());
}

std::optional<std::vector<Entry>> List(std::span<const uint8_t> archive, std::string* error) {
  constexpr size_t kEndSize = 22;
  if (archive.size() < kEndSize) {
    Fail(error, "too short for a ZIP archive");
    return std::nullopt;
  }
  // The end record sits at the very end, after a comment of up to 64 KiB.
  size_t end = archive.size() - kEndSize;
  const size_t lowest = archive.size() > kEndSize + 0xFFFF ? archive.size() - kEndSize - 0xFFFF : 0;
  while (Le(archive, end, 4) != 0x06054b50u) {
    if (end == lowest) {
      Fail(error, "no end of central directory: not a ZIP archive");
      return std::nullopt;
    }
    --end;
  }
  const uint32_t count = Le(archive, end + 10, 2);
  const uint32_t dir_size = Le(archive, end + 12, 4);
  const uint32_t dir_at = Le(archive, end + 16, 4);
  if (static_cast<uint64_t>(dir_at) + dir_size > end) {
    Fail(error, "central directory outside the archive");
    return std::nullopt;
  }
  std::vector<Entry> entries;
  size_t at = dir_at;
  for (uint32_t i = 0; i < count; ++i) {
    if (at + 46 > end || Le(archive, at, 4) != 0x02014b50u) {
      Fail(error, "damaged central directory");
      return std::nullopt;
    }
    Entry e;
    const uint32_t flags = Le(archive, at + 8, 2);
    e.method = static_cast<uint16_t>(Le(archive, at + 10, 2));
    e.crc = Le(archive, at + 16, 4);
    e.compressed_size = Le(archive, at + 20, 4);
    e.size = Le(archive, at + 24, 4);
    const uint32_t name_len = Le(archive, at + 28, 2);
    const uint32_t extra_len = Le(archive, at + 30, 2);
    const uint32_t comment_len = Le(archive, at + 32, 2);
    e.local_header = Le(archive, at + 42, 4);
    if (at + 46 + name_len > end) {
      Fail(error, "damaged central directory");
      return std::nullopt;
    }
    e.name.assign(reinterpret_cast<const char*>(archive.data() + at + 46), name_len);
    if ((flags & 1) != 0) {
      Fail(error, "encrypted entry " + e.name);
      return std::nullopt;
    }
    if (e.compressed_size == 0xFFFFFFFFu || e.size == 0xFFFFFFFFu) {
      Fail(error, "ZIP64 entry " + e.name);
      return std::nullopt;
    }
    entries.push_back(std::move(e));
    at += 46 + name_len + extra_len + comment_len;
  }
  return entries;
}

std::optional<std::vector<uint8_t>> Extract(std::span<const uint8_t> archive, const Entry& entry,
                                            std::string* error) {
  const size_t at = entry.local_header;
  if (at + 30 > archive.size() || Le(archive, at, 4) != 0x04034b50u) {
    Fail(error, "damaged local header of " + entry.name);
    return std::nullopt;
  }
  const size_t data = at + 30 + Le(archive, at + 26, 2) + Le(archive, at + 28, 2);
  if (data + entry.compressed_size > archive.size()) {
    Fail(error, entry.name + " runs past the end of the archive");
    return std::nullopt;
  }
  const auto stored = archive.subspan(data, entry.compressed_size);
  std::optional<std::vector<uint8_t>> bytes;
  if (entry.method == 0) {
    bytes.emplace(stored.begin(), stored.end());
  } else if (entry.method == 8) {
    std::string why;
    bytes = Inflate(stored, entry.size, &why);
    if (!bytes) {
      Fail(error, entry.name + ": " + why);
      return std::nullopt;
    }
  } else {
    Fail(error, entry.name + " is compressed with method " + std::to_string(entry.method));
    return std::nullopt;
  }
  if (bytes->size() != entry.size) {
    Fail(error, entry.name + " holds " + std::to_string(bytes->size()) + " bytes, not " +
                    std::to_string(entry.size));
    return std::nullopt;
  }
  if (Crc32(bytes->data(), bytes->size()) != entry.crc) {
    Fail(error, entry.name + " fails its CRC-32 check");
    return std::nullopt;
  }
  return bytes;
}

}  // namespace zip
