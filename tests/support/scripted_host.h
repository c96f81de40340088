#pragma once
// ScriptedHost: a host the tests script through the bridge's override seam
// (setHostOverride). It records every call and answers from per-code
// tables, else the defaults.
#include <string>
#include <utility>
#include <vector>

#include "host/host_bridge.h"

namespace flaktest {

// One call that reached the host: method is "hasGS", "geneAD", "openURL" or
// "shareME"; code is the int argument (0 for the others), text the URL.
struct HostCall {
  std::string method;
  int code = 0;
  std::string text;
  int answer = 0;
};

class ScriptedHost : public HostOverride {
 public:
  int hasGS(int code) override;
  int geneAD(int code) override;
  void openURL(const std::string& url) override;
  void shareME() override;

  void answerHasGS(int code, int answer);
  void answerGeneAD(int code, int answer);
  int defaultHasGS = 1;
  int defaultGeneAD = 1;

  // How often `method` was called with `code` (code ignored for openURL and
  // shareME when -1).
  int count(const std::string& method, int code = -1) const;
  // The codes sent to `method`, in order.
  std::vector<int> codes(const std::string& method) const;
  std::vector<HostCall> calls;

 private:
  std::vector<std::pair<int, int>> hasGSAnswers_;
  std::vector<std::pair<int, int>> geneADAnswers_;
};

}  // namespace flaktest
