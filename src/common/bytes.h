// Little-endian reads over untrusted bytes. Every read checks its bounds
// first; a reader that ran past the end stays failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vellum {

using Bytes = std::vector<uint8_t>;
using ByteSpan = std::span<const uint8_t>;

// The text in a fixed-size field: up to its first zero or the field's end.
inline std::string_view FieldText(const uint8_t* field, size_t size) {
  const char* p = reinterpret_cast<const char*>(field);
  return std::string_view(p, strnlen(p, size));
}

inline uint16_t LoadLE16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t LoadLE32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void StoreLE16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void StoreLE32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}
inline void AppendLE16(Bytes& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
inline void AppendLE32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

class ByteReader {
 public:
  explicit ByteReader(ByteSpan data) : data_(data) {}

  bool Ok() const { return ok_; }
  size_t Pos() const { return pos_; }
  size_t Size() const { return data_.size(); }
  size_t Remaining() const { return ok_ ? data_.size() - pos_ : 0; }
  bool Has(size_t n) const { return ok_ && n <= data_.size() - pos_; }

  void Seek(size_t pos) {
    if (pos > data_.size()) ok_ = false;
    else pos_ = pos;
  }
  void Skip(size_t n) {
    if (!Has(n)) ok_ = false;
    else pos_ += n;
  }
  uint8_t U8() {
    if (!Has(1)) return Fail<uint8_t>();
    return data_[pos_++];
  }
  uint16_t U16() {
    if (!Has(2)) return Fail<uint16_t>();
    uint16_t v = LoadLE16(&data_[pos_]);
    pos_ += 2;
    return v;
  }
  uint32_t U32() {
    if (!Has(4)) return Fail<uint32_t>();
    uint32_t v = LoadLE32(&data_[pos_]);
    pos_ += 4;
    return v;
  }
  int32_t I32() { return int32_t(U32()); }
  // A view of the next n bytes; empty (and the reader failed) when short.
  ByteSpan Take(size_t n) {
    if (!Has(n)) return Fail<ByteSpan>();
    ByteSpan s = data_.subspan(pos_, n);
    pos_ += n;
    return s;
  }

 private:
  template <typename T>
  T Fail() {
    ok_ = false;
    return T{};
  }
  ByteSpan data_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// The bytes of a field up to its first NUL (or the whole field).
inline std::string CString(ByteSpan field) {
  size_t n = 0;
  while (n < field.size() && field[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(field.data()), n);
}

}  // namespace vellum
