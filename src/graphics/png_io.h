// PNG files of 24-bit pictures, for screenshots and the authoring tools.
#pragma once

#include <filesystem>
#include <string>

#include "common/bytes.h"
#include "graphics/picture.h"

namespace vellum {

// Encodes to PNG bytes (RGB, 8 bits per channel). Deterministic.
Bytes EncodePng(const Picture& picture);
// Written atomically.
bool WritePng(const std::filesystem::path& path, const Picture& picture, std::string* error = nullptr);
// Any PNG libpng reads; alpha is dropped, grey and palettes expand to RGB.
bool ReadPng(const std::filesystem::path& path, Picture& picture, std::string* error = nullptr);
bool DecodePng(ByteSpan data, Picture& picture, std::string* error = nullptr);

}  // namespace vellum
