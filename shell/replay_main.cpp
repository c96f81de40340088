// A recording replayed headless, for a machine with no desktop program:
// the game compiled to wasm and run under node (tools/cross_replay.sh), so
// a desktop or page recording is checked to end on the same scene there.
//   node flak_replay.js --script FILE --resources DIR [--data-dir DIR] [--frames N]
// Takes the recording's own options (seed, size, language, ads), plays as
// many game frames as it ran, prints "final scene hash H after N frames"
// and exits 0 when that is the recording's own ending, 1 when not, 2 when
// the recording cannot be replayed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/backend/headless/headless_backend.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/game_random.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "host/host_bridge.h"
#include "host/reward_policy.h"
#include "shell/app_delegate.h"
#include "shell/build_id.h"
#include "shell/frame_step.h"
#include "shell/input_script.h"
#include "shell/reward_stand_in.h"
#include "shell/scene_hash.h"

int main(int argc, char** argv) {
  std::string scriptPath, dataDir = "/tmp/flak-replay", resources;
  unsigned long frames = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--script") == 0)
      scriptPath = argv[i + 1];
    else if (std::strcmp(argv[i], "--data-dir") == 0)
      dataDir = argv[i + 1];
    else if (std::strcmp(argv[i], "--frames") == 0)
      frames = std::strtoul(argv[i + 1], nullptr, 10);
    else if (std::strcmp(argv[i], "--resources") == 0)
      resources = argv[i + 1];
  }
  if (scriptPath.empty()) {
    std::fprintf(stderr, "usage: flak_replay --script FILE --resources DIR [--data-dir DIR] [--frames N]\n");
    return 2;
  }
  InputScript script;
  RecordedOptions o;
  std::string why;
  if (!script.load(scriptPath, why) || !o.parse(script.recordedOptions(), why)) {
    std::fprintf(stderr, "flak_replay: %s: %s\n", scriptPath.c_str(), why.c_str());
    return 2;
  }
  if (!script.recordedBuild().empty() && script.recordedBuild() != buildId())
    std::fprintf(stderr, "flak_replay: recorded by build %s; this is build %s\n",
                 script.recordedBuild().c_str(), buildId());
  if (frames == 0) frames = script.recordedFrames();
  if (frames == 0) frames = 600;

  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);  // as the desktop makes its data folder
  engine::seedGameRand(o.seedSet ? o.seed : 0);
  // node hands a wasm program none of its environment: the resources come by name.
  if (!resources.empty()) engine::FileUtils::getInstance()->setResourceRoot(resources);
  engine::Settings settings;
  settings.language = o.lang;
  settings.windowWidth = o.width > 0 ? o.width : 960;
  settings.windowHeight = o.height > 0 ? o.height : 640;
  auto* director = engine::Director::getInstance();
  director->setSettings(settings);
  auto lang = o.lang == "zh" ? engine::LanguageType::CHINESE : engine::LanguageType::ENGLISH;
  auto backend = std::make_unique<engine::HeadlessBackend>(dataDir, lang);
  backend->setFrameSize(settings.windowWidth, settings.windowHeight);
  director->setBackend(std::move(backend));
  flakNativeAppInit(nullptr);  // no host: the bridge's failure answers
  RewardPolicy::Mode mode = RewardPolicy::Mode::Fair;
  std::unique_ptr<RewardStandIn> rewards =
      RewardPolicy::modeNamed(o.ads.empty() ? "rewards" : o.ads.c_str(), mode)
          ? std::make_unique<RewardStandIn>(mode)
          : nullptr;
  if (!currentApp()->launch()) return 2;
  FrameStep step(&script, nullptr, true);
  for (unsigned long turn = 0; director->getFrameCount() < frames && turn < 2 * frames + 600; ++turn) {
    if (!step.run()) break;
    director->getBackend()->waitUntil(director->getBackend()->now() + FrameStep::kFixedDt);
  }
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx",
                static_cast<unsigned long long>(sceneHash(director->getRunningScene())));
  std::printf("final scene hash %s after %lu frames\n", hash, director->getFrameCount());
  const bool same = script.recordedHash().empty() ||
                    (script.recordedHash() == hash && script.recordedFrames() == director->getFrameCount());
  if (!same)
    std::printf("the recording ended after %lu frames on scene hash %s\n", script.recordedFrames(),
                script.recordedHash().c_str());
  currentApp()->applicationWillTerminate();
  rewards.reset();
  director->reset();
  return same ? 0 : 1;
}
