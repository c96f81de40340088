// The web page downloads the splash's files before the game starts and the
// menu's while the splash shows (host/web/stages.txt); anything else comes
// after the menu is up. A picture the splash or the menu shows that is not
// named there shows empty on a slow first visit, so this plays the splash
// and everything the menu shows without leaving it, in both languages, and
// checks each file the game opened against the list.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "engine/director.h"
#include "engine/file_utils.h"
#include "menus/main_menu_layer.h"
#include "shell/app_delegate.h"
#include "shell/splash_layer.h"
#include "tests/menus/screen_probe.h"

namespace {

// stages.txt: "STAGE NAME" lines, # comments.
std::map<std::string, std::string> readStages() {
  std::map<std::string, std::string> stages;
  std::ifstream in(FLAK_WEB_STAGES);
  EXPECT_TRUE(in) << "cannot read " << FLAK_WEB_STAGES;
  for (std::string line; std::getline(in, line);) {
    line = line.substr(0, line.find('#'));
    std::istringstream fields(line);
    std::string stage, name;
    if (fields >> stage >> name) stages[name] = stage;
  }
  return stages;
}

// A file's name as stages.txt names it: under resources/, without its
// picture folder; a "-cn" picture goes with its plain name (as the site's
// assembly reads it).
std::string stagesName(const std::string& fullPath) {
  std::string name = fullPath;
  const std::string root = engine::FileUtils::getInstance()->getResourceRoot() + "/";
  if (name.compare(0, root.size(), root) == 0) name.erase(0, root.size());
  for (const char* folder : {"ipadhd/", "ipad/", "iphone/"})
    if (name.rfind(folder, 0) == 0) name.erase(0, std::string(folder).size());
  return name;
}

std::string stageOf(const std::map<std::string, std::string>& stages, const std::string& name) {
  if (auto it = stages.find(name); it != stages.end()) return it->second;
  const std::string::size_type cn = name.rfind("-cn.");
  if (cn != std::string::npos) {
    if (auto it = stages.find(name.substr(0, cn) + name.substr(cn + 3)); it != stages.end())
      return it->second;
  }
  return "later";
}

class WebDownloadStages : public flaktest::ScreenTest {
 protected:
  // Every file opened since the last call, by its stages.txt name.
  std::set<std::string> takeOpened() {
    std::set<std::string> names;
    for (const std::string& path : backend().filesOpened) names.insert(stagesName(path));
    backend().filesOpened.clear();
    return names;
  }
};

TEST_F(WebDownloadStages, TheSplashAndTheMenuOpenOnlyFilesOfTheirStages) {
  const std::map<std::string, std::string> stages = readStages();
  ASSERT_FALSE(stages.empty());
  for (engine::LanguageType lang : {engine::LanguageType::ENGLISH, engine::LanguageType::CHINESE}) {
    SCOPED_TRACE(lang == engine::LanguageType::CHINESE ? "Chinese" : "English");
    flaktest::purgeGameSingletons();
    splashLayer::resetTapCount();
    backend().setLanguage(lang);
    backend().filesOpened.clear();
    gs().level = 4;  // a saved run: the menu asks before a new game replaces it
    host.answerHasGS(int(HostQuery::BackKeyTaken), 0);  // back brings up the exit notice

    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    runFrames(2);
    ASSERT_NE(flaktest::runningLayer<splashLayer>(), nullptr);
    const std::set<std::string> splash = takeOpened();

    mainMenuLayer* menu = waitFor<mainMenuLayer>(4.0f);
    ASSERT_NE(menu, nullptr);
    runSeconds(1.0f);  // buttons slide in, the title swings
    // Rockets at the sky and at the title (a hit knocks a tile off in a burst).
    tap(engine::Vec2(200, 500));
    if (menu->titleTiles[0]) tapNode(menu->titleTiles[0]);
    runSeconds(2.0f);
    // The music switch both ways, the restart question and the exit notice.
    if (engine::Node* music = flaktest::findNamed(menu, "musicMenu")) {
      tapNode(music->getChildren()[0]);
      runSeconds(0.3f);
      tapNode(music->getChildren()[0]);
      runSeconds(0.3f);
    }
    tapNode(flaktest::findNamed(menu, "newgame"));
    runSeconds(0.6f);
    engine::Node* answers = flaktest::findNamed(menu, "restartMenu");
    ASSERT_NE(answers, nullptr);
    tapNode(answers->getChildren().back());  // "no"
    runSeconds(0.6f);
    pressBack();
    runSeconds(0.6f);
    ASSERT_NE(flaktest::findNamed(menu, "exitMenu"), nullptr);
    ASSERT_EQ(flaktest::runningLayer<mainMenuLayer>(), menu);
    const std::string musicTrack = stagesName(backend().music);
    const std::set<std::string> menuFiles = takeOpened();

    EXPECT_TRUE(splash.count("Default.png") && menuFiles.count("background_menu.png"))
        << "the run opened neither the splash picture nor the menu's background";
    for (const std::string& name : splash)
      EXPECT_EQ(stageOf(stages, name), "splash") << name << " is opened by the splash screen";
    for (const std::string& name : menuFiles) {
      const std::string stage = stageOf(stages, name);
      if (name == musicTrack)
        EXPECT_TRUE(stage == "music" || stage == "menu" || stage == "splash") << name << " is in " << stage;
      else
        EXPECT_TRUE(stage == "menu" || stage == "splash")
            << name << " is shown by the menu but downloaded in the " << stage << " stage";
    }
  }
}

}  // namespace
