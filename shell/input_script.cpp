/*
 * Turns script text into a time-ordered list of events, injects them into the director as engine
 * time passes, and writes live input back out in the same text form. Both ways of reading push
 * lines through parseLine and end with a sort; feed then walks the list, with next_ marking the
 * first event still to play. On the recording side the director's tap gathers lines in pending_
 * and flush moves them to the file. Reader and writer share the key table and the '#' prefixes, so
 * a change to the wording on one side needs its match on the other.
 */
#include "shell/input_script.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "engine/director.h"
#include "engine/log.h"

namespace {

struct NamedKey {
  const char* name;
  engine::KeyCode key;
};
// Searched by name when reading and by code when recording, the first match winning. A key that
// has no entry is recorded as "other" and so replays as OTHER, not as the key that was pressed.
constexpr NamedKey kKeyNames[] = {
    {"back", engine::KeyCode::BACK},   {"menu", engine::KeyCode::MENU},
    {"enter", engine::KeyCode::ENTER}, {"space", engine::KeyCode::SPACE},
    {"left", engine::KeyCode::LEFT},   {"right", engine::KeyCode::RIGHT},
    {"up", engine::KeyCode::UP},       {"down", engine::KeyCode::DOWN},
    {"f1", engine::KeyCode::F1},       {"a", engine::KeyCode::A},
    {"d", engine::KeyCode::D},         {"p", engine::KeyCode::P},
    {"tab", engine::KeyCode::TAB},     {"backtab", engine::KeyCode::BACKTAB},
    {"1", engine::KeyCode::DIGIT_1},   {"2", engine::KeyCode::DIGIT_2},
    {"3", engine::KeyCode::DIGIT_3},   {"4", engine::KeyCode::DIGIT_4},
    {"other", engine::KeyCode::OTHER}, {"none", engine::KeyCode::NONE},
};

bool parseKey(const std::string& name, engine::KeyCode& key) {
  for (const auto& n : kKeyNames) {
    if (name == n.name) {
      key = n.key;
      return true;
    }
  }
  return false;
}

const char* keyName(engine::KeyCode key) {
  for (const auto& n : kKeyNames)
    if (n.key == key) return n.name;
  return "other";
}

bool parseNumber(const std::string& word, double& out) {
  // strtod leaves end at the start of an empty word, which is also its terminator, so without this
  // test "" would pass as 0.
  if (word.empty()) return false;
  char* end = nullptr;
  out = std::strtod(word.c_str(), &end);
  // The whole word must be used up, so "12x" fails; strtod also reads "inf" and "nan", which
  // isfinite turns away. out is overwritten even when the result is false.
  return end && *end == '\0' && std::isfinite(out);
}

// A bad word as an error message shows it: a short part at most, and
// nothing that could move the cursor or split the line.
std::string quoteShort(const std::string& word) {
  constexpr std::size_t kShown = 24;
  std::string out = "'";
  for (std::size_t i = 0; i < word.size() && i < kShown; ++i) {
    const unsigned char c = static_cast<unsigned char>(word[i]);
    out += c >= 0x20 && c < 0x7f ? char(c) : '?';
  }
  if (word.size() > kShown) out += "...";
  return out + "'";
}

}  // namespace

// The prefixed header lines are matched before '#' comments are stripped, or their values would be
// lost. They then run on into the stripping, end up with no words and succeed like any comment.
// The line comes by value because it is cut here.
bool InputScript::parseLine(std::string line, int lineNo, std::string& error) {
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(lineNo) + ": " + why;
    return false;
  };
  if (line.rfind(kFormatPrefix, 0) == 0) {
    const std::string format = line.substr(std::strlen(kFormatPrefix));
    // Compared as text, so "01" or a trailing space is refused just as another number is.
    if (format != std::to_string(kRecordingFormat))
      return fail("a recording of format " + quoteShort(format) + "; this build reads format " +
                  std::to_string(kRecordingFormat));
  } else if (line.rfind(kRecordedPrefix, 0) == 0) {
    recordedOptions_ = line.substr(std::strlen(kRecordedPrefix));
  } else if (line.rfind(kBuildPrefix, 0) == 0) {
    recordedBuild_ = line.substr(std::strlen(kBuildPrefix));
  } else if (line.rfind(kEndPrefix, 0) == 0) {
    unsigned long frames = 0;
    // Sixteen hex digits and the terminator. The final %c must find nothing: a 17th digit or any
    // other trailing character makes sscanf return 3 instead of 2, and the length test catches a
    // hash that was cut short.
    char hash[17] = {0};
    char tail = 0;
    if (std::sscanf(line.c_str() + std::strlen(kEndPrefix), "%lu frames on scene hash %16[0-9a-f]%c", &frames,
                    hash, &tail) != 2 ||
        std::strlen(hash) != 16)
      return fail("a damaged end line");
    // Set only once the whole end line has passed, so a damaged one never leaves a frame count
    // without its hash.
    recordedFrames_ = frames;
    recordedHash_ = hash;
  }
  if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
  std::istringstream words(line);
  std::vector<std::string> w;
  for (std::string s; words >> s;) w.push_back(s);
  if (w.empty()) return true;

  // Tested after blank and comment lines have returned, so those do not count towards the limit.
  if (events_.size() >= kMaxEvents) return fail("more than " + std::to_string(kMaxEvents) + " events");
  Event e;
  // Also guarantees that w[1] and w[2] exist for the code below; each event then checks its own
  // word count before reading further.
  if (w.size() < 3 || w[0] != "at") return fail("expected 'at TIME EVENT ...'");
  if (!parseNumber(w[1], e.time) || e.time < 0) return fail("bad time " + quoteShort(w[1]));
  const std::string& what = w[2];
  if (what == "touch-down" || what == "touch-move" || what == "touch-up" || what == "touch-cancel") {
    if (w.size() != 6) return fail(quoteShort(what) + " needs ID X Y");
    // Read as a double and then required to be whole: "3" passes, while "1.5" and "2147483648"
    // (one past INT_MAX) are refused.
    double id, x, y;
    // Range first: converting a double outside int's range is undefined.
    if (!parseNumber(w[3], id) || id < 0 || id > INT_MAX || id != std::floor(id))
      return fail("bad touch id " + quoteShort(w[3]));
    // A position must survive the narrowing to float (1e300 would be inf).
    if (!parseNumber(w[4], x) || !parseNumber(w[5], y) || std::fabs(x) > FLT_MAX || std::fabs(y) > FLT_MAX)
      return fail("bad position");
    e.kind = what == "touch-down"   ? Event::Kind::TouchDown
             : what == "touch-move" ? Event::Kind::TouchMove
             : what == "touch-up"   ? Event::Kind::TouchUp
                                    : Event::Kind::TouchCancel;
    e.touchId = int(id);
    e.position = engine::Vec2(float(x), float(y));
  } else if (what == "key-down" || what == "key-up") {
    if (w.size() != 4) return fail(quoteShort(what) + " needs a key name");
    if (!parseKey(w[3], e.key)) return fail("unknown key " + quoteShort(w[3]));
    e.kind = what == "key-down" ? Event::Kind::KeyDown : Event::Kind::KeyUp;
  } else if (what == "resize") {
    double width, height;
    // The word count has to come first, since w[3] and w[4] exist only when there are five words.
    // The range is settled before the casts to int below.
    if (w.size() != 5 || !parseNumber(w[3], width) || !parseNumber(w[4], height) || width < 1 || height < 1 ||
        width > kMaxWindowPixels || height > kMaxWindowPixels || width != std::floor(width) ||
        height != std::floor(height))
      return fail("'resize' needs WIDTH HEIGHT, whole pixels 1.." + std::to_string(kMaxWindowPixels));
    e.kind = Event::Kind::Resize;
    e.width = int(width);
    e.height = int(height);
  } else if (what == "background" || what == "foreground" || what == "focus-lost" || what == "focus-gained") {
    if (w.size() != 3) return fail(quoteShort(what) + " takes nothing after it");
    e.kind = what == "background"   ? Event::Kind::Background
             : what == "foreground" ? Event::Kind::Foreground
             : what == "focus-lost" ? Event::Kind::FocusLost
                                    : Event::Kind::FocusGained;
  } else {
    return fail("unknown event " + quoteShort(what));
  }
  // Reached only when every check has passed, so a refused line adds no event.
  events_.push_back(e);
  return true;
}

// feed stops at the first event that is not yet due, so without this order an event at 1 s listed
// after one at 2 s would wait until 2 s.
void InputScript::finish() {
  // Lines may come in any order; events play in time order, ties by line.
  std::stable_sort(events_.begin(), events_.end(),
                   [](const Event& a, const Event& b) { return a.time < b.time; });
}

// Runs before each read and again after a failed one, so a refused script is left empty, not half
// filled. Resetting next_ lets the same object read and play another script.
void InputScript::clear() {
  events_.clear();
  next_ = 0;
  recordedOptions_.clear();
  recordedBuild_.clear();
  recordedHash_.clear();
  recordedFrames_ = 0;
}

// The byte limits belong to load; here only kMaxEvents bounds the input.
bool InputScript::parse(const std::string& text, std::string& error) {
  clear();
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    if (!parseLine(line, ++lineNo, error)) {
      clear();
      return false;
    }
  }
  finish();
  return true;
}

bool InputScript::load(const std::string& path, std::string& error) {
  clear();
  std::error_code ec;
  // On some systems fopen opens a folder for reading and only the read fails, so folders are
  // caught first. With ec the test does not throw, and a missing path goes on to fopen, whose
  // errno gives the reason.
  if (std::filesystem::is_directory(path, ec)) {
    error = "is a folder, not a script";
    return false;
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = std::string("cannot open it: ") + std::strerror(errno);
    return false;
  }
  // A line at a time, never more than a line in memory besides the events.
  std::string line;
  std::size_t total = 0;
  int lineNo = 0;
  bool ok = true;
  // c is an int so that a 0xFF byte is not mistaken for EOF, and ok is tested first so that
  // nothing more is read after a failure.
  for (int c; ok && (c = std::fgetc(f)) != EOF;) {
    if (++total > kMaxFileBytes) {
      error = "longer than " + std::to_string(kMaxFileBytes >> 20) + " MB";
      ok = false;
    } else if (c == '\n') {
      // The newline is tested before the length, so a line of exactly 1024 bytes is accepted and
      // the 1025th byte is what gets refused.
      ok = parseLine(line, ++lineNo, error);
      line.clear();
    } else if (line.size() >= kMaxLineBytes) {
      // lineNo counts finished lines, hence the + 1 for the one still being read.
      error =
          "line " + std::to_string(lineNo + 1) + ": longer than " + std::to_string(kMaxLineBytes) + " bytes";
      ok = false;
    } else {
      line.push_back(char(c));
    }
  }
  // fgetc returns EOF for a read error as well as for the end of the file; only ferror tells them
  // apart.
  if (ok && std::ferror(f)) {
    error = std::string("cannot read it: ") + std::strerror(errno);
    ok = false;
  }
  std::fclose(f);
  // The last line may lack its newline. After a read error ok is false, so a line cut off midway
  // is not parsed.
  if (ok && !line.empty()) ok = parseLine(line, ++lineNo, error);
  if (!ok) {
    clear();
    return false;
  }
  finish();
  return true;
}

// The slack matters when rounding goes up: a frame at 61/60 s is written as 1.016667, about
// 0.0000003 s later than the frame itself, and would otherwise play one frame late.
int InputScript::feed(double engineTime) {
  auto* director = engine::Director::getInstance();
  int n = 0;
  // A microsecond of slack: a recording writes times to six places.
  while (next_ < events_.size() && events_[next_].time <= engineTime + 1e-6) {
    // e points into events_, so nothing that an injection sets off may reload this script while
    // the loop runs.
    const Event& e = events_[next_++];
    switch (e.kind) {
      case Event::Kind::TouchDown:
        director->injectTouchBegan(e.touchId, e.position);
        break;
      case Event::Kind::TouchMove:
        director->injectTouchMoved(e.touchId, e.position);
        break;
      case Event::Kind::TouchUp:
        director->injectTouchEnded(e.touchId, e.position);
        break;
      case Event::Kind::TouchCancel:
        director->injectTouchCancelled(e.touchId, e.position);
        break;
      case Event::Kind::KeyDown:
        director->injectKey(e.key, true);
        break;
      case Event::Kind::KeyUp:
        director->injectKey(e.key, false);
        break;
      case Event::Kind::Resize:
      case Event::Kind::Background:
      case Event::Kind::Foreground:
      case Event::Kind::FocusLost:
      case Event::Kind::FocusGained: {
        // Through the same door as the backend's own, so the game meets
        // them as it met them when recorded.
        engine::InputEvent w;
        w.type = e.kind == Event::Kind::Resize       ? engine::InputEvent::Type::Resize
                 : e.kind == Event::Kind::Background ? engine::InputEvent::Type::EnterBackground
                 : e.kind == Event::Kind::Foreground ? engine::InputEvent::Type::EnterForeground
                 : e.kind == Event::Kind::FocusLost  ? engine::InputEvent::Type::FocusLost
                                                     : engine::InputEvent::Type::FocusGained;
        w.width = e.width;
        w.height = e.height;
        director->handleInput({w});
        break;
      }
    }
    ++n;
  }
  return n;
}

// --- recording -----------------------------------------------------------------

InputRecorder::~InputRecorder() {
  // A write error found here is dropped; a caller that wants the reason must call finish itself
  // first.
  std::string ignored;
  finish(ignored);
}

// The tap goes first, because its callback holds this, then the last lines are flushed, then the
// file is closed. Calling it again is harmless: file_ is null by then and the same result is
// returned.
bool InputRecorder::finish(std::string& error) {
  if (file_) {
    engine::Director::getInstance()->setInputTap(nullptr);
    flush();
    // Buffered data may fail to reach the disk only at the close, so its result counts too, unless
    // an earlier error is already kept.
    if (std::fclose(file_) != 0 && error_.empty())
      error_ = std::string("cannot write it: ") + std::strerror(errno);
    file_ = nullptr;
  }
  error = error_;
  return error_.empty();
}

bool InputRecorder::start(const std::string& path, const std::string& options, const std::string& build,
                          std::string& error) {
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) {
    error = std::string("cannot write it: ") + std::strerror(errno);
    return false;
  }
  // options and build must not contain a newline, since the reader takes each value from the rest
  // of its own line.
  pending_ = std::string(InputScript::kFormatPrefix) + std::to_string(InputScript::kRecordingFormat) + "\n" +
             InputScript::kRecordedPrefix + options + "\n" + InputScript::kBuildPrefix + build + "\n";
  // A write that fails here does not make start return false; it shows up in finish.
  flush();
  engine::Director* d = engine::Director::getInstance();
  // The callback captures this, so the recorder has to stay in place until end or finish removes
  // the tap. The time is the director's total time, the same clock that FrameStep passes to feed.
  d->setInputTap([this, d](const engine::InputEvent& e) {
    pending_ += line(e, d->getTotalTime());
    pending_ += '\n';
    ++events_;
  });
  return true;
}

void InputRecorder::end(unsigned long frames, uint64_t sceneHash) {
  if (!file_ || ended_) return;
  ended_ = true;
  engine::Director::getInstance()->setInputTap(nullptr);
  char text[96];
  // Zero-padded because parseLine demands exactly 16 digits: 0xab is written as 00000000000000ab.
  // The longest line is 73 characters, which fits the buffer.
  std::snprintf(text, sizeof text, "%s%lu frames on scene hash %016llx\n", InputScript::kEndPrefix, frames,
                static_cast<unsigned long long>(sceneHash));
  pending_ += text;
  flush();
}

void InputRecorder::flush() {
  if (!file_ || pending_.empty()) return;
  // Flushing stdio's buffer each time hands the lines to the system, where they outlive a crash of
  // the program. After the first failure nothing more is written, so it is logged once.
  if (error_.empty() && (std::fwrite(pending_.data(), 1, pending_.size(), file_) != pending_.size() ||
                         std::fflush(file_) != 0)) {
    error_ = std::string("cannot write it: ") + std::strerror(errno);
    engine::logError("record.failed", "recording: %s", error_.c_str());
  }
  // Cleared after a failure too, or the lines would pile up in memory for the rest of the game.
  pending_.clear();
}

// A TouchBegan with id 0 at (480, 400) and time 1.5 gives "at 1.500000 touch-down 0 480 400". The
// last branch takes everything left over as a key, and anything but KeyPressed as key-up, so a new
// event type needs its own branch here and in parseLine.
std::string InputRecorder::line(const engine::InputEvent& e, double time) {
  using T = engine::InputEvent::Type;
  char buf[128];
  const char* touch = e.type == T::TouchBegan       ? "touch-down"
                      : e.type == T::TouchMoved     ? "touch-move"
                      : e.type == T::TouchEnded     ? "touch-up"
                      : e.type == T::TouchCancelled ? "touch-cancel"
                                                    : nullptr;
  // Nine significant digits bring a float back bit for bit, so the replay
  // touches exactly the same point.
  if (touch)
    std::snprintf(buf, sizeof buf, "at %.6f %s %d %.9g %.9g", time, touch, e.touchId, double(e.x),
                  double(e.y));
  else if (e.type == T::Resize)
    std::snprintf(buf, sizeof buf, "at %.6f resize %d %d", time, e.width, e.height);
  else if (e.type == T::EnterBackground || e.type == T::EnterForeground || e.type == T::FocusLost ||
           e.type == T::FocusGained)
    std::snprintf(buf, sizeof buf, "at %.6f %s", time,
                  e.type == T::EnterBackground   ? "background"
                  : e.type == T::EnterForeground ? "foreground"
                  : e.type == T::FocusLost       ? "focus-lost"
                                                 : "focus-gained");
  else
    std::snprintf(buf, sizeof buf, "at %.6f %s %s", time, e.type == T::KeyPressed ? "key-down" : "key-up",
                  keyName(e.key));
  return buf;
}

// --- a recording's options ------------------------------------------------------

bool RecordedOptions::parse(const std::string& text, std::string& error) {
  *this = RecordedOptions();
  std::istringstream in(text);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  // Words are taken in pairs, name then value, and a repeated name overwrites the earlier value.
  for (std::size_t i = 0; i < w.size(); i += 2) {
    const std::string& name = w[i];
    if (i + 1 >= w.size()) {
      error = "the recording names " + quoteShort(name) + " without a value";
      return false;
    }
    const std::string& v = w[i + 1];
    double n = 0;
    char tail = 0;
    int wd = 0, ht = 0;
    // Each test covers name and value together, so a known name with a bad value, such as "--size
    // 960x640p", falls through to the branch that lists the names again. A new option must be
    // added there too, or its bad values are reported as an unknown option.
    if (name == "--seed" && parseNumber(v, n) && n >= 0 && n <= 4294967295.0 && n == std::floor(n)) {
      seed = unsigned(n);
      // Tells a recorded seed of 0 from no seed at all.
      seedSet = true;
    } else if (name == "--size" && std::sscanf(v.c_str(), "%dx%d%c", &wd, &ht, &tail) == 2 && wd >= 64 &&
               ht >= 64 && wd <= 8192 && ht <= 8192) {
      width = wd;
      height = ht;
    } else if (name == "--lang" && (v == "en" || v == "zh")) {
      lang = v;
    } else if (name == "--ads" && (v == "rewards" || v == "generous" || v == "off" || v == "demo")) {
      ads = v;
    } else if (name == "--seed" || name == "--size" || name == "--lang" || name == "--ads") {
      error = "the recording's " + name + " " + quoteShort(v) + " is not one this build takes";
      return false;
    } else {
      error = "the recording names the option " + quoteShort(name) + ", which this build does not have";
      return false;
    }
  }
  return true;
}
