#include "translate/po_file.h"

#include <gettext-po.h>

#include <cctype>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>
#include <type_traits>

#include "common/file_io.h"

namespace vlmtool {
namespace {

namespace fs = std::filesystem;

// libgettextpo reports problems through a handler that must not return
// from a fatal error (the library's state is not fit to go on). The handler
// keeps the first error and jumps back to the guarded call; what the library
// had allocated by then is lost, which a one-shot tool can afford.
struct Guard {
  std::jmp_buf jump;
  char firstError[512] = {};
};
Guard* currentGuard = nullptr;

void KeepError(const char* filename, size_t lineno, const char* text) {
  if (!currentGuard || currentGuard->firstError[0] != '\0') return;
  if (filename && lineno != size_t(-1))
    std::snprintf(currentGuard->firstError, sizeof currentGuard->firstError, "line %zu: %s", lineno,
                  text ? text : "");
  else
    std::snprintf(currentGuard->firstError, sizeof currentGuard->firstError, "%s",
                  text ? text : "");
}

void OnError(int severity, po_message_t, const char* filename, size_t lineno, size_t, int,
             const char* text) {
  if (severity == PO_SEVERITY_WARNING) return;
  KeepError(filename, lineno, text);
  if (severity == PO_SEVERITY_FATAL_ERROR && currentGuard) std::longjmp(currentGuard->jump, 1);
}

void OnError2(int severity, po_message_t, const char* filename1, size_t lineno1, size_t, int,
              const char* text1, po_message_t, const char*, size_t, size_t, int, const char*) {
  if (severity == PO_SEVERITY_WARNING) return;
  KeepError(filename1, lineno1, text1);
  if (severity == PO_SEVERITY_FATAL_ERROR && currentGuard) std::longjmp(currentGuard->jump, 1);
}

const po_xerror_handler kHandler = {OnError, OnError2};

// The guarded calls hold no object with a destructor between the jump
// buffer and the library.
po_file_t GuardedRead(Guard& guard, const char* path) {
  currentGuard = &guard;
  po_file_t file = nullptr;
  if (setjmp(guard.jump) == 0) file = po_file_read(path, &kHandler);
  currentGuard = nullptr;
  return file;
}

bool GuardedWrite(Guard& guard, po_file_t file, const char* path) {
  currentGuard = &guard;
  bool wrote = false;
  if (setjmp(guard.jump) == 0) wrote = po_file_write(file, path, &kHandler) != nullptr;
  currentGuard = nullptr;
  return wrote;
}

// po_file_free leaves every message's context allocated (libgettextpo
// 0.21 frees msgid and msgstr but not msgctxt); setting it to none first
// frees it.
struct FileFree {
  void operator()(po_file_t file) const {
    if (po_message_iterator_t it = po_message_iterator(file, nullptr)) {
      while (po_message_t message = po_next_message(it)) po_message_set_msgctxt(message, nullptr);
      po_message_iterator_free(it);
    }
    po_file_free(file);
  }
};
using FilePtr = std::unique_ptr<std::remove_pointer_t<po_file_t>, FileFree>;

struct IteratorFree {
  void operator()(po_message_iterator_t it) const { po_message_iterator_free(it); }
};
using IteratorPtr = std::unique_ptr<std::remove_pointer_t<po_message_iterator_t>, IteratorFree>;

bool Fail(std::string* error, const fs::path& file, const std::string& why) {
  if (error) *error = file.string() + ": " + why;
  return false;
}

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The charset the header's Content-Type names; empty when it names none.
std::string HeaderCharset(const char* header) {
  if (!header) return "";
  std::unique_ptr<char, decltype(&std::free)> type(po_header_field(header, "Content-Type"),
                                                   &std::free);
  if (!type) return "";
  std::string value = Lower(type.get());
  const size_t at = value.find("charset=");
  if (at == std::string::npos) return "";
  std::string charset = value.substr(at + 8);
  return charset.substr(0, charset.find_first_of("; \t"));
}

}  // namespace

// Under LeakSanitizer: libgettextpo 0.21 keeps a copy of each file name its
// reader opens and never frees it. The library is built without frame
// pointers, so a leak report sees no further up than its allocator: what it
// allocates is left to it (every object of it the kit holds is freed by the
// deleters above).
extern "C" const char* __lsan_default_suppressions() { return "leak:libgettextpo_xmalloc\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

std::string NewPoHeader(const std::string& project) {
  return "Project-Id-Version: " + project +
         "\n"
         "PO-Revision-Date: \n"
         "Last-Translator: \n"
         "Language-Team: \n"
         "Language: \n"
         "MIME-Version: 1.0\n"
         "Content-Type: text/plain; charset=UTF-8\n"
         "Content-Transfer-Encoding: 8bit\n";
}

std::optional<PoCatalog> ReadPoFile(const fs::path& file, std::string* error) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    Fail(error, file, ec ? ec.message() : "not a file");
    return std::nullopt;
  }
  Guard guard;
  errno = 0;
  FilePtr po(GuardedRead(guard, file.c_str()));
  if (guard.firstError[0] != '\0') {
    Fail(error, file, guard.firstError);
    return std::nullopt;
  }
  if (!po) {
    Fail(error, file, errno ? std::strerror(errno) : "cannot be read");
    return std::nullopt;
  }
  PoCatalog catalog;
  // The header comes as a copy of the caller's to free.
  std::unique_ptr<char, decltype(&std::free)> header(
      const_cast<char*>(po_file_domain_header(po.get(), nullptr)), &std::free);
  if (header) catalog.header = header.get();
  const std::string charset = HeaderCharset(header.get());
  if (!charset.empty() && charset != "utf-8" && charset != "ascii" && charset != "us-ascii" &&
      charset != "charset") {  // "CHARSET": the placeholder of a fresh template
    Fail(error, file, "the messages are in " + charset + "; the kit reads UTF-8 only");
    return std::nullopt;
  }
  IteratorPtr it(po_message_iterator(po.get(), nullptr));
  while (po_message_t message = po_next_message(it.get())) {
    const char* context = po_message_msgctxt(message);
    const char* id = po_message_msgid(message);
    if (!context && id[0] == '\0') continue;  // the header entry
    if (po_message_msgid_plural(message)) {
      Fail(error, file,
           std::string("the entry \"") + id + "\" has plural forms, which scripts do not have");
      return std::nullopt;
    }
    PoEntry entry;
    entry.context = context ? context : "";
    entry.id = id;
    entry.str = po_message_msgstr(message);
    entry.fuzzy = po_message_is_fuzzy(message) != 0;
    entry.obsolete = po_message_is_obsolete(message) != 0;
    entry.comments = po_message_comments(message);
    for (int i = 0; po_filepos_t pos = po_message_filepos(message, i); ++i)
      entry.references.emplace_back(po_filepos_file(pos), po_filepos_start_line(pos));
    catalog.entries.push_back(std::move(entry));
  }
  return catalog;
}

bool WritePoFile(const fs::path& file, const PoCatalog& catalog, std::string* error) {
  FilePtr po(po_file_create());
  {
    IteratorPtr it(po_message_iterator(po.get(), nullptr));
    po_message_t header = po_message_create();
    po_message_set_msgid(header, "");
    po_message_set_msgstr(header, catalog.header.c_str());
    po_message_insert(it.get(), header);
    for (const PoEntry& entry : catalog.entries) {
      po_message_t message = po_message_create();
      po_message_set_msgctxt(message, entry.context.c_str());
      po_message_set_msgid(message, entry.id.c_str());
      po_message_set_msgstr(message, entry.str.c_str());
      if (entry.fuzzy) po_message_set_fuzzy(message, 1);
      if (entry.obsolete) po_message_set_obsolete(message, 1);
      if (!entry.comments.empty()) po_message_set_comments(message, entry.comments.c_str());
      for (const auto& [name, line] : entry.references)
        po_message_add_filepos(message, name.c_str(), line);
      po_message_insert(it.get(), message);
    }
  }
  // The library writes to a file name; the file is then put in place by the
  // program's atomic write.
  fs::path scratch = vellum::TemporaryPathFor(file);
  scratch += ".po";
  Guard guard;
  const bool wrote = GuardedWrite(guard, po.get(), scratch.c_str());
  std::string readError;
  auto bytes = wrote && guard.firstError[0] == '\0' ? vellum::ReadWholeFile(scratch, &readError)
                                                    : std::nullopt;
  std::error_code ec;
  fs::remove(scratch, ec);
  if (!bytes)
    return Fail(error, file,
                guard.firstError[0] != '\0' ? std::string(guard.firstError)
                : !readError.empty()        ? readError
                                            : "cannot be written");
  std::string writeError;
  if (!vellum::WriteFileAtomic(file, *bytes, &writeError)) {
    if (error) *error = writeError;
    return false;
  }
  return true;
}

}  // namespace vlmtool
