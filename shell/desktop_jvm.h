#pragma once
// Desktop only: the phone hands the bridge a JNI environment, the desktop has
// to make one. This starts the process's one JVM with our own Java host
// (host/java, built into flakhost.jar) on its class path and gives its
// environment to the host bridge. A JVM cannot be started twice in a process,
// so it is never destroyed; a second start only answers whether the first
// one worked.
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

struct DesktopJvmOptions {
  // Jars or directories, joined with ':' into -Djava.class.path.
  std::vector<std::string> classPath;
  // What the desktop ad manager answers: "rewards" (no interstitials, reward
  // offers), "off" (neither) or "demo" (every request answers 1). Anything
  // else is "off".
  std::string adsMode = "rewards";
  // More JVM options, e.g. "-Xcheck:jni" in tests.
  std::vector<std::string> extraOptions;
  // Where the JVM's own messages go (the JVM's "vfprintf" hook); nullptr
  // keeps them on its console. Tests use it to catch -Xcheck:jni warnings.
  int (*messageHook)(FILE* stream, const char* format, va_list args) = nullptr;
};

// True when a JVM runs and the bridge has its environment. On failure writes
// one log line and leaves the bridge without an environment, so every host
// call gives its "not found" answer.
bool startDesktopJvm(const DesktopJvmOptions& options);
bool desktopJvmRunning();
