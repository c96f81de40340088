/*
 * Sends each host call of the game to the override when one is set and to host_platform otherwise.
 * The environment, the override and the observer are plain global pointers looked up at the time
 * of use, so replacing one takes effect from the next call. Advertisement requests take one step
 * more: the observer is given the answer before the caller gets it.
 */
#include "host/host_bridge.h"

#include <cstring>

#include "engine/log.h"
#include "host/host_platform.h"

namespace {

JNIEnv* gEnv = nullptr;
HostOverride* gOverride = nullptr;

bool copyToBuffer(const std::string& text, char* buffer, std::size_t size) {
  // A size of 0 must be refused before size - 1 is worked out, as that would wrap around to a huge
  // value.
  if (buffer == nullptr || size == 0) return false;
  // One byte is kept for the terminator: with a size of 8, "a/b/c/AppActivity" is cut to "a/b/c/A"
  // and the result is false.
  const std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  if (n < text.size()) {
    engine::logError("host.classpath", "host: class path of %zu bytes does not fit a buffer of %zu",
                     text.size(), size);
    return false;
  }
  return true;
}

}  // namespace

void setJNIEnv(JNIEnv* env) { gEnv = env; }
JNIEnv* getJNIEnv() { return gEnv; }

std::string composeClassPath(const std::string& package, const char* className) {
  std::string path = package;
  path += '.';
  path += className;
  // An empty package leaves a leading '/', as in "/AppActivity", which the JNI lookup refuses as a
  // class path.
  for (char& c : path) {
    if (c == '.') c = '/';
  }
  return path;
}

std::string findPackageNameJNI() { return host_platform::packageName(); }

std::string makeUpJNIPath() { return composeClassPath(findPackageNameJNI(), "AppActivity"); }
std::string makeUpADPath() { return composeClassPath(findPackageNameJNI(), "ADManager"); }

// The inner call has no arguments and so picks the overload that returns a string; this does not
// recurse.
bool makeUpJNIPath(char* buffer, std::size_t size) { return copyToBuffer(makeUpJNIPath(), buffer, size); }
bool makeUpADPath(char* buffer, std::size_t size) { return copyToBuffer(makeUpADPath(), buffer, size); }

void openURLJNI(const std::string& url) {
  if (gOverride != nullptr) {
    engine::logDebug("host.call", "host: openURL(%s) (scripted)", url.c_str());
    gOverride->openURL(url);
    return;
  }
  host_platform::openURL(url);
}

void shareMEJNI() {
  if (gOverride != nullptr) {
    engine::logDebug("host.call", "host: shareME() (scripted)");
    gOverride->shareME();
    return;
  }
  host_platform::shareME();
}

int hasGSJNI(int code) {
  if (gOverride != nullptr) {
    const int answer = gOverride->hasGS(code);
    engine::logDebug("host.call", "host: hasGS(%d) -> %d (scripted)", code, answer);
    return answer;
  }
  return host_platform::hasGS(code);
}

int geneADJNI(int code) {
  int answer = 0;
  if (gOverride != nullptr) {
    answer = gOverride->geneAD(code);
    engine::logDebug("host.call", "host: geneAD(%d) -> %d (scripted)", code, answer);
  } else {
    answer = host_platform::geneAD(code);
  }
  // Stands after both branches so that the observer hears scripted answers as well as the
  // platform's.
  notifyAdRequest(code, answer);
  return answer;
}

namespace {
AdRequestObserver* gAdObserver = nullptr;
}  // namespace

AdRequestObserver* setAdRequestObserver(AdRequestObserver* observer) {
  AdRequestObserver* previous = gAdObserver;
  gAdObserver = observer;
  return previous;
}

void notifyAdRequest(int code, int answer) {
  if (gAdObserver != nullptr) gAdObserver->adRequested(code, answer);
}

// --- the test seam -----------------------------------------------------------

int HostOverride::hasGS(int) { return 1; }
int HostOverride::geneAD(int) { return 1; }
void HostOverride::openURL(const std::string&) {}
void HostOverride::shareME() {}

// Handing back the old pointer lets ScopedHostOverride objects nest, provided that the inner one
// is destroyed first.
HostOverride* setHostOverride(HostOverride* host) {
  HostOverride* previous = gOverride;
  gOverride = host;
  return previous;
}
HostOverride* getHostOverride() { return gOverride; }
