// The animated background of the `bg_anim` command: up to 16 whole frames
// cycled on the paint box by the idle pass, in the order of a sequence, with
// the message window kept on every frame.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "common/text_encoding.h"
#include "graphics/blend_rows.h"
#include "graphics/objects.h"
#include "graphics/scene.h"
#include "common/numbers.h"
#include "shell/engine.h"
#include "text/message_window.h"

namespace vellum {
void Objects::ReleaseFrames() {
  engine_.MessageWindow().SetAnimationFrames({});
  frames_.clear();
  currentFrame_ = 0;
}

void Objects::SetSequence(std::string_view digits) {
  // Each character names a frame by its distance from '0' ("#0120" gives
  // 0, 1, 2, 0); the sequence holds 128 entries and the rest are dropped.
  const size_t count = std::min(digits.size(), size_t(kMaxSequence));
  for (size_t i = 0; i < count; ++i) sequence_[i] = int(uint8_t(digits[i])) - '0';
  sequenceLength_ = int(count);
}

// Offset mode: the composed picture with itself copied over it displaced by
// (dx, dy); with a level, every row whose displaced source row exists is
// then cross-faded, row r of the picture against row dy + r starting dx
// pixels to the left (the arithmetic of the original, kept byte for byte).
// A negative dx would start that second row before its first pixel; those
// pixels are taken as the row's first pixel (clamped to the row's edge), so
// the shimmer's left edge smears instead of pulling in the previous row.
void Objects::BuildOffsetFrame(int level, int dx, int dy, Picture& frame) const {
  const Picture& composed = engine_.Scene().Composed();
  const int width = composed.Width(), height = composed.Height();
  // Beyond a whole picture either way nothing is copied or blended, so
  // clamping keeps every result and no arithmetic below can overflow.
  dx = std::clamp(dx, -width, width);
  dy = std::clamp(dy, -height, height);
  frame = composed;
  frame.CopyFrom(composed, 0, 0, width, height, dx, dy);
  if (level == 0) return;
  const int pixels = width - std::abs(dx);
  if (pixels <= 0) return;
  const Blender& blender = engine_.Blender();
  std::vector<uint8_t> shifted(size_t(pixels) * 3);
  for (int r = std::max(0, -dy); r < height && dy + r < height; ++r) {
    const uint8_t* second = composed.Row(dy + r);
    if (dx < 0) {
      for (int k = 0; k < pixels; ++k) {
        const uint8_t* p = second + size_t(std::max(k + dx, 0)) * 3;
        std::copy(p, p + 3, shifted.begin() + ptrdiff_t(k) * 3);
      }
      second = shifted.data();
    }
    blender.FadeRow(composed.Row(r), second, pixels, level,
                    frame.Row(r) + size_t(std::max(dx, 0)) * 3);
  }
}

void Objects::BackgroundAnimation(std::string_view text) {
  const std::string upper = Cp932UpperCase(text);
  const std::vector<std::string_view> fields = SplitFields(upper);
  auto field = [&](size_t i) { return i < fields.size() ? fields[i] : std::string_view(); };

  if (field(0) == "END") {
    ReleaseFrames();
    return;
  }
  const bool offsetMode = field(0) == "OFS";
  speed_ = ParseNumber(field(offsetMode ? 1 : 0));
  // A speed alone changes the pace of the frames that run.
  if (field(1).empty()) return;

  ReleaseFrames();
  for (int i = 0; i < kMaxSequence; ++i) sequence_[size_t(i)] = i;
  // The place in the sequence is kept: new frames go on from the entry
  // after the one shown last (back to the first past the new length).
  sequenceLength_ = 0;
  bool sequenceGiven = false;
  for (int i = 0; i < kMaxFrames; ++i) {
    const std::string_view f = field(size_t(offsetMode ? 3 * i + 2 : i + 1));
    if (f.empty()) break;
    if (f[0] == '#') {
      SetSequence(f.substr(1));
      sequenceGiven = true;
      break;
    }
    AnimationFrame& frame = frames_.emplace_back();
    if (offsetMode) {
      BuildOffsetFrame(ParseNumber(f), ParseNumber(field(size_t(3 * i + 3))),
                       ParseNumber(field(size_t(3 * i + 4))), frame.picture);
    } else {
      // A name no archive holds leaves an empty frame, which shows nothing.
      engine_.LoadPicture(f, frame.picture);
    }
  }
  for (AnimationFrame& frame : frames_) {
    frame.windowImage.Resize(MessageWindow::kWidth, MessageWindow::kHeight);
    frame.windowArea.Resize(MessageWindow::kWidth, MessageWindow::kHeight);
    frame.windowArea.CopyFrom(frame.picture, MessageWindow::kLeft, MessageWindow::kTop,
                              MessageWindow::kWidth, MessageWindow::kHeight, 0, 0);
  }
  if (!sequenceGiven) sequenceLength_ = int(frames_.size());
  MessageWindow& window = engine_.MessageWindow();
  window.SetAnimationFrames(frames_);
  window.RecomposeScreen();
}

void Objects::IdleAnimationStep(int idlePasses) {
  if (frames_.empty()) return;
  // A speed of 0 would divide by zero; it paces like 1, a frame every pass.
  const int speed = speed_ == 0 ? 1 : speed_;
  if (idlePasses % speed == 0) AdvanceBackgroundAnimation();
}

void Objects::AdvanceBackgroundAnimation() {
  if (frames_.empty()) return;
  sequencePos_ += 1;
  if (sequencePos_ >= sequenceLength_) sequencePos_ = 0;
  currentFrame_ = sequence_[size_t(sequencePos_)];
  engine_.MessageWindow().SetCurrentAnimationFrame(currentFrame_);
  // A sequence entry naming no frame leaves the screen as it is.
  if (currentFrame_ < 0 || size_t(currentFrame_) >= frames_.size()) return;
  const Picture& frame = frames_[size_t(currentFrame_)].picture;
  ShowOnPaintBox(frame, 0, 0, frame.Width(), frame.Height(), 0, 0);
  // The frames carry the message window but not the quick-button panel,
  // whose buttons would otherwise act unseen.
  engine_.ShowQuickButtonsOverAnimation();
}

}  // namespace vellum
