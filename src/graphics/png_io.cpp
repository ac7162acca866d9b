/*
 * Converts between Picture rows and PNG streams held in memory, through libpng. Small callbacks
 * take the place of files: writing appends to a Bytes, reading moves a cursor over a span. libpng
 * reports an error by jumping back to the setjmp point, where each codec frees its structs and
 * returns failure. The path functions wrap the codecs with file access.
 */
#include "graphics/png_io.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "common/file_io.h"

namespace vellum {
namespace {

void AppendToBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp) {}

struct MemoryInput {
  ByteSpan data;
  size_t pos = 0;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* in = static_cast<MemoryInput*>(png_get_io_ptr(png));
  // pos never passes the size, so the subtraction cannot wrap. png_error does not return, so the
  // copy is reached only when enough bytes remain.
  if (length > in->data.size() - in->pos) png_error(png, "truncated PNG");
  std::memcpy(out, in->data.data() + in->pos, length);
  in->pos += length;
}

}  // namespace

Bytes EncodePng(const Picture& picture) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // An error in a later libpng call lands here; WritePng takes the empty result as failure.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, AppendToBytes, NoFlush);
  png_set_IHDR(png, info, picture.Width(), picture.Height(), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_set_bgr(png);  // the picture's rows are blue, green, red
  for (int y = 0; y < picture.Height(); ++y)
    png_write_row(png, const_cast<png_bytep>(picture.Row(y)));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

bool WritePng(const std::filesystem::path& path, const Picture& picture, std::string* error) {
  Bytes data = EncodePng(picture);
  if (data.empty()) {
    if (error) *error = path.string() + ": cannot encode PNG";
    return false;
  }
  return WriteFileAtomic(path, data, error);
}

bool DecodePng(ByteSpan data, Picture& picture, std::string* error) {
  // The size is tested first because png_sig_cmp looks at eight bytes.
  if (data.size() < 8 || png_sig_cmp(data.data(), 0, 8) != 0) {
    if (error) *error = "not a PNG file";
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  MemoryInput input{data, 0};
  Picture result;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    if (error) *error = "damaged PNG file";
    return false;
  }
  png_set_read_fn(png, &input, ReadFromMemory);
  png_read_info(png, info);
  png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  // Checked before the picture and row table are allocated; a side of exactly 16384 still passes.
  if (w > 16384 || h > 16384) png_error(png, "picture too large");
  int colourType = png_get_color_type(png, info);
  int depth = png_get_bit_depth(png, info);
  if (depth == 16) png_set_strip_16(png);
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
    if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
  }
  if (colourType & PNG_COLOR_MASK_ALPHA) png_set_strip_alpha(png);
  // Expanding a palette also turns its tRNS entries into an alpha channel, which has to go to keep
  // three bytes a pixel.
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_strip_alpha(png);
  png_set_bgr(png);
  png_set_interlace_handling(png);
  // Brings info up to date with the transforms, so the row size tested next is the converted one.
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != size_t(w) * 3) png_error(png, "unexpected row layout");
  result.Resize(int(w), int(h));
  std::vector<png_bytep> rows(h);
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = result.Row(int(y));
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  // Handed over only after the whole stream was read, so a damaged file leaves the caller's
  // picture untouched.
  picture = std::move(result);
  return true;
}

bool ReadPng(const std::filesystem::path& path, Picture& picture, std::string* error) {
  auto data = ReadWholeFile(path, error);
  if (!data) return false;
  std::string why;
  if (!DecodePng(*data, picture, &why)) {
    if (error) *error = path.string() + ": " + why;
    return false;
  }
  return true;
}

}  // namespace vellum
