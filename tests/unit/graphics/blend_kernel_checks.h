// Byte-for-byte checks of a set of blend row kernels, shared by the unit
// tests and by the small program that runs the arm64 kernels under an
// emulator (which has no GoogleTest). Each check returns an empty string
// when every byte is right, or a description of the first wrong one.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "graphics/blend_rows.h"

namespace vellum::blend_checks {

// Levels outside 0..256 are taken as the nearest end.
inline unsigned Clamp(int level) { return unsigned(std::clamp(level, 0, 256)); }

enum class Op { kCrossFade, kMaskBlend, kScale, kAddScaled };
constexpr Op kOps[] = {Op::kCrossFade, Op::kMaskBlend, Op::kScale, Op::kAddScaled};

inline const char* OpName(Op op) {
  switch (op) {
    case Op::kCrossFade:
      return "crossFade";
    case Op::kMaskBlend:
      return "maskBlend";
    case Op::kScale:
      return "scale";
    case Op::kAddScaled:
      return "addScaled";
  }
  return "?";
}

// Runs one kernel of the set: x, y are the first and second rows (for the
// masked blend destination and colour), `mask` its mask row.
inline void Run(const BlendKernels& k, Op op, const uint8_t* x, const uint8_t* y,
                const uint8_t* mask, int groups, int level, uint8_t* out) {
  switch (op) {
    case Op::kCrossFade:
      k.crossFade(x, y, groups, level, out);
      break;
    case Op::kMaskBlend:
      k.maskBlend(x, y, groups, mask, out);
      break;
    case Op::kScale:
      k.scale(x, groups, level, out);
      break;
    case Op::kAddScaled:
      k.addScaled(x, y, groups, level, out);
      break;
  }
}

inline std::string Mismatch(const BlendKernels& k, Op op, const std::string& where, size_t at,
                            int got, int expected) {
  return std::string(k.name) + " " + OpName(op) + " " + where + ": byte " + std::to_string(at) +
         " is " + std::to_string(got) + ", expected " + std::to_string(expected);
}

// Every input a byte can meet, against the rules (per byte, rounded down):
// one row holding every pair (x, y) (x the low byte of the index, y the
// high), at every level 0..256 and a few beyond; for the masked blend, that
// row at every mask byte. This also proves
// whatever identity a vector set computes by (one multiply instead of two,
// biased signed bytes, wrapping 16-bit sums) against the plain rule.
inline std::string CheckEveryInput(const BlendKernels& k) {
  constexpr int kBytes = 65536, kGroups = kBytes / 8;
  std::vector<uint8_t> x(kBytes), y(kBytes), mask(kBytes), out(kBytes);
  for (int i = 0; i < kBytes; ++i) x[i] = uint8_t(i), y[i] = uint8_t(i >> 8);
  std::vector<int> levels = {INT_MIN, -1, 257, INT_MAX};
  for (int w = 0; w <= 256; ++w) levels.push_back(w);
  for (Op op : kOps) {
    const int runs = op == Op::kMaskBlend ? 256 : int(levels.size());
    for (int r = 0; r < runs; ++r) {
      const int level = op == Op::kMaskBlend ? 0 : levels[r];
      if (op == Op::kMaskBlend) std::fill(mask.begin(), mask.end(), uint8_t(r));
      Run(k, op, x.data(), y.data(), mask.data(), kGroups, level, out.data());
      // Plain arithmetic on raw bytes: this runs 70 million times a set,
      // in unoptimised builds too.
      const unsigned w = Clamp(level), m = unsigned(r);
      const uint8_t* got = out.data();
      for (unsigned i = 0; i < unsigned(kBytes); ++i) {
        const unsigned a = i & 255, b = i >> 8;
        unsigned expected = 0;
        switch (op) {
          case Op::kCrossFade:
            expected = (a * w + b * (256 - w)) / 256;
            break;
          case Op::kMaskBlend:
            expected = (a * (255 - m) + b * m) / 256;
            break;
          case Op::kScale:
            expected = a * w / 256;
            break;
          case Op::kAddScaled:
            expected = a * w / 256 + b > 255 ? 255 : a * w / 256 + b;
            break;
        }
        if (got[i] != expected) {
          const std::string where = op == Op::kMaskBlend ? "mask byte " + std::to_string(r)
                                                         : "level " + std::to_string(level);
          return Mismatch(k, op, where, i, got[i], int(expected));
        }
      }
    }
  }
  return "";
}

// Random rows of 0 to 33 groups and a few long ones (2400 bytes is a
// screen row), at levels across 0..256 and beyond: the set must give the
// reference's bytes written to a row of its own and written over each of
// its inputs, and must leave the bytes after the last group alone.
// Separate inputs are exactly as long as the groups, so a read past a row's
// end shows under AddressSanitizer.
inline std::string CheckRowsAgainstReference(const BlendKernels& k, const BlendKernels& reference) {
  std::vector<int> groupCounts;
  for (int g = 0; g <= 33; ++g) groupCounts.push_back(g);
  for (int g : {64, 75, 100, 301, 1023}) groupCounts.push_back(g);
  constexpr size_t kSlack = 13;  // bytes after the row that must stay as they were
  std::mt19937 rng(42);
  auto randomRow = [&](size_t n) {
    std::vector<uint8_t> row(n);
    for (auto& b : row) b = uint8_t(rng());
    // The ends of the byte range in a few places.
    for (size_t i = 0; i < n; i += 7) row[i] = 255;
    for (size_t i = 3; i < n; i += 11) row[i] = 0;
    return row;
  };
  for (int groups : groupCounts) {
    const size_t n = size_t(groups) * 8;
    const int levels[] = {INT_MIN, -7, 0, 1, 127, 128, 129, 255, 256, 257, int(rng() % 257)};
    for (Op op : kOps) {
      for (int level : levels) {
        if (op == Op::kMaskBlend && level != levels[0]) continue;  // the mask row is its level
        const std::vector<uint8_t> inputs[3] = {randomRow(n), randomRow(n), randomRow(n)};
        const std::vector<uint8_t> slack = randomRow(kSlack);
        // 0: into a row of its own; 1, 2, 3: over the first input, the
        // second, the mask (only the inputs the operation reads).
        const int aliases = op == Op::kMaskBlend ? 4 : op == Op::kScale ? 2 : 3;
        for (int alias = 0; alias < aliases; ++alias) {
          std::vector<uint8_t> rows[3] = {inputs[0], inputs[1], inputs[2]};
          std::vector<uint8_t> own(n);
          std::vector<uint8_t>& out = alias == 0 ? own : rows[alias - 1];
          out.insert(out.end(), slack.begin(), slack.end());
          std::vector<uint8_t> expected(n);
          Run(reference, op, inputs[0].data(), inputs[1].data(), inputs[2].data(), groups, level,
              expected.data());
          expected.insert(expected.end(), slack.begin(), slack.end());
          Run(k, op, rows[0].data(), rows[1].data(), rows[2].data(), groups, level, out.data());
          const auto wrong = std::mismatch(out.begin(), out.end(), expected.begin());
          if (wrong.first != out.end()) {
            const char* into[] = {"into its own row", "over the first row", "over the second row",
                                  "over the mask"};
            const std::string levelText =
                op == Op::kMaskBlend ? "" : ", level " + std::to_string(level);
            return Mismatch(k, op,
                            std::to_string(groups) + " groups" + levelText + ", " + into[alias],
                            size_t(wrong.first - out.begin()), *wrong.first, *wrong.second);
          }
        }
      }
    }
  }
  return "";
}

}  // namespace vellum::blend_checks
