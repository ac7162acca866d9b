// Baseline JPEG/JFIF streams of pictures, for the demo's JPEG picture set.
#pragma once

#include "common/bytes.h"
#include "graphics/picture.h"

namespace demo {

// Deterministic: the same picture and quality give the same bytes.
vellum::Bytes EncodeJpeg(const vellum::Picture& picture, int quality = 90);

}  // namespace demo
