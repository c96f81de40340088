// Input-script parser under libFuzzer: any text must parse or be refused
// with "line N: ..." and no events; an accepted script, written out again
// in the canonical form, must parse to exactly the same events.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/log.h"
#include "shell/input_script.h"

namespace {

using Kind = InputScript::Event::Kind;

// Covers the names canonical() can write for key events. A key the parser accepts but this switch
// lacks comes back as nullptr, which canonical() turns into an abort, so a key added to the parser
// needs its case here too.
const char* keyName(engine::KeyCode k) {
  switch (k) {
    case engine::KeyCode::BACK:
      return "back";
    case engine::KeyCode::MENU:
      return "menu";
    case engine::KeyCode::ENTER:
      return "enter";
    case engine::KeyCode::SPACE:
      return "space";
    case engine::KeyCode::LEFT:
      return "left";
    case engine::KeyCode::RIGHT:
      return "right";
    case engine::KeyCode::UP:
      return "up";
    case engine::KeyCode::DOWN:
      return "down";
    // The script reader names these too: a script may say "f1", "other"
    // or "none", and the keys of keyboard play.
    case engine::KeyCode::F1:
      return "f1";
    case engine::KeyCode::A:
      return "a";
    case engine::KeyCode::D:
      return "d";
    case engine::KeyCode::P:
      return "p";
    case engine::KeyCode::TAB:
      return "tab";
    case engine::KeyCode::BACKTAB:
      return "backtab";
    case engine::KeyCode::DIGIT_1:
      return "1";
    case engine::KeyCode::DIGIT_2:
      return "2";
    case engine::KeyCode::DIGIT_3:
      return "3";
    case engine::KeyCode::DIGIT_4:
      return "4";
    case engine::KeyCode::OTHER:
      return "other";
    case engine::KeyCode::NONE:
      return "none";
    default:
      return nullptr;
  }
}

// The spellings must be ones the parser reads back, since canonical() feeds them to a second
// parse. With no default label, a compiler that checks switches over enums can point out a kind
// left out here.
const char* kindName(Kind k) {
  switch (k) {
    case Kind::TouchDown:
      return "touch-down";
    case Kind::TouchMove:
      return "touch-move";
    case Kind::TouchUp:
      return "touch-up";
    case Kind::TouchCancel:
      return "touch-cancel";
    case Kind::KeyDown:
      return "key-down";
    case Kind::KeyUp:
      return "key-up";
    case Kind::Resize:
      return "resize";
    case Kind::Background:
      return "background";
    case Kind::Foreground:
      return "foreground";
    case Kind::FocusLost:
      return "focus-lost";
    case Kind::FocusGained:
      return "focus-gained";
  }
  return nullptr;
}

// Aborts instead of returning a failure, because libFuzzer reports an abort as a crash and keeps
// the input that caused it.
void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "script_fuzzer: %s\n", what);
  std::abort();
}

// %.17g gives back the same double; a float widened to double likewise.
std::string canonical(const InputScript& s) {
  std::string out;
  // Large enough for the longest line: a touch-cancel with three numbers of up to 24 characters
  // and an 11-character id comes to about 103, so snprintf never cuts one short.
  char line[256];
  for (const auto& e : s.events()) {
    const char* kind = kindName(e.kind);
    check(kind != nullptr, "event of no known kind");
    // Each kind writes only the values it carries: a key event might give "at 0.5 key-down f1", a
    // resize "at 0.5 resize 800 600". sameEvent() must branch the same way.
    if (e.kind == Kind::KeyDown || e.kind == Kind::KeyUp) {
      const char* key = keyName(e.key);
      check(key != nullptr, "key event with no named key");
      std::snprintf(line, sizeof line, "at %.17g %s %s\n", e.time, kind, key);
    } else if (e.kind == Kind::Resize) {
      std::snprintf(line, sizeof line, "at %.17g %s %d %d\n", e.time, kind, e.width, e.height);
    } else if (e.kind == Kind::Background || e.kind == Kind::Foreground || e.kind == Kind::FocusLost ||
               e.kind == Kind::FocusGained) {
      std::snprintf(line, sizeof line, "at %.17g %s\n", e.time, kind);
    } else {
      // The touch kinds end up here, and so would a new kind that has a name but no branch above.
      std::snprintf(line, sizeof line, "at %.17g %s %d %.17g %.17g\n", e.time, kind, e.touchId,
                    double(e.position.x), double(e.position.y));
    }
    out += line;
  }
  return out;
}

// Compares only what canonical() wrote for the kind, as other members never pass through the text.
// Exact == on floating-point values is intended; a NaN position would differ even from itself and
// fail the round trip.
bool sameEvent(const InputScript::Event& a, const InputScript::Event& b) {
  if (a.kind != b.kind || a.time != b.time) return false;
  if (a.kind == Kind::KeyDown || a.kind == Kind::KeyUp) return a.key == b.key;
  if (a.kind == Kind::Resize) return a.width == b.width && a.height == b.height;
  if (a.kind == Kind::Background || a.kind == Kind::Foreground || a.kind == Kind::FocusLost ||
      a.kind == Kind::FocusGained)
    return true;
  return a.touchId == b.touchId && a.position.x == b.position.x && a.position.y == b.position.y;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::setLogSink([](const engine::LogLine&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // The explicit size matters: libFuzzer's bytes have no terminator and may hold zeros, which stay
  // part of the text.
  const std::string text(reinterpret_cast<const char*>(data), size);
  InputScript first;
  std::string error;
  if (!first.parse(text, error)) {
    // rfind with position 0 can match only at the start, so this is a prefix test.
    check(error.rfind("line ", 0) == 0, "a refusal that does not name its line");
    check(first.events().empty(), "a refused script kept events");
    return 0;
  }
  // Equal times are allowed. Starting at 1 keeps i - 1 valid and skips scripts with fewer than two
  // events.
  for (std::size_t i = 1; i < first.events().size(); ++i) {
    check(first.events()[i - 1].time <= first.events()[i].time, "events out of time order");
  }
  for (const auto& e : first.events()) {
    // Applies to every kind, so touchId must be non-negative even on key or resize events. A NaN
    // time fails here as well.
    check(e.time >= 0 && e.touchId >= 0, "negative time or touch id accepted");
  }

  const std::string again = canonical(first);
  InputScript second;
  check(second.parse(again, error), "an accepted script, written out, is refused");
  // Must come before the loop, which indexes both lists by the first one's size.
  check(second.events().size() == first.events().size(), "re-parse gave a different number of events");
  for (std::size_t i = 0; i < first.events().size(); ++i) {
    // Compared position by position, so events sharing a time must also keep their order.
    check(sameEvent(first.events()[i], second.events()[i]), "re-parse gave a different event");
  }
  return 0;
}
