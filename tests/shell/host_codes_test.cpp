// The game's host codes (host/host_codes.h), the page's (host/web/flak.js)
// and the Java host's (HostCodes.java) are one list: same names, same
// numbers. Read from the sources, so a code added or changed in one place
// only fails here.
#include "host/host_codes.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace {

using Codes = std::map<std::string, int>;

std::string sourceText(const std::string& relative) {
  const std::filesystem::path path = std::filesystem::path(FLAK_RESOURCES_DIR).parent_path() / relative;
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// "RewardAvailable" -> "REWARD_AVAILABLE".
std::string upperSnake(const std::string& camel) {
  std::string out;
  for (char c : camel) {
    if (std::isupper(static_cast<unsigned char>(c)) && !out.empty()) out += '_';
    out += char(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

// The enumerators of `enum class NAME : int { ... }`, as PREFIX_UPPER_SNAKE.
void readEnum(const std::string& header, const std::string& name, const std::string& prefix, Codes& out) {
  const std::regex body("enum class " + name + R"( : int \{([^}]*)\})");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(header, m, body)) << "no enum " << name;
  const std::string text = m[1].str();
  const std::regex entry(R"((\w+) = (\d+),)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), entry); it != std::sregex_iterator(); ++it)
    out[prefix + upperSnake((*it)[1].str())] = std::stoi((*it)[2].str());
}

Codes pattern(const std::string& text, const std::string& expression) {
  Codes out;
  const std::regex entry(expression);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), entry); it != std::sregex_iterator(); ++it)
    out[(*it)[1].str()] = std::stoi((*it)[2].str());
  return out;
}

TEST(HostCodes, TheGameThePageAndTheJavaHostNameTheSameCodes) {
  Codes game;
  const std::string header = sourceText("host/host_codes.h");
  readEnum(header, "AdCode", "AD_", game);
  readEnum(header, "HostQuery", "QUERY_", game);
  // The reading itself: what the compiler sees is what was read.
  const std::pair<const char*, int> compiled[] = {
      {"AD_BATTLE_STARTS", int(AdCode::BattleStarts)},
      {"AD_REWARD_AVAILABLE", int(AdCode::RewardAvailable)},
      {"QUERY_SPLASH_MAY_GO_ON", int(HostQuery::SplashMayGoOn)},
      {"QUERY_SPLASH_SHOWN", int(HostQuery::SplashShown)},
  };
  for (const auto& [name, value] : compiled) EXPECT_EQ(game[name], value) << name;

  const std::string js = sourceText("host/web/flak.js");
  const std::size_t start = js.find("const HOST_CODES = {");
  ASSERT_NE(start, std::string::npos);
  const Codes page = pattern(js.substr(start, js.find("};", start) - start), R"(([A-Z_]+): (\d+),)");
  const Codes java = pattern(sourceText("host/java/com/flakfrontier/game/HostCodes.java"),
                             R"(public static final int ([A-Z_]+) = (\d+);)");
  EXPECT_EQ(page, game) << "host/web/flak.js HOST_CODES";
  EXPECT_EQ(java, game) << "HostCodes.java";
}

}  // namespace
