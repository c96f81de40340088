#pragma once
// Debug log lines, printf-style. Tests can capture them with a sink.
#include <functional>
#include <string>

namespace engine {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Replaces where lines go (nullptr: back to stderr). Returns the old sink.
using LogSink = std::function<void(const std::string& line)>;
LogSink setLogSink(LogSink sink);

}  // namespace engine
