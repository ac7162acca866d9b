// SIGINT, SIGTERM and SIGHUP end the program at once, without the close
// question: the handlers only raise a flag that the message pump of either
// front end turns into PlatformHandler::OnTerminate.
#pragma once

namespace vellum {

// Installs the handlers (once per process; later calls do nothing).
void InstallTerminationHandlers();
// True once one of the signals has arrived.
bool TerminationRequested();

}  // namespace vellum
