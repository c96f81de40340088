#include "shell/input_script.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/director.h"

namespace {

bool parseKey(const std::string& name, engine::KeyCode& key) {
  struct Named {
    const char* name;
    engine::KeyCode key;
  };
  static const Named names[] = {
      {"back", engine::KeyCode::BACK},   {"menu", engine::KeyCode::MENU}, {"enter", engine::KeyCode::ENTER},
      {"space", engine::KeyCode::SPACE}, {"left", engine::KeyCode::LEFT}, {"right", engine::KeyCode::RIGHT},
      {"up", engine::KeyCode::UP},       {"down", engine::KeyCode::DOWN},
  };
  for (const auto& n : names) {
    if (name == n.name) {
      key = n.key;
      return true;
    }
  }
  return false;
}

bool parseNumber(const std::string& word, double& out) {
  if (word.empty()) return false;
  char* end = nullptr;
  out = std::strtod(word.c_str(), &end);
  return end && *end == '\0' && std::isfinite(out);
}

}  // namespace

bool InputScript::parse(const std::string& text, std::string& error) {
  events_.clear();
  next_ = 0;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) continue;

    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(lineNo) + ": " + why;
      events_.clear();
      return false;
    };
    Event e;
    if (w.size() < 3 || w[0] != "at") return fail("expected 'at TIME EVENT ...'");
    if (!parseNumber(w[1], e.time) || e.time < 0) return fail("bad time '" + w[1] + "'");
    const std::string& what = w[2];
    if (what == "touch-down" || what == "touch-move" || what == "touch-up") {
      if (w.size() != 6) return fail(what + " needs ID X Y");
      double id, x, y;
      // Range first: converting a double outside int's range is undefined.
      if (!parseNumber(w[3], id) || id < 0 || id > INT_MAX || id != std::floor(id))
        return fail("bad touch id '" + w[3] + "'");
      // A position must survive the narrowing to float (1e300 would be inf).
      if (!parseNumber(w[4], x) || !parseNumber(w[5], y) || std::fabs(x) > FLT_MAX || std::fabs(y) > FLT_MAX)
        return fail("bad position");
      e.kind = what == "touch-down"   ? Event::Kind::TouchDown
               : what == "touch-move" ? Event::Kind::TouchMove
                                      : Event::Kind::TouchUp;
      e.touchId = int(id);
      e.position = engine::Vec2(float(x), float(y));
    } else if (what == "key-down" || what == "key-up") {
      if (w.size() != 4) return fail(what + " needs a key name");
      if (!parseKey(w[3], e.key)) return fail("unknown key '" + w[3] + "'");
      e.kind = what == "key-down" ? Event::Kind::KeyDown : Event::Kind::KeyUp;
    } else {
      return fail("unknown event '" + what + "'");
    }
    events_.push_back(e);
  }
  // Lines may come in any order; events play in time order, ties by line.
  std::stable_sort(events_.begin(), events_.end(),
                   [](const Event& a, const Event& b) { return a.time < b.time; });
  return true;
}

bool InputScript::load(const std::string& path, std::string& error) {
  std::ifstream f(path);
  if (!f) {
    error = "cannot open " + path;
    return false;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  return parse(ss.str(), error);
}

int InputScript::feed(double engineTime) {
  auto* director = engine::Director::getInstance();
  int n = 0;
  while (next_ < events_.size() && events_[next_].time <= engineTime + 1e-9) {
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
      case Event::Kind::KeyDown:
        director->injectKey(e.key, true);
        break;
      case Event::Kind::KeyUp:
        director->injectKey(e.key, false);
        break;
    }
    ++n;
  }
  return n;
}
