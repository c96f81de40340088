/*
 * Turns printf-style calls into finished lines and hands each to the sink, or to stderr when none
 * is set. The public functions pass through one macro into write(), which filters, formats, strips
 * trailing newlines and delivers. The sink and the level are shared by the whole process.
 */
#include "engine/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

namespace engine {

namespace {
LogSink& sink() {
  // Never destroyed: scenes released by the director's own destructor at
  // exit still write their last lines.
  static LogSink* const s = new LogSink;
  return *s;
}

LogLevel g_level = LogLevel::Info;

const char* prefixOf(LogLevel level) {
  switch (level) {
    case LogLevel::Warning:
      return "warning: ";
    case LogLevel::Error:
      return "error: ";
    default:
      return "";
  }
}

void write(LogLevel level, const char* tag, const char* format, va_list args) {
  if (!sink() && level < g_level) return;  // not even formatted
  char buf[1024];
  va_list copy;
  // The first vsnprintf uses args up, so the second pass for a long text needs a copy taken
  // beforehand.
  va_copy(copy, args);
  const int n = std::vsnprintf(buf, sizeof buf, format, args);
  LogLine line;
  line.level = level;
  line.tag = tag ? tag : "";
  if (n < 0) {
    // When formatting fails the raw format string is logged, so the event still leaves a line.
    line.text = format;
  } else if (static_cast<size_t>(n) < sizeof buf) {
    line.text.assign(buf, static_cast<size_t>(n));
  } else {
    // n leaves out the terminating zero: a text of 1024 characters already misses the 1024-byte
    // buffer and gets 1025 bytes here. The last resize cuts the zero off again.
    line.text.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(line.text.data(), line.text.size(), format, copy);
    line.text.resize(static_cast<size_t>(n));
  }
  va_end(copy);
  while (!line.text.empty() && line.text.back() == '\n') line.text.pop_back();
  if (sink()) {
    sink()(line);
    return;
  }
  if (g_level == LogLevel::Debug)
    std::fprintf(stderr, "flak: %s%s [%s]\n", prefixOf(level), line.text.c_str(), line.tag);
  else
    std::fprintf(stderr, "flak: %s%s\n", prefixOf(level), line.text.c_str());
}
}  // namespace

// A macro because va_start has to stand in the variadic function itself and name its last fixed
// parameter.
#define FLAK_LOG_AT(level, tag, format) \
  do {                                  \
    va_list args;                       \
    va_start(args, format);             \
    write(level, tag, format, args);    \
    va_end(args);                       \
  } while (0)

void logDebug(const char* tag, const char* format, ...) { FLAK_LOG_AT(LogLevel::Debug, tag, format); }
void logInfo(const char* tag, const char* format, ...) { FLAK_LOG_AT(LogLevel::Info, tag, format); }
void logWarning(const char* tag, const char* format, ...) { FLAK_LOG_AT(LogLevel::Warning, tag, format); }
void logError(const char* tag, const char* format, ...) { FLAK_LOG_AT(LogLevel::Error, tag, format); }
void logAt(LogLevel level, const char* tag, const char* format, ...) { FLAK_LOG_AT(level, tag, format); }

#undef FLAK_LOG_AT

void setLogLevel(LogLevel level) { g_level = level; }
LogLevel logLevel() { return g_level; }

bool parseLogLevel(const char* name, LogLevel& out) {
  static const struct {
    const char* name;
    LogLevel level;
  } kLevels[] = {{"debug", LogLevel::Debug},
                 {"info", LogLevel::Info},
                 {"warning", LogLevel::Warning},
                 {"error", LogLevel::Error}};
  if (!name) return false;
  for (const auto& l : kLevels)
    if (std::strcmp(name, l.name) == 0) {
      out = l.level;
      return true;
    }
  return false;
}

LogSink setLogSink(LogSink s) {
  // Moved out before the new sink goes in, so the caller can hand it back later to restore it.
  LogSink old = std::move(sink());
  sink() = std::move(s);
  return old;
}

}  // namespace engine
