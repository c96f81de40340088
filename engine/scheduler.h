#pragma once
// Engine-internal (included by the engine's own sources only): the timers
// and actions of every node, stepped by the director once per frame.
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "engine/node.h"

namespace engine {

struct TimerEntry {
  Node* node = nullptr;
  std::string key;
  TimerCallback callback;
  double interval = 0, elapsed = 0, delay = 0;
  unsigned repeat = 0, fired = 0;
  bool useDelay = false;
  bool dead = false;
  bool isUpdate = false;  // calls node->update(dt) every frame
};

// Timers and actions live in two flat lists in the order they were
// scheduled, so that a frame steps them in a repeatable order. Entries
// removed mid-frame are only marked and swept after the frame, which makes
// unscheduling and stopping from inside a callback safe. Timers sit in a
// deque so that scheduling inside a callback never moves the entry whose
// callback is running.
class Scheduler {
 public:
  struct ActionSlot {
    Action* action = nullptr;  // retained; nullptr once removed
    Node* node = nullptr;
  };

  std::deque<TimerEntry> timers;
  std::vector<ActionSlot> actions;
  size_t deadTimers = 0, deadActions = 0;
  bool ticking = false;

  void tick(float dt);

  // Timers.
  void schedule(Node* node, TimerCallback cb, double interval, unsigned repeat, double delay,
                const std::string& key);
  void scheduleUpdate(Node* node);
  void unschedule(Node* node, const std::string& key);
  void unscheduleUpdate(Node* node);
  void unscheduleAll(Node* node);
  bool isScheduled(const Node* node, const std::string& key) const;

  // Actions.
  void addAction(Action* a, Node* node);
  void removeAction(Action* a, Node* node);
  void removeActionByTag(int tag, Node* node);
  void removeAllActions(Node* node);
  Action* actionByTag(int tag, const Node* node) const;
  size_t actionCount(const Node* node) const;

  // Drops everything of a node (its destructor).
  void forget(Node* node);

 private:
  void killTimer(TimerEntry& e);
  void killAction(ActionSlot& s);
  void sweep();
};

// False once the director has been torn down at process exit, so that
// nodes destroyed later leave the scheduler alone.
bool schedulerAlive();

}  // namespace engine
