// An X server of its own for the window tests, on a display number no one
// else uses; Name() is empty where Xvfb is not installed or would not start.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <thread>

extern char** environ;

namespace testing_support {

class VirtualDisplay {
 public:
  explicit VirtualDisplay(const std::string& screen = "1280x1024x24") {
    const std::string xvfb = FindXvfb();
    if (xvfb.empty()) return;
    std::random_device rd;
    for (int attempt = 0; attempt < 20 && display_.empty(); ++attempt) {
      const int n = 100 + int(rd() % 400);
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      if (std::filesystem::exists(socket)) continue;
      const std::string name = ":" + std::to_string(n);
      std::string args[] = {xvfb, name, "-screen", "0", screen, "-nolisten", "tcp"};
      char* argv[8] = {};
      for (int i = 0; i < 7; ++i) argv[i] = args[i].data();
      posix_spawn_file_actions_t files;
      posix_spawn_file_actions_init(&files);
      posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
      if (posix_spawn(&pid_, xvfb.c_str(), &files, nullptr, argv, environ) != 0) pid_ = -1;
      posix_spawn_file_actions_destroy(&files);
      if (pid_ > 0) {
        for (int i = 0; i < 100 && !std::filesystem::exists(socket) && Running(); ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Another test may have taken the same number a moment earlier: its
        // socket is there, but this server gave up. Only a server still
        // running after a moment is ours.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (std::filesystem::exists(socket) && Running()) display_ = name;
        else Stop();
      }
    }
  }
  ~VirtualDisplay() { Stop(); }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  const std::string& Name() const { return display_; }

 private:
  static std::string FindXvfb() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
      if (dir.empty()) continue;
      const std::filesystem::path candidate = std::filesystem::path(dir) / "Xvfb";
      if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
  }
  bool Running() {
    int status = 0;
    if (pid_ <= 0) return false;
    if (waitpid(pid_, &status, WNOHANG) == 0) return true;
    pid_ = -1;  // reaped
    return false;
  }
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace testing_support
