/*
 * Drives timed and instant changes on a node through one entry point, update(t), where t is the
 * fraction of the action's own duration. A factory stores the parameters, startWithTarget records
 * the node and reads its starting values, and step turns elapsed time into t. The wrappers and
 * groups here, except RepeatForever, do not step their children: they call the child's update with
 * a fraction worked out from their own time. target_ doubles as the running flag, so a cleared
 * target tells a parent that a child has ended, or tells a loop that its own action was stopped
 * from inside a call. Start must come before update.
 */
#include "engine/action.h"

#include <algorithm>
#include <cmath>

#include "engine/exact_math.h"
#include "engine/log.h"
#include "engine/node.h"

namespace engine {

namespace {
// Rounded half away from zero (as lround) and clamped to a byte, without a
// call to lround per channel of every tint of every frame. The sum is taken
// in double, where v + 0.5 is exact for a float v, so no value just under
// a half rounds up. NaN gives 0.
uint8_t clampByte(float v) {
  // Written as a negated test so that NaN, for which each comparison is false, lands here too and
  // never reaches the cast.
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  // v is below 255 here, so the sum stays below 255.5 and the cast cannot overflow a byte: 254.7
  // gives 255, 127.5 gives 128.
  return static_cast<uint8_t>(static_cast<double>(v) + 0.5);
}

// The difference is taken in float because it may be negative: from 255 to 0 at t = 0.5 is 255 -
// 127.5 = 127.5, which rounds to 128.
uint8_t lerpByte(uint8_t a, uint8_t b, float t) {
  return clampByte(static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * t);
}
}  // namespace

// --- bases ---------------------------------------------------------------

void Action::startWithTarget(Node* target) { target_ = target; }
// Clearing the target is what marks an action as not running; the composites below test
// getTarget() before they update or stop a child.
void Action::stop() { target_ = nullptr; }

bool ActionInterval::initWithDuration(float d) {
  // Negative, infinite and NaN durations all become 0. Such an action is done at once and gets
  // update(1) on its first step.
  duration_ = std::isfinite(d) ? std::max(0.0f, d) : 0.0f;
  elapsed_ = 0;
  firstTick_ = true;
  return true;
}

void ActionInterval::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  elapsed_ = 0;
  firstTick_ = true;
}

// Clearing done_ lets the same instant be run again after a restart.
void ActionInstant::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  done_ = false;
}

// Only a directly stepped instant comes through here. Sequence, Spawn and Repeat call update
// themselves and leave done_ alone; there the single run comes from the parent stopping the child
// or moving on right after update(1).
void ActionInstant::step(float) {
  if (done_) return;
  done_ = true;
  update(1.0f);
}

// --- moves, scales, rotations --------------------------------------------

MoveTo* MoveTo::create(float duration, Vec2 position) {
  auto* a = new MoveTo();
  a->initWithDuration(duration);
  a->end_ = position;
  return make(a);
}
void MoveTo::startWithTarget(Node* t) {
  ActionInterval::startWithTarget(t);
  start_ = t->getPosition();
}
// Each update writes an absolute position worked out from start_, so rounding does not build up
// from frame to frame, but a position set by someone else during the move is overwritten.
void MoveTo::update(float t) {
  if (target_) target_->setPosition(start_ + (end_ - start_) * t);
}
Action* MoveTo::clone() const { return MoveTo::create(duration_, end_); }

MoveBy* MoveBy::create(float duration, Vec2 delta) {
  auto* a = new MoveBy();
  a->initWithDuration(duration);
  a->delta_ = delta;
  return make(a);
}
// The base is read at each start, so running the same action again moves the node a further delta_
// from wherever it then stands.
void MoveBy::startWithTarget(Node* t) {
  ActionInterval::startWithTarget(t);
  start_ = t->getPosition();
}
void MoveBy::update(float t) {
  if (target_) target_->setPosition(start_ + delta_ * t);
}
Action* MoveBy::clone() const { return MoveBy::create(duration_, delta_); }

ScaleTo* ScaleTo::create(float duration, float s) { return create(duration, s, s); }
ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
  auto* a = new ScaleTo();
  a->initWithDuration(duration);
  a->endX_ = sx;
  a->endY_ = sy;
  return make(a);
}
void ScaleTo::startWithTarget(Node* t) {
  ActionInterval::startWithTarget(t);
  startX_ = t->getScaleX();
  startY_ = t->getScaleY();
}
void ScaleTo::update(float t) {
  if (target_) target_->setScale(startX_ + (endX_ - startX_) * t, startY_ + (endY_ - startY_) * t);
}
Action* ScaleTo::clone() const { return ScaleTo::create(duration_, endX_, endY_); }

ScaleBy* ScaleBy::create(float duration, float s) { return create(duration, s, s); }
ScaleBy* ScaleBy::create(float duration, float sx, float sy) {
  auto* a = new ScaleBy();
  a->initWithDuration(duration);
  a->byX_ = sx;
  a->byY_ = sy;
  return make(a);
}
// Turns the factors into an absolute end once the start scale is known, then relies on
// ScaleTo::update. A node at scale 2 with a factor of 1.5 ends at 3. The base call must come
// first, since it fills startX_ and startY_.
void ScaleBy::startWithTarget(Node* t) {
  ScaleTo::startWithTarget(t);
  endX_ = startX_ * byX_;
  endY_ = startY_ * byY_;
}
// Copies the factors, not endX_ and endY_, which hold the result for the last node it was started
// on.
Action* ScaleBy::clone() const { return ScaleBy::create(duration_, byX_, byY_); }

RotateTo* RotateTo::create(float duration, float degrees) {
  auto* a = new RotateTo();
  a->initWithDuration(duration);
  a->end_ = degrees;
  return make(a);
}
void RotateTo::startWithTarget(Node* t) {
  ActionInterval::startWithTarget(t);
  // The short way round: never more than half a turn.
  start_ = std::fmod(t->getRotation(), 360.0f);
  // From 350 to 10 the difference is -340, which becomes +20 below, so the node turns 350 to 370
  // and not back through 180. The fmod brings larger differences within one turn, so a single
  // correction is enough.
  diff_ = std::fmod(end_ - start_, 360.0f);
  if (diff_ > 180) diff_ -= 360;
  if (diff_ < -180) diff_ += 360;
}
void RotateTo::update(float t) {
  if (!target_) return;
  // Arrive on the very value asked for, not on it plus a whole turn.
  target_->setRotation(t >= 1.0f ? end_ : start_ + diff_ * t);
}
Action* RotateTo::clone() const { return RotateTo::create(duration_, end_); }

RotateBy* RotateBy::create(float duration, float deltaDegrees) {
  auto* a = new RotateBy();
  a->initWithDuration(duration);
  a->delta_ = deltaDegrees;
  return make(a);
}
void RotateBy::startWithTarget(Node* t) {
  ActionInterval::startWithTarget(t);
  start_ = t->getRotation();
}
void RotateBy::update(float t) {
  if (target_) target_->setRotation(start_ + delta_ * t);
}
Action* RotateBy::clone() const { return RotateBy::create(duration_, delta_); }

// --- opacity and colour --------------------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
  auto* a = new FadeTo();
  a->initWithDuration(duration);
  a->to_ = opacity;
  return make(a);
}
// The fade begins at the node's present opacity, for FadeIn and FadeOut too: a FadeIn on a node at
// 100 climbs from 100, not from 0.
void FadeTo::startWithTarget(Node* t) {
  ActionInterval::startWithTarget(t);
  from_ = t->getOpacity();
}
void FadeTo::update(float t) {
  if (target_) target_->setOpacity(lerpByte(from_, to_, t));
}
Action* FadeTo::clone() const { return FadeTo::create(duration_, to_); }

FadeIn* FadeIn::create(float duration) {
  auto* a = new FadeIn();
  a->initWithDuration(duration);
  a->to_ = 255;
  return make(a);
}
Action* FadeIn::clone() const { return FadeIn::create(duration_); }

FadeOut* FadeOut::create(float duration) {
  auto* a = new FadeOut();
  a->initWithDuration(duration);
  a->to_ = 0;
  return make(a);
}
Action* FadeOut::clone() const { return FadeOut::create(duration_); }

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
  auto* a = new TintTo();
  a->initWithDuration(duration);
  a->to_ = Color3B(r, g, b);
  return make(a);
}
// Works out the per-channel floats once per run so that update only multiplies and adds. A to_
// changed later has no effect until the next start.
void TintTo::startWithTarget(Node* t) {
  ActionInterval::startWithTarget(t);
  from_ = t->getColor();
  const uint8_t from[3] = {from_.r, from_.g, from_.b}, to[3] = {to_.r, to_.g, to_.b};
  for (int i = 0; i < 3; ++i) {
    fromF_[i] = static_cast<float>(from[i]);
    deltaF_[i] = static_cast<float>(to[i]) - fromF_[i];
  }
  // Both ends must be grey: if just one is, the channels cover different distances and part ways
  // in between.
  grey_ = from_.r == from_.g && from_.g == from_.b && to_.r == to_.g && to_.g == to_.b;
}
void TintTo::update(float t) {
  if (!target_) return;
  // Most tints go from grey to grey (white to black, a wreck's): one sum
  // serves all three channels. The sums are lerpByte's, taken apart.
  const uint8_t r = clampByte(fromF_[0] + deltaF_[0] * t);
  if (grey_) {
    target_->setColor(Color3B(r, r, r));
    return;
  }
  target_->setColor(Color3B(r, clampByte(fromF_[1] + deltaF_[1] * t), clampByte(fromF_[2] + deltaF_[2] * t)));
}
Action* TintTo::clone() const { return TintTo::create(duration_, to_.r, to_.g, to_.b); }

TintBy* TintBy::create(float duration, int16_t dr, int16_t dg, int16_t db) {
  auto* a = new TintBy();
  a->initWithDuration(duration);
  a->dr_ = dr;
  a->dg_ = dg;
  a->db_ = db;
  return make(a);
}
// The offsets apply to the colour found at start. They are signed and may run past a byte: 200
// with +100 heads for 300, and clampByte holds it at 255 from t = 0.55 on.
void TintBy::startWithTarget(Node* t) {
  ActionInterval::startWithTarget(t);
  const Color3B c = t->getColor();
  fromR_ = c.r;
  fromG_ = c.g;
  fromB_ = c.b;
}
void TintBy::update(float t) {
  if (target_)
    target_->setColor(
        Color3B(clampByte(fromR_ + dr_ * t), clampByte(fromG_ + dg_ * t), clampByte(fromB_ + db_ * t)));
}
Action* TintBy::clone() const { return TintBy::create(duration_, dr_, dg_, db_); }

DelayTime* DelayTime::create(float duration) {
  auto* a = new DelayTime();
  a->initWithDuration(duration);
  return make(a);
}
// Nothing to do on the node; the delay works purely through its duration, which a Sequence adds to
// its end times.
void DelayTime::update(float) {}
Action* DelayTime::clone() const { return DelayTime::create(duration_); }

// --- easing --------------------------------------------------------------

EaseIn* EaseIn::create(ActionInterval* inner, float rate) {
  if (!inner) {
    logWarning("action.empty", "EaseIn: no inner action");
    return nullptr;
  }
  auto* a = new EaseIn();
  // The wrapper takes over the inner duration and does the timekeeping; the inner action only
  // receives bent fractions, and its own elapsed time stays at 0.
  a->initWithDuration(inner->getDuration());
  a->inner_ = inner;
  inner->retain();
  a->rate_ = rate;
  return make(a);
}
EaseIn::~EaseIn() {
  if (inner_) inner_->release();
}
void EaseIn::startWithTarget(Node* t) {
  ActionInterval::startWithTarget(t);
  inner_->startWithTarget(t);
}
void EaseIn::stop() {
  // The inner action may already have lost its target, so it is stopped only while it still has
  // one. inner_ itself is not null, because create refuses a null one.
  if (inner_->getTarget()) inner_->stop();
  ActionInterval::stop();
}
void EaseIn::update(float t) {
  // With rate 2, half the time gives 0.25 of the way, so the motion starts slowly.
  if (target_) inner_->update(exact::pow(t, rate_));
}
Action* EaseIn::clone() const { return EaseIn::create(static_cast<ActionInterval*>(inner_->clone()), rate_); }

EaseOut* EaseOut::create(ActionInterval* inner, float rate) {
  if (!inner) {
    logWarning("action.empty", "EaseOut: no inner action");
    return nullptr;
  }
  auto* a = new EaseOut();
  a->initWithDuration(inner->getDuration());
  a->inner_ = inner;
  inner->retain();
  a->rate_ = rate;
  return make(a);
}
// The inverse power of EaseIn: with rate 2, a quarter of the time already gives half the way. A
// rate of 0 would divide by zero, so it goes straight to the end. Starting, stopping and the
// release of inner_ are inherited.
void EaseOut::update(float t) {
  if (target_) inner_->update(rate_ != 0 ? exact::pow(t, 1.0f / rate_) : 1.0f);
}
Action* EaseOut::clone() const {
  return EaseOut::create(static_cast<ActionInterval*>(inner_->clone()), rate_);
}

// --- composition ---------------------------------------------------------

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
  return create(std::span<FiniteTimeAction* const>(actions.begin(), actions.size()));
}
Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
  return create(std::span<FiniteTimeAction* const>(actions));
}
Sequence* Sequence::create(std::span<FiniteTimeAction* const> actions) {
  auto* s = new Sequence();
  s->actions_.reserve(actions.size());
  s->ends_.reserve(actions.size());
  float total = 0;
  for (FiniteTimeAction* a : actions) {
    if (!a) {
      logWarning("action.empty", "Sequence: null step skipped");
      continue;
    }
    a->retain();
    s->actions_.push_back(a);
    total += a->getDuration();
    // Running totals: steps of 0.5, 0 and 1 second give ends of 0.5, 0.5 and 1.5. An instant step
    // shares its end with the step before it, so it is due as soon as that one finishes.
    s->ends_.push_back(total);
  }
  s->initWithDuration(total);
  s->duration_ = total;  // exactly the last end, so the final step lines up
  return make(s);
}
Sequence::~Sequence() {
  for (FiniteTimeAction* a : actions_) a->release();
}
void Sequence::startWithTarget(Node* t) {
  ActionInterval::startWithTarget(t);
  // No step is started yet; the first update does that. Later steps start only when their turn
  // comes, so a to-action reads the values the earlier steps left behind.
  current_ = -1;
  currentStart_ = 0;
}
void Sequence::stop() {
  // current_ is -1 before the first update and equals the step count after the last step, so both
  // bounds are checked before indexing.
  if (current_ >= 0 && current_ < static_cast<int>(actions_.size()) && actions_[current_]->getTarget())
    actions_[current_]->stop();
  ActionInterval::stop();
}
void Sequence::update(float t) {
  const int n = static_cast<int>(actions_.size());
  const float now = t * duration_;
  // Most frames fall inside the running step: go straight to it. The rest
  // is the loop below, which this shortcut agrees with.
  if (target_ && current_ >= 0 && current_ < n && t < 1.0f && now < ends_[current_]) {
    FiniteTimeAction* a = actions_[current_];
    const float d = a->getDuration();
    a->update(d > 0 ? std::clamp((now - currentStart_) / d, 0.0f, 1.0f) : 1.0f);
    return;
  }
  while (target_ && current_ < n) {
    if (current_ < 0) {
      if (n == 0) return;
      current_ = 0;
      currentStart_ = 0;
      actions_[0]->startWithTarget(target_);
      continue;
    }
    FiniteTimeAction* a = actions_[current_];
    const float end = ends_[current_];
    // At t = 1 every remaining step is finished whatever the rounding of now, so a long frame
    // still runs each call-back and leaves each end value in place.
    if (t >= 1.0f || now >= end) {
      // This step is over: finish it (an instant step runs here, once) and
      // start the next one in the same frame.
      a->update(1.0f);
      if (!target_) return;  // the step stopped us (a call-back stopping its node's actions)
      if (a->getTarget()) a->stop();
      ++current_;
      // The next step counts from the planned end, not from now, so no time is lost. With a 0.5 s
      // delay before a 1 s move, a frame at 0.6 s ends the delay and gives the move (0.6 - 0.5) /
      // 1 = 0.1 at once.
      currentStart_ = end;
      if (current_ < n) actions_[current_]->startWithTarget(target_);
      continue;
    }
    const float d = a->getDuration();
    a->update(d > 0 ? std::clamp((now - currentStart_) / d, 0.0f, 1.0f) : 1.0f);
    return;
  }
}
// Clones each step, so the two sequences share no running state. Progress is not carried over: a
// copy taken midway begins at the first step.
Action* Sequence::clone() const {
  std::vector<FiniteTimeAction*> copies;
  copies.reserve(actions_.size());
  for (FiniteTimeAction* a : actions_) copies.push_back(static_cast<FiniteTimeAction*>(a->clone()));
  return Sequence::create(copies);
}

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
  return create(std::span<FiniteTimeAction* const>(actions.begin(), actions.size()));
}
Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
  return create(std::span<FiniteTimeAction* const>(actions));
}
Spawn* Spawn::create(std::span<FiniteTimeAction* const> actions) {
  auto* s = new Spawn();
  s->actions_.reserve(actions.size());
  float longest = 0;
  for (FiniteTimeAction* a : actions) {
    if (!a) {
      logWarning("action.empty", "Spawn: null member skipped");
      continue;
    }
    a->retain();
    s->actions_.push_back(a);
    longest = std::max(longest, a->getDuration());
  }
  s->initWithDuration(longest);
  return make(s);
}
Spawn::~Spawn() {
  for (FiniteTimeAction* a : actions_) a->release();
}
void Spawn::startWithTarget(Node* t) {
  ActionInterval::startWithTarget(t);
  for (FiniteTimeAction* a : actions_) a->startWithTarget(t);
}
void Spawn::stop() {
  for (FiniteTimeAction* a : actions_)
    if (a->getTarget()) a->stop();
  ActionInterval::stop();
}
// Turns the group's time into each member's own fraction. With members of 1 s and 2 s, t = 0.25 is
// 0.5 s, so they get 0.5 and 0.25; from t = 0.5 the shorter one is finished, stopped and then
// passed over.
void Spawn::update(float t) {
  const float now = t * duration_;
  // A member that has finished has been stopped, so it has no target.
  for (FiniteTimeAction* a : actions_) {
    // Checked for each member, because the one before may have stopped the whole group, as
    // RemoveSelf can.
    if (!target_) return;
    if (!a->getTarget()) continue;
    const float d = a->getDuration();
    const bool over = t >= 1.0f || d <= 0 || now >= d;
    a->update(over ? 1.0f : now / d);
    if (over && a->getTarget()) a->stop();
  }
}
Action* Spawn::clone() const {
  std::vector<FiniteTimeAction*> copies;
  copies.reserve(actions_.size());
  for (FiniteTimeAction* a : actions_) copies.push_back(static_cast<FiniteTimeAction*>(a->clone()));
  return Spawn::create(copies);
}

Repeat* Repeat::create(FiniteTimeAction* inner, unsigned times) {
  if (!inner) {
    logWarning("action.empty", "Repeat: no inner action");
    return nullptr;
  }
  auto* r = new Repeat();
  r->inner_ = inner;
  inner->retain();
  r->times_ = times;
  r->initWithDuration(inner->getDuration() * static_cast<float>(times));
  return make(r);
}
Repeat::~Repeat() {
  if (inner_) inner_->release();
}
void Repeat::startWithTarget(Node* t) {
  ActionInterval::startWithTarget(t);
  total_ = 0;
  // With zero rounds the inner action is never started, and the loop in update does not run
  // either.
  if (times_ > 0) inner_->startWithTarget(t);
}
void Repeat::stop() {
  if (inner_->getTarget()) inner_->stop();
  ActionInterval::stop();
}
void Repeat::update(float t) {
  const float d = inner_->getDuration();
  const float now = t * duration_;
  while (target_ && total_ < times_) {
    // A zero-length inner action is over at once, so all its rounds run within one update; this
    // also keeps d above zero for the division below.
    const bool over = t >= 1.0f || d <= 0 || now >= d * static_cast<float>(total_ + 1);
    if (!over) {
      inner_->update(std::clamp((now - d * static_cast<float>(total_)) / d, 0.0f, 1.0f));
      return;
    }
    inner_->update(1.0f);
    if (!target_) return;
    if (inner_->getTarget()) inner_->stop();
    ++total_;
    // A fresh start for each round makes the inner action read its start values again, so a
    // repeated MoveBy adds up.
    if (total_ < times_) inner_->startWithTarget(target_);
  }
}
Action* Repeat::clone() const {
  return Repeat::create(static_cast<FiniteTimeAction*>(inner_->clone()), times_);
}

RepeatForever* RepeatForever::create(ActionInterval* inner) {
  if (!inner) {
    logWarning("action.empty", "RepeatForever: no inner action");
    return nullptr;
  }
  auto* r = new RepeatForever();
  r->inner_ = inner;
  inner->retain();
  return make(r);
}
RepeatForever::~RepeatForever() {
  if (inner_) inner_->release();
}
void RepeatForever::startWithTarget(Node* t) {
  Action::startWithTarget(t);
  inner_->startWithTarget(t);
}
void RepeatForever::stop() {
  if (inner_->getTarget()) inner_->stop();
  Action::stop();
}
// Unlike the other wrappers this one steps its inner action, which keeps its own elapsed time and
// decides when a round is over.
void RepeatForever::step(float dt) {
  if (!target_) return;
  inner_->step(dt);
  if (!target_ || !inner_->isDone()) return;
  const float d = inner_->getDuration();
  // Read before the restart, which resets the elapsed time. It can be slightly negative, because
  // an interval counts as done a hair early. After an overrun longer than a round only the
  // remainder is kept: 0.8 s past a 0.5 s round leaves 0.3 s.
  float over = inner_->getElapsed() - d;
  if (d > 0 && over > d) over = std::fmod(over, d);
  if (inner_->getTarget()) inner_->stop();
  inner_->startWithTarget(target_);
  // The time past the end belongs to the next round; a zero-length round
  // waits for the next frame instead of spinning.
  if (d > 0 && over > 0) inner_->step(over);
}
Action* RepeatForever::clone() const {
  return RepeatForever::create(static_cast<ActionInterval*>(inner_->clone()));
}

// --- instants ------------------------------------------------------------

CallFunc* CallFunc::create(std::function<void()> fn) {
  auto* a = new CallFunc();
  a->fn_ = std::move(fn);
  return make(a);
}
void CallFunc::update(float) {
  // Runs without looking at the target, unlike CallFuncN, which needs a node to pass on.
  if (fn_) fn_();
}
// The copy gets its own std::function, so values captured by copy are duplicated while captured
// references and pointers still lead to the same objects.
Action* CallFunc::clone() const { return CallFunc::create(fn_); }

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
  auto* a = new CallFuncN();
  a->fn_ = std::move(fn);
  return make(a);
}
void CallFuncN::update(float) {
  if (fn_ && target_) fn_(target_);
}
Action* CallFuncN::clone() const { return CallFuncN::create(fn_); }

Show* Show::create() { return make(new Show()); }
void Show::update(float) {
  if (target_) target_->setVisible(true);
}
Action* Show::clone() const { return Show::create(); }

Hide* Hide::create() { return make(new Hide()); }
void Hide::update(float) {
  if (target_) target_->setVisible(false);
}
Action* Hide::clone() const { return Hide::create(); }

RemoveSelf* RemoveSelf::create() { return make(new RemoveSelf()); }
void RemoveSelf::update(float) {
  // Removing with cleanup stops this very action (and whatever sequence
  // holds it), which the composites notice through their cleared target.
  if (target_) target_->removeFromParentAndCleanup(true);
}
Action* RemoveSelf::clone() const { return RemoveSelf::create(); }

}  // namespace engine
