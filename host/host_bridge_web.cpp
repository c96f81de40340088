// The bridge's host in a browser: the page's JavaScript host
// (host/web/flak.js, installed as Module.flakHost) answers the calls a
// phone's Java layer answers. No JVM and no JNI take part. A page without
// the host object, without the method, or with a method that throws gets
// the same failure answers as a phone without its Java classes.
#include <emscripten.h>

#include <cstdlib>
#include <string>

#include "engine/log.h"
#include "host/host_platform.h"

namespace {

// How a call to the page went; the answer itself comes back separately.
enum HostStatus { kAnswered = 0, kNoHost = 1, kThrew = 2 };

// JavaScript inside EM_JS is left as written: clang-format would split
// its !== into "!= =".
// clang-format off

// Calls Module.flakHost[method](code); the status goes to *status, the
// answer (an int, 0 for the actions) is returned.
EM_JS(int, flak_js_host_call, (const char* method, int code, const char* text, int* status), {
  var host = Module['flakHost'];
  var name = UTF8ToString(method);
  if (!host || typeof host[name] !== 'function') {
    HEAP32[status >> 2] = 1;
    return 0;
  }
  try {
    var answer = text ? host[name](UTF8ToString(text)) : host[name](code);
    HEAP32[status >> 2] = 0;
    return answer | 0;
  } catch (e) {
    console.error('flak: the web host: ' + name + ' threw', e);
    HEAP32[status >> 2] = 2;
    return 0;
  }
});

// Module.flakHost.packageName() as a malloc'ed UTF-8 string, or null.
EM_JS(char*, flak_js_host_package, (), {
  var host = Module['flakHost'];
  if (!host || typeof host['packageName'] !== 'function') return 0;
  try {
    var name = String(host['packageName']());
    var size = lengthBytesUTF8(name) + 1;
    var out = _malloc(size);
    if (out) stringToUTF8(name, out, size);
    return out;
  } catch (e) {
    console.error('flak: the web host: packageName threw', e);
    return 0;
  }
});

// clang-format on

const char* statusText(int status) { return status == kNoHost ? "no web host" : "the web host threw"; }

int query(const char* method, int code) {
  int status = kNoHost;
  const int answer = flak_js_host_call(method, code, nullptr, &status);
  if (status != kAnswered) {
    engine::logDebug("host.call", "host: %s(%d) -> 1 (%s)", method, code, statusText(status));
    return 1;
  }
  engine::logDebug("host.call", "host: %s(%d) -> %d", method, code, answer);
  return answer;
}

}  // namespace

namespace host_platform {

std::string packageName() {
  char* raw = flak_js_host_package();
  if (raw == nullptr) return {};
  std::string name(raw);
  std::free(raw);
  return name;
}

void openURL(const std::string& url) {
  int status = kNoHost;
  // The page opens only http(s) addresses, in a new tab; 0 means refused.
  const int opened = flak_js_host_call("openURL", 0, url.c_str(), &status);
  if (status != kAnswered)
    engine::logDebug("host.call", "host: openURL(%s) ignored (%s)", url.c_str(), statusText(status));
  else
    engine::logDebug("host.call", "host: openURL(%s)%s", url.c_str(), opened ? "" : " refused");
}

void shareME() {
  int status = kNoHost;
  flak_js_host_call("shareME", 0, nullptr, &status);
  if (status != kAnswered)
    engine::logDebug("host.call", "host: shareME() ignored (%s)", statusText(status));
  else
    engine::logDebug("host.call", "host: shareME()");
}

int hasGS(int code) { return query("hasGS", code); }
int geneAD(int code) { return query("geneAD", code); }

}  // namespace host_platform
