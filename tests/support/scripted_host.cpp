/*
 * Answers host calls from per-code tables and logs each one in calls, which count and codes then
 * search. A code without an entry gets the method's default: after answerGeneAD(7, 0), geneAD(7)
 * returns 0 and geneAD(8) returns defaultGeneAD.
 */
#include "tests/support/scripted_host.h"

namespace flaktest {

namespace {
int lookUp(const std::vector<std::pair<int, int>>& table, int code, int fallback) {
  for (const auto& [c, a] : table) {
    if (c == code) return a;
  }
  return fallback;
}
void setAnswer(std::vector<std::pair<int, int>>& table, int code, int answer) {
  // An existing entry is overwritten, so a code stays unique in the table and the latest answer
  // wins; lookUp stops at the first match.
  for (auto& entry : table) {
    if (entry.first == code) {
      entry.second = answer;
      return;
    }
  }
  table.emplace_back(code, answer);
}
}  // namespace

int ScriptedHost::hasGS(int code) {
  const int answer = lookUp(hasGSAnswers_, code, defaultHasGS);
  calls.push_back({"hasGS", code, {}, answer});
  return answer;
}

int ScriptedHost::geneAD(int code) {
  const int answer = lookUp(geneADAnswers_, code, defaultGeneAD);
  calls.push_back({"geneAD", code, {}, answer});
  return answer;
}

void ScriptedHost::openURL(const std::string& url) { calls.push_back({"openURL", 0, url, 0}); }
void ScriptedHost::shareME() { calls.push_back({"shareME", 0, {}, 0}); }

void ScriptedHost::answerHasGS(int code, int answer) { setAnswer(hasGSAnswers_, code, answer); }
void ScriptedHost::answerGeneAD(int code, int answer) { setAnswer(geneADAnswers_, code, answer); }

int ScriptedHost::count(const std::string& method, int code) const {
  int n = 0;
  for (const auto& call : calls) {
    // Here -1 matches any code, for hasGS and geneAD too, so a call made with code -1 cannot be
    // counted apart.
    if (call.method == method && (code == -1 || call.code == code)) ++n;
  }
  return n;
}

std::vector<int> ScriptedHost::codes(const std::string& method) const {
  std::vector<int> out;
  for (const auto& call : calls) {
    if (call.method == method) out.push_back(call.code);
  }
  return out;
}

}  // namespace flaktest
