/*
 * Turns one picture into a complete JPEG stream in memory, driving libjpeg row by row through a
 * single reordered scanline buffer.
 */
#include "jpeg_writer.h"

#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace demo {

vellum::Bytes EncodeJpeg(const vellum::Picture& picture, int quality) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);  // a failure here is a bug: the library exits
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // With a null buffer and zero size, libjpeg allocates the output itself and enlarges it as
  // needed, so the memory belongs to this function afterwards.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(picture.Width());
  cinfo.image_height = JDIMENSION(picture.Height());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  // Pictures keep blue, green, red; JPEG wants red first.
  std::vector<uint8_t> row(size_t(picture.Width()) * 3);
  // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
  while (cinfo.next_scanline < cinfo.image_height) {
    const uint8_t* src = picture.Row(int(cinfo.next_scanline));
    for (int x = 0; x < picture.Width(); ++x) {
      row[size_t(x) * 3] = src[x * 3 + 2];
      row[size_t(x) * 3 + 1] = src[x * 3 + 1];
      row[size_t(x) * 3 + 2] = src[x * 3];
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // The pointer and size are final once jpeg_finish_compress has run. The bytes are copied out
  // before the malloc'd buffer is freed.
  vellum::Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

}  // namespace demo
