#include "engine/particle.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <type_traits>

#include "engine/exact_math.h"
#include "engine/game_random.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/log.h"
#include "engine/math.h"
#include "engine/sprite.h"

namespace engine {

namespace {

// The same as std::clamp(v, 0, 1), as a max and a min: std::clamp's two
// tests become two branches, these two instructions.
float clamp01(float v) { return std::min(std::max(v, 0.0f), 1.0f); }

// Rounded to the nearest byte (v is clamped, so + 0.5 and truncation is
// the rounding, without a call to lround per colour channel).
[[maybe_unused]] uint8_t toByte(float v) { return uint8_t(clamp01(v) * 255.0f + 0.5f); }

constexpr UvRect kWholeTexture{};

// The SSE2 forms below load and store a Color4F's four channels at once.
static_assert(sizeof(Color4F) == 4 * sizeof(float));

// Colour channels to bytes: each channel of c times its factor, clamped to
// 0..1 and rounded as toByte does. With SSE2 the four go
// at once (the bytes' saturating packs need no further clamp): the scalar
// form, with its four conversions and eight tests, was a third of a
// particle's draw.
[[gnu::always_inline]] inline Color4B toBytes(const Color4F& c, const Color4F& factors) {
#if defined(__SSE2__)
  __m128 v = _mm_mul_ps(_mm_loadu_ps(&c.r), _mm_loadu_ps(&factors.r));
  v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(1.0f));
  v = _mm_add_ps(_mm_mul_ps(v, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f));
  __m128i bytes = _mm_cvttps_epi32(v);
  bytes = _mm_packs_epi32(bytes, bytes);
  bytes = _mm_packus_epi16(bytes, bytes);
  // The low byte is r: the bytes are in Color4B's order.
  return std::bit_cast<Color4B>(_mm_cvtsi128_si32(bytes));
#else
  return Color4B(toByte(c.r * factors.r), toByte(c.g * factors.g), toByte(c.b * factors.b),
                 toByte(c.a * factors.a));
#endif
}

// A draw maps the generator's top 24 bits (every value exactly a float)
// onto [lo, lo + 2 variance).
constexpr float kDrawScale = 2.0f / 16777216.0f;

// A particle's start colour and its change per second over its life ttl,
// from the four drawn channels of each end (clamped to 0..1 first). With
// SSE2 the four channels go at once, with the same numbers.
[[gnu::always_inline]] inline void colourRun(const float start[4], const float end[4], float ttl,
                                             Color4F& colour, Color4F& delta) {
#if defined(__SSE2__)
  const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
  const __m128 s = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(start), zero), one);
  const __m128 e = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(end), zero), one);
  _mm_storeu_ps(&colour.r, s);
  _mm_storeu_ps(&delta.r, _mm_div_ps(_mm_sub_ps(e, s), _mm_set1_ps(ttl)));
#else
  const float s[4] = {clamp01(start[0]), clamp01(start[1]), clamp01(start[2]), clamp01(start[3])};
  colour = Color4F(s[0], s[1], s[2], s[3]);
  delta = Color4F((clamp01(end[0]) - s[0]) / ttl, (clamp01(end[1]) - s[1]) / ttl,
                  (clamp01(end[2]) - s[2]) / ttl, (clamp01(end[3]) - s[3]) / ttl);
#endif
}

}  // namespace

ParticleSystem::Spread ParticleSystem::spreadOf(float base, float variance, uint8_t value) {
  return Spread{base - variance, variance * kDrawScale, value};
}

// A 32-bit linear congruential step: a multiply and an add (xorshift's
// three shifts and three xors cost twice that). Only its top 24 bits are
// used, the well-mixed ones: the low bits of such a generator repeat early.
inline float ParticleSystem::draw(const Spread& s, uint32_t& x) {
  x = x * 1664525u + 1013904223u;
  return s.lo + s.scale * float(x >> 8);
}

ParticleSystem::ParticleSystem() = default;

ParticleSystem* ParticleSystem::createWithTotalParticles(int n) {
  return make(new ParticleSystem(), [&](ParticleSystem& p) { return p.initWithTotalParticles(n); });
}

bool ParticleSystem::initWithTotalParticles(int numberOfParticles) {
  if (!Node::init()) return false;
  if (numberOfParticles <= 0) {
    logWarning("particle.count", "particle system: bad particle count %d", numberOfParticles);
    return false;
  }
  // The only allocation of the system's life: the pool.
  particles_.assign(size_t(numberOfParticles), Particle{});
  // One draw from engine::gameRand() per system: a seeded run repeats its particles.
  random_ = uint32_t(engine::gameRand()) * 2654435761u | 1u;
  totalParticles_ = numberOfParticles;
  particleCount_ = 0;
  pull_ = spin_ = false;
  emitted_ = 0;
  active_ = true;
  elapsed_ = 0;
  emitCounter_ = 0;
  duration_ = DURATION_INFINITY;
  positionType_ = PositionType::FREE;
  blend_ = BlendFunc::ALPHA_NON_PREMULTIPLIED;
  autoRemoveOnFinish_ = false;
  return true;
}

void ParticleSystem::onEnter() {
  Node::onEnter();
  scheduleUpdate();
}

void ParticleSystem::resetSystem() {
  // Old particles go at once so that a restarted burst has the whole pool
  // for its first update.
  active_ = true;
  elapsed_ = 0;
  emitCounter_ = 0;
  particleCount_ = 0;
  emitted_ = 0;
  pull_ = spin_ = false;
}

void ParticleSystem::stopSystem() {
  active_ = false;
  elapsed_ = duration_;
  emitCounter_ = 0;
}

void ParticleSystem::setBlendAdditive(bool additive) {
  if (additive)
    blend_ = BlendFunc::ADDITIVE;
  else if (texture_.premultipliedAlpha)
    blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
  else
    blend_ = BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

bool ParticleSystem::isBlendAdditive() const {
  return blend_.src == BlendFactor::SrcAlpha && blend_.dst == BlendFactor::One;
}

void ParticleSystem::setTexture(const std::string& fileName) {
  texture_ = TextureCache::instance().addImage(fileName);
}

void ParticleSystem::plan() {
  const bool gravity = mode_ == Mode::GRAVITY;
  struct Param {
    Value value;
    float base, variance;
    bool used;  // the mode and the end-equals-start choices leave some out
  };
  // The order of the draws.
  const Param params[] = {
      {kPosX, sourcePosition_.x, posVar_.x, true},
      {kPosY, sourcePosition_.y, posVar_.y, true},
      {kStartR, startColor_.r, startColorVar_.r, true},
      {kStartG, startColor_.g, startColorVar_.g, true},
      {kStartB, startColor_.b, startColorVar_.b, true},
      {kStartA, startColor_.a, startColorVar_.a, true},
      {kEndR, endColor_.r, endColorVar_.r, true},
      {kEndG, endColor_.g, endColorVar_.g, true},
      {kEndB, endColor_.b, endColorVar_.b, true},
      {kEndA, endColor_.a, endColorVar_.a, true},
      {kStartSize, startSize_, startSizeVar_, true},
      {kEndSize, endSize_, endSizeVar_, endSize_ != START_SIZE_EQUAL_TO_END_SIZE},
      {kStartSpin, startSpin_, startSpinVar_, true},
      {kEndSpin, endSpin_, endSpinVar_, true},
      {kAngle, angle_, angleVar_, true},
      {kSpeed, speed_, speedVar_, gravity},
      {kRadialAccel, radialAccel_, radialAccelVar_, gravity},
      {kTangentialAccel, tangentialAccel_, tangentialAccelVar_, gravity},
      {kStartRadius, startRadius_, startRadiusVar_, !gravity},
      {kEndRadius, endRadius_, endRadiusVar_, !gravity && endRadius_ != START_RADIUS_EQUAL_TO_END_RADIUS},
      {kRotatePerSecond, rotatePerSecond_, rotatePerSecondVar_, !gravity},
  };
  static_assert(std::size(params) == kValues);
  spreadCount_ = 0;
  for (const Param& q : params) {
    values_[q.value] = q.base;
    if (q.used && q.variance != 0) spreads_[spreadCount_++] = spreadOf(q.base, q.variance, q.value);
  }
  lifeVaries_ = lifeVar_ != 0;
  lifeSpread_ = spreadOf(life_, lifeVar_, 0);
  fixedDirection_ = angleVar_ == 0;
  // Whether a particle may spin or have pull; the update and the draw skip
  // both for a system whose live particles can have neither.
  spins_ = startSpin_ != 0 || startSpinVar_ != 0 || endSpin_ != 0 || endSpinVar_ != 0;
  pulls_ = gravity &&
           (radialAccel_ != 0 || radialAccelVar_ != 0 || tangentialAccel_ != 0 || tangentialAccelVar_ != 0);
  const float a = degToRad(angle_);
  direction_ = Vec2(exact::cos(a), exact::sin(a));
  planned_ = true;
}

// Inline: it is the body of emit's loop, and the call cost a tenth of it.
[[gnu::always_inline]] inline bool ParticleSystem::initParticle(Particle& out, Vec2 origin) {
  // Worked out in locals and stored once at the end: the compiler cannot
  // tell that `out` shares no memory with this system, and would otherwise
  // load the generator and every parameter again after each store.
  uint32_t x = random_;
  // The life first: a particle born without one (a negative life counts as
  // 0) would die in its first update, undrawn, and needs nothing else.
  const float ttl = lifeVaries_ ? draw(lifeSpread_, x) : life_;
  if (!(ttl > 0)) {
    random_ = x;
    return false;
  }
  // The values without a variance stay at their bases from the plan.
  float* const v = values_;
  for (int k = 0; k < spreadCount_; ++k) v[spreads_[k].value] = draw(spreads_[k], x);
  random_ = x;

  Particle p;
  p.pos = Vec2(v[kPosX], v[kPosY]);
  p.timeToLive = ttl;
  colourRun(v + kStartR, v + kEndR, ttl, p.color, p.deltaColor);

  const float startS = std::max(0.0f, v[kStartSize]);
  p.size = startS;
  p.deltaSize =
      endSize_ == START_SIZE_EQUAL_TO_END_SIZE ? 0.0f : (std::max(0.0f, v[kEndSize]) - startS) / ttl;
  p.rotation = v[kStartSpin];
  p.deltaRotation = (v[kEndSpin] - v[kStartSpin]) / ttl;

  switch (positionType_) {
    case PositionType::FREE:
      p.startPos = origin;
      break;
    case PositionType::RELATIVE:
      p.startPos = position_;
      break;
    case PositionType::GROUPED:
      p.startPos = Vec2();
      break;
  }

  if (mode_ == Mode::GRAVITY) {
    Vec2 unit = direction_;
    if (!fixedDirection_) {
      const float a = degToRad(v[kAngle]);
      unit = Vec2(exact::cos(a), exact::sin(a));
    }
    p.dir = unit * v[kSpeed];
    p.radialAccel = v[kRadialAccel];
    p.tangentialAccel = v[kTangentialAccel];
  } else {
    p.radius = v[kStartRadius];
    p.deltaRadius =
        endRadius_ == START_RADIUS_EQUAL_TO_END_RADIUS ? 0.0f : (v[kEndRadius] - v[kStartRadius]) / ttl;
    p.angle = degToRad(v[kAngle]);
    p.degreesPerSecond = degToRad(v[kRotatePerSecond]);
  }
  out = p;
  return true;
}

void ParticleSystem::emit(int n) {
  if (!planned_) plan();
  // Where FREE particles start: the node does not move during its update.
  const Vec2 origin =
      positionType_ == PositionType::FREE ? getNodeToWorldTransform().apply(Vec2(0, 0)) : Vec2();
  emitted_ += static_cast<unsigned long>(n);
  spin_ = spin_ || spins_;
  pull_ = pull_ || pulls_;
  for (int k = 0; k < n; ++k)
    if (initParticle(particles_[size_t(particleCount_)], origin)) ++particleCount_;
}

void ParticleSystem::update(float dt) {
  if (dt < 0) dt = 0;
  if (active_ && emissionRate_ > 0) {
    const int room = totalParticles_ - particleCount_;
    int due = 0;  // particles born in this update
    if (std::isinf(emissionRate_)) {
      // No time between two particles: fill the pool now, whatever dt is.
      due = room;
    } else {
      const float interval = 1.0f / emissionRate_;
      if (room > 0) emitCounter_ += dt;
      while (due < room && emitCounter_ > interval) {
        ++due;
        emitCounter_ -= interval;
      }
      // A full pool does not bank time for a flood later.
      if (due == room) emitCounter_ = std::min(emitCounter_, interval);
    }
    if (due > 0) emit(due);
    elapsed_ += dt;
    if (duration_ != DURATION_INFINITY && duration_ < elapsed_) stopSystem();
  }

  // The pool and the system's constants in locals: stores to a particle
  // would otherwise make the compiler load them again for the next one.
  Particle* const particles = particles_.data();
  Particle* end = particles + particleCount_;
  const bool gravityMode = mode_ == Mode::GRAVITY;
  const bool pull = pull_;
  const bool spin = spin_;
  const Vec2 gravity = gravity_;
  Particle* next = particles;
  while (next != end) {
    Particle& p = *next;
    p.timeToLive -= dt;
    if (p.timeToLive > 0) {
      if (gravityMode) {
        // Without radial or tangential pull (most effects) the sum is the
        // gravity alone: no length and no division.
        Vec2 accel = gravity;
        if (pull && (p.radialAccel != 0 || p.tangentialAccel != 0)) {
          Vec2 radial;
          const float len = p.pos.length();
          if (len > 0) radial = p.pos / len;
          const Vec2 tangential(-radial.y * p.tangentialAccel, radial.x * p.tangentialAccel);
          accel = radial * p.radialAccel + tangential + gravity;
        }
        p.dir = p.dir + accel * dt;
        p.pos = p.pos + p.dir * dt;
      } else {
        p.angle += p.degreesPerSecond * dt;
        p.radius += p.deltaRadius * dt;
        p.pos = Vec2(-exact::cos(p.angle) * p.radius, -exact::sin(p.angle) * p.radius);
      }
      p.color.r += p.deltaColor.r * dt;
      p.color.g += p.deltaColor.g * dt;
      p.color.b += p.deltaColor.b * dt;
      p.color.a += p.deltaColor.a * dt;
      p.size = std::max(0.0f, p.size + p.deltaSize * dt);
      if (spin) p.rotation += p.deltaRotation * dt;
      ++next;
    } else {
      // Keep the live particles packed at the front of the pool.
      --end;
      if (next != end) p = *end;
    }
  }
  const int count = int(end - particles);
  particleCount_ = count;
  if (count == 0) pull_ = spin_ = false;

  if (!active_ && particleCount_ == 0 && autoRemoveOnFinish_ && getParent()) {
    unscheduleUpdate();
    // Stay alive until the end of the frame: we are inside our own update.
    retain();
    autorelease();
    removeFromParent();
  }
}

ParticleSystemQuad* ParticleSystemQuad::createWithTotalParticles(int n) {
  return make(new ParticleSystemQuad(), [&](ParticleSystemQuad& p) { return p.initWithTotalParticles(n); });
}

void ParticleSystemQuad::draw(Renderer& renderer, const Affine& transform) {
  if (!texture_ || particleCount_ == 0) return;
  // The game's emitters never turn or scale: their transform is a move,
  // and a move needs no products at all.
  if (transform.a == 1 && transform.d == 1 && transform.b == 0 && transform.c == 0) {
    drawParticles<true>(renderer, transform);
    return;
  }
  const float det = transform.a * transform.d - transform.b * transform.c;
  if (std::fabs(det) < 1e-12f) return;  // scaled to nothing
  drawParticles<false>(renderer, transform);
}

// kMove: t is a translation alone. Then every product of Affine::apply and
// Affine::inverse is by 1 or by 0, and the sums left are those the general
// path makes, in its order: the corners are the same numbers.
template <bool kMove>
void ParticleSystemQuad::drawParticles(Renderer& renderer, const Affine& transform) {
  // Locals, the transform included: each command written to the list
  // could, for all the compiler knows, have changed any of these.
  const Affine t = transform;
  // FREE particles stay where they were emitted in the world: bring their
  // emission point back into the node's current space.
  const Affine toLocal = kMove ? Affine{} : t.inverse();
  auto fromWorld = [&](Vec2 w) {
    if constexpr (kMove)
      return Vec2(w.x - t.tx, w.y - t.ty);
    else
      return toLocal.apply(w);
  };
  auto place = [&](Vec2 v) {
    if constexpr (kMove)
      return Vec2(v.x + t.tx, v.y + t.ty);
    else
      return t.apply(v);
  };
  const Vec2 nodeNow = position_;
  const float opacity = getDisplayedOpacity() / 255.0f;
  const PositionType type = positionType_;
  const int textureId = texture_.id;
  const BlendFunc blend = blend_;
  const Particle* const particles = particles_.data();
  const int count = particleCount_;
  // One loop for each answer to "may a particle spin?" and "is the texture
  // premultiplied?": neither is asked again for every particle.
  auto drawAll = [&](auto spins, auto premultiplied) {
    // The channels' factors: 1 (plain) or the alpha (premultiplied) for
    // the colour, the opacity for the alpha itself.
    Color4F factors(1, 1, 1, opacity);
    for (int i = 0; i < count; ++i) {
      const Particle& p = particles[i];
      Vec2 c = p.pos;
      if (type == PositionType::FREE)
        c = c + fromWorld(p.startPos);
      else if (type == PositionType::RELATIVE)
        c = c - (nodeNow - p.startPos);
      const float h = p.size * 0.5f;
      if constexpr (decltype(premultiplied)::value) {
        const float alpha = p.color.a * opacity;
        factors = Color4F(alpha, alpha, alpha, opacity);
      }
      const Color4B color = toBytes(p.color, factors);
      if (!decltype(spins)::value || p.rotation == 0) {
        // Most effects do not spin: the corners are c +- h.
        const float cx0 = c.x - h, cx1 = c.x + h, cy0 = c.y - h, cy1 = c.y + h;
        if constexpr (kMove) {
          const float x0 = cx0 + t.tx, x1 = cx1 + t.tx, y0 = cy0 + t.ty, y1 = cy1 + t.ty;
          const Vec2 verts[4] = {Vec2(x0, y0), Vec2(x1, y0), Vec2(x1, y1), Vec2(x0, y1)};
          renderer.quadVerts(this, textureId, verts, color, blend, kWholeTexture);
        } else {
          // Each product of Affine::apply is shared by the two corners that
          // need it.
          const float ax0 = t.a * cx0, ax1 = t.a * cx1, bx0 = t.b * cx0, bx1 = t.b * cx1;
          const float cy0c = t.c * cy0, cy1c = t.c * cy1, dy0 = t.d * cy0, dy1 = t.d * cy1;
          const Vec2 verts[4] = {
              Vec2(ax0 + cy0c + t.tx, bx0 + dy0 + t.ty), Vec2(ax1 + cy0c + t.tx, bx1 + dy0 + t.ty),
              Vec2(ax1 + cy1c + t.tx, bx1 + dy1 + t.ty), Vec2(ax0 + cy1c + t.tx, bx0 + dy1 + t.ty)};
          renderer.quadVerts(this, textureId, verts, color, blend, kWholeTexture);
        }
      } else {
        // Clockwise spin in a y-up space.
        const float r = degToRad(-p.rotation);
        const float cr = exact::cos(r), sr = exact::sin(r);
        auto corner = [&](float x, float y) {
          return place(Vec2(c.x + x * cr - y * sr, c.y + x * sr + y * cr));
        };
        const Vec2 verts[4] = {corner(-h, -h), corner(h, -h), corner(h, h), corner(-h, h)};
        renderer.quadVerts(this, textureId, verts, color, blend, kWholeTexture);
      }
    }
  };
  using Yes = std::true_type;
  using No = std::false_type;
  if (spin_)
    texture_.premultipliedAlpha ? drawAll(Yes{}, Yes{}) : drawAll(Yes{}, No{});
  else
    texture_.premultipliedAlpha ? drawAll(No{}, Yes{}) : drawAll(No{}, No{});
}

}  // namespace engine
