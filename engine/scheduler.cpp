#include "engine/scheduler.h"

#include <algorithm>

#include "engine/action.h"
#include "engine/log.h"
#include "engine/node.h"

namespace engine {

void Scheduler::schedule(Node* node, TimerCallback cb, double interval, unsigned repeat, double delay,
                         const std::string& key) {
  // Scheduling a key again replaces the old timer; the old entry is only
  // marked, since its callback may be the one running right now.
  for (auto& e : timers)
    if (!e.dead && !e.isUpdate && e.node == node && e.key == key) killTimer(e);
  TimerEntry& e = timers.emplace_back();
  e.node = node;
  e.key = key;
  e.callback = std::move(cb);
  e.interval = interval;
  e.repeat = repeat;
  e.delay = delay;
  e.useDelay = delay > 0;
}

void Scheduler::scheduleUpdate(Node* node) {
  for (auto& e : timers)
    if (!e.dead && e.isUpdate && e.node == node) return;
  TimerEntry& e = timers.emplace_back();
  e.node = node;
  e.isUpdate = true;
  e.repeat = Node::REPEAT_FOREVER;
}

void Scheduler::unschedule(Node* node, const std::string& key) {
  for (auto& e : timers)
    if (!e.dead && !e.isUpdate && e.node == node && e.key == key) killTimer(e);
  if (!ticking) sweep();
}

void Scheduler::unscheduleUpdate(Node* node) {
  for (auto& e : timers)
    if (!e.dead && e.isUpdate && e.node == node) killTimer(e);
  if (!ticking) sweep();
}

void Scheduler::unscheduleAll(Node* node) {
  for (auto& e : timers)
    if (!e.dead && e.node == node) killTimer(e);
  if (!ticking) sweep();
}

bool Scheduler::isScheduled(const Node* node, const std::string& key) const {
  for (const auto& e : timers)
    if (!e.dead && !e.isUpdate && e.node == node && e.key == key) return true;
  return false;
}

void Scheduler::killTimer(TimerEntry& e) {
  if (e.dead) return;
  e.dead = true;
  ++deadTimers;
}

void Scheduler::addAction(Action* a, Node* node) {
  a->retain();
  actions.push_back({a, node});
  a->startWithTarget(node);
}

void Scheduler::killAction(ActionSlot& s) {
  if (!s.action) return;
  Action* a = s.action;
  s.action = nullptr;
  ++deadActions;
  a->stop();
  a->release();
}

void Scheduler::removeAction(Action* a, Node* node) {
  // From the newest: an action runs at most once at a time, so the slot is
  // the same either way, and the ones stopped early (a flash or a shake
  // begun again) were mostly started a moment ago.
  for (auto s = actions.rbegin(); s != actions.rend(); ++s)
    if (s->action == a && s->node == node) {
      killAction(*s);
      break;
    }
  if (!ticking) sweep();
}

void Scheduler::removeActionByTag(int tag, Node* node) {
  for (auto& s : actions)
    if (s.action && s.node == node && s.action->getTag() == tag) {
      killAction(s);
      break;
    }
  if (!ticking) sweep();
}

void Scheduler::removeAllActions(Node* node) {
  for (auto& s : actions)
    if (s.action && s.node == node) killAction(s);
  if (!ticking) sweep();
}

Action* Scheduler::actionByTag(int tag, const Node* node) const {
  for (const auto& s : actions)
    if (s.action && s.node == node && s.action->getTag() == tag) return s.action;
  return nullptr;
}

size_t Scheduler::actionCount(const Node* node) const {
  size_t n = 0;
  for (const auto& s : actions)
    if (s.action && s.node == node) ++n;
  return n;
}

void Scheduler::forget(Node* node) {
  for (auto& e : timers)
    if (!e.dead && e.node == node) killTimer(e);
  for (auto& s : actions)
    if (s.action && s.node == node) killAction(s);
  if (!ticking) sweep();
}

void Scheduler::sweep() {
  if (deadTimers) {
    timers.erase(std::remove_if(timers.begin(), timers.end(), [](const TimerEntry& e) { return e.dead; }),
                 timers.end());
    deadTimers = 0;
  }
  if (deadActions) {
    actions.erase(std::remove_if(actions.begin(), actions.end(),
                                 [](const ActionSlot& s) { return s.action == nullptr; }),
                  actions.end());
    deadActions = 0;
  }
}

void Scheduler::tick(float dt) {
  if (ticking) return;  // a callback drove a frame from inside a frame
  ticking = true;

  // Actions first, then timers and updates, each in the order they were
  // started. Anything started during this frame waits for the next one.
  const size_t nActions = actions.size();
  const float actionDt = dt > 0.0f ? dt : 0.0f;  // as every step clamps it
  for (size_t i = 0; i < nActions; ++i) {
    Action* a = actions[i].action;
    if (!a) continue;
    Node* node = actions[i].node;
    if (!node->isRunning() || node->isFrozen()) continue;
    a->retain();  // a callback inside the step may stop (release) it
    bool done;
    if (a->isInterval()) {
      // Most running actions are intervals: step them without a virtual call.
      auto* interval = static_cast<ActionInterval*>(a);
      interval->advance(actionDt);
      done = interval->ActionInterval::isDone();
    } else {
      a->step(dt);
      done = a->isDone();
    }
    if (actions[i].action == a && done) killAction(actions[i]);
    a->release();
  }

  // Tolerance for sums of frame times that land a hair short of the
  // interval (six frames of 1/60 s against 0.1 s).
  constexpr double kEps = 1e-6;
  const size_t nTimers = timers.size();
  for (size_t i = 0; i < nTimers; ++i) {
    TimerEntry& e = timers[i];  // deque: stays put while callbacks schedule more
    if (e.dead) continue;
    Node* node = e.node;
    if (!node->isRunning() || node->isFrozen()) continue;
    if (e.isUpdate) {
      node->update(dt);
      continue;
    }
    e.elapsed += dt;
    if (e.useDelay) {
      if (e.elapsed + kEps < e.delay) continue;
      e.elapsed -= e.delay;
      e.useDelay = false;
      e.callback(e.delay);
      if (e.dead) continue;
      if (e.fired++ >= e.repeat && e.repeat != Node::REPEAT_FOREVER) {
        killTimer(e);
        continue;
      }
      if (e.interval <= 0) {
        e.elapsed = 0;
        continue;
      }
    }
    if (e.interval <= 0) {
      e.elapsed = 0;
      e.callback(dt);
      if (e.dead) continue;
      if (e.repeat != Node::REPEAT_FOREVER && e.fired++ >= e.repeat) killTimer(e);
      continue;
    }
    while (!e.dead && e.elapsed + kEps >= e.interval) {
      e.elapsed -= e.interval;
      e.callback(static_cast<float>(e.interval));
      if (e.dead) break;
      if (e.repeat != Node::REPEAT_FOREVER && e.fired++ >= e.repeat) {
        killTimer(e);
        break;
      }
      // A callback that paused its node (or took it out of the scene)
      // stops the catch-up too.
      if (!e.node->isRunning() || e.node->isFrozen()) break;
    }
  }

  ticking = false;
  sweep();
}

}  // namespace engine
