#pragma once
// The quad particle system, gravity and radius emitter modes. A value with a
// variance is spread uniformly over base +- variance, drawn from the
// system's own small generator: it is seeded by one engine::gameRand() when the system
// is made (so a seeded run repeats), and particles never draw from engine::gameRand()
// themselves, so the game's own random sequence does not depend on how many
// particles were emitted. A value without a variance draws nothing, and the
// draws are made one at a time in a fixed order, so every compiler gives a
// seed the same particles. Particles are pooled: initWithTotalParticles
// allocates once and nothing is allocated per frame afterwards.
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/render.h"

namespace engine {

class ParticleSystem : public Node {
 public:
  enum class Mode { GRAVITY, RADIUS };
  enum class PositionType { FREE, RELATIVE, GROUPED };
  static constexpr float DURATION_INFINITY = -1.0f;
  // As an end size: the particle keeps its start size. As an end radius:
  // the radius stays at its start value.
  static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1.0f;
  static constexpr float START_RADIUS_EQUAL_TO_END_RADIUS = -1.0f;

  struct Particle {
    Vec2 pos, startPos;
    Color4F color, deltaColor;
    float size = 0, deltaSize = 0;
    float rotation = 0, deltaRotation = 0;
    float timeToLive = 0;
    Vec2 dir;
    float radialAccel = 0, tangentialAccel = 0;
    // Radius mode: angle in radians, degreesPerSecond, radius in points.
    float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
  };

  static ParticleSystem* createWithTotalParticles(int n);
  // Allocates the pool and starts the system; subclasses load their
  // parameters after calling this.
  [[nodiscard]] virtual bool initWithTotalParticles(int numberOfParticles);

  void resetSystem();  // restart emission from zero
  void stopSystem();   // stop emitting; live particles run out
  bool isActive() const { return active_; }
  int getParticleCount() const { return particleCount_; }
  int getTotalParticles() const { return totalParticles_; }
  // Particles emitted since the last reset (live or already dead).
  unsigned long getEmittedCount() const { return emitted_; }
  const std::vector<Particle>& particles() const { return particles_; }

  void update(float dt) override;
  void onEnter() override;

  // Parameters (angles in degrees, 0 = +x, 90 = up; speeds pt/s).
  void setDuration(float d) { duration_ = d; }
  float getDuration() const { return duration_; }
  void setEmitterMode(Mode m) { replan(mode_, m); }
  Mode getEmitterMode() const { return mode_; }
  void setGravity(Vec2 g) { gravity_ = g; }
  Vec2 getGravity() const { return gravity_; }
  void setSpeed(float s) { replan(speed_, s); }
  float getSpeed() const { return speed_; }
  void setSpeedVar(float s) { replan(speedVar_, s); }
  float getSpeedVar() const { return speedVar_; }
  void setTangentialAccel(float a) { replan(tangentialAccel_, a); }
  void setTangentialAccelVar(float a) { replan(tangentialAccelVar_, a); }
  void setRadialAccel(float a) { replan(radialAccel_, a); }
  float getRadialAccel() const { return radialAccel_; }
  void setRadialAccelVar(float a) { replan(radialAccelVar_, a); }
  void setAngle(float a) { replan(angle_, a); }
  float getAngle() const { return angle_; }
  void setAngleVar(float a) { replan(angleVar_, a); }
  float getAngleVar() const { return angleVar_; }
  void setPosVar(Vec2 v) { replan(posVar_, v); }
  Vec2 getPosVar() const { return posVar_; }
  void setSourcePosition(Vec2 p) { replan(sourcePosition_, p); }
  void setLife(float l) { replan(life_, l); }
  float getLife() const { return life_; }
  void setLifeVar(float l) { replan(lifeVar_, l); }
  float getLifeVar() const { return lifeVar_; }
  void setStartSize(float s) { replan(startSize_, s); }
  float getStartSize() const { return startSize_; }
  void setStartSizeVar(float s) { replan(startSizeVar_, s); }
  float getStartSizeVar() const { return startSizeVar_; }
  void setEndSize(float s) { replan(endSize_, s); }
  float getEndSize() const { return endSize_; }
  void setEndSizeVar(float s) { replan(endSizeVar_, s); }
  float getEndSizeVar() const { return endSizeVar_; }
  void setStartSpin(float s) { replan(startSpin_, s); }
  void setStartSpinVar(float s) { replan(startSpinVar_, s); }
  void setEndSpin(float s) { replan(endSpin_, s); }
  void setEndSpinVar(float s) { replan(endSpinVar_, s); }
  void setStartColor(Color4F c) { replan(startColor_, c); }
  Color4F getStartColor() const { return startColor_; }
  void setStartColorVar(Color4F c) { replan(startColorVar_, c); }
  Color4F getStartColorVar() const { return startColorVar_; }
  void setEndColor(Color4F c) { replan(endColor_, c); }
  Color4F getEndColor() const { return endColor_; }
  void setEndColorVar(Color4F c) { replan(endColorVar_, c); }
  Color4F getEndColorVar() const { return endColorVar_; }
  // Radius mode (angles in degrees, radii in points).
  void setStartRadius(float r) { replan(startRadius_, r); }
  float getStartRadius() const { return startRadius_; }
  void setStartRadiusVar(float r) { replan(startRadiusVar_, r); }
  void setEndRadius(float r) { replan(endRadius_, r); }
  float getEndRadius() const { return endRadius_; }
  void setEndRadiusVar(float r) { replan(endRadiusVar_, r); }
  void setRotatePerSecond(float d) { replan(rotatePerSecond_, d); }
  float getRotatePerSecond() const { return rotatePerSecond_; }
  void setRotatePerSecondVar(float d) { replan(rotatePerSecondVar_, d); }
  // Particles per second; infinity emits the whole pool in one update.
  void setEmissionRate(float r) { emissionRate_ = r; }
  float getEmissionRate() const { return emissionRate_; }
  void setPositionType(PositionType t) { positionType_ = t; }
  PositionType getPositionType() const { return positionType_; }
  void setAutoRemoveOnFinish(bool v) { autoRemoveOnFinish_ = v; }
  void setBlendFunc(const BlendFunc& b) { blend_ = b; }
  const BlendFunc& getBlendFunc() const { return blend_; }
  // On: (source alpha, one). Off: (one, one minus source alpha) for a
  // premultiplied texture, else (source alpha, one minus source alpha).
  void setBlendAdditive(bool additive);
  bool isBlendAdditive() const;
  void setTexture(const std::string& fileName);
  const TextureRef& getTexture() const { return texture_; }

 protected:
  ParticleSystem();
  // Emits n particles (at most the pool's room). One born without life
  // counts as emitted but takes no slot: it would die in its first update.
  void emit(int n);
  // origin: the node's origin in the world, for FREE particles (worked out
  // once per update, not once per particle). False, and p left as it was,
  // for a particle born without life. Inline in particle.cpp, for emit.
  bool initParticle(Particle& p, Vec2 origin);
  uint32_t random_ = 1;  // the system's own generator's state (see draw)

  // What a new particle draws, worked out from the parameters once after a
  // change (a setter clears planned_) instead of once per particle. Each
  // value with a variance is lo + scale * (a 24-bit draw), uniform over
  // base +- variance; a value without one is its base and draws nothing.
  enum Value : uint8_t {
    kPosX,
    kPosY,
    kStartR,
    kStartG,
    kStartB,
    kStartA,
    kEndR,
    kEndG,
    kEndB,
    kEndA,
    kStartSize,
    kEndSize,
    kStartSpin,
    kEndSpin,
    kAngle,
    kSpeed,
    kRadialAccel,
    kTangentialAccel,  // gravity mode
    kStartRadius,
    kEndRadius,
    kRotatePerSecond,  // radius mode
    kValues
  };
  // A colour's channels are drawn into four values in a row.
  static_assert(kStartA == kStartR + 3 && kEndA == kEndR + 3);
  struct Spread {
    float lo = 0, scale = 0;
    uint8_t value = 0;  // which Value it draws
  };
  // Sets a parameter that new particles draw from.
  template <class T>
  void replan(T& parameter, T value) {
    parameter = value;
    planned_ = false;
  }
  static Spread spreadOf(float base, float variance, uint8_t value);
  // One step of the generator x and the value it draws for s.
  static float draw(const Spread& s, uint32_t& x);
  void plan();
  bool planned_ = false;
  // Each value's base, with the last particle's draws written over those
  // that vary: a new particle overwrites just those.
  float values_[kValues] = {};
  Spread spreads_[kValues];  // the drawn values, in the order they are drawn
  int spreadCount_ = 0;
  Spread lifeSpread_;
  bool lifeVaries_ = false;
  // The angle has no variance: every particle's unit direction (gravity).
  bool fixedDirection_ = false;
  // The parameters can give a particle spin, or radial or tangential pull.
  bool spins_ = false, pulls_ = false;
  Vec2 direction_;
  // Whether a live particle may have radial or tangential pull: without,
  // the update skips the test for every particle.
  bool pull_ = false;
  // The same for spin: without, rotations stay 0 and the draw takes the
  // corners without a turn.
  bool spin_ = false;

  std::vector<Particle> particles_;
  int particleCount_ = 0, totalParticles_ = 0;
  bool active_ = true;
  float elapsed_ = 0, emitCounter_ = 0;
  unsigned long emitted_ = 0;
  float duration_ = DURATION_INFINITY;
  Mode mode_ = Mode::GRAVITY;
  Vec2 gravity_;
  float speed_ = 0, speedVar_ = 0;
  float tangentialAccel_ = 0, tangentialAccelVar_ = 0;
  float radialAccel_ = 0, radialAccelVar_ = 0;
  float angle_ = 0, angleVar_ = 0;
  Vec2 posVar_, sourcePosition_;
  float life_ = 0, lifeVar_ = 0;
  float startSize_ = 0, startSizeVar_ = 0, endSize_ = 0, endSizeVar_ = 0;
  float startSpin_ = 0, startSpinVar_ = 0, endSpin_ = 0, endSpinVar_ = 0;
  Color4F startColor_, startColorVar_{0, 0, 0, 0}, endColor_, endColorVar_{0, 0, 0, 0};
  float startRadius_ = 0, startRadiusVar_ = 0, endRadius_ = 0, endRadiusVar_ = 0;
  float rotatePerSecond_ = 0, rotatePerSecondVar_ = 0;
  float emissionRate_ = 0;
  PositionType positionType_ = PositionType::FREE;
  bool autoRemoveOnFinish_ = false;
  BlendFunc blend_;
  TextureRef texture_;
};

// Draws every particle as a textured quad.
class ParticleSystemQuad : public ParticleSystem {
 public:
  static ParticleSystemQuad* createWithTotalParticles(int n);
  void draw(Renderer& renderer, const Affine& transform) override;

 private:
  template <bool kMove>
  void drawParticles(Renderer& renderer, const Affine& transform);
};

}  // namespace engine
