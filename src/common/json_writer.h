// A small JSON writer for the state dump: keys in the order written,
// numbers as integers, strings escaped; the output is byte-for-byte
// deterministic.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace vellum {

class JsonWriter {
 public:
  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }

  // Inside an object every value is preceded by Key().
  void Key(std::string_view key) {
    Separate();
    WriteString(key);
    out_ += ':';
    afterKey_ = true;
  }
  void Int(int64_t v) {
    Separate();
    out_ += std::to_string(v);
  }
  // A fraction with three decimals at most; whole numbers as integers.
  void Number(double v) {
    Separate();
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", v);
    std::string t = text;
    while (t.back() == '0') t.pop_back();
    if (t.back() == '.') t.pop_back();
    out_ += t == "-0" ? "0" : t;
  }
  void Bool(bool v) {
    Separate();
    out_ += v ? "true" : "false";
  }
  void String(std::string_view s) {
    Separate();
    WriteString(s);
  }
  void Null() {
    Separate();
    out_ += "null";
  }

  const std::string& Text() const { return out_; }

 private:
  void Open(char c) {
    Separate();
    out_ += c;
    first_ = true;
  }
  void Close(char c) {
    out_ += c;
    first_ = false;
  }
  void Separate() {
    if (afterKey_) {
      afterKey_ = false;
      return;
    }
    if (!first_ && !out_.empty()) out_ += ',';
    first_ = false;
  }
  void WriteString(std::string_view s) {
    out_ += '"';
    for (unsigned char c : s) {
      switch (c) {
        case '"': out_ += "\\\""; break;
        case '\\': out_ += "\\\\"; break;
        case '\n': out_ += "\\n"; break;
        case '\r': out_ += "\\r"; break;
        case '\t': out_ += "\\t"; break;
        default:
          if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out_ += buf;
          } else {
            out_ += char(c);
          }
      }
    }
    out_ += '"';
  }

  std::string out_;
  bool first_ = true;
  bool afterKey_ = false;
};

}  // namespace vellum
