/*
 * Formats a line, strips its trailing newlines and hands it to the installed sink, or to stderr
 * when none is set.
 */
#include "engine/log.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

namespace engine {

namespace {
LogSink& sink() {
  // Never destroyed: scenes released by the director's own destructor at
  // exit still write their last lines.
  static LogSink* const s = new LogSink;
  return *s;
}
}  // namespace

void log(const char* format, ...) {
  char buf[1024];
  va_list args;
  va_start(args, format);
  va_list copy;
  // The first vsnprintf uses up args, so a second pass needs its own copy.
  va_copy(copy, args);
  const int n = std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  std::string line;
  if (n < 0) {
    line = format;
  } else if (static_cast<size_t>(n) < sizeof buf) {
    line.assign(buf, static_cast<size_t>(n));
  } else {
    // Output of 1024 characters or more lands here; the extra byte holds the terminator and is cut
    // off afterwards.
    line.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(line.data(), line.size(), format, copy);
    line.resize(static_cast<size_t>(n));
  }
  va_end(copy);
  while (!line.empty() && line.back() == '\n') line.pop_back();
  if (sink()) {
    sink()(line);
  } else {
    std::fprintf(stderr, "flak: %s\n", line.c_str());
  }
}

LogSink setLogSink(LogSink s) {
  LogSink old = std::move(sink());
  sink() = std::move(s);
  return old;
}

}  // namespace engine
