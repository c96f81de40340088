// A recorded game replays exactly: a monkey plays from the splash on while
// every touch and key is recorded; the recording alone, fed back with the
// same seed, ends on the same scene and the same profile. Each game runs in
// a process of its own, as the desktop program's recording and replay do
// (a first game in a process pays one-time set-ups a second one does not).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/game_random.h"
#include "host/host_bridge.h"
#include "shell/app_delegate.h"
#include "shell/input_script.h"
#include "shell/scene_hash.h"
#include "tests/scenarios/monkey.h"
#include "tests/support/game_fixture.h"
#include "tests/support/scripted_host.h"

namespace {

using flaktest::ScriptedHost;

constexpr unsigned kSeed = 99;
constexpr int kFrames = 60 * 150;

class Replay : public flaktest::GameFixture {
 protected:
  struct Ending {
    std::vector<uint8_t> profile;
    std::string summary;  // scene hash, screen, frames, events
  };

  // The game from its launch in a child process, `input` called before
  // every frame and `events` reporting how many inputs it gave.
  template <class Input, class Events>
  Ending playInChild(Input&& input, Events&& events) {
    std::filesystem::remove(profilePath());
    const std::string out = tempDir() + "/ending";
    std::filesystem::remove(out);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ScriptedHost host;
      ScopedHostOverride scoped(&host);
      engine::seedGameRand(kSeed);
      AppDelegate app;
      if (!app.applicationDidFinishLaunching()) ::_exit(2);
      // Game frames, not loop turns: frames in the background run no game.
      engine::Director* d = engine::Director::getInstance();
      for (int turn = 0; d->getFrameCount() < kFrames && turn < 2 * kFrames; ++turn) {
        input();
        runFrames(1);
      }
      std::ofstream(out) << std::hex << sceneHash(d->getRunningScene()) << std::dec << " on "
                         << flaktest::screenName() << " after " << d->getFrameCount() << " frames, "
                         << events() << " events";
      ::_exit(0);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    std::stringstream summary;
    summary << std::ifstream(out).rdbuf();
    return {readProfile(), summary.str()};
  }
};

TEST_F(Replay, ARecordedMonkeyRunReplaysToTheSameSceneAndProfile) {
  const std::string file = tempDir() + "/monkey.script";
  const Ending recorded = playInChild(
      [&, monkey = flaktest::Monkey(16, false), recorder = std::make_shared<InputRecorder>(), started = false,
       frame = 0]() mutable {
        if (!started) {
          std::string err;
          started = recorder->start(file, "--seed 99", "test", err);
        }
        // The window and the system change the game too: a turn to a wide
        // window and back, a trip to the background, as the backend hands
        // them over.
        using T = engine::InputEvent::Type;
        const struct {
          int frame;
          T type;
          int width, height;
        } window[] = {{2000, T::Resize, 1280, 600},
                      {3500, T::EnterBackground, 0, 0},
                      {3560, T::EnterForeground, 0, 0},
                      {6000, T::Resize, 960, 640}};
        for (const auto& w : window) {
          if (w.frame != frame) continue;
          engine::InputEvent e;
          e.type = w.type;
          e.width = w.width;
          e.height = w.height;
          engine::Director::getInstance()->handleInput({e});
        }
        ++frame;
        monkey.frame(0.05f);
        recorder->flush();
      },
      [] { return 0; });
  InputScript script;
  std::string err;
  ASSERT_TRUE(script.load(file, err)) << err;
  EXPECT_EQ(script.recordedOptions(), "--seed 99");
  // Eventful enough to mean something: many inputs, saves on the way.
  EXPECT_GT(script.events().size(), 1000u);
  int windowLines = 0;
  for (const auto& e : script.events()) windowLines += e.kind >= InputScript::Event::Kind::Resize;
  EXPECT_EQ(windowLines, 4);
  ASSERT_EQ(recorded.profile.size(), 188u);

  const size_t events = script.events().size();
  const Ending replayed = playInChild([&] { script.feed(engine::Director::getInstance()->getTotalTime()); },
                                      [&] { return script.finished() ? events : 0; });
  std::printf("recorded: %s (%zu events)\nreplayed: %s\n", recorded.summary.c_str(), events,
              replayed.summary.c_str());
  // The same ending, and the replay used up the whole recording.
  EXPECT_EQ(replayed.summary, recorded.summary.substr(0, recorded.summary.rfind(',')) + ", " +
                                  std::to_string(events) + " events");
  EXPECT_EQ(replayed.profile, recorded.profile);
}

}  // namespace
