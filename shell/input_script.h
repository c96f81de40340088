#pragma once
// Timed touches and key presses for the desktop program's --script option
// and for scenario tests. One event a line, '#' starts a comment, times in
// seconds of engine time, positions in window points (origin bottom-left):
//   at 1.5 touch-down 0 480 400
//   at 1.6 touch-move 0 500 420
//   at 2.0 touch-up 0 500 420
//   at 3.0 key-down back
//   at 3.1 key-up back
// (touch-cancel ID X Y is a touch the system took away.) What the window
// and the system do to a game is recorded too, at its frame:
//   at 4.0 resize 1280 720      (the window's new size in pixels)
//   at 5.0 background
//   at 6.0 foreground
// A script is read
// a line at a time, within the limits below, so an endless or huge file
// (--script /dev/zero) is refused instead of filling the memory.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/backend.h"
#include "engine/types.h"

class InputScript {
 public:
  static constexpr std::size_t kMaxLineBytes = 1024;
  static constexpr std::size_t kMaxFileBytes = 64u << 20;
  static constexpr std::size_t kMaxEvents = 2'000'000;
  static constexpr int kMaxWindowPixels = 16384;
  // A recording's own comment lines, each followed by its value: the format
  // (kRecordingFormat; a recording of another is refused), the options
  // that replay it, the build that made it, and, once it ends, its length
  // in frames and the hash of the scene it ended on (shell/scene_hash.h).
  static constexpr const char* kFormatPrefix = "# recording format ";
  static constexpr int kRecordingFormat = 1;
  static constexpr const char* kRecordedPrefix = "# recorded with: ";
  static constexpr const char* kBuildPrefix = "# build: ";
  static constexpr const char* kEndPrefix = "# ended after ";  // "N frames on scene hash H"

  struct Event {
    enum class Kind {
      TouchDown,
      TouchMove,
      TouchUp,
      TouchCancel,
      KeyDown,
      KeyUp,
      Resize,
      Background,
      Foreground,
      FocusLost,
      FocusGained
    };
    double time = 0;
    Kind kind = Kind::TouchDown;
    int touchId = 0;
    engine::Vec2 position;
    engine::KeyCode key = engine::KeyCode::NONE;
    int width = 0, height = 0;  // Resize, in pixels
  };

  // false with "line N: what is wrong" in error on the first bad line (a
  // bad word is quoted in part at most).
  bool parse(const std::string& text, std::string& error);
  // The same from a file; a folder, a missing file or one past a limit is
  // refused with the reason in error.
  [[nodiscard]] bool load(const std::string& path, std::string& error);
  // The options a recording was made with ("" when the script says none).
  const std::string& recordedOptions() const { return recordedOptions_; }
  // The build that recorded it ("" when the script says none).
  const std::string& recordedBuild() const { return recordedBuild_; }
  // How many frames the recorded game ran and the hash it ended on; 0 and
  // "" for a script that is no finished recording (hand-written, or cut
  // short by a crash).
  unsigned long recordedFrames() const { return recordedFrames_; }
  const std::string& recordedHash() const { return recordedHash_; }

  // Injects every event due at or before engineTime into the director.
  // Returns how many were injected.
  int feed(double engineTime);
  bool finished() const { return next_ >= events_.size(); }
  const std::vector<Event>& events() const { return events_; }

 private:
  // One line of text (no newline) into events_; false with error set.
  bool parseLine(std::string line, int lineNo, std::string& error);
  void finish();

  void clear();

  std::vector<Event> events_;
  size_t next_ = 0;
  std::string recordedOptions_, recordedBuild_, recordedHash_;
  unsigned long recordedFrames_ = 0;
};

// The options of a recording as a replay takes them. The words a recording
// names are --seed N, --size WxH, --lang en|zh and --ads MODE; anything
// else is an option this build does not have, and the recording is refused
// (false, with the reason in error) rather than replayed into another game.
struct RecordedOptions {
  unsigned seed = 0;
  bool seedSet = false;
  int width = 0, height = 0;  // 0: not named
  std::string lang, ads;
  [[nodiscard]] bool parse(const std::string& text, std::string& error);
};

// Writes every touch and key the director is handed, with the engine time
// of its frame, as an InputScript that replays them at the same frames.
// The file is written as the game goes (flush() once a frame, before the
// frame runs), so a game that crashes leaves everything up to the crash.
class InputRecorder {
 public:
  InputRecorder() = default;
  ~InputRecorder();  // stops the tap, flushes and closes
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  // Opens (truncates) path, writes the format, options and build lines and
  // taps the director.
  bool start(const std::string& path, const std::string& options, const std::string& build,
             std::string& error);
  // Writes the end line (the frames run and the scene's hash) and stops
  // the tap; the file stays open until destruction. Once.
  void end(unsigned long frames, uint64_t sceneHash);
  // Hands the lines gathered so far to the file. A failed write (a full
  // disk) is kept for finish(); the lines after it are dropped.
  void flush();
  // Stops the tap and closes the file: false, with the reason, when any
  // part of the recording could not be written.
  bool finish(std::string& error);
  long eventsWritten() const { return events_; }
  // The script line of one tapped event at that time (no newline).
  static std::string line(const engine::InputEvent& e, double time);

 private:
  std::FILE* file_ = nullptr;
  bool ended_ = false;
  std::string pending_;
  std::string error_;  // the first failed write
  long events_ = 0;
};
