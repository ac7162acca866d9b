// Whole-file reads and atomic writes. Every file the program writes goes to
// a temporary file beside the target and is renamed into place, so a crash
// or a full disk never leaves a half-written file behind.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/bytes.h"

namespace vellum {

std::optional<Bytes> ReadWholeFile(const std::filesystem::path& path, std::string* error = nullptr);

bool WriteFileAtomic(const std::filesystem::path& path, ByteSpan data, std::string* error = nullptr);
inline bool WriteFileAtomic(const std::filesystem::path& path, std::string_view text,
                            std::string* error = nullptr) {
  return WriteFileAtomic(
      path, ByteSpan(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error);
}

}  // namespace vellum
