#include "text/outline_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace vellum {
namespace {

struct LibraryDeleter {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDeleter {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using LibraryPtr = std::unique_ptr<FT_LibraryRec_, LibraryDeleter>;
using FacePtr = std::unique_ptr<FT_FaceRec_, FaceDeleter>;

std::string FreeTypeError(FT_Error error) {
  const char* text = FT_Error_String(error);
  return text ? std::string(text) : "FreeType error " + std::to_string(error);
}

// The face's file is read, not mapped: FreeType maps a font file whole
// when it opens it by name, and every page a glyph lookup touches (with the
// kernel's read-around, most of a large CJK face over a game) then stays
// resident. Reading copies only the few bytes each glyph needs.
struct FileStream {
  FT_StreamRec rec{};

  bool Open(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    if (std::fseek(file, 0, SEEK_END) != 0) {
      std::fclose(file);
      return false;
    }
    const long size = std::ftell(file);
    if (size <= 0) {
      std::fclose(file);
      return false;
    }
    rec.size = static_cast<unsigned long>(size);
    rec.descriptor.pointer = file;
    rec.read = &Read;
    rec.close = &Close;
    return true;
  }

  // A count of 0 is a seek: 0 for success.
  static unsigned long Read(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                            unsigned long count) {
    auto* file = static_cast<std::FILE*>(stream->descriptor.pointer);
    if (!file || offset > stream->size) return count == 0 ? 1 : 0;
    if (std::fseek(file, long(offset), SEEK_SET) != 0) return count == 0 ? 1 : 0;
    return count == 0 ? 0 : std::fread(buffer, 1, count, file);
  }

  static void Close(FT_Stream stream) {
    if (auto* file = static_cast<std::FILE*>(stream->descriptor.pointer)) std::fclose(file);
    stream->descriptor.pointer = nullptr;
  }
};

// One face at one size at a time; switching sizes is cheap next to
// rasterising, and glyphs of one size come in runs.
struct SizedFace {
  // The stream outlives the face that reads it (members go in reverse).
  std::unique_ptr<FileStream> stream;
  FacePtr face;
  int pixels = 0;

  bool SetPixels(int ppem) {
    if (ppem == pixels) return true;
    if (FT_Set_Pixel_Sizes(face.get(), 0, FT_UInt(ppem)) != 0) return false;
    pixels = ppem;
    return true;
  }
};

bool OpenFace(FT_Library library, const FontFile& file, SizedFace& out, std::string* error) {
  auto stream = std::make_unique<FileStream>();
  if (!stream->Open(file.path)) {
    if (error) *error = "cannot open the font file " + file.path;
    return false;
  }
  FT_Open_Args args{};
  args.flags = FT_OPEN_STREAM;
  args.stream = &stream->rec;
  FT_Face face = nullptr;
  // The face closes the stream's file when it goes, and also when opening
  // fails.
  FT_Error e = FT_Open_Face(library, &args, file.index, &face);
  if (e != 0) {
    if (error) *error = "cannot open the font file " + file.path + ": " + FreeTypeError(e);
    return false;
  }
  out.stream = std::move(stream);
  out.face.reset(face);
  if (!FT_IS_SCALABLE(face) || FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
    if (error) *error = "the font file " + file.path + " has no scalable Unicode face";
    out.face.reset();
    return false;
  }
  return true;
}

}  // namespace

int PointsToPixels(int points) {
  // The em height of a font asked for in points on a 96 dpi screen. A size
  // no screen font has (a hand-edited setting) gives no glyphs at all
  // rather than a bitmap of gigabytes.
  const int64_t scaled = int64_t(points) * 96;
  const int64_t pixels = scaled >= 0 ? (scaled + 36) / 72 : -((-scaled + 36) / 72);
  return pixels > kMaxFontPixels ? 0 : int(pixels);
}

struct FreeTypeRasteriser::Impl {
  LibraryPtr library;
  SizedFace regular;
  SizedFace bold;  // empty when the family has no bold face

  SizedFace& FaceFor(bool wantBold) { return wantBold && bold.face ? bold : regular; }
};

FreeTypeRasteriser::FreeTypeRasteriser(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
FreeTypeRasteriser::~FreeTypeRasteriser() {
  // Faces go before the library that made them.
  impl_->bold.face.reset();
  impl_->regular.face.reset();
}

std::unique_ptr<FreeTypeRasteriser> FreeTypeRasteriser::Open(const FontFile& regular,
                                                             const FontFile* bold,
                                                             std::string* error) {
  auto impl = std::make_unique<Impl>();
  FT_Library library = nullptr;
  FT_Error e = FT_Init_FreeType(&library);
  if (e != 0) {
    if (error) *error = "cannot start FreeType: " + FreeTypeError(e);
    return nullptr;
  }
  impl->library.reset(library);
  if (!OpenFace(library, regular, impl->regular, error)) return nullptr;
  if (bold && !OpenFace(library, *bold, impl->bold, error)) return nullptr;
  return std::unique_ptr<FreeTypeRasteriser>(new FreeTypeRasteriser(std::move(impl)));
}

bool FreeTypeRasteriser::HasRealBold() const { return impl_->bold.face != nullptr; }

int FreeTypeRasteriser::Ascent(int points, bool bold) {
  SizedFace& sized = impl_->FaceFor(bold);
  FT_Face face = sized.face.get();
  int ppem = PointsToPixels(points);
  if (ppem <= 0) return 0;
  // The system's text metrics take the ascent from the face's Windows
  // ascender, scaled to the em and rounded; faces without one use the
  // horizontal header's.
  long units = face->ascender;
  if (auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
      os2 && os2->version != 0xFFFF && os2->usWinAscent != 0) {
    units = os2->usWinAscent;
  }
  long upem = face->units_per_EM > 0 ? face->units_per_EM : 1;
  return int((units * ppem + upem / 2) / upem);
}

int FreeTypeRasteriser::Descent(int points, bool bold) {
  SizedFace& sized = impl_->FaceFor(bold);
  FT_Face face = sized.face.get();
  int ppem = PointsToPixels(points);
  if (ppem <= 0) return 0;
  // As the ascent: the Windows descender when the face has one.
  long units = face->descender < 0 ? -face->descender : face->descender;
  if (auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
      os2 && os2->version != 0xFFFF && os2->usWinDescent != 0) {
    units = os2->usWinDescent;
  }
  long upem = face->units_per_EM > 0 ? face->units_per_EM : 1;
  return int((units * ppem + upem / 2) / upem);
}

bool FreeTypeRasteriser::Rasterise(char32_t codePoint, int points, bool bold, bool antiAliased,
                                   GreyGlyph& out) {
  out = GreyGlyph{};
  SizedFace& sized = impl_->FaceFor(bold);
  FT_Face face = sized.face.get();
  int ppem = PointsToPixels(points);
  if (ppem <= 0 || !sized.SetPixels(ppem)) return false;

  FT_UInt index = FT_Get_Char_Index(face, FT_ULong(codePoint));
  FT_Int32 flags = FT_LOAD_NO_BITMAP | (antiAliased ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO);
  if (FT_Load_Glyph(face, index, flags) != 0) return false;
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  FT_Pos advance = slot->advance.x;
  if (bold && !impl_->bold.face) {
    // Synthetic bold as the system's font mapper makes it: strokes widened
    // sideways (a pixel at text sizes, an em/24 at larger ones), the height
    // kept, so a bold glyph still fits the cell its regular form fits. The
    // pen moves on by the widening too.
    const FT_Pos strength = std::max<FT_Pos>(64, FT_Pos(ppem) * 64 / 24);
    FT_Outline_EmboldenXY(&slot->outline, strength, 0);
    advance += strength;
  }
  if (FT_Render_Glyph(slot, antiAliased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0)
    return false;

  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
    return false;
  out.width = int(bitmap.width);
  out.height = int(bitmap.rows);
  out.originX = slot->bitmap_left;
  out.originY = slot->bitmap_top;
  out.advance = int((advance + 32) >> 6);
  out.samples.assign(size_t(out.width) * out.height, 0);
  const int pitch = bitmap.pitch;
  const int maxLevel = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
  for (int j = 0; j < out.height; ++j) {
    // A negative pitch means the rows are stored bottom first.
    const uint8_t* row = pitch >= 0 ? bitmap.buffer + size_t(j) * pitch
                                    : bitmap.buffer + size_t(out.height - 1 - j) * size_t(-pitch);
    uint8_t* dst = out.samples.data() + size_t(j) * out.width;
    for (int k = 0; k < out.width; ++k) {
      if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        dst[k] = (row[k >> 3] & (0x80 >> (k & 7))) ? 64 : 0;
      } else {
        // Coverage in 65 levels, as the system's grey outline bitmaps give it.
        dst[k] = uint8_t((row[k] * 64 + maxLevel / 2) / maxLevel);
      }
    }
  }
  return true;
}

bool FreeTypeRasteriser::HasGlyph(char32_t codePoint) {
  return FT_Get_Char_Index(impl_->regular.face.get(), FT_ULong(codePoint)) != 0;
}

int FreeTypeRasteriser::Kerning(char32_t left, char32_t right, int points, bool bold) {
  SizedFace& sized = impl_->FaceFor(bold);
  FT_Face face = sized.face.get();
  const int ppem = PointsToPixels(points);
  if (ppem <= 0 || !FT_HAS_KERNING(face) || !sized.SetPixels(ppem)) return 0;
  FT_Vector delta{};
  if (FT_Get_Kerning(face, FT_Get_Char_Index(face, FT_ULong(left)),
                     FT_Get_Char_Index(face, FT_ULong(right)), FT_KERNING_DEFAULT, &delta) != 0)
    return 0;
  return int((delta.x + 32) >> 6);
}

}  // namespace vellum
