// The headless program under node writes the real file system, as the
// desktop program does: nothing more to do once a file is in place.
extern "C" void vellum_web_file_written(const char*) {}
