/*
 * Builds the JVM's option strings, starts it at most once per process and hands its environment to
 * the host bridge; two file-level variables keep the outcome for later calls.
 */
#include "shell/desktop_jvm.h"

#include <jni.h>

#include "engine/log.h"
#include "host/host_bridge.h"

namespace {
JavaVM* gVm = nullptr;
bool gTried = false;
}  // namespace

bool startDesktopJvm(const DesktopJvmOptions& options) {
  if (gTried) return gVm != nullptr;
  // Set before the attempt, so a failed start is final too: later calls return false.
  gTried = true;

  std::string classPath = "-Djava.class.path=";
  for (std::size_t i = 0; i < options.classPath.size(); ++i) {
    if (i > 0) classPath += ':';
    classPath += options.classPath[i];
  }
  std::string ads = options.adsMode;
  if (ads != "off" && ads != "demo" && ads != "rewards" && ads != "generous") {
    engine::logWarning("host.ads_mode", "desktop host: unknown ads mode '%s', using off", ads.c_str());
    ads = "off";
  }
  const std::string adsOption = "-Dflak.ads=" + ads;

  // -Xrs keeps the JVM from handling signals such as Ctrl-C's itself.
  std::vector<std::string> texts = {classPath, adsOption, "-Xrs"};
  texts.insert(texts.end(), options.extraOptions.begin(), options.extraOptions.end());
  // Must stay last: the hook's pointer goes into back() below.
  if (options.messageHook != nullptr) texts.emplace_back("vfprintf");
  std::vector<JavaVMOption> jvmOptions(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // Points into texts, which must not change until the JVM is created.
    jvmOptions[i].optionString = texts[i].data();
    jvmOptions[i].extraInfo = nullptr;
  }
  if (options.messageHook != nullptr) {
    jvmOptions.back().extraInfo = reinterpret_cast<void*>(options.messageHook);
  }

  JavaVMInitArgs args{};
  args.version = JNI_VERSION_10;
  args.nOptions = static_cast<jint>(jvmOptions.size());
  args.options = jvmOptions.data();
  // An unrecognized entry in extraOptions makes the whole start fail.
  args.ignoreUnrecognized = JNI_FALSE;

  JavaVM* vm = nullptr;
  void* env = nullptr;
  const jint rc = JNI_CreateJavaVM(&vm, &env, &args);
  if (rc != JNI_OK || vm == nullptr || env == nullptr) {
    engine::logWarning(
        "host.no_jvm",
        "desktop host: no JVM (JNI_CreateJavaVM failed with %d), host calls answer as not found",
        static_cast<int>(rc));
    setJNIEnv(nullptr);
    return false;
  }
  gVm = vm;
  // This environment is valid only on the thread that created the JVM.
  setJNIEnv(static_cast<JNIEnv*>(env));
  engine::logDebug("host.jvm", "desktop host: JVM started (ads %s)", ads.c_str());
  return true;
}

bool desktopJvmRunning() { return gVm != nullptr; }
