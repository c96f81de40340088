#pragma once
// The one log of the game and its engine. Every line has a level and a
// stable tag: a lower-case dotted name of what happened ("profile.new",
// "save.done", "dealloc"). Tests and tools match the tag (and, where it
// matters, a name in the text such as the class of a "dealloc" line);
// the text is for people and may be reworded.
//
// On stderr a line reads "flak: text" ("flak: warning: text", "flak:
// error: text"); lines below the level set (default Info: what a player
// needs, warnings and errors) are dropped. At Debug every line also ends
// in " [tag]". A sink, when set (tests), gets every line whatever the level.
#include <functional>
#include <string>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

struct LogLine {
  LogLevel level = LogLevel::Debug;
  const char* tag = "";  // a string literal, never null
  std::string text;      // no trailing newline
};

// tag: a string literal. The text is printf-formatted.
void logDebug(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logInfo(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logWarning(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logError(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
// For a level chosen at run time.
void logAt(LogLevel level, const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));

// The lowest level written to stderr.
void setLogLevel(LogLevel level);
LogLevel logLevel();
// "debug", "info", "warning" or "error"; false (out untouched) otherwise.
bool parseLogLevel(const char* name, LogLevel& out);

// Replaces where lines go (nullptr: back to stderr). Returns the old sink.
using LogSink = std::function<void(const LogLine& line)>;
LogSink setLogSink(LogSink sink);

}  // namespace engine
