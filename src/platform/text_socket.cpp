#include "platform/text_socket.h"

#include <arpa/inet.h>
#include <libwebsockets.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vellum {

namespace {

using Message = std::shared_ptr<const std::string>;

// What a client sends is read and thrown away; a small buffer is enough.
constexpr std::size_t kReceiveBufferSize = 512;

std::atomic<bool> gVerbose{false};

void EmitLog(int level, const char* line) {
  (void)level;
  std::fputs(line, stderr);
}

// The library's log level is process-wide: errors and warnings when verbose,
// otherwise nothing at all.
void ApplyLogLevel() {
  if (gVerbose.load()) {
    lws_set_log_level(LLL_ERR | LLL_WARN, EmitLog);
  } else {
    lws_set_log_level(0, nullptr);
  }
}

// Whether the machine has this loopback address at all: a machine without
// IPv6 has no ::1, which is no reason to refuse to serve. Any other failure
// (a port in use above all) is left for the real listening socket to report.
bool AddressPresent(int family) {
  int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return errno != EAFNOSUPPORT;
  int result;
  if (family == AF_INET6) {
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    result = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  } else {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    result = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  int bindError = errno;
  ::close(fd);
  return result == 0 || bindError != EADDRNOTAVAIL;
}

// The length of the well-formed UTF-8 character at `text[at]`, or 0.
std::size_t Utf8CharLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return 1;
  std::size_t length;
  uint32_t code;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto trail = static_cast<unsigned char>(text[at + i]);
    if ((trail & 0xC0) != 0x80) return 0;
    code = (code << 6) | (trail & 0x3F);
  }
  if (length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) return 0;
  if (length == 4 && (code < 0x10000 || code > 0x10FFFF)) return 0;
  return length;
}

// A client must drop the connection on a text frame that is not UTF-8, so
// a malformed message would cut off every reader: each byte that does not
// belong to a well-formed character becomes U+FFFD instead.
Message RepairUtf8(Message message) {
  const std::string& text = *message;
  std::size_t at = 0;
  while (at < text.size()) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    std::size_t length = Utf8CharLength(text, at);
    if (!length) break;
    at += length;
  }
  if (at == text.size()) return message;
  std::string repaired = text.substr(0, at);
  while (at < text.size()) {
    std::size_t length = Utf8CharLength(text, at);
    if (length) {
      repaired.append(text, at, length);
      at += length;
    } else {
      repaired += "\xEF\xBF\xBD";
      ++at;
    }
  }
  return std::make_shared<const std::string>(std::move(repaired));
}

template <typename T>
void PushBounded(std::deque<T>& queue, T item) {
  if (queue.size() >= TextSocket::kClientQueueLimit) queue.pop_front();
  queue.push_back(std::move(item));
}

}  // namespace

struct TextSocket::Impl {
  // Shared with Publish and Stop (other threads), under `mutex`.
  mutable std::mutex mutex;
  lws_context* context = nullptr;
  std::deque<Message> pending;
  bool wakeRequested = false;

  std::atomic<bool> stopRequested{false};
  std::atomic<std::size_t> clientCount{0};
  int port = 0;
  std::thread thread;

  // Owned by the service thread while it runs.
  struct Client {
    std::deque<Message> queue;
  };
  std::unordered_map<lws*, Client> clients;
  std::vector<unsigned char> writeBuffer;

  static int Callback(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len);
  static lws_context* Listen(Impl* user, int port, int* boundPort, std::string* why);
  void MovePendingToClients();
  int WriteNext(lws* wsi);
};

void TextSocket::Impl::MovePendingToClients() {
  std::deque<Message> batch;
  {
    std::lock_guard<std::mutex> lock(mutex);
    batch.swap(pending);
    wakeRequested = false;
  }
  if (batch.empty() || clients.empty()) return;
  for (Message& message : batch) message = RepairUtf8(std::move(message));
  for (auto& [wsi, client] : clients) {
    for (const Message& message : batch) PushBounded(client.queue, message);
    lws_callback_on_writable(wsi);
  }
}

int TextSocket::Impl::WriteNext(lws* wsi) {
  auto it = clients.find(wsi);
  if (it == clients.end() || it->second.queue.empty()) return 0;
  Message message = std::move(it->second.queue.front());
  it->second.queue.pop_front();
  writeBuffer.resize(LWS_PRE + message->size());
  std::memcpy(writeBuffer.data() + LWS_PRE, message->data(), message->size());
  // A frame the socket cannot take at once is kept whole by the library,
  // which asks for more only when it has gone out.
  int written = lws_write(wsi, writeBuffer.data() + LWS_PRE, message->size(), LWS_WRITE_TEXT);
  if (written < static_cast<int>(message->size())) return -1;
  if (!it->second.queue.empty()) lws_callback_on_writable(wsi);
  return 0;
}

int TextSocket::Impl::Callback(lws* wsi, lws_callback_reasons reason, void* user, void* in,
                               size_t len) {
  lws_context* context = lws_get_context(wsi);
  auto* self = context ? static_cast<Impl*>(lws_context_user(context)) : nullptr;
  if (!self) return lws_callback_http_dummy(wsi, reason, user, in, len);
  switch (reason) {
    case LWS_CALLBACK_ESTABLISHED:
      // Whatever was published before this client arrived goes to the
      // others only.
      self->MovePendingToClients();
      self->clients.emplace(wsi, Client{});
      self->clientCount.store(self->clients.size());
      return 0;
    case LWS_CALLBACK_CLOSED:
      self->clients.erase(wsi);
      self->clientCount.store(self->clients.size());
      return 0;
    case LWS_CALLBACK_RECEIVE:
      // Nothing a client says is a command.
      return 0;
    case LWS_CALLBACK_SERVER_WRITEABLE:
      return self->WriteNext(wsi);
    case LWS_CALLBACK_EVENT_WAIT_CANCELLED:
      self->MovePendingToClients();
      return 0;
    default:
      return lws_callback_http_dummy(wsi, reason, user, in, len);
  }
}

TextSocket::TextSocket() : impl_(std::make_unique<Impl>()) {}

TextSocket::~TextSocket() { Stop(); }

void TextSocket::SetVerbose(bool verbose) {
  gVerbose.store(verbose);
  ApplyLogLevel();
}

// A library context listening at `port` (0: any free one) of each loopback
// address the machine has, never the wildcard address; null with `why` set
// when one of them cannot be bound.
lws_context* TextSocket::Impl::Listen(Impl* user, int port, int* boundPort, std::string* why) {
  static const lws_protocols kProtocols[] = {
      {"vellum-text", &Callback, 0, kReceiveBufferSize, 0, nullptr, 0},
      {nullptr, nullptr, 0, 0, 0, nullptr, 0},
  };
  lws_context_creation_info info;
  std::memset(&info, 0, sizeof info);
  info.options = LWS_SERVER_OPTION_EXPLICIT_VHOSTS;
  info.gid = -1;
  info.uid = -1;
  info.user = user;
  info.protocols = kProtocols;
  lws_context* context = lws_create_context(&info);
  if (!context) {
    *why = "cannot start the text server";
    return nullptr;
  }

  // IPv4 first, so that with port 0 the IPv6 socket takes the same port.
  struct Address {
    int family;
    const char* iface;
    const char* name;
    uint64_t options;
  };
  const Address addresses[] = {
      {AF_INET, "127.0.0.1", "v4", LWS_SERVER_OPTION_DISABLE_IPV6},
      {AF_INET6, "::1", "v6",
       LWS_SERVER_OPTION_IPV6_V6ONLY_MODIFY | LWS_SERVER_OPTION_IPV6_V6ONLY_VALUE},
  };
  *boundPort = 0;
  for (const Address& address : addresses) {
    if (!AddressPresent(address.family)) continue;
    lws_context_creation_info vinfo = info;
    vinfo.options = address.options;
    vinfo.iface = address.iface;
    vinfo.vhost_name = address.name;
    vinfo.port = *boundPort ? *boundPort : port;
    lws_vhost* vhost = lws_create_vhost(context, &vinfo);
    int listenPort = vhost ? lws_get_vhost_listen_port(vhost) : 0;
    if (listenPort <= 0) {
      // Serving on one loopback address while another program holds the
      // same port on the other would split the readers between the two.
      lws_context_destroy(context);
      *why = "cannot listen on port " + std::to_string(vinfo.port) + " of " + address.iface +
             " (is another program using it?)";
      return nullptr;
    }
    *boundPort = listenPort;
  }
  if (!*boundPort) {
    lws_context_destroy(context);
    *why = "this machine has no loopback address to serve on";
    return nullptr;
  }
  return context;
}

bool TextSocket::Start(int port, std::string* error) {
  auto fail = [&](std::string message) {
    if (error) *error = std::move(message);
    return false;
  };
  if (Running()) return fail("the text server is already running");
  if (port < 0 || port > 65535) return fail("port " + std::to_string(port) + " is out of range");
  ApplyLogLevel();

  // A free port picked on 127.0.0.1 may be taken on ::1; any free port
  // means trying another.
  lws_context* context = nullptr;
  int boundPort = 0;
  std::string why;
  for (int attempt = 0; !context && attempt < (port == 0 ? 8 : 1); ++attempt) {
    context = Impl::Listen(impl_.get(), port, &boundPort, &why);
  }
  if (!context) return fail(why);

  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->context = context;
  impl_->port = boundPort;
  impl_->pending.clear();
  impl_->wakeRequested = false;
  impl_->stopRequested.store(false);
  Impl* impl = impl_.get();
  impl_->thread = std::thread([impl, context] {
    // Each turn waits for the network or for Publish and Stop, which
    // interrupt the wait.
    while (!impl->stopRequested.load()) {
      if (lws_service(context, 0) < 0) break;
    }
  });
  return true;
}

void TextSocket::Stop() {
  lws_context* context;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    context = impl_->context;
    // Publish no longer touches the context from here on.
    impl_->context = nullptr;
    impl_->port = 0;
    impl_->pending.clear();
  }
  if (!context) return;
  impl_->stopRequested.store(true);
  lws_cancel_service(context);
  if (impl_->thread.joinable()) impl_->thread.join();
  lws_context_destroy(context);
  impl_->clients.clear();
  impl_->clientCount.store(0);
}

bool TextSocket::Running() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->context != nullptr;
}

int TextSocket::Port() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->context ? impl_->port : 0;
}

void TextSocket::Publish(std::string utf8Text) {
  auto message = std::make_shared<const std::string>(std::move(utf8Text));
  std::lock_guard<std::mutex> lock(impl_->mutex);
  if (!impl_->context) return;
  // No client keeps more than the newest messages, so neither does this.
  PushBounded(impl_->pending, std::move(message));
  if (!impl_->wakeRequested) {
    impl_->wakeRequested = true;
    lws_cancel_service(impl_->context);
  }
}

std::size_t TextSocket::ClientCount() const { return impl_->clientCount.load(); }

}  // namespace vellum
