// The bridge's host over JNI: the Java layer of a phone's application, or
// the desktop's own Java host in an embedded JVM (shell/desktop_jvm).
#include <jni.h>

#include <string>

#include "engine/log.h"
#include "host/host_bridge.h"
#include "host/host_platform.h"

namespace host_platform {
namespace {

// The engine's activity class and its static package-name getter. Both the
// phone's engine library and our desktop host (host/java) provide it.
constexpr const char* kEngineActivityClass = "org/flak/engine/EngineActivity";
constexpr const char* kPackageGetter = "getAppPackageName";
constexpr const char* kPackageGetterSig = "()Ljava/lang/String;";

// A failed lookup or a Java throw leaves an exception pending; any JNI call
// made with one pending misbehaves, so every failure path comes through here.
bool clearPending(JNIEnv* env) {
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    return true;
  }
  return false;
}

// A JNI class name we are willing to hand to FindClass: non-empty segments
// separated by '/', none of the characters that would make it an array or
// field descriptor. A host reporting garbage should get "not found", not a
// JVM warning or worse.
bool isSaneClassPath(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  char previous = 0;
  for (char c : path) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || c == ';' || c == '[' || c == '.' || c == ' ') return false;
    if (c == '/' && previous == '/') return false;
    previous = c;
  }
  return true;
}

// The class and static method of one call; releases the class reference
// however the call ends.
class StaticMethod {
 public:
  StaticMethod(JNIEnv* env, const std::string& classPath, const char* name, const char* sig) : env_(env) {
    if (env_ == nullptr || !isSaneClassPath(classPath)) return;
    cls_ = env_->FindClass(classPath.c_str());
    if (cls_ == nullptr) {
      clearPending(env_);
      return;
    }
    id_ = env_->GetStaticMethodID(cls_, name, sig);
    if (id_ == nullptr) clearPending(env_);
  }
  ~StaticMethod() {
    if (cls_ != nullptr) env_->DeleteLocalRef(cls_);
  }
  StaticMethod(const StaticMethod&) = delete;
  StaticMethod& operator=(const StaticMethod&) = delete;

  bool found() const { return id_ != nullptr; }
  jclass cls() const { return cls_; }
  jmethodID id() const { return id_; }

 private:
  JNIEnv* env_;
  jclass cls_ = nullptr;
  jmethodID id_ = nullptr;
};

// UTF-8 bytes to a Java string. Done by hand because NewStringUTF wants the
// JVM's modified UTF-8 and trusts it blindly; malformed bytes become U+FFFD.
jstring toJavaString(JNIEnv* env, const std::string& text) {
  std::u16string units;
  units.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    unsigned char c = s[i];
    char32_t cp = 0xFFFD;
    std::size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0 || (c & 0xF0) == 0xE0 || (c & 0xF8) == 0xF0) {
      len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
      char32_t v = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
      bool ok = i + len <= n;
      for (std::size_t k = 1; ok && k < len; ++k) {
        if ((s[i + k] & 0xC0) != 0x80)
          ok = false;
        else
          v = (v << 6) | (s[i + k] & 0x3F);
      }
      const char32_t minimum = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
      if (ok && v >= minimum && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
        cp = v;
      } else {
        len = 1;
      }
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  jstring js = env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
  if (js == nullptr) clearPending(env);
  return js;
}

std::string fromJavaString(JNIEnv* env, jstring js) {
  if (js == nullptr) return {};
  const char* chars = env->GetStringUTFChars(js, nullptr);
  if (chars == nullptr) {
    clearPending(env);
    return {};
  }
  std::string out(chars);
  env->ReleaseStringUTFChars(js, chars);
  return out;
}

// The query calls share everything but the class and method.
int callIntQuery(const char* className, const char* method, int code) {
  JNIEnv* env = getJNIEnv();
  if (env == nullptr) {
    engine::logDebug("host.call", "host: %s(%d) -> 1 (no Java host)", method, code);
    return 1;
  }
  const std::string path = composeClassPath(packageName(), className);
  StaticMethod m(env, path, method, "(I)I");
  if (!m.found()) {
    engine::logWarning("host.failed", "host: %s.%s not found, %s(%d) -> 1", path.c_str(), method, method,
                       code);
    return 1;
  }
  jint answer = env->CallStaticIntMethod(m.cls(), m.id(), static_cast<jint>(code));
  if (clearPending(env)) {
    engine::logWarning("host.failed", "host: %s(%d) threw -> 1", method, code);
    return 1;
  }
  engine::logDebug("host.call", "host: %s(%d) -> %d", method, code, static_cast<int>(answer));
  return static_cast<int>(answer);
}

}  // namespace

std::string packageName() {
  JNIEnv* env = getJNIEnv();
  if (env == nullptr) return {};
  StaticMethod m(env, kEngineActivityClass, kPackageGetter, kPackageGetterSig);
  if (!m.found()) {
    engine::logWarning("host.failed", "host: %s.%s not found", kEngineActivityClass, kPackageGetter);
    return {};
  }
  auto js = static_cast<jstring>(env->CallStaticObjectMethod(m.cls(), m.id()));
  if (clearPending(env)) {
    engine::logWarning("host.failed", "host: %s threw", kPackageGetter);
    if (js != nullptr) env->DeleteLocalRef(js);
    return {};
  }
  std::string name = fromJavaString(env, js);
  if (js != nullptr) env->DeleteLocalRef(js);
  return name;
}

void openURL(const std::string& url) {
  JNIEnv* env = getJNIEnv();
  if (env == nullptr) {
    engine::logDebug("host.call", "host: openURL(%s) ignored (no Java host)", url.c_str());
    return;
  }
  const std::string path = composeClassPath(packageName(), "AppActivity");
  StaticMethod m(env, path, "openURL", "(Ljava/lang/String;)V");
  if (!m.found()) {
    engine::logWarning("host.failed", "host: %s.openURL not found", path.c_str());
    return;
  }
  jstring js = toJavaString(env, url);
  if (js == nullptr) {
    engine::logWarning("host.failed", "host: openURL could not make a Java string");
    return;
  }
  env->CallStaticVoidMethod(m.cls(), m.id(), js);
  if (clearPending(env))
    engine::logWarning("host.failed", "host: openURL threw");
  else
    engine::logDebug("host.call", "host: openURL(%s)", url.c_str());
  env->DeleteLocalRef(js);
}

void shareME() {
  JNIEnv* env = getJNIEnv();
  if (env == nullptr) {
    engine::logDebug("host.call", "host: shareME() ignored (no Java host)");
    return;
  }
  const std::string path = composeClassPath(packageName(), "AppActivity");
  StaticMethod m(env, path, "shareME", "()V");
  if (!m.found()) {
    engine::logWarning("host.failed", "host: %s.shareME not found", path.c_str());
    return;
  }
  env->CallStaticVoidMethod(m.cls(), m.id());
  if (clearPending(env))
    engine::logWarning("host.failed", "host: shareME threw");
  else
    engine::logDebug("host.call", "host: shareME()");
}

int hasGS(int code) { return callIntQuery("AppActivity", "hasGS", code); }
int geneAD(int code) { return callIntQuery("ADManager", "geneAD", code); }

}  // namespace host_platform
