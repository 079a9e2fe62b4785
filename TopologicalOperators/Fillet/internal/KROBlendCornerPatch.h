#ifndef KROBlendCornerPatch_h
#define KROBlendCornerPatch_h
// The corner patch of three constant fillets of radii r_1, r_2, r_3 on the
// three edges of a corner where three planes meet at right angles (a box's
// corner), the radii unequal or not.
//
// Local frame: the corner O and the unit directions t_1, t_2, t_3 of the
// edges from O into the body; a point is O + q_1 t_1 + q_2 t_2 + q_3 t_3 and
// the body lies on q >= 0 near O. Face k is the plane q_k = 0 (the face
// across edge k); the fillet of edge k rolls on the faces i and j (the
// other two indices), its axis at q_i = q_j = r_k.
//
// The patch is the boundary, for the outward normals -(nu_1 t_1 + nu_2 t_2
// + nu_3 t_3) with nu >= 0, |nu| = 1, of the body
//   Q = B(r) + D_1 + D_2 + D_3   (Minkowski sum)
// where r is the smallest radius, B(r) the ball of radius r and D_k the disc
// of radius rho_k = r_k - r in the plane square to t_k. Its point of normal
// nu, in the local frame, is
//   p(nu) = G - r nu - sum_k rho_k pi_k(nu) / |pi_k(nu)|,
// pi_k(nu) the vector nu with its k-th coordinate set to 0, and G_k = m_k =
// (r_i + r_j) - r for {i, j, k} = {1, 2, 3}. Hence:
// - the patch is the r-offset of the convex body D_1 + D_2 + D_3 placed at
//   G, so it is tangent continuous everywhere and its normal at p(nu) is
//   nu itself (an offset's normal is its base's): no approximation decides
//   the continuity, it holds in closed form;
// - where nu_k = 0 it runs on the circle of radius r_k about q_i = q_j =
//   r_k in the plane q_k = m_k: the section of fillet k there, with the
//   fillet's normal. The ribbon of edge k is cut at q_k = m_k (its setback);
// - at nu = e_k (the normal of face k) it touches face k along the gap arc:
//   the circle of radius rho_k about (q_i, q_j) = (m_i, m_j) on q_k = 0, from
//   the end of fillet j's track (q_i = r_j, q_j = m_j) to the end of fillet
//   i's track (q_i = m_i, q_j = r_i), tangent to both tracks there;
// - q_k > 0 on the patch except on the gap arc of face k: it stays in the
//   body's octant.
// Equal radii give rho_k = 0, m_k = r: the ball corner (gaps of no length).
// The setbacks are larger than the crossings of the tracks (m_k > r_i and
// m_k > r_j unless the radii are equal): the sections through the balls'
// own centres (q_k = r_k) would leave gaps that no arc tangent to both
// tracks can close without turning back on itself.
#include "KROBrepOpsExport.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"

class KRO_BREPOPS_EXPORT KROBlendCornerPatch {
 public:
  // The corner O, the edge directions (any length, turned to unit) and
  // the radii; false, the patch unset, when a direction is null, two are
  // not at right angles (the deviation over the largest radius above the
  // resolution), or a radius is not above the resolution.
  bool Set(const KROMathPoint& corner, const KROMathVector edges[3], const double radii[3], double resolution);
  bool IsSet() const { return _set; }

  // The smallest radius (the ball's).
  double GetBallRadius() const { return _ball; }
  // Distance from the corner along edge k (0, 1, 2) of the section where
  // fillet k's ribbon is cut: (r_i + r_j) - r.
  double GetSetback(int k) const { return _setbacks[k]; }
  // Radius of the gap arc on face k: r_k - r (0 for the smallest radius).
  double GetGapRadius(int k) const { return _radii[k] - _ball; }

  // The end arc of fillet k: its centre and its ends on face i and on face
  // j (i < j the other two indices).
  void GetEndArc(int k, KROMathPoint& centre, KROMathPoint& onFirst, KROMathPoint& onSecond) const;
  // The gap arc on face k: its centre, its end on fillet i's track and its
  // end on fillet j's track (i < j the other two indices).
  void GetGapArc(int k, KROMathPoint& centre, KROMathPoint& onFirst, KROMathPoint& onSecond) const;
  // The point on the gap arc of face k at the angle a in [0, pi / 2] from
  // its end on fillet i's track.
  KROMathPoint GapPoint(int k, double a) const;

  // The patch point of the outward normal -(nu_0 t_0 + nu_1 t_1 + nu_2
  // t_2) (nu >= 0, not null, at most one coordinate zero: the corners of the
  // normals' triangle stand for the whole gap arcs, see GapPoint), and that
  // unit outward normal. False for a nu out of that domain.
  bool Evaluate(const double nu[3], KROMathPoint& point, KROMathVector& normal) const;

  KROMathPoint ToWorld(const double q[3]) const;
  const KROMathVector& GetEdge(int k) const { return _edges[k]; }
  const KROMathPoint& GetCorner() const { return _corner; }

 private:
  bool _set = false;
  KROMathPoint _corner;
  KROMathVector _edges[3];
  double _radii[3] = {0, 0, 0};
  double _ball = 0;
  double _setbacks[3] = {0, 0, 0};
};

#endif
