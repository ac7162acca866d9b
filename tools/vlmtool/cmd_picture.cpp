// Picture conversions: PNG to the game's packed format and back (a packed
// picture or a JPEG entry to PNG).
#include <string>
#include <vector>

#include "commands.h"
#include "common/file_io.h"
#include "graphics/picture_codec.h"
#include "graphics/picture_encoder.h"
#include "graphics/png_io.h"

namespace vlmtool {
namespace {

int PngToPicture(const std::vector<std::string>& args) {
  if (args.size() != 2) return Fail("usage: vlmtool png2pic IN.png OUT");
  const std::string& in = args[0];
  const std::string& out = args[1];
  vellum::Picture picture;
  std::string error;
  // ReadPng's own message is preferred; the general one with the file name fills in when error was
  // left empty.
  if (!vellum::ReadPng(in, picture, &error))
    return Fail(error.empty() ? in + ": cannot read PNG" : error);
  // 65535 is the largest value 16 bits can hold; a side of 65536 is refused. The test has to come
  // before encoding, since EncodePackedPicture is given no way to report an error.
  if (picture.Width() > 65535 || picture.Height() > 65535)
    return Fail(in + ": " + std::to_string(picture.Width()) + " x " +
                std::to_string(picture.Height()) +
                " is too large for a packed picture (65535 pixels a side at most)");
  vellum::Bytes packed = vellum::EncodePackedPicture(picture);
  if (!vellum::WriteFileAtomic(out, packed, &error))
    return Fail(error.empty() ? out + ": cannot write" : error);
  return 0;
}

int PictureToPng(const std::vector<std::string>& args) {
  if (args.size() != 2) return Fail("usage: vlmtool pic2png IN OUT.png");
  const std::string& in = args[0];
  const std::string& out = args[1];
  std::string error;
  auto data = vellum::ReadWholeFile(in, &error);
  if (!data) return Fail(error.empty() ? in + ": cannot read" : error);
  vellum::Picture picture;
  // The content decides the decoder, not the file name. Data that looks like a JPEG but fails to
  // decode is reported at once and not tried as a packed picture; everything else has to decode as
  // packed.
  if (vellum::LooksLikeJpeg(*data)) {
    if (!vellum::DecodeJpegPicture(*data, picture)) return Fail(in + ": not a readable JPEG");
  } else if (!vellum::DecodePackedPicture(*data, picture)) {
    return Fail(in + ": not a packed picture or JPEG, or damaged");
  }
  // Reached only with a fully decoded picture, so damaged input creates no PNG.
  if (!vellum::WritePng(out, picture, &error))
    return Fail(error.empty() ? out + ": cannot write PNG" : error);
  return 0;
}

}  // namespace

std::vector<Command> PictureCommands() {
  return {
      {"png2pic", "IN.png OUT", "convert a PNG to a packed picture", PngToPicture},
      {"pic2png", "IN OUT.png", "convert a packed picture or a JPEG to PNG", PictureToPng},
  };
}

}  // namespace vlmtool
