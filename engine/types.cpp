#include "engine/types.h"

namespace engine {

Affine Affine::inverse() const {
  const float det = a * d - b * c;
  // A node scaled to zero has no inverse; answer the identity so that a
  // conversion gives a finite point instead of NaN.
  if (std::fabs(det) < 1e-12f) return Affine{};
  const float inv = 1.0f / det;
  Affine r;
  r.a = d * inv;
  r.b = -b * inv;
  r.c = -c * inv;
  r.d = a * inv;
  r.tx = (c * ty - d * tx) * inv;
  r.ty = (b * tx - a * ty) * inv;
  return r;
}

}  // namespace engine
