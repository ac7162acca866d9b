#include "platform/termination.h"

#include <csignal>
#include <initializer_list>

namespace vellum {
namespace {

// The one piece of process-wide state outside the engine: a signal handler
// can touch nothing else safely.
volatile std::sig_atomic_t terminationRequested = 0;
bool installed = false;

void OnSignal(int) { terminationRequested = 1; }

}  // namespace

void InstallTerminationHandlers() {
  if (installed) return;
  installed = true;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool TerminationRequested() { return terminationRequested != 0; }

}  // namespace vellum
