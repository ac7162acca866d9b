// The viewer's description reader on arbitrary bytes: the section named
// by the input's first line, and "VIEW_1" as start-up reads it. Every
// number it hands on must lie inside the tables the viewer indexes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "modes/view_script.h"

namespace {

void Check(const vellum::ViewSection& s) {
  using namespace vellum;
  if (s.type < kViewGallery || s.type > kViewMusicPlayer) __builtin_trap();
  // setCount may be larger than the number of sets held, so it is no safe bound for indexing sets.
  if (s.setCount < 0 || s.setCount > kViewMaxSets || int(s.sets.size()) > s.setCount)
    __builtin_trap();
  if (s.thumbWidth < 0 || s.thumbWidth > 800 || s.thumbHeight < 0 || s.thumbHeight > 600)
    __builtin_trap();
  // The bound is inclusive: index kViewSlots is read too, so slotX and slotY need kViewSlots + 1
  // elements.
  for (int n = 0; n <= kViewSlots; ++n)
    if (s.slotX[size_t(n)] < 0 || s.slotX[size_t(n)] > 800 || s.slotY[size_t(n)] < 0 ||
        s.slotY[size_t(n)] > 600)
      __builtin_trap();
  // -1 is accepted in all four fields; x1 and y1 get no upper limit here.
  for (const ViewButton& b : {s.next, s.prev, s.exit})
    if (b.x1 < -1 || b.x2 > 800 || b.y1 < -1 || b.y2 > 600 || b.x2 < -1 || b.y2 < -1)
      __builtin_trap();
  for (const ViewSet& set : s.sets) {
    for (const ViewSlotLine& line : set.slots) {
      if (line.slot < 0 || line.slot > kViewSlots) __builtin_trap();
      if (line.fields.size() > size_t(kViewMaxSlotNames)) __builtin_trap();
      // Lines that yield no replay are passed over.
      if (auto replay = ParseReplaySlot(line)) {
        if (replay->eventFlag < 0 || replay->eventFlag > 1023 || replay->script.empty())
          __builtin_trap();
      }
    }
  }
  if (CgPictureList(s).size() > size_t(kMaxCgPictures)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const vellum::ByteSpan script(data, size);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The explicit length 2 keeps the NUL in the search set; as a plain C string the literal would
  // end there and match nothing. An input starting ":VIEW_2\n" gives VIEW_2 once the colon is
  // dropped, and with neither byte present the whole input is the name.
  const size_t end = text.find_first_of(std::string_view("\0\n", 2));
  std::string_view name = text.substr(0, end);
  if (name.starts_with(":")) name.remove_prefix(1);
  if (auto s = vellum::ReadViewSection(script, name)) Check(*s);
  if (auto s = vellum::ReadViewSection(script, "VIEW_1")) Check(*s);
  return 0;
}
