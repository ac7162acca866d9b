// The browser build has no server sockets: the text server is refused at
// start, and everything else is the quiet state of a server not running.
#include "platform/text_socket.h"

namespace vellum {

struct TextSocket::Impl {};

TextSocket::TextSocket() : impl_(std::make_unique<Impl>()) {}
TextSocket::~TextSocket() = default;

void TextSocket::SetVerbose(bool) {}

bool TextSocket::Start(int, std::string* error) {
  if (error) *error = "the text socket is not available in the browser";
  return false;
}

void TextSocket::Stop() {}
bool TextSocket::Running() const { return false; }
int TextSocket::Port() const { return 0; }
void TextSocket::Publish(std::string) {}
std::size_t TextSocket::ClientCount() const { return 0; }

}  // namespace vellum
