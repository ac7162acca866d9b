#include "graphics/movie_player.h"

#include <algorithm>
#include <cstdio>

#include "archive/archives.h"
#include "common/json_writer.h"
#include "common/text_encoding.h"
#include "graphics/picture_codec.h"
#include "graphics/scene.h"
#include "shell/engine.h"
#include "sound/music_stream.h"
#include "sound/sound.h"

namespace vellum {

namespace {

// A decimal number as the arguments write them: leading blanks, a sign and
// digits; anything else ends it, and no digits give 0.
// Positions are kept in the range objects' positions keep to: everything
// drawn lies far inside it, and no clipping sum (position + patch offset +
// frame size) can overflow.
constexpr int kCoordinateLimit = 1 << 20;
int Coordinate(int v) { return std::clamp(v, -kCoordinateLimit, kCoordinateLimit); }

int DecimalValue(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = std::min<int64_t>(value * 10 + (text[i] - '0'), INT32_MAX);
  return int(negative ? -value : value);
}

// The average of two pixels' bytes as the doubling takes it: each halved
// first, so the sum cannot carry.
inline uint8_t Half(uint8_t a, uint8_t b) { return uint8_t((a >> 1) + (b >> 1)); }

}  // namespace

void DoubleFrame(const Picture& frame, Picture& doubled) {
  const int w = frame.Width(), h = frame.Height();
  if (w < 2 || h < 2) return;
  if (doubled.Width() != 2 * w || doubled.Height() != 2 * h) doubled.Resize(2 * w, 2 * h);
  const size_t rowBytes = size_t(doubled.Stride());
  for (int r = 0; r < h; ++r) {
    const uint8_t* f = frame.Row(r);
    uint8_t* d = doubled.Row(2 * r);
    for (int x = 0; x + 1 < w; ++x) {
      const uint8_t* a = f + 3 * x;
      uint8_t* out = d + 6 * x;
      for (int c = 0; c < 3; ++c) {
        out[c] = a[c];
        out[3 + c] = Half(a[c], a[3 + c]);
        out[6 + c] = a[3 + c];
      }
    }
    // The last pair repeats the average before it.
    uint8_t* last = d + 3 * (2 * w - 2);
    for (int c = 0; c < 3; ++c) last[c] = last[3 + c] = last[c - 3];
  }
  for (int r = 0; r + 1 < h; ++r) {
    const uint8_t* above = doubled.Row(2 * r);
    const uint8_t* below = doubled.Row(2 * r + 2);
    uint8_t* out = doubled.Row(2 * r + 1);
    for (size_t i = 0; i < rowBytes; ++i) out[i] = Half(above[i], below[i]);
  }
  std::copy_n(doubled.Row(2 * h - 4), rowBytes, doubled.Row(2 * h - 2));
  std::copy_n(doubled.Row(2 * h - 3), rowBytes, doubled.Row(2 * h - 1));
}

MoviePlayer::MoviePlayer(Engine& engine) : engine_(engine) {}
MoviePlayer::~MoviePlayer() = default;

void MoviePlayer::PlayMovie(std::string_view text) { Play(text, false); }
void MoviePlayer::PlayMovieDoubled(std::string_view text) { Play(text, true); }

void MoviePlayer::Note(const std::string& name, const std::string& text) const {
  if (engine_.Options().verbose)
    std::fprintf(stderr, "vellum: movie %s: %s\n", Cp932ToUtf8Lossy(name).c_str(), text.c_str());
}

MoviePlayer::Arguments MoviePlayer::ParseArguments(std::string_view text) {
  Arguments a;
  const size_t c1 = text.find(',');
  a.name = std::string(text.substr(0, c1));
  if (c1 == std::string_view::npos) return a;
  const std::string_view rest1 = text.substr(c1 + 1);
  a.x = Coordinate(DecimalValue(rest1));
  const size_t c2 = rest1.find(',');
  if (c2 == std::string_view::npos) return a;
  const std::string_view rest2 = rest1.substr(c2 + 1);
  a.y = Coordinate(DecimalValue(rest2));
  const size_t c3 = rest2.find(',');
  if (c3 == std::string_view::npos) return a;
  a.skippable = engine_.Evaluate(rest2.substr(c3 + 1));
  return a;
}

void MoviePlayer::Play(std::string_view text, bool doubled) {
  if (playing_) return;  // a movie never starts inside another
  const Arguments args = ParseArguments(text);

  // vg_anim.vlm first, then vg_anim2.vlm.
  const Archives& archives = engine_.Archives();
  const ArchiveSet* set = nullptr;
  int index = -1;
  for (ArchiveId id : {ArchiveId::Animation, ArchiveId::Animation2}) {
    index = archives.Set(id).FindEntry(args.name);
    if (index >= 0) {
      set = &archives.Set(id);
      break;
    }
  }
  if (!set) {
    Note(args.name, "in neither vg_anim.vlm nor vg_anim2.vlm");
    return;
  }
  const uint64_t entrySize = set->sizes[size_t(index)];
  std::unique_ptr<CodedSource> file =
      OpenFileCodedSource(set->fileName, set->offsets[size_t(index)], entrySize);
  MovieEntry entry;
  std::string why;
  {
    Bytes head(kMovieHeaderSize);
    MovieHeader header;
    if (!file || entrySize < kMovieHeaderSize || !file->ReadAt(0, head) ||
        !ReadMovieHeader(head, header)) {
      Note(args.name, file ? "its header cannot be read" : "its archive cannot be opened");
      return;
    }
    // The tables are read only once the count is known to fit the entry.
    const uint64_t tablesEnd = MovieTablesEnd(header.frameCount);
    if (tablesEnd <= entrySize) {
      head.resize(size_t(tablesEnd));
      if (!file->ReadAt(0, head)) {
        Note(args.name, "its tables cannot be read");
        return;
      }
    }
    if (!ParseMovieEntry(head, entrySize, entry, &why)) {
      Note(args.name, "refused: " + why);
      return;
    }
  }
  const MovieHeader& header = entry.header;
  // Doubling reads the pixel and the row before the last ones.
  if (doubled && (header.width < 2 || header.height < 2)) {
    Note(args.name, "refused: frames under 2 x 2 cannot be doubled");
    return;
  }

  RunState& run = engine_.Run();
  Sound& sound = engine_.Sound();
  Platform& platform = engine_.Platform();
  run.MenuLocked = true;
  engine_.MenuStateChanged();
  run.Busy = true;
  run.EffectRunning = true;
  run.EffectInterrupt = 0;
  playing_ = true;
  doubled_ = doubled;
  name_ = args.name;
  pos_ = 0;
  x_ = args.x;
  y_ = args.y;
  entry_ = std::move(entry);
  file_ = std::move(file);

  enum class Track { None, Whole, Stream } track = Track::None;
  // Silent without a device: nothing is read for it.
  if (header.soundSize != 0 && sound.DeviceOpen()) {
    if (header.soundSize < kWholeSoundTrackLimit) {
      Bytes bytes(header.soundSize);
      if (file_->ReadAt(header.soundOffset, bytes)) {
        sound.PlayAnimationSound(bytes);
        track = Track::Whole;
      }
    } else {
      sound.StartAnimationStream(OpenFileCodedSource(
          set->fileName, set->offsets[size_t(index)] + header.soundOffset, header.soundSize));
      track = Track::Stream;
    }
  }

  if (doubled) {
    engine_.Scene().Composed().Fill(0xFFFFFF);
    frame_.Resize(int(header.width), int(header.height));
  }

  // Lateness is reckoned in microseconds against the exact period; the
  // sleeps take the stored period in whole milliseconds, as they always did.
  const int64_t stored = int64_t(header.periodMs) * 1000;
  int64_t exact = stored;
  if (doubled && header.periodMs == 33) exact = 33'333;
  if (doubled && header.periodMs == 15) exact = 66'666;
  const int64_t start = int64_t(platform.NowMs()) * 1000;
  const int64_t count = int64_t(entry_.frames.size());
  int64_t skipped = 0;
  while (pos_ < count) {
    const MovieFrame& f = entry_.frames[size_t(pos_)];
    if (f.Is(MovieFrameKind::Key)) {
      DrawFrame(int(pos_));
      skipped = 0;
    } else if (f.Is(MovieFrameKind::Patch)) {
      if (skipped == 0) DrawFrame(int(pos_));
    } else if (f.Is(MovieFrameKind::Resync)) {
      if (skipped > 0) Resynchronise(int(pos_), skipped);
    }
    platform.PumpMessages();

    const int64_t late = int64_t(platform.NowMs()) * 1000 - (start + pos_ * exact);
    int64_t sleepUs = 0;
    if (late > exact) {
      skipped = late / exact;
      sleepUs = stored - late % exact;
      pos_ += skipped + 1;
    } else {
      sleepUs = stored - late;
      pos_ += 1;
      skipped = 0;
    }
    if (sleepUs >= 1000) platform.SleepMs(uint32_t(std::min<int64_t>(sleepUs / 1000, UINT32_MAX)));

    // A skippable movie ends on the close button as on a click (its
    // question comes once the movie is over); any other plays on.
    if (run.EffectInterrupt != 0 && args.skippable != 0) {
      engine_.Vars().SetS(40, 1);
      break;
    }
    // The program is ending: no movie outlives it.
    if (platform.Finished()) break;
  }

  if (!doubled) KeepLastFrame();
  if (track == Track::Whole) sound.StopAnimationSound();
  if (track == Track::Stream) sound.StopAnimationStream();
  run.Busy = false;
  run.EffectRunning = false;
  run.MenuLocked = false;
  engine_.MenuStateChanged();
  playing_ = false;
  name_.clear();
  entry_ = {};
  file_.reset();
  data_ = {};
  decoded_ = Picture();
  frame_ = Picture();
  doubledPicture_ = Picture();
  engine_.AskPendingClose();
}

bool MoviePlayer::DecodeFrame(int i) {
  const MovieFrame& f = entry_.frames[size_t(i)];
  // The tables were checked against the entry, so this read stays inside it.
  data_.resize(f.size);
  if (!file_->ReadAt(f.offset, data_)) return false;
  return DecodeJpegPicture(data_, decoded_);
}

void MoviePlayer::ShowArea(const Rect& area) {
  Platform& platform = engine_.Platform();
  const Rect shown = Intersect(area, platform.PaintBox().Bounds());
  if (shown.Empty()) return;
  platform.Invalidate(shown);
  platform.Present();
}

void MoviePlayer::DrawFrame(int i) {
  // A frame that does not decode draws nothing; the movie goes on.
  if (!DecodeFrame(i)) return;
  const MovieFrame& f = entry_.frames[size_t(i)];
  const bool key = f.Is(MovieFrameKind::Key);
  const int px = key ? 0 : f.x, py = key ? 0 : f.y;
  Picture& box = engine_.Platform().PaintBox();
  if (!doubled_) {
    box.CopyFrom(decoded_, 0, 0, decoded_.Width(), decoded_.Height(), x_ + px, y_ + py);
    ShowArea({x_ + px, y_ + py, decoded_.Width(), decoded_.Height()});
    return;
  }
  frame_.CopyFrom(decoded_, 0, 0, decoded_.Width(), decoded_.Height(), px, py);
  DoubleFrame(frame_, doubledPicture_);
  box.CopyFrom(doubledPicture_, 0, 0, doubledPicture_.Width(), doubledPicture_.Height(), x_, y_);
  ShowArea({x_, y_, doubledPicture_.Width(), doubledPicture_.Height()});
}

void MoviePlayer::Resynchronise(int pos, int64_t skipped) {
  // The most recent key frame wins: walking further back would only find
  // older pictures to draw over it.
  for (int64_t i = int64_t(pos) - 1; i >= 0 && i >= pos - skipped; --i) {
    const MovieFrame& f = entry_.frames[size_t(i)];
    if (f.Is(MovieFrameKind::Key)) {
      DrawFrame(int(i));
      return;
    }
    if (f.Is(MovieFrameKind::Patch)) return;
  }
}

void MoviePlayer::KeepLastFrame() {
  // The picture the movie ends on (also when a click cut it short): the
  // last key frame with the patches after it, so a movie that ends on a
  // patch or a held frame leaves the whole picture and not a scrap of it.
  const int last = int(entry_.frames.size()) - 1;
  int first = last;
  while (first > 0 && !entry_.frames[size_t(first)].Is(MovieFrameKind::Key)) --first;
  Picture& composed = engine_.Scene().Composed();
  Picture& box = engine_.Platform().PaintBox();
  Rect drawn;
  for (int i = first; i <= last; ++i) {
    const MovieFrame& f = entry_.frames[size_t(i)];
    const bool key = f.Is(MovieFrameKind::Key);
    if (!key && !f.Is(MovieFrameKind::Patch)) continue;
    if (!DecodeFrame(i)) continue;
    const Rect area{x_ + (key ? 0 : f.x), y_ + (key ? 0 : f.y), decoded_.Width(),
                    decoded_.Height()};
    composed.CopyFrom(decoded_, 0, 0, area.w, area.h, area.x, area.y);
    drawn = Union(drawn, area);
  }
  drawn = Intersect(drawn, composed.Bounds());
  if (drawn.Empty()) return;
  box.CopyFrom(composed, drawn.x, drawn.y, drawn.w, drawn.h, drawn.x, drawn.y);
  ShowArea(drawn);
}

void MoviePlayer::WriteDump(JsonWriter& json) const {
  json.Key("movie");
  if (!playing_) {
    json.Null();
    return;
  }
  json.BeginObject();
  json.Key("name");
  json.String(Cp932ToUtf8Lossy(name_));
  json.Key("frame");
  json.Int(pos_);
  json.EndObject();
}

}  // namespace vellum
