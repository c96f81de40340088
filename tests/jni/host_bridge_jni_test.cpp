// The host bridge against a real JVM: recording Java doubles (tests/jni/java)
// and our desktop host (host/java) on the class path, -Xcheck:jni on, so a
// JNI call made with an exception pending or unchecked shows up as a JVM
// warning that these tests catch through the JVM's message hook.
#include <gtest/gtest.h>
#include <jni.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "host/host_bridge.h"
#include "shell/desktop_jvm.h"
#include "tests/scenarios/monkey_soak.h"
#include "tests/support/scripted_host.h"

namespace {

using flaktest::ScriptedHost;

std::string& jvmMessages() {
  static std::string text;
  return text;
}

jint captureJvmMessage(FILE*, const char* format, va_list args) {
  char line[2048];
  const int n = std::vsnprintf(line, sizeof line, format, args);
  jvmMessages() += line;
  return n;
}

// The one JVM of this process, made on first use and never destroyed.
JNIEnv* env() {
  static const bool started = [] {
    DesktopJvmOptions options;
    options.classPath = {FLAK_TEST_DOUBLES_JAR, FLAK_HOST_JAR};
    options.adsMode = "off";
    options.extraOptions = {"-Xcheck:jni"};
    options.messageHook = &captureJvmMessage;
    return startDesktopJvm(options);
  }();
  EXPECT_TRUE(started);
  return getJNIEnv();
}

std::string callStaticString(const char* cls, const char* method, const char* sig,
                             const std::vector<jstring>& args) {
  JNIEnv* e = env();
  jclass c = e->FindClass(cls);
  EXPECT_NE(c, nullptr) << cls;
  if (c == nullptr) {
    e->ExceptionClear();
    return {};
  }
  jmethodID m = e->GetStaticMethodID(c, method, sig);
  EXPECT_NE(m, nullptr) << method;
  jstring result = nullptr;
  if (m != nullptr) {
    if (args.empty())
      result = static_cast<jstring>(e->CallStaticObjectMethod(c, m));
    else if (args.size() == 1)
      result = static_cast<jstring>(e->CallStaticObjectMethod(c, m, args[0]));
    else
      result = static_cast<jstring>(e->CallStaticObjectMethod(c, m, args[0], args[1]));
  }
  EXPECT_FALSE(e->ExceptionCheck());
  e->ExceptionClear();
  std::string out;
  if (result != nullptr) {
    const char* chars = e->GetStringUTFChars(result, nullptr);
    out = chars;
    e->ReleaseStringUTFChars(result, chars);
    e->DeleteLocalRef(result);
  }
  e->DeleteLocalRef(c);
  return out;
}

void setProperty(const std::string& key, const std::string& value) {
  JNIEnv* e = env();
  jstring k = e->NewStringUTF(key.c_str());
  jstring v = e->NewStringUTF(value.c_str());
  callStaticString("java/lang/System", "setProperty",
                   "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;", {k, v});
  e->DeleteLocalRef(k);
  e->DeleteLocalRef(v);
}

void clearProperty(const std::string& key) {
  JNIEnv* e = env();
  jstring k = e->NewStringUTF(key.c_str());
  callStaticString("java/lang/System", "clearProperty", "(Ljava/lang/String;)Ljava/lang/String;", {k});
  e->DeleteLocalRef(k);
}

// The calls the doubles have recorded since the last take, one per line.
std::string recorded() {
  return callStaticString("flak/doubles/Recorder", "take", "()Ljava/lang/String;", {});
}

const std::string kLongPackage =
    "flak.doubles." + std::string(120, 'a') + "." + std::string(120, 'b') + "." + std::string(120, 'c');

class HostBridgeJni : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(env(), nullptr);
    previousSink_ = engine::setLogSink([this](const engine::LogLine& line) { log_.push_back(line); });
    jvmMessages().clear();
    recorded();
  }
  void TearDown() override {
    clearProperty("flak.package");
    clearProperty("flak.ads");
    clearProperty("flak.opener");
    engine::setLogSink(previousSink_);
    // Every test ends with no exception pending and no -Xcheck:jni complaint.
    EXPECT_FALSE(getJNIEnv()->ExceptionCheck());
    EXPECT_EQ(jvmMessages().find("WARNING"), std::string::npos) << jvmMessages();
    EXPECT_EQ(jvmMessages().find("FATAL"), std::string::npos) << jvmMessages();
  }
  void usePackage(const std::string& name) { setProperty("flak.package", name); }
  bool logged(const std::string& tag, const std::string& text) const {
    for (const auto& line : log_) {
      if (line.tag == tag && line.text.find(text) != std::string::npos) return true;
    }
    return false;
  }

  std::vector<engine::LogLine> log_;
  engine::LogSink previousSink_;
};

TEST_F(HostBridgeJni, CheckJniWarningsReachTheTests) {
  // The guard in TearDown is only worth something if a misuse shows up: make
  // one on purpose (a call with an exception pending) and see it reported.
  JNIEnv* e = env();
  jclass missing = e->FindClass("flak/no/SuchClass");
  EXPECT_EQ(missing, nullptr);
  ASSERT_TRUE(e->ExceptionCheck());
  e->GetVersion();
  e->ExceptionClear();
  EXPECT_NE(jvmMessages().find("exception pending"), std::string::npos) << jvmMessages();
  jvmMessages().clear();
}

TEST_F(HostBridgeJni, EachCallReachesItsMethodWithItsArgumentAndAnswer) {
  usePackage("flak.doubles");
  EXPECT_EQ(findPackageNameJNI(), "flak.doubles");
  EXPECT_EQ(hasGSJNI(51), 1);
  EXPECT_EQ(hasGSJNI(52), 2);
  EXPECT_EQ(hasGSJNI(50), 0);
  EXPECT_EQ(geneADJNI(4), 12);
  EXPECT_EQ(geneADJNI(0), 0);
  openURLJNI("https://flakfrontier.example/p?q=1&r=\xC3\xBC");
  shareMEJNI();
  EXPECT_EQ(recorded(),
            "hasGS:51\nhasGS:52\nhasGS:50\ngeneAD:4\ngeneAD:0\n"
            "openURL:https://flakfrontier.example/p?q=1&r=\xC3\xBC\nshareME:");
  EXPECT_TRUE(logged("host.call", "geneAD(4) -> 12"));
}

TEST_F(HostBridgeJni, MalformedUtf8InAUrlArrivesAsReplacementCharacters) {
  usePackage("flak.doubles");
  // A lone continuation byte and a truncated sequence; astral characters
  // survive as surrogate pairs.
  openURLJNI(std::string("https://x.example/\x80\xE2\x82", 21) + "\xF0\x9F\x9A\x81");
  EXPECT_EQ(recorded(),
            "openURL:https://x.example/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xED\xA0\xBD\xED\xBA\x81");
}

TEST_F(HostBridgeJni, ClassPathsFollowThePackage) {
  auto slashed = [](std::string s) {
    for (char& ch : s) ch = ch == '.' ? '/' : ch;
    return s;
  };
  struct Case {
    std::string package, app, ad;
  };
  const std::vector<Case> cases = {
      {"a.b.c", "a/b/c/AppActivity", "a/b/c/ADManager"},
      {"solo", "solo/AppActivity", "solo/ADManager"},
      {kLongPackage, slashed(kLongPackage) + "/AppActivity", slashed(kLongPackage) + "/ADManager"},
  };
  for (const auto& c : cases) {
    usePackage(c.package);
    EXPECT_EQ(makeUpJNIPath(), c.app);
    EXPECT_EQ(makeUpADPath(), c.ad);
    // Exactly big enough: the whole path, and not a byte further.
    std::vector<char> buffer(c.app.size() + 1 + 8, '#');
    EXPECT_TRUE(makeUpJNIPath(buffer.data(), c.app.size() + 1));
    EXPECT_EQ(std::string(buffer.data()), c.app);
    EXPECT_EQ(std::string(buffer.begin() + static_cast<long>(c.app.size()) + 1, buffer.end()), "########");
  }
}

TEST_F(HostBridgeJni, ClassPathIntoASmallBufferIsCutAndTerminatedNeverOverrun) {
  usePackage("a.b.c");
  const std::string full = "a/b/c/ADManager";  // 15 bytes
  for (std::size_t size :
       {std::size_t{1}, std::size_t{2}, std::size_t{8}, std::size_t{15}, std::size_t{16}, std::size_t{40}}) {
    std::vector<char> buffer(size + 4, '#');
    const bool whole = makeUpADPath(buffer.data(), size);
    EXPECT_EQ(whole, size > full.size()) << size;
    EXPECT_EQ(std::string(buffer.data()), full.substr(0, size - 1)) << size;
    for (std::size_t i = size; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], '#') << size << " at " << i;
  }
  EXPECT_FALSE(makeUpADPath(nullptr, 16));
  char untouched = '#';
  EXPECT_FALSE(makeUpJNIPath(&untouched, 0));
  EXPECT_EQ(untouched, '#');
}

TEST_F(HostBridgeJni, APackageOfAnyLengthIsReached) {
  usePackage(kLongPackage);
  EXPECT_EQ(findPackageNameJNI(), kLongPackage);
  EXPECT_EQ(hasGSJNI(3), 7);
  EXPECT_EQ(geneADJNI(5), 9);
  EXPECT_EQ(recorded(), "long.hasGS:3\nlong.geneAD:5");
}

TEST_F(HostBridgeJni, MissingClassesOrMethodsGiveTheFailureAnswersAndLeaveNoException) {
  // No such classes; classes with the right names but other shapes (an int
  // instead of a String, a long instead of an int, an instance method); and
  // package names that are not class paths at all.
  for (const std::string package :
       {"flak.nothing", "flak.broken", "", "a..b", "bad;name", "[Lx", "with space"}) {
    usePackage(package);
    EXPECT_EQ(hasGSJNI(51), 1) << package;
    EXPECT_FALSE(getJNIEnv()->ExceptionCheck()) << package;
    EXPECT_EQ(geneADJNI(8), 1) << package;
    EXPECT_FALSE(getJNIEnv()->ExceptionCheck()) << package;
    openURLJNI("https://flakfrontier.example");
    EXPECT_FALSE(getJNIEnv()->ExceptionCheck()) << package;
    shareMEJNI();
    EXPECT_FALSE(getJNIEnv()->ExceptionCheck()) << package;
    EXPECT_EQ(recorded(), "") << package;

    // And the bridge still works afterwards.
    usePackage("flak.doubles");
    EXPECT_EQ(geneADJNI(2), 6) << package;
    EXPECT_EQ(recorded(), "geneAD:2") << package;
  }
  EXPECT_TRUE(logged("host.failed", "not found"));
}

TEST_F(HostBridgeJni, AJavaThrowAnswersOneAndIsCleared) {
  usePackage("flak.doubles");
  EXPECT_EQ(hasGSJNI(-1), 1);
  EXPECT_FALSE(getJNIEnv()->ExceptionCheck());
  EXPECT_EQ(hasGSJNI(53), 3);
  EXPECT_EQ(recorded(), "hasGS:-1\nhasGS:53");
}

TEST_F(HostBridgeJni, EveryHostMethodThatThrowsIsClearedAndAnswersTheFailureDefault) {
  usePackage("flak.throwing");
  EXPECT_EQ(hasGSJNI(51), 1);
  EXPECT_FALSE(getJNIEnv()->ExceptionCheck());
  EXPECT_EQ(geneADJNI(4), 1);  // an Error, not an Exception, is cleared too
  EXPECT_FALSE(getJNIEnv()->ExceptionCheck());
  openURLJNI("https://flakfrontier.example/a");
  EXPECT_FALSE(getJNIEnv()->ExceptionCheck());
  shareMEJNI();
  EXPECT_FALSE(getJNIEnv()->ExceptionCheck());
  EXPECT_EQ(recorded(),
            "throwing.hasGS:51\nthrowing.geneAD:4\nthrowing.openURL:https://flakfrontier.example/a\n"
            "throwing.shareME:");
  EXPECT_TRUE(logged("host.failed", "hasGS(51)"));
  EXPECT_TRUE(logged("host.failed", "geneAD(4)"));
  EXPECT_TRUE(logged("host.failed", "openURL"));
  EXPECT_TRUE(logged("host.failed", "shareME"));

  // A throwing host does not spoil the next one.
  usePackage("flak.doubles");
  EXPECT_EQ(geneADJNI(2), 6);
  EXPECT_EQ(recorded(), "geneAD:2");
}

TEST_F(HostBridgeJni, NoEnvironmentMeansNotFound) {
  JNIEnv* saved = getJNIEnv();
  setJNIEnv(nullptr);
  EXPECT_EQ(findPackageNameJNI(), "");
  EXPECT_EQ(hasGSJNI(52), 1);
  EXPECT_EQ(geneADJNI(3), 1);
  openURLJNI("https://flakfrontier.example");
  shareMEJNI();
  setJNIEnv(saved);
  EXPECT_EQ(recorded(), "");
}

TEST_F(HostBridgeJni, AnOverrideTakesTheCallsAndRecordsThem) {
  usePackage("flak.doubles");
  ScriptedHost host;
  host.answerGeneAD(7, 0);
  host.defaultHasGS = 0;
  {
    ScopedHostOverride scope(&host);
    EXPECT_EQ(geneADJNI(7), 0);
    EXPECT_EQ(geneADJNI(3), 1);
    EXPECT_EQ(hasGSJNI(51), 0);
    openURLJNI("https://flakfrontier.example/terms");
    shareMEJNI();
  }
  EXPECT_EQ(getHostOverride(), nullptr);
  EXPECT_EQ(recorded(), "");  // nothing reached Java
  EXPECT_EQ(host.codes("geneAD"), (std::vector<int>{7, 3}));
  EXPECT_EQ(host.count("hasGS", 51), 1);
  EXPECT_EQ(host.count("openURL"), 1);
  ASSERT_EQ(host.calls.size(), 5u);
  EXPECT_EQ(host.calls[3].text, "https://flakfrontier.example/terms");
  EXPECT_EQ(host.calls[4].method, "shareME");
  // Once cleared, the real host answers again.
  EXPECT_EQ(geneADJNI(7), 21);
  EXPECT_EQ(recorded(), "geneAD:7");
}

// --- our desktop host ----------------------------------------------------------

TEST_F(HostBridgeJni, DesktopHostAnswersQueriesAndAdsPerSetting) {
  // No flak.package property: the desktop engine activity names our game.
  EXPECT_EQ(findPackageNameJNI(), "com.flakfrontier.game");
  EXPECT_EQ(makeUpJNIPath(), "com/flakfrontier/game/AppActivity");
  EXPECT_EQ(hasGSJNI(51), 1);
  EXPECT_EQ(hasGSJNI(52), 0);
  EXPECT_EQ(hasGSJNI(91), 1);
  // Per mode, the answers to codes 1..8; an unknown mode is the default.
  struct Mode {
    const char* setting;  // nullptr: property unset
    int answers[8];
  } modes[] = {
      {"off", {0, 0, 0, 0, 0, 0, 0, 0}},      {"demo", {1, 1, 1, 1, 1, 1, 1, 1}},
      {"rewards", {0, 0, 0, 0, 0, 0, 0, 1}},   // offers, no interstitials
      {"generous", {0, 0, 0, 0, 0, 0, 0, 1}},  // the same answers; only the native policy differs
      {nullptr, {0, 0, 0, 0, 0, 0, 0, 1}},    {"bogus", {0, 0, 0, 0, 0, 0, 0, 1}},
  };
  for (const Mode& m : modes) {
    if (m.setting)
      setProperty("flak.ads", m.setting);
    else
      clearProperty("flak.ads");
    for (int code = 1; code <= 8; ++code)
      EXPECT_EQ(geneADJNI(code), m.answers[code - 1])
          << "ads " << (m.setting ? m.setting : "unset") << ", code " << code;
  }
  shareMEJNI();
  EXPECT_EQ(recorded(), "");  // the doubles were not involved
}

TEST_F(HostBridgeJni, DesktopHostOpensOnlyHttpLinksAsOneArgument) {
  JNIEnv* e = env();
  jclass cls = e->FindClass("com/flakfrontier/game/AppActivity");
  ASSERT_NE(cls, nullptr);
  jmethodID commandFor =
      e->GetStaticMethodID(cls, "openCommandFor", "(Ljava/lang/String;)[Ljava/lang/String;");
  ASSERT_NE(commandFor, nullptr);
  struct Case {
    const char* url;
    bool opens;
  };
  const Case cases[] = {
      {"https://flakfrontier.example/privacy", true},
      {"http://flakfrontier.example/games?a=1&b=$(id);c='x'", true},
      {"https://flakfrontier.example/a`id`", false},
      {"HTTPS://flakfrontier.example", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://flakfrontier.example", false},
      {"mailto:someone@flakfrontier.example", false},
      {"https://", false},
      {"flakfrontier.example", false},
      {"https://flakfrontier.example/a b", false},
      {"https://flakfrontier.example/\n--help", false},
      {"", false},
      {"-h", false},
  };
  for (const auto& c : cases) {
    jstring url = e->NewStringUTF(c.url);
    auto command = static_cast<jobjectArray>(e->CallStaticObjectMethod(cls, commandFor, url));
    ASSERT_FALSE(e->ExceptionCheck()) << c.url;
    EXPECT_EQ(command != nullptr, c.opens) << c.url;
    if (command != nullptr) {
      ASSERT_EQ(e->GetArrayLength(command), 2) << c.url;
      auto arg = static_cast<jstring>(e->GetObjectArrayElement(command, 1));
      const char* chars = e->GetStringUTFChars(arg, nullptr);
      EXPECT_STREQ(chars, c.url);
      e->ReleaseStringUTFChars(arg, chars);
      e->DeleteLocalRef(arg);
      e->DeleteLocalRef(command);
    }
    e->DeleteLocalRef(url);
  }
  e->DeleteLocalRef(cls);
}

// A refused link is logged on one line whatever it holds: control
// characters (a newline that would forge a second line, an escape that
// would drive the terminal) come out as escapes.
TEST_F(HostBridgeJni, DesktopHostLogsARefusedLinkOnOneLineWithItsControlsEscaped) {
  JNIEnv* e = env();
  jclass cls = e->FindClass("com/flakfrontier/game/AppActivity");
  ASSERT_NE(cls, nullptr);
  jmethodID lineFor = e->GetStaticMethodID(cls, "refusalLine", "(Ljava/lang/String;)Ljava/lang/String;");
  ASSERT_NE(lineFor, nullptr);
  const std::pair<const char*, const char*> cases[] = {
      {"file:///x\nflakhost: openURL https://fake -> xdg-open",
       "file:///x\\u000aflakhost: openURL https://fake"},
      {"ftp://a\x1b[2J\r\t\x7f", "ftp://a\\u001b[2J\\u000d\\u0009\\u007f"},
      {"C:\\u000a", "C:\\\\u000a"},            // a backslash is doubled, so an escape cannot be faked
      {"mailto:\xC3\xBC", "mailto:\xC3\xBC"},  // ordinary text stays as it is
  };
  for (const auto& [url, shown] : cases) {
    jstring in = e->NewStringUTF(url);
    auto line = static_cast<jstring>(e->CallStaticObjectMethod(cls, lineFor, in));
    ASSERT_FALSE(e->ExceptionCheck()) << url;
    const char* chars = e->GetStringUTFChars(line, nullptr);
    const std::string text = chars;
    e->ReleaseStringUTFChars(line, chars);
    EXPECT_NE(text.find(shown), std::string::npos) << text;
    for (char c : text) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f) << text;
    e->DeleteLocalRef(line);
    e->DeleteLocalRef(in);
  }
  e->DeleteLocalRef(cls);
}

TEST_F(HostBridgeJni, DesktopHostRunsTheOpenerWithoutAShell) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/flak-jni-XXXXXX";
  std::vector<char> dir(pattern.begin(), pattern.end());
  dir.push_back('\0');
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string root = dir.data();
  const std::string script = root + "/opener";
  const std::string record = root + "/opened";
  {
    std::ofstream out(script);
    out << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << record << "'\n";
  }
  ASSERT_EQ(chmod(script.c_str(), 0700), 0);
  setProperty("flak.opener", script);

  openURLJNI("file:///etc/passwd");
  EXPECT_TRUE(logged("host.call", "openURL(file:///etc/passwd)"));
  // A shell would have expanded $(id) and split at ';'.
  const std::string url = "https://flakfrontier.example/?a=$(id)&b=;id&c='x'";
  openURLJNI(url);

  // The opener runs on its own; wait (bounded) for its record.
  std::string contents;
  for (int i = 0; i < 400 && contents.find('\n') == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    std::ifstream in(record);
    std::stringstream ss;
    ss << in.rdbuf();
    contents = ss.str();
  }
  EXPECT_EQ(contents, "1|" + url + "\n");
  std::remove(record.c_str());
  std::remove(script.c_str());
  rmdir(root.c_str());
}

// Part of the monkey soak with the real Java host answering every call
// (ads, revives, links, sharing, the game-service checks), ads demo for the
// first half and off for the second; every save is checked as in the soak
// with the scripted host.
//   FLAK_SOAK_MINUTES=60 build/check/tests/test_jni --gtest_filter='JvmSoak.*'
class JvmSoak : public flaktest::MonkeySoak {
 protected:
  JvmSoak() : MonkeySoak(false) {}
  void SetUp() override {
    ASSERT_NE(env(), nullptr);
    setProperty("flak.opener", "none");  // the About screen's links open no browser here
    MonkeySoak::SetUp();
  }
  void TearDown() override {
    clearProperty("flak.ads");
    clearProperty("flak.opener");
    MonkeySoak::TearDown();
  }
};

TEST_F(JvmSoak, EveryScreenWithTheJavaHostLosesNothing) {
  const float minutes = minutesFromEnvironment(3.0f);
  setProperty("flak.ads", "demo");
  std::map<std::string, double> seconds = soak(minutes / 2, 3);
  report("Java host, ads demo", seconds);
  setProperty("flak.ads", "off");
  for (const auto& [name, s] : soak(minutes / 2, 4)) seconds[name] += s;
  report("Java host, ads demo then off (the whole run)", seconds);
  for (const char* name : {"menu", "battle", "challenge"})
    EXPECT_GT(seconds.count(name) ? seconds.at(name) : 0.0, 0.0) << name;
  EXPECT_GT(watch().counts.saves, 10);
  EXPECT_EQ(watch().counts.failures, 0);
  EXPECT_FALSE(getJNIEnv()->ExceptionCheck());
  EXPECT_EQ(jvmMessages().find("WARNING"), std::string::npos) << jvmMessages();
}

}  // namespace
