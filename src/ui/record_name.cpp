#include "ui/record_name.h"

#include "common/text_encoding.h"
#include "shell/engine.h"

namespace vellum {

std::string RecordName::Ask(std::string_view name) {
  if (open_) return std::string(name);  // one dialog at a time
  original_ = std::string(name);
  SetText(name);
  RunState& run = engine_.Run();
  const bool wasBusy = run.Busy;
  run.Busy = true;
  open_ = true;
  closed_ = false;
  engine_.Platform().RunModal([this] { return !closed_; });
  // A run that ends with the dialog open keeps the name as it was.
  if (!closed_) Cancel();
  open_ = false;
  run.Busy = wasBusy;
  // The close button while the dialog was open, unless something around
  // it still holds the engine (it asks when it lets go).
  if (!run.Busy) engine_.AskPendingClose();
  return text_;
}

void RecordName::SetText(std::string_view cp932) {
  text_ = std::string(Cp932Prefix(cp932.substr(0, cp932.find('\0')), kNameBytes));
}

void RecordName::Accept() {
  SetText(text_);
  closed_ = true;
}

void RecordName::Cancel() {
  text_ = original_;
  closed_ = true;
}

}  // namespace vellum
