#pragma once
// Actions run on a node over time. A to-action reads its start value when it
// starts; a sequence runs its steps back to back and an instant step runs
// exactly once; a parallel group (Spawn) lasts as long as its longest
// member; stopping an action leaves the node where it was.
// Every factory returns an autoreleased action; runAction retains it.
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <span>
#include <vector>

#include "engine/ref.h"
#include "engine/types.h"

namespace engine {

class Node;

class Action : public Ref {
 public:
  static constexpr int INVALID_TAG = -1;
  virtual void startWithTarget(Node* target);
  virtual void stop();
  // dt since the last step; the action manager calls this every frame.
  virtual void step(float dt) = 0;
  virtual bool isDone() const = 0;
  virtual Action* clone() const = 0;
  void setTag(int t) { tag_ = t; }
  int getTag() const { return tag_; }
  Node* getTarget() const { return target_; }
  // True for every ActionInterval: the scheduler steps those without a
  // virtual call (their step and isDone are final).
  bool isInterval() const { return interval_; }

 protected:
  Node* target_ = nullptr;  // not retained: the node owns its actions
  int tag_ = INVALID_TAG;
  bool interval_ = false;
};

class FiniteTimeAction : public Action {
 public:
  float getDuration() const { return duration_; }
  // t in [0, 1]
  virtual void update(float t) = 0;

 protected:
  float duration_ = 0;
};

class ActionInterval : public FiniteTimeAction {
 public:
  // Frame times summed in float land a hair short of the duration (thirty
  // frames of 1/60 s against 0.5 s); this much short still counts as done.
  static constexpr float kDoneEps = 1e-5f;

  ActionInterval() { interval_ = true; }
  void startWithTarget(Node* target) override;
  void step(float dt) final { advance(dt > 0.0f ? dt : 0.0f); }
  // The step for a dt already clamped to >= 0 (the scheduler clamps once a
  // frame and steps every interval through here, without a virtual call).
  void advance(float dt) {
    firstTick_ = false;
    elapsed_ += dt;
    update(isDone() ? 1.0f : duration_ > 0 ? std::min(1.0f, elapsed_ / duration_) : 1.0f);
  }
  // Final: every interval is done by its time alone, so a step (and the
  // scheduler, through an interval) asks without a virtual call.
  bool isDone() const final { return elapsed_ + kDoneEps >= duration_; }
  float getElapsed() const { return elapsed_; }

 protected:
  bool initWithDuration(float d);  // always true: a bad duration is clamped to 0
  float elapsed_ = 0;
  bool firstTick_ = true;
};

class ActionInstant : public FiniteTimeAction {
 public:
  void step(float dt) override;
  bool isDone() const override { return done_; }
  void startWithTarget(Node* target) override;

 protected:
  bool done_ = false;
};

class MoveTo : public ActionInterval {
 public:
  static MoveTo* create(float duration, Vec2 position);
  // A new destination, for a move kept and run again (the battle's screen
  // shake); set it while the move is not running.
  void setDestination(Vec2 position) { end_ = position; }
  void startWithTarget(Node* t) override;
  void update(float t) override;
  Action* clone() const override;

 protected:
  Vec2 start_, end_;
};

class MoveBy : public ActionInterval {
 public:
  static MoveBy* create(float duration, Vec2 delta);
  void startWithTarget(Node* t) override;
  void update(float t) override;
  Action* clone() const override;

 protected:
  Vec2 start_, delta_;
};

class ScaleTo : public ActionInterval {
 public:
  static ScaleTo* create(float duration, float s);
  static ScaleTo* create(float duration, float sx, float sy);
  void startWithTarget(Node* t) override;
  void update(float t) override;
  Action* clone() const override;

 protected:
  float startX_ = 1, startY_ = 1, endX_ = 1, endY_ = 1;
};

class ScaleBy : public ScaleTo {
 public:
  static ScaleBy* create(float duration, float s);
  static ScaleBy* create(float duration, float sx, float sy);
  void startWithTarget(Node* t) override;
  Action* clone() const override;

 protected:
  float byX_ = 1, byY_ = 1;
};

class RotateTo : public ActionInterval {
 public:
  static RotateTo* create(float duration, float degrees);
  void startWithTarget(Node* t) override;
  void update(float t) override;
  Action* clone() const override;

 protected:
  float start_ = 0, end_ = 0, diff_ = 0;
};

class RotateBy : public ActionInterval {
 public:
  static RotateBy* create(float duration, float deltaDegrees);
  void startWithTarget(Node* t) override;
  void update(float t) override;
  Action* clone() const override;

 protected:
  float start_ = 0, delta_ = 0;
};

class FadeTo : public ActionInterval {
 public:
  static FadeTo* create(float duration, uint8_t opacity);
  void startWithTarget(Node* t) override;
  void update(float t) override;
  Action* clone() const override;

 protected:
  uint8_t from_ = 255, to_ = 255;
};

class FadeIn : public FadeTo {
 public:
  static FadeIn* create(float duration);
  Action* clone() const override;
};

class FadeOut : public FadeTo {
 public:
  static FadeOut* create(float duration);
  Action* clone() const override;
};

class TintTo : public ActionInterval {
 public:
  static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);
  // A new colour to tint to, for a tint kept and run again (the battle's
  // darkening at a kill); set it while the tint is not running.
  void setDestination(Color3B c) { to_ = c; }
  void startWithTarget(Node* t) override;
  void update(float t) override;
  Action* clone() const override;

 protected:
  Color3B from_, to_;
  // Taken at start: each channel's start and its way to go, as floats
  // (exact for bytes), and whether all three channels go alike.
  float fromF_[3] = {}, deltaF_[3] = {};
  bool grey_ = false;
};

class TintBy : public ActionInterval {
 public:
  static TintBy* create(float duration, int16_t dr, int16_t dg, int16_t db);
  void startWithTarget(Node* t) override;
  void update(float t) override;
  Action* clone() const override;

 protected:
  int16_t dr_ = 0, dg_ = 0, db_ = 0;
  int16_t fromR_ = 0, fromG_ = 0, fromB_ = 0;
};

class DelayTime : public ActionInterval {
 public:
  static DelayTime* create(float duration);
  void update(float t) override;
  Action* clone() const override;
};

// Wraps an interval action and bends its time: t^rate.
class EaseIn : public ActionInterval {
 public:
  static EaseIn* create(ActionInterval* inner, float rate);
  ~EaseIn() override;
  void startWithTarget(Node* t) override;
  void stop() override;
  void update(float t) override;
  Action* clone() const override;

 protected:
  ActionInterval* inner_ = nullptr;
  float rate_ = 2;
};

class EaseOut : public EaseIn {
 public:
  static EaseOut* create(ActionInterval* inner, float rate);
  void update(float t) override;
  Action* clone() const override;
};

class Sequence : public ActionInterval {
 public:
  static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
  static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
  // Both forms: the sequence and its two step lists, three allocations.
  static Sequence* create(std::span<FiniteTimeAction* const> actions);
  ~Sequence() override;
  void startWithTarget(Node* t) override;
  void stop() override;
  void update(float t) override;
  Action* clone() const override;

 protected:
  std::vector<FiniteTimeAction*> actions_;  // retained
  std::vector<float> ends_;                 // cumulative end times
  int current_ = -1;
  float currentStart_ = 0;
};

// Parallel group: every member starts together.
class Spawn : public ActionInterval {
 public:
  static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
  static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
  // Both forms: the group and its member list, two allocations.
  static Spawn* create(std::span<FiniteTimeAction* const> actions);
  ~Spawn() override;
  void startWithTarget(Node* t) override;
  void stop() override;
  void update(float t) override;
  Action* clone() const override;

 protected:
  std::vector<FiniteTimeAction*> actions_;  // retained
};

class Repeat : public ActionInterval {
 public:
  static Repeat* create(FiniteTimeAction* inner, unsigned times);
  ~Repeat() override;
  void startWithTarget(Node* t) override;
  void stop() override;
  void update(float t) override;
  Action* clone() const override;

 protected:
  FiniteTimeAction* inner_ = nullptr;
  unsigned times_ = 1, total_ = 0;
};

class RepeatForever : public Action {
 public:
  static RepeatForever* create(ActionInterval* inner);
  ~RepeatForever() override;
  void startWithTarget(Node* t) override;
  void stop() override;
  void step(float dt) override;
  bool isDone() const override { return false; }
  Action* clone() const override;

 protected:
  ActionInterval* inner_ = nullptr;
};

// Call-back with the node the action runs on.
class CallFunc : public ActionInstant {
 public:
  static CallFunc* create(std::function<void()> fn);
  void update(float t) override;
  Action* clone() const override;

 protected:
  std::function<void()> fn_;
};

class CallFuncN : public ActionInstant {
 public:
  static CallFuncN* create(std::function<void(Node*)> fn);
  void update(float t) override;
  Action* clone() const override;

 protected:
  std::function<void(Node*)> fn_;
};

class Show : public ActionInstant {
 public:
  static Show* create();
  void update(float t) override;
  Action* clone() const override;
};

class Hide : public ActionInstant {
 public:
  static Hide* create();
  void update(float t) override;
  Action* clone() const override;
};

class RemoveSelf : public ActionInstant {
 public:
  static RemoveSelf* create();
  void update(float t) override;
  Action* clone() const override;
};

}  // namespace engine
