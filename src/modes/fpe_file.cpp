/*
 * Reads and writes the touch game's fixed-table file, and finds such a file by the name a script
 * gives. ParseFpe checks the total length, then fills areas, pictures and events from the tables,
 * taking pixels from a running position behind them. EncodeFpe writes to the same offsets, so a
 * layout change must be made in both. FindGameFile refuses a name that IsPlainGameName refuses,
 * and returns a path without opening the file.
 */
#include "modes/fpe_file.h"

#include <cstring>

#include "common/text_encoding.h"
#include "text/glyph_renderer.h"

namespace vellum {
namespace {

namespace fs = std::filesystem;

// No bounds check here: ParseFpe first makes sure the data reaches kPixelsOffset, and every table
// lies below that.
int32_t ReadInt(ByteSpan data, size_t offset) { return int32_t(LoadLE32(data.data() + offset)); }

void Put(Bytes& out, size_t offset, int32_t v) { StoreLE32(out.data() + offset, uint32_t(v)); }

bool Refuse(std::string* why, const std::string& text) {
  if (why) *why = text;
  return false;
}

}  // namespace

std::vector<std::string> SplitEventText(std::string_view text) {
  // Without a zero byte find gives npos, which min turns into the full length, so a text that
  // fills its whole field is read to its end.
  text = text.substr(0, std::min(text.size(), text.find('\0')));
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t cr; (cr = text.find('\r', start)) != std::string_view::npos; start = cr + 1)
    lines.emplace_back(text.substr(start, cr - start));
  return lines;
}

std::string AreaFault(const FpeArea& area) {
  if (area.kind < 1 || area.kind > 3) return {};
  // Worked out in 64 bits, because the difference of two arbitrary file values can overflow 32. A
  // left of 700 and a right of 100 give -600, a fault; 800 x 600 and 0 x 0 pass.
  const int64_t w = int64_t(area.right) - area.left;
  const int64_t h = int64_t(area.bottom) - area.top;
  if (w >= 0 && h >= 0 && w <= FpeFile::kMaxAreaWidth && h <= FpeFile::kMaxAreaHeight) return {};
  return "is " + std::to_string(w) + " x " + std::to_string(h) +
         ", not a rectangle of the picture area";
}

std::optional<FpeFile> ParseFpe(ByteSpan data, std::string* why) {
  auto refuse = [&](const std::string& text) -> std::optional<FpeFile> {
    Refuse(why, text);
    return std::nullopt;
  };
  if (data.size() < FpeFile::kPixelsOffset)
    return refuse("shorter than its tables (" + std::to_string(data.size()) + " of " +
                  std::to_string(FpeFile::kPixelsOffset) + " bytes)");
  FpeFile file;
  for (int a = 0; a < FpeFile::kAreas; ++a) {
    FpeArea& area = file.areas[size_t(a)];
    // The grids lie one after another, 289 entries each: cell 0 of area 1 is entry 289, at byte
    // 1156. Eight grids take 9248 bytes, which is where the left table starts.
    for (int i = 0; i < FpeArea::kGridCells; ++i)
      area.grid[size_t(i)] = ReadInt(data, FpeFile::kGridsOffset + size_t(a * FpeArea::kGridCells + i) * 4);
    const size_t at = size_t(a) * 4;
    area.left = ReadInt(data, FpeFile::kLeftOffset + at);
    area.top = ReadInt(data, FpeFile::kTopOffset + at);
    area.right = ReadInt(data, FpeFile::kRightOffset + at);
    area.bottom = ReadInt(data, FpeFile::kBottomOffset + at);
    area.reserved = ReadInt(data, FpeFile::kReservedOffset + at);
    area.kind = ReadInt(data, FpeFile::kKindOffset + at);
    area.disabled = !AreaFault(area).empty();
  }
  const int32_t count = ReadInt(data, FpeFile::kCountOffset);
  // Checked before the loop below, because the picture tables have 40 entries each and a larger
  // index would read into the next table.
  if (count < 0 || count > FpeFile::kMaxPictures)
    return refuse("picture count " + std::to_string(count) + " is not 0 to 40");

  // Every picture's size is checked against what the file holds before any
  // pixel is read.
  size_t pos = FpeFile::kPixelsOffset;
  file.pictures.resize(size_t(count));
  for (int i = 0; i < count; ++i) {
    const size_t at = size_t(i) * 4;
    const int32_t w = ReadInt(data, FpeFile::kPictureWidthOffset + at);
    const int32_t h = ReadInt(data, FpeFile::kPictureHeightOffset + at);
    if (w < 0 || h < 0)
      return refuse("picture " + std::to_string(i) + " has a negative size");
    // Two non-negative 32-bit sizes times 3 stay below 2^64, so the product can't wrap. Nor can
    // the subtraction below: pos grows by sizes already checked, so it never passes data.size().
    const uint64_t bytes = uint64_t(w) * uint64_t(h) * 3;
    if (bytes > data.size() - pos)
      return refuse("picture " + std::to_string(i) + " (" + std::to_string(w) + " x " +
                    std::to_string(h) + ") runs past the end of the file");
    FpePicture& picture = file.pictures[size_t(i)];
    picture.x = ReadInt(data, FpeFile::kPictureXOffset + at);
    picture.y = ReadInt(data, FpeFile::kPictureYOffset + at);
    picture.pixels.Resize(w, h);
    if (bytes != 0) std::memcpy(picture.pixels.Data(), data.data() + pos, size_t(bytes));
    pos += size_t(bytes);
  }
  for (int a = 0; a < FpeFile::kAreas; ++a) {
    const char* text =
        reinterpret_cast<const char*>(data.data() + FpeFile::kEventsOffset + size_t(a) * FpeFile::kEventTextBytes);
    file.events[size_t(a)] = SplitEventText(std::string_view(text, FpeFile::kEventTextBytes));
  }
  return file;
}

std::optional<Bytes> EncodeFpe(const FpeFile& file, std::string* why) {
  if (file.pictures.size() > size_t(FpeFile::kMaxPictures)) {
    Refuse(why, std::to_string(file.pictures.size()) + " pictures: at most 40 fit");
    return std::nullopt;
  }
  // Zero-filled, so event text shorter than its field gets its ending zero byte. Text of exactly
  // 8192 bytes has none, which SplitEventText accepts.
  Bytes out(FpeFile::kPixelsOffset, 0);
  for (int a = 0; a < FpeFile::kAreas; ++a) {
    const FpeArea& area = file.areas[size_t(a)];
    for (int i = 0; i < FpeArea::kGridCells; ++i)
      Put(out, FpeFile::kGridsOffset + size_t(a * FpeArea::kGridCells + i) * 4, area.grid[size_t(i)]);
    const size_t at = size_t(a) * 4;
    Put(out, FpeFile::kLeftOffset + at, area.left);
    Put(out, FpeFile::kTopOffset + at, area.top);
    Put(out, FpeFile::kRightOffset + at, area.right);
    Put(out, FpeFile::kBottomOffset + at, area.bottom);
    Put(out, FpeFile::kReservedOffset + at, area.reserved);
    Put(out, FpeFile::kKindOffset + at, area.kind);

    std::string text;
    for (const std::string& line : file.events[size_t(a)]) {
      // The length 2 is given because a plain C string would end at the zero byte. Either byte
      // inside a line would make SplitEventText cut the text in another place.
      if (line.find_first_of(std::string_view("\r\0", 2)) != std::string::npos) {
        Refuse(why, "area " + std::to_string(a) + ": a line holds a CR or a zero byte");
        return std::nullopt;
      }
      text += line;
      text += '\r';
    }
    if (text.size() > FpeFile::kEventTextBytes) {
      Refuse(why, "area " + std::to_string(a) + ": the event lines take " +
                      std::to_string(text.size()) + " bytes, more than the 8192 that fit");
      return std::nullopt;
    }
    std::memcpy(out.data() + FpeFile::kEventsOffset + size_t(a) * FpeFile::kEventTextBytes,
                text.data(), text.size());
  }
  Put(out, FpeFile::kCountOffset, int32_t(file.pictures.size()));
  for (size_t i = 0; i < file.pictures.size(); ++i) {
    const FpePicture& p = file.pictures[i];
    Put(out, FpeFile::kPictureXOffset + i * 4, p.x);
    Put(out, FpeFile::kPictureYOffset + i * 4, p.y);
    Put(out, FpeFile::kPictureWidthOffset + i * 4, p.pixels.Width());
    Put(out, FpeFile::kPictureHeightOffset + i * 4, p.pixels.Height());
    // Pixels are appended in table order, the order in which ParseFpe walks them.
    out.insert(out.end(), p.pixels.Data(), p.pixels.Data() + p.pixels.ByteSize());
  }
  return out;
}

bool IsPlainGameName(std::string_view name, std::string* why) {
  if (name.empty()) return Refuse(why, "the name is empty");
  if (name.find("..") != std::string_view::npos) return Refuse(why, "the name holds \"..\"");
  for (size_t i = 0; i < name.size(); ++i) {
    const uint8_t b = uint8_t(name[i]);
    if (IsDbcsLeadByte(b)) {
      ++i;  // its second byte may be 0x5C and is no separator
      continue;
    }
    if (b == '/' || b == '\\') return Refuse(why, "the name holds a path separator");
    if (b == ':') return Refuse(why, "the name holds a drive or stream prefix (\":\")");
  }
  return true;
}

std::optional<fs::path> FindGameFile(const fs::path& gameDir, std::string_view name) {
  if (!IsPlainGameName(name)) return std::nullopt;
  const std::string wanted = Cp932UpperCase(std::string(name) + ".fpe");
  std::error_code ec;
  // With `ec`, a folder that can't be opened gives an empty loop instead of an exception, and the
  // result is nullopt.
  for (const auto& folder : fs::directory_iterator(gameDir, ec)) {
    // The search goes on past a matching folder without the file, since a case-sensitive disk can
    // hold both "funi" and "FUNI".
    if (Cp932UpperCase(folder.path().filename().string()) != "FUNI" || !folder.is_directory(ec))
      continue;
    for (const auto& file : fs::directory_iterator(folder.path(), ec)) {
      // Disk names are converted to CP932 to compare with the script's name; one that has no CP932
      // form is passed over.
      const std::optional<std::string> fileName = Utf8ToCp932(file.path().filename().string());
      if (fileName && Cp932UpperCase(*fileName) == wanted && file.is_regular_file(ec))
        return file.path();
    }
  }
  return std::nullopt;
}

}  // namespace vellum
