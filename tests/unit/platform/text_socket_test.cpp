/*
 * Runs a TextSocket server inside the test and talks to it over real loopback connections.
 * Ordinary clients are child processes whose printed lines are read through a pipe, while a raw
 * socket that never reads plays the stalled client. The fixture starts a server on a free port for
 * each of its tests. Publishing is compared with what the clients print, so the tests first wait
 * until a client is connected: text published earlier would not reach it. Waits for clients have a
 * deadline, so a lost message fails a test instead of hanging it.
 */
#include "platform/text_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer's allocator interface (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

// The child gets this process's environment unchanged; POSIX leaves the declaration to the
// program.
extern char** environ;

namespace vellum {
namespace {

using Clock = std::chrono::steady_clock;
// Generous, because it only matters when something has gone wrong; a wait ends as soon as its
// condition holds.
constexpr auto kPatience = std::chrono::seconds(30);

// The Python WebSocket client of tests/support, run as a child process whose
// output lines are read with a deadline.
class Client {
 public:
  // Failures are not reported here. They leave no usable output, so ReadLine returns nothing and
  // the check in Connect fails.
  Client(int port, std::vector<std::string> options) {
    std::vector<std::string> args = {"/usr/bin/python3",
                                     VELLUM_TEST_SUPPORT_DIR "/ws_text_client.py",
                                     "ws://127.0.0.1:" + std::to_string(port) + "/"};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    // The pointers refer to the strings in args, which must not be changed or moved until the
    // spawn is done. The list has to end with a null pointer.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int fds[2];
    // Close-on-exec keeps both pipe ends out of child processes, including clients started later.
    // The copy made on descriptor 1 does not inherit the flag, so the child still has its output.
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    // posix_spawn returns an error number instead of setting errno. The parent's write end is
    // closed below in either case, as the pipe would otherwise never report its end when the child
    // exits.
    if (posix_spawn(&pid_, "/usr/bin/python3", &actions, nullptr, argv.data(), environ) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    fd_ = fds[0];
  }
  // The client is killed rather than asked to stop, since it may still be waiting for messages.
  // The waitpid afterwards keeps it from staying behind as a zombie.
  ~Client() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) ::close(fd_);
  }

  // The next line, or nothing when the client ended or the deadline passed.
  std::optional<std::string> ReadLine() {
    // Set once for the whole call, so output that trickles in without a line end cannot extend the
    // wait.
    const auto deadline = Clock::now() + kPatience;
    for (;;) {
      // One read may bring part of a line or several lines. What follows the first line end stays
      // in buffer_ for the next call, and buffered lines are returned without touching the pipe.
      size_t end = buffer_.find('\n');
      if (end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (fd_ < 0 || left.count() <= 0) return std::nullopt;
      pollfd p{fd_, POLLIN, 0};
      // On a timeout or an interrupted poll the loop goes round again, and the deadline check
      // above decides whether to stop.
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char chunk[4096];
      ssize_t n = ::read(fd_, chunk, sizeof chunk);
      // At the end of the output, text without a line end is dropped.
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }

  // Lines up to and including `last` (or up to the end of the output).
  std::vector<std::string> ReadThrough(const std::string& last) {
    std::vector<std::string> lines;
    // Each line has its own deadline. A caller must check the last element to learn whether the
    // wanted line came or the output ended first.
    while (auto line = ReadLine()) {
      lines.push_back(*line);
      if (*line == last) break;
    }
    return lines;
  }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string buffer_;
};

// A client that is connected once it has printed "open".
std::unique_ptr<Client> Connect(int port, std::vector<std::string> options = {}) {
  auto client = std::make_unique<Client>(port, std::move(options));
  // A failed check marks the test as failed but still returns the client, so later reads simply
  // yield nothing.
  EXPECT_EQ(client->ReadLine(), "open");
  return client;
}

// Asks again every 5 ms until the condition holds. It is tested before the deadline, so a
// condition already true succeeds at once.
bool WaitFor(const std::function<bool()>& condition) {
  const auto deadline = Clock::now() + kPatience;
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A TCP connection attempt; true when the other end accepted it.
bool TcpConnects(const sockaddr* address, socklen_t size) {
  // Non-blocking, so that an address that never replies costs at most the 5 seconds of the poll
  // below.
  int fd = ::socket(address->sa_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  bool connected = ::connect(fd, address, size) == 0;
  if (!connected && errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    int soError = 0;
    socklen_t len = sizeof soError;
    // A refused connection makes the socket writable too, so only SO_ERROR tells whether it
    // succeeded.
    connected = ::poll(&p, 1, 5000) == 1 &&
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) == 0 && soError == 0;
  }
  ::close(fd);
  return connected;
}

sockaddr_in Loopback4(int port) {
  // Zeroed first, then filled with port and address in network byte order.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

sockaddr_in6 Loopback6(int port) {
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_port = htons(static_cast<uint16_t>(port));
  address.sin6_addr = in6addr_loopback;
  return address;
}

// A WebSocket handshake over a socket that is then never read, with a small
// receive buffer so that the server's side of it fills soon.
int ConnectWithoutReading(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Set before connecting, because the receive window is negotiated during the TCP handshake.
  int small = 4096;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  sockaddr_in address = Loopback4(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  const std::string request =
      "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
      "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
  // The server's reply is left unread as well. MSG_NOSIGNAL turns a closed connection into an
  // error instead of a SIGPIPE that would end the test program. On success the caller owns the
  // socket and must close it.
  if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) !=
      static_cast<ssize_t>(request.size())) {
    ::close(fd);
    return -1;
  }
  return fd;
}

size_t LiveHeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
  // The address sanitizer replaces malloc, so the C library's own counters would not see the
  // allocations.
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

class TextSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // Port 0 lets the system pick a free one, so tests can run side by side. The number is kept in
    // port_ because Port() returns 0 once the server has stopped.
    ASSERT_TRUE(server_.Start(0, &error)) << error;
    port_ = server_.Port();
    ASSERT_GT(port_, 0);
  }

  TextSocket server_;
  int port_ = 0;
};

TEST_F(TextSocketTest, EveryClientGetsWhatIsPublishedAfterItConnected) {
  auto first = Connect(port_);
  std::string longLine;
  for (int i = 0; i < 50000; ++i) longLine += "長";  // 150 KB, far beyond one socket write
  // The empty line has to arrive as a message of its own. The last text differs from the others,
  // as ReadThrough stops at the first match.
  const std::vector<std::string> early = {"一行目", "「こんにちは、世界」", longLine, "",
                                          "絵文字 🎴 と ASCII"};
  for (const std::string& text : early) server_.Publish(text);
  EXPECT_EQ(first->ReadThrough(early.back()), early);

  // Joins after the early lines. Comparing its complete output with the late ones shows that it
  // was sent none of them.
  auto second = Connect(port_);
  ASSERT_TRUE(WaitFor([&] { return server_.ClientCount() == 2; }));
  const std::vector<std::string> late = {"二人目にも届く", "最後"};
  for (const std::string& text : late) server_.Publish(text);
  EXPECT_EQ(first->ReadThrough(late.back()), late);
  EXPECT_EQ(second->ReadThrough(late.back()), late);
}

TEST_F(TextSocketTest, BrokenUtf8IsRepairedRatherThanEndingTheConnection) {
  // A client must drop the connection on a text frame that is not UTF-8.
  auto client = Connect(port_);
  // Each byte that cannot be part of a valid character becomes one U+FFFD, so the cut-off E3 81
  // gives two. The literals are split before the 'b' because \xff would otherwise take it as
  // another hex digit.
  const struct {
    std::string published, received;
  } cases[] = {
      {"a\xff"
       "b",
       "a\uFFFD"
       "b"},                                             // a stray byte
      {"\xc0\xaf", "\uFFFD\uFFFD"},                      // an overlong slash
      {"\xed\xa0\x80!", "\uFFFD\uFFFD\uFFFD!"},          // a UTF-16 surrogate
      {"末\xe3\x81", "末\uFFFD\uFFFD"},                  // cut short
      {"\xf4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
      {"そのまま ✓ 🎴", "そのまま ✓ 🎴"},
  };
  for (const auto& c : cases) {
    server_.Publish(c.published);
    EXPECT_EQ(client->ReadLine(), c.received);
  }
}

TEST_F(TextSocketTest, WhatAClientSendsIsReadAndNeverAnswered) {
  // "open" comes after the server answered a ping sent behind these, so
  // both have been read by then; the large one is far beyond the receive
  // buffer.
  auto client = Connect(port_, {"--send", "hello", "--send", "{\"cmd\":\"quit\"}", "--send-size",
                                "200000", "--count", "1"});
  server_.Publish("marker");
  // The first line after "open" must be the marker; an answer to any of the sent messages would
  // have come before it.
  EXPECT_EQ(client->ReadLine(), "marker");
  EXPECT_EQ(client->ReadLine(), std::nullopt);  // the client ended after one message
  EXPECT_TRUE(server_.Running());
}

TEST_F(TextSocketTest, AClientThatStopsReadingSlowsNobody) {
  // Prints one summary line instead of every message. Nobody reads its pipe during the loop below,
  // and 100 MB of output would block the client there.
  auto reader = Connect(port_, {"--until", "last", "--summary"});
  int stalled = ConnectWithoutReading(port_);
  ASSERT_GE(stalled, 0);
  ASSERT_TRUE(WaitFor([&] { return server_.ClientCount() == 2; }));

  // Measured after both clients are connected, so that what the connections themselves need is not
  // counted as growth.
  const size_t heapBefore = LiveHeapBytes();
  const std::string kilobyte(1024, 'a');
  const auto start = Clock::now();
  // 100000 times 1024 bytes is about 100 MB, far more than the 16 MB of growth allowed below.
  // Keeping everything for the stalled client would exceed that.
  for (int i = 0; i < 100000; ++i) server_.Publish(kilobyte);
  server_.Publish("last");
  const auto took = Clock::now() - start;
  // Blocking on the stalled socket would never end; this bound only keeps a
  // slow machine from failing.
  EXPECT_LT(took, std::chrono::seconds(20));

  auto summary = reader->ReadLine();
  ASSERT_TRUE(summary.has_value());
  EXPECT_TRUE(summary->ends_with(" last")) << *summary;
  // 100 MB went by; the stalled client holds only the newest few.
  EXPECT_LT(LiveHeapBytes(), heapBefore + 16 * 1024 * 1024);
  ::close(stalled);
}

TEST_F(TextSocketTest, ListensOnTheLoopbackAddressesOnly) {
  sockaddr_in v4 = Loopback4(port_);
  EXPECT_TRUE(TcpConnects(reinterpret_cast<sockaddr*>(&v4), sizeof v4));
  sockaddr_in6 v6 = Loopback6(port_);
  int probe = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in6 any6 = Loopback6(0);
  // Binding to ::1 with port 0 shows whether this machine has an IPv6 loopback address at all;
  // without one the IPv6 check is left out.
  bool hasV6 = probe >= 0 && ::bind(probe, reinterpret_cast<sockaddr*>(&any6), sizeof any6) == 0;
  if (probe >= 0) ::close(probe);
  if (hasV6) {
    EXPECT_TRUE(TcpConnects(reinterpret_cast<sockaddr*>(&v6), sizeof v6));
  }

  ifaddrs* list = nullptr;
  ASSERT_EQ(::getifaddrs(&list), 0);
  int tried = 0;
  for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    // An interface may have no address. Loopback ones are meant to accept, and those that are down
    // would prove nothing.
    if (!entry->ifa_addr || (entry->ifa_flags & IFF_LOOPBACK) || !(entry->ifa_flags & IFF_UP)) {
      continue;
    }
    char text[INET6_ADDRSTRLEN] = {};
    if (entry->ifa_addr->sa_family == AF_INET) {
      sockaddr_in address = *reinterpret_cast<sockaddr_in*>(entry->ifa_addr);
      address.sin_port = htons(static_cast<uint16_t>(port_));
      ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
      EXPECT_FALSE(TcpConnects(reinterpret_cast<sockaddr*>(&address), sizeof address)) << text;
      ++tried;
    } else if (entry->ifa_addr->sa_family == AF_INET6) {
      // Copying the whole structure keeps the scope id, which link-local addresses need for a
      // connection.
      sockaddr_in6 address = *reinterpret_cast<sockaddr_in6*>(entry->ifa_addr);
      address.sin6_port = htons(static_cast<uint16_t>(port_));
      ::inet_ntop(AF_INET6, &address.sin6_addr, text, sizeof text);
      EXPECT_FALSE(TcpConnects(reinterpret_cast<sockaddr*>(&address), sizeof address)) << text;
      ++tried;
    }
  }
  ::freeifaddrs(list);
  // With no other address tried, the claim of the test was not examined, so it is reported as
  // skipped rather than passed.
  if (tried == 0) {
    GTEST_SKIP() << "this machine has no address but the loopback ones";
  }
}

TEST_F(TextSocketTest, StopsPromptlyWithClientsConnectedAndStartsAgain) {
  auto client = Connect(port_);
  int stalled = ConnectWithoutReading(port_);
  ASSERT_TRUE(WaitFor([&] { return server_.ClientCount() == 2; }));
  // About 1 MB, much more than the stalled client's small receive buffer, so Stop has to deal with
  // a client that takes nothing.
  for (int i = 0; i < 1000; ++i) server_.Publish(std::string(1024, 'b'));

  const auto start = Clock::now();
  server_.Stop();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
  EXPECT_FALSE(server_.Running());
  EXPECT_EQ(server_.Port(), 0);
  // Publishing to a stopped server has to be harmless, since callers may not know that it has
  // stopped.
  server_.Publish("nobody hears this");
  // Skips whatever part of the 1000 lines still reached the client. Its own "closed" shows that
  // the server ended the connection instead of leaving it open.
  auto lines = client->ReadThrough("closed");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "closed");
  ::close(stalled);

  std::string error;
  // The same port as before rather than 0: it must be free for use again right after its
  // connections were ended.
  ASSERT_TRUE(server_.Start(port_, &error)) << error;
  EXPECT_EQ(server_.Port(), port_);
  auto again = Connect(port_);
  server_.Publish("また");
  EXPECT_EQ(again->ReadLine(), "また");
}

TEST(TextSocket, APortInUseFailsNamingIt) {
  // Held by another server, by a program on 127.0.0.1 and by one on ::1.
  TextSocket first;
  std::string error;
  ASSERT_TRUE(first.Start(0, &error)) << error;
  TextSocket second;
  // The error text must contain the port number, so that a user can tell which one is taken.
  EXPECT_FALSE(second.Start(first.Port(), &error));
  EXPECT_NE(error.find(std::to_string(first.Port())), std::string::npos) << error;
  EXPECT_FALSE(second.Running());

  // The port is held on just one of the two loopback addresses each time. Start must fail even
  // though the other one is free.
  for (int family : {AF_INET, AF_INET6}) {
    int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in v4 = Loopback4(0);
    sockaddr_in6 v6 = Loopback6(0);
    sockaddr* address =
        family == AF_INET ? reinterpret_cast<sockaddr*>(&v4) : reinterpret_cast<sockaddr*>(&v6);
    socklen_t size = family == AF_INET ? sizeof v4 : sizeof v6;
    if (fd < 0 || ::bind(fd, address, size) != 0) {
      if (fd >= 0) ::close(fd);
      continue;  // no IPv6 here
    }
    ASSERT_EQ(::listen(fd, 1), 0);
    // The socket was bound to port 0, so the number the system chose has to be read back. Both
    // size and address are updated by the call.
    ASSERT_EQ(::getsockname(fd, address, &size), 0);
    int port = ntohs(family == AF_INET ? v4.sin_port : v6.sin6_port);
    // Emptied so that the message of an earlier failure cannot satisfy the check below.
    error.clear();
    EXPECT_FALSE(second.Start(port, &error)) << family;
    EXPECT_NE(error.find(std::to_string(port)), std::string::npos) << error;
    ::close(fd);
  }
}

}  // namespace
}  // namespace vellum
