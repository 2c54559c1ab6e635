#include "core/solver/rotated_stiffness.hpp"

#include "core/error/internal_fault.hpp"

namespace vossic::solver::rotated_stiffness {

namespace {

constexpr int kLanes = 4;

}  // namespace

// Built twice: for the baseline x86-64 and for machines with AVX2, picked when
// the library loads. -ffp-contract=off keeps multiplications and additions
// apart in both, and the vector forms of + and × round exactly as the scalar
// ones, so both builds give the same bits.
#if defined(__x86_64__) && !defined(VOSSIC_NO_TARGET_CLONES)
__attribute__((target_clones("avx2", "default")))
#endif
void row_blocks(const element::Element& element, std::size_t a, double mu, double lambda, RowBlocks& blocks) {
  error::ensure(a < 4, "an element corner is 0 to 3");
  const Vector3& ga = element.shape_gradients[a];
  const double ga_[3] = {ga.x, ga.y, ga.z};
  // g[c][b]: component c of corner b's shape gradient.
  double g[3][kLanes];
  for (int b = 0; b < kLanes; ++b) {
    g[0][b] = element.shape_gradients[b].x;
    g[1][b] = element.shape_gradients[b].y;
    g[2][b] = element.shape_gradients[b].z;
  }
  const double volume = element.rest_volume;

  // K_ab[i][j] = V · ((λ·ga_i·gb_j + μ·gb_i·ga_j) + (i = j ? μ·(ga·gb) : 0)).
  double shear[kLanes];
  for (int b = 0; b < kLanes; ++b) shear[b] = mu * (ga_[0] * g[0][b] + ga_[1] * g[1][b] + ga_[2] * g[2][b]);
  for (int i = 0; i < 3; ++i) {
    const double lambda_ga = lambda * ga_[i];
    for (int j = 0; j < 3; ++j) {
      for (int b = 0; b < kLanes; ++b) {
        // The zero off the diagonal is added as the scalar form adds it (it
        // turns a −0 sum into +0).
        const double diagonal = i == j ? shear[b] : 0.0;
        blocks.stiffness[i][j][b] = volume * (lambda_ga * g[j][b] + mu * g[i][b] * ga_[j] + diagonal);
      }
    }
  }

  // T = R·K: T[i][j] = K[0][j]·R[i][0] + K[1][j]·R[i][1] + K[2][j]·R[i][2].
  const Matrix3& R = element.rotation;
  double t[3][3][kLanes];
  for (int i = 0; i < 3; ++i) {
    const double r0 = R[i].x, r1 = R[i].y, r2 = R[i].z;
    for (int j = 0; j < 3; ++j) {
      for (int b = 0; b < kLanes; ++b) {
        t[i][j][b] = blocks.stiffness[0][j][b] * r0 + blocks.stiffness[1][j][b] * r1 + blocks.stiffness[2][j][b] * r2;
      }
    }
  }
  // S = T·Rᵀ: S[i][j] = Rᵀ[0][j]·T[i][0] + Rᵀ[1][j]·T[i][1] + Rᵀ[2][j]·T[i][2], Rᵀ[k][j] = R[j][k].
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const double r0 = R[j].x, r1 = R[j].y, r2 = R[j].z;
      for (int b = 0; b < kLanes; ++b) {
        blocks.rotated[i][j][b] = r0 * t[i][0][b] + r1 * t[i][1][b] + r2 * t[i][2][b];
      }
    }
  }
}

}  // namespace vossic::solver::rotated_stiffness
