#include "graphics/effect_script.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "common/text_encoding.h"

namespace vellum {

namespace {

// Field lists stop looking at these positions (the table holds 200 steps,
// an N line at most 99 frames).
constexpr size_t kMaxFieldIndex = 200;
constexpr size_t kMaxNegativeFields = 100;

// The comma-separated fields of one line; `Field` past the last is "".
class Fields {
 public:
  explicit Fields(std::string_view line) {
    size_t start = 0;
    // Nothing reads beyond field kMaxFieldIndex, so a very long line of
    // commas costs no more than a short one.
    while (fields_.size() <= kMaxFieldIndex) {
      const size_t comma = line.find(',', start);
      if (comma == std::string_view::npos) {
        fields_.push_back(line.substr(start));
        break;
      }
      fields_.push_back(line.substr(start, comma - start));
      start = comma + 1;
    }
  }
  std::string_view operator[](size_t i) const { return i < fields_.size() ? fields_[i] : ""; }

 private:
  std::vector<std::string_view> fields_;
};

// A whole field as a decimal number: blanks around it, an optional sign,
// at least one digit and nothing else. Values stop at ±999,999,999 so that
// nothing computed from them can overflow.
std::optional<int> DecimalField(std::string_view f) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!f.empty() && blank(f.front())) f.remove_prefix(1);
  while (!f.empty() && blank(f.back())) f.remove_suffix(1);
  bool negative = false;
  if (!f.empty() && (f.front() == '+' || f.front() == '-')) {
    negative = f.front() == '-';
    f.remove_prefix(1);
  }
  if (f.empty()) return std::nullopt;
  int64_t value = 0;
  for (char c : f) {
    if (c < '0' || c > '9') return std::nullopt;
    value = std::min<int64_t>(value * 10 + (c - '0'), 999'999'999);
  }
  return int(negative ? -value : value);
}

// Walks the NUL-ended lines of a script.
class LineReader {
 public:
  explicit LineReader(ByteSpan script) : script_(script) {}
  bool Next(std::string_view& line) {
    if (pos_ >= script_.size()) return false;
    const uint8_t* begin = script_.data() + pos_;
    const size_t rest = script_.size() - pos_;
    const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(begin, 0, rest));
    const size_t length = nul ? size_t(nul - begin) : rest;
    line = std::string_view(reinterpret_cast<const char*>(begin), length);
    pos_ += length + 1;
    ++number_;
    return true;
  }
  int Number() const { return number_; }

 private:
  ByteSpan script_;
  size_t pos_ = 0;
  int number_ = 0;
};

class SectionReader {
 public:
  SectionReader(std::vector<EffectStep>& steps, EffectFault* fault)
      : steps_(steps), fault_(fault) {}

  // One line of the section, upper-cased; false when a field is malformed.
  bool ReadLine(std::string_view line, std::string_view original, int number) {
    line_ = original;
    number_ = number;
    const Fields fields(line);
    switch (line[0]) {
      case 'F':
        return ReadFrames(fields);
      case 'N':
        return ReadNegatives(fields);
      case 'S':
        return ReadOffsets(fields);
      default:
        return true;  // other lines add nothing
    }
  }

 private:
  bool ReadFrames(const Fields& fields) {
    for (size_t k = 0; k < kMaxFieldIndex; k += 2) {
      const std::string_view frame = fields[k];
      if (frame.empty() || frame[0] != 'F') break;
      EffectStep step;
      if (frame.size() == 1) {
        step.kind = EffectStep::kShowComposed;
      } else if (frame.size() == 4 || frame.size() == 5) {
        // Colour digits red first, unlike the solid-colour pictures; any
        // other character counts as 0 there.
        const int red = std::max(EffectLevelDigit(frame[1]), 0);
        const int green = std::max(EffectLevelDigit(frame[2]), 0);
        const int blue = std::max(EffectLevelDigit(frame[3]), 0);
        step.colour = Colour(blue) << 16 | Colour(green) << 8 | Colour(red);
        step.kind = EffectStep::kFill;
        if (frame.size() == 5) {
          step.kind = EffectStep::kFlash;
          step.level = EffectLevelDigit(frame[4]);
          if (step.level < 0) return Fail(frame);
        }
      } else {
        // An F field of another length names no kind of step: it is dropped
        // with its duration.
        continue;
      }
      if (!Duration(fields[k + 1], step.duration)) return false;
      Add(step);
    }
    return true;
  }

  bool ReadNegatives(const Fields& fields) {
    for (size_t i = 1; i < kMaxNegativeFields; ++i) {
      if (fields[i].empty()) break;
      EffectStep step;
      step.kind = i % 2 == 1 ? EffectStep::kNegative : EffectStep::kShowComposed;
      if (!Duration(fields[i], step.duration)) return false;
      Add(step);
    }
    return true;
  }

  bool ReadOffsets(const Fields& fields) {
    for (size_t k = 2; k < kMaxFieldIndex; k += 2) {
      if (fields[k].empty()) break;
      EffectStep step;
      step.kind = EffectStep::kWindowOffset;
      if (!Duration(fields[1], step.duration)) return false;
      const std::optional<int> x = DecimalField(fields[k]);
      if (!x) return Fail(fields[k]);
      const std::optional<int> y = DecimalField(fields[k + 1]);
      if (!y) return Fail(fields[k + 1]);
      step.x = *x;
      step.y = *y;
      Add(step);
    }
    return true;
  }

  bool Duration(std::string_view field, int& out) {
    const std::optional<int> d = DecimalField(field);
    if (!d) return Fail(field);
    out = *d;
    return true;
  }

  // Steps past the table's capacity are cut; the rest of the section is
  // still read, so a malformed field anywhere keeps the effect from running.
  void Add(const EffectStep& step) {
    if (steps_.size() < kMaxEffectSteps) steps_.push_back(step);
  }

  bool Fail(std::string_view field) {
    if (fault_) {
      fault_->lineNumber = number_;
      fault_->line = std::string(line_);
      fault_->field = std::string(field);
    }
    return false;
  }

  std::vector<EffectStep>& steps_;
  EffectFault* fault_;
  std::string_view line_;
  int number_ = 0;
};

}  // namespace

int EffectLevelDigit(char c) {
  if (c >= '0' && c <= '9') return (c - '0') * 16;
  if (c >= 'a' && c <= 'f') return (c - 'a' + 10) * 16;
  if (c >= 'A' && c <= 'F') return (c - 'A' + 10) * 16;
  if (c == 'g' || c == 'G') return 255;
  return -1;
}

EffectRead ReadEffectSection(ByteSpan script, std::string_view name, std::vector<EffectStep>& steps,
                             EffectFault* fault) {
  steps.clear();
  const std::string label = ":" + Cp932UpperCase(name);
  LineReader reader(script);
  std::string_view line;
  bool found = false;
  while (!found && reader.Next(line)) found = Cp932UpperCase(line) == label;
  if (!found) return EffectRead::kNoSection;

  SectionReader section(steps, fault);
  while (reader.Next(line)) {
    if (line.empty()) continue;
    if (line[0] == ':') break;
    const std::string upper = Cp932UpperCase(line);
    if (!section.ReadLine(upper, line, reader.Number())) {
      steps.clear();
      return EffectRead::kMalformed;
    }
  }
  return EffectRead::kOk;
}

}  // namespace vellum
