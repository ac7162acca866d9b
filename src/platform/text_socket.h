// A local WebSocket server that hands every line of story text to the
// reader's "texthooker" page (a browser page that shows the lines for pop-up
// dictionaries). It listens on the loopback addresses only, serves on a
// thread of its own and never lets a slow client hold up the game.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace vellum {

// Start and Stop belong to the thread that owns the server; Publish,
// Running, Port and ClientCount may be called from any thread.
class TextSocket {
 public:
  // The port texthooker pages connect to unless told otherwise.
  static constexpr int kDefaultPort = 6677;
  // Messages kept for a client that is not reading; older ones are dropped.
  static constexpr std::size_t kClientQueueLimit = 256;

  TextSocket();
  ~TextSocket();
  TextSocket(const TextSocket&) = delete;
  TextSocket& operator=(const TextSocket&) = delete;

  // Listens at `port` (0: any free port) of 127.0.0.1 and of ::1, and of
  // nothing else, and starts the service thread. A machine may lack one of
  // the two addresses, not both. False with `error` set (when given) when
  // an address the machine has cannot be bound (the port is in use: the
  // message names it), when there is neither, or when already running.
  bool Start(int port, std::string* error);
  // Closes every connection and ends the thread. Start may be called again.
  void Stop();
  bool Running() const;
  // The port bound by the last successful Start; 0 when not running.
  int Port() const;

  // Queues one text message for every client connected now and returns at
  // once; each client gets it as one text frame. Bytes that are not
  // well-formed UTF-8 go out as U+FFFD. Nothing happens when not running.
  void Publish(std::string utf8Text);

  // Clients connected at the moment (for status lines and tests).
  std::size_t ClientCount() const;

  // The WebSocket library's errors and warnings go to stderr when verbose,
  // otherwise nowhere. Its log level is one for the whole process.
  static void SetVerbose(bool verbose);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vellum
