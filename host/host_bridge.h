#pragma once
// The game's calls into the host application's Java layer, over JNI.
//
// Every call is synchronous on the engine's thread. The bridge needs a JNI
// environment: on a phone the native entry point hands it over with
// setJNIEnv(); on the desktop shell/desktop_jvm starts our own Java host and
// does the same. With no environment (or when a class or method cannot be
// found) a call does nothing, and the two queries answer 1 so that a host
// without an ad manager behaves as if everything were available.
//
// Class paths: the game's Java classes live in the application's own
// package, which the engine's activity reports at run time
// ("a.b.c" -> "a/b/c/AppActivity", "a/b/c/ADManager").
#include <cstddef>
#include <string>

#include "host/host_codes.h"

// Same declaration as <jni.h> makes, so game code need not include it.
struct JNIEnv_;
typedef JNIEnv_ JNIEnv;

// --- the environment -------------------------------------------------------

// Hands the bridge its JNI environment (nullptr: no host; every lookup is
// "not found"). Not owned.
void setJNIEnv(JNIEnv* env);
JNIEnv* getJNIEnv();

// --- the calls -------------------------------------------------------------

// The engine activity's package name ("" when it cannot be asked).
std::string findPackageNameJNI();

// "<package>/AppActivity" and "<package>/ADManager" with every '.' as '/'.
std::string makeUpJNIPath();
std::string makeUpADPath();
// The same into a caller's buffer of `size` bytes, always zero-terminated and
// never written past. Returns false (and writes what fits, or "" when size is
// 0 or buffer is null) when the whole path does not fit.
bool makeUpJNIPath(char* buffer, std::size_t size);
bool makeUpADPath(char* buffer, std::size_t size);

void openURLJNI(const std::string& url);
void shareMEJNI();
// Host queries (51 splash may go on, 52 back key, 91 splash done). 1 when the
// host cannot be asked.
int hasGSJNI(int code);
// Advertisement requests, codes 1..8. 1 when the host cannot be asked.
int geneADJNI(int code);
// The same by name (host/host_codes.h), as game code sends them.
inline int hasGSJNI(HostQuery code) { return hasGSJNI(static_cast<int>(code)); }
inline int geneADJNI(AdCode code) { return geneADJNI(static_cast<int>(code)); }

// --- what the host sees ----------------------------------------------------

// Told of every advertisement request once it has its answer, whoever
// answered (Java, the web host, an override); a host that needs to act on
// the game's requests in native code (shell/reward_stand_in) listens here.
// Called on the engine's thread from inside geneADJNI, so it must not
// change the screens at once. A host bridge of another platform calls
// notifyAdRequest from its own geneADJNI.
struct AdRequestObserver {
  virtual ~AdRequestObserver() = default;
  virtual void adRequested(int code, int answer) = 0;
};
// Not owned; nullptr clears. Returns the observer that was set before.
AdRequestObserver* setAdRequestObserver(AdRequestObserver* observer);
void notifyAdRequest(int code, int answer);

// --- the test seam ---------------------------------------------------------

// Tests script the host's answers through this (the tests' ScriptedHost):
// while an override is set, the four calls above go to it instead of JNI
// (the package name and class paths still come from JNI). Not owned; the
// caller keeps it alive while it is set and clears it (nullptr) afterwards.
struct HostOverride {
  virtual ~HostOverride() = default;
  virtual int hasGS(int code);                   // default: 1
  virtual int geneAD(int code);                  // default: 1
  virtual void openURL(const std::string& url);  // default: nothing
  virtual void shareME();                        // default: nothing
};
// Returns the override that was set before.
HostOverride* setHostOverride(HostOverride* host);
HostOverride* getHostOverride();

// Sets an override for the lifetime of the object and restores the previous.
class ScopedHostOverride {
 public:
  explicit ScopedHostOverride(HostOverride* host) : previous_(setHostOverride(host)) {}
  ~ScopedHostOverride() { setHostOverride(previous_); }
  ScopedHostOverride(const ScopedHostOverride&) = delete;
  ScopedHostOverride& operator=(const ScopedHostOverride&) = delete;

 private:
  HostOverride* previous_;
};
