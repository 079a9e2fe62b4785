// Consistent orientation of the triangles of a representation, and the list
// of its meshes with their placements.
#include <cmath>
#include <unordered_map>
#include <vector>

#include "KRO3DBagRep.h"
#include "KROSiIn3DMap.h"
#include "KROSurfacicRep.h"

namespace {

// Turns the triangles of a copied bag so that neighbours agree, closed parts face outwards and
// parts near a record's point follow that record's direction. InversionNormalesBagRep drives this:
// Collect lists the copy's meshes with their world placements, then OrientParts aligns each mesh
// and numbers its edge-connected parts. Those numbers index the volume, closed and flip arrays, so
// a part is always turned as a whole. Closest serves to find the triangles within tolerance of a
// record. ListeTransfSurfacicRep stands apart and only lists meshes with their placements.
struct V3 {
  double x, y, z;
  V3 operator-(const V3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  V3 operator+(const V3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  V3 operator*(double s) const { return {x * s, y * s, z * s}; }
  double Dot(const V3& o) const { return x * o.x + y * o.y + z * o.z; }
  V3 Cross(const V3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
};

// Closest point of triangle abc to p.
V3 Closest(const V3& p, const V3& a, const V3& b, const V3& c) {
  const V3 ab = b - a, ac = c - a, ap = p - a;
  const double d1 = ab.Dot(ap), d2 = ac.Dot(ap);
  if (d1 <= 0 && d2 <= 0) return a;
  const V3 bp = p - b;
  const double d3 = ab.Dot(bp), d4 = ac.Dot(bp);
  if (d3 >= 0 && d4 <= d3) return b;
  const double vc = d1 * d4 - d3 * d2;
  // d1 - d3 is the squared length of ab, so the ratio is the position along the edge. With a
  // (0,0,0), b (4,0,0), c (0,4,0) and p (1,-2,0), d1 = 4 and d3 = -12 give 0.25, the point
  // (1,0,0).
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  const V3 cp = p - c;
  const double d5 = ab.Dot(cp), d6 = ac.Dot(cp);
  if (d6 >= 0 && d5 <= d6) return c;
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  // Here p projects inside the triangle, and va, vb and vc are the unscaled weights of a, b and c.
  // In the same triangle p (1,1,5) gives 128, 64 and 64, hence the point (1,1,0).
  const double den = 1.0 / (va + vb + vc);
  return a + ab * (vb * den) + ac * (vc * den);
}

// One mesh of the copy with the placement to world coordinates.
struct Placed {
  // Not owned: the bag it was collected from must outlive this entry.
  KROSurfacicRep* mesh;
  KROMathTransformation placement;
};

void Collect(KRO3DBagRep& bag, const KROMathTransformation& outer, std::vector<Placed>& out) {
  // Placements accumulate from the outside in, so a mesh in a nested bag carries the product of
  // all the bags above it.
  const KROMathTransformation here = outer * bag.GetTransformation();
  for (int i = 0; i < bag.GetChildCount(); ++i) {
    KRO3DRep* child = bag.GetChild(i);
    if (auto* mesh = dynamic_cast<KROSurfacicRep*>(child))
      out.push_back({mesh, here});
    else if (auto* sub = dynamic_cast<KRO3DBagRep*>(child))
      Collect(*sub, here, out);
  }
}

// Orients a mesh's triangles consistently part by part (triangles joined by
// edges); answers the part of every triangle and the number of parts.
int OrientParts(KROSurfacicRep& mesh, std::vector<int>& part, int& turned) {
  const std::vector<uint32_t>& t = mesh.GetTriangles();
  const size_t n = mesh.GetTriangleCount();
  std::unordered_map<uint64_t, std::vector<size_t>> byEdge;
  // The key ignores direction: 7 to 3 and 3 to 7 both give (3 << 32) | 7. Turning a triangle
  // therefore leaves byEdge valid during the walk.
  auto key = [](uint32_t a, uint32_t b) { return (uint64_t(std::min(a, b)) << 32) | std::max(a, b); };
  for (size_t k = 0; k < n; ++k)
    for (int e = 0; e < 3; ++e) byEdge[key(t[3 * k + e], t[3 * k + (e + 1) % 3])].push_back(k);
  // Whether triangle k runs the edge (a, b) from a to b.
  auto runs = [&](size_t k, uint32_t a, uint32_t b) {
    for (int e = 0; e < 3; ++e)
      if (t[3 * k + e] == a && t[3 * k + (e + 1) % 3] == b) return true;
    return false;
  };
  // -1 marks a triangle not reached yet.
  part.assign(n, -1);
  int parts = 0;
  std::vector<size_t> stack;
  for (size_t seed = 0; seed < n; ++seed) {
    if (part[seed] >= 0) continue;
    part[seed] = parts;
    stack.push_back(seed);
    while (!stack.empty()) {
      const size_t k = stack.back();
      stack.pop_back();
      for (int e = 0; e < 3; ++e) {
        const uint32_t a = t[3 * k + e], b = t[3 * k + (e + 1) % 3];
        for (size_t j : byEdge[key(a, b)]) {
          // The first visit settles a triangle's orientation; later visits through its other edges
          // leave it alone.
          if (j == k || part[j] >= 0) continue;
          // A neighbour runs the shared edge the other way.
          if (runs(j, a, b)) {
            mesh.InvertTriangle(j);
            ++turned;
          }
          // Numbered when pushed, not when popped, so no triangle enters the stack twice.
          part[j] = parts;
          stack.push_back(j);
        }
      }
    }
    ++parts;
  }
  return parts;
}

}  // namespace

// Returns a new bag the caller must delete, or null for refused input. Status becomes 2 when a
// record overruled a part and warningBag was given, otherwise 1 if anything was turned, else 0.
KRO3DBagRep* InversionNormalesBagRep(const KRO3DBagRep* rep, double tolerance, const KROSiOffsetConst* records,
                                     int count, int* status, KRO3DBagRep* warningBag,
                                     KROIComputationProgressFeedBack* progress, int* value) {
  // Set before the checks, so a refused call also leaves zeros; only the null return tells it from
  // a call that turned nothing.
  if (status) *status = 0;
  if (value) *value = 0;
  // Written as a negated comparison so that a NaN tolerance is refused too. Null records are
  // accepted when count is 0.
  if (!rep || !(tolerance > 0.0 && std::isfinite(tolerance)) || count < 0 || (count > 0 && !records)) return nullptr;
  for (int r = 0; r < count; ++r)
    for (int i = 0; i < 3; ++i)
      if (!std::isfinite(records[r].point[i]) || !std::isfinite(records[r].direction[i])) return nullptr;
  if (progress) progress->SetRange(0, 100);
  auto copy = std::make_unique<KRO3DBagRep>(*rep);
  std::vector<Placed> meshes;
  Collect(*copy, KROMathTransformation(), meshes);
  int turned = 0;
  bool warned = false;
  auto warning = std::make_unique<KROSurfacicRep>();
  for (size_t m = 0; m < meshes.size(); ++m) {
    KROSurfacicRep& mesh = *meshes[m].mesh;
    std::vector<int> part;
    const int parts = OrientParts(mesh, part, turned);
    // World coordinates.
    const std::vector<double>& c = mesh.GetCoordinates();
    std::vector<V3> w(mesh.GetVertexCount());
    for (size_t i = 0; i < w.size(); ++i) {
      // The tests below need world positions: a mirroring placement reverses the sense of the
      // triangles, which the mesh's own coordinates would not show.
      const KROMathPoint p = meshes[m].placement * KROMathPoint(c[3 * i], c[3 * i + 1], c[3 * i + 2]);
      w[i] = {p.GetX(), p.GetY(), p.GetZ()};
    }
    const std::vector<uint32_t>& t = mesh.GetTriangles();
    // Closed parts face outwards: every edge of the part used twice.
    std::vector<double> volume(parts, 0.0);
    std::unordered_map<uint64_t, int> uses;
    for (size_t k = 0; k < mesh.GetTriangleCount(); ++k) {
      const V3 &a = w[t[3 * k]], &b = w[t[3 * k + 1]], &cc = w[t[3 * k + 2]];
      // Signed volume of the tetrahedron from the origin to the triangle. The sum is independent
      // of the origin only for a closed part, where a negative total means it faces inwards.
      volume[part[k]] += a.Dot(b.Cross(cc)) / 6.0;
      for (int e = 0; e < 3; ++e) {
        const uint32_t u = t[3 * k + e], v = t[3 * k + (e + 1) % 3];
        ++uses[(uint64_t(std::min(u, v)) << 32) | std::max(u, v)];
      }
    }
    std::vector<char> closed(parts, 1);
    for (size_t k = 0; k < mesh.GetTriangleCount(); ++k)
      for (int e = 0; e < 3; ++e) {
        const uint32_t u = t[3 * k + e], v = t[3 * k + (e + 1) % 3];
        // One use is a border, three or more a branching edge; either exempts the part from the
        // outward rule. Triangles sharing an edge are in the same part, so counts never mix parts.
        if (uses[(uint64_t(std::min(u, v)) << 32) | std::max(u, v)] != 2) closed[part[k]] = 0;
      }
    std::vector<char> flip(parts, 0);
    for (int p = 0; p < parts; ++p) flip[p] = closed[p] && volume[p] < 0.0;
    // Constraints overrule the outward rule for the part they touch.
    for (int r = 0; r < count; ++r) {
      const V3 point{records[r].point[0], records[r].point[1], records[r].point[2]};
      const V3 dir{records[r].direction[0], records[r].direction[1], records[r].direction[2]};
      // Starting at the tolerance with <= below accepts a triangle exactly that far away; among
      // equal distances the later triangle wins.
      double best = tolerance;
      long nearest = -1;
      for (size_t k = 0; k < mesh.GetTriangleCount(); ++k) {
        const V3 q = Closest(point, w[t[3 * k]], w[t[3 * k + 1]], w[t[3 * k + 2]]);
        const double d = std::sqrt((q - point).Dot(q - point));
        if (d <= best) best = d, nearest = static_cast<long>(k);
      }
      if (nearest < 0) continue;
      const size_t k = static_cast<size_t>(nearest);
      const V3 normal = (w[t[3 * k + 1]] - w[t[3 * k]]).Cross(w[t[3 * k + 2]] - w[t[3 * k]]);
      // The mesh is not turned yet, so the pending flip is folded in: a negative product with a
      // flip pending will end up along dir and needs nothing.
      const bool facesAgainst = (normal.Dot(dir) < 0.0) != static_cast<bool>(flip[part[k]]);
      if (!facesAgainst) continue;
      // Later records see this change, so where records disagree about a part the last one
      // decides.
      flip[part[k]] = !flip[part[k]];
      warned = true;
      // The warning mesh receives every triangle of this mesh within tolerance of the point,
      // whatever its part, in world coordinates and before the final turn.
      for (size_t j = 0; j < mesh.GetTriangleCount(); ++j) {
        const V3 q = Closest(point, w[t[3 * j]], w[t[3 * j + 1]], w[t[3 * j + 2]]);
        if ((q - point).Dot(q - point) > tolerance * tolerance) continue;
        uint32_t v[3];
        for (int e = 0; e < 3; ++e) v[e] = warning->AddVertex(w[t[3 * j + e]].x, w[t[3 * j + e]].y, w[t[3 * j + e]].z);
        warning->AddTriangle(v[0], v[1], v[2]);
      }
    }
    // Turned only after all records are judged, because the normals above are read together with
    // flips still pending.
    for (size_t k = 0; k < mesh.GetTriangleCount(); ++k)
      if (flip[part[k]]) {
        mesh.InvertTriangle(k);
        ++turned;
      }
    // Differences of rounded-down totals make the steps add up to exactly 100: three meshes give
    // 33, 33 and 34.
    if (progress) progress->StepForward(static_cast<int>(100 * (m + 1) / meshes.size()) -
                                        static_cast<int>(100 * m / meshes.size()));
  }
  if (warned && warningBag) warningBag->AddChild(std::move(warning));
  if (status) *status = warned && warningBag ? 2 : (turned > 0 ? 1 : 0);
  if (value) *value = turned;
  return copy.release();
}

// Answers the number of meshes, or -1 with an emptied list when rep is null. A null start means
// the identity, and the unnamed int is ignored.
int ListeTransfSurfacicRep(const KRO3DBagRep* rep, const double start[12], int, std::vector<KROSiRepTransf>& records) {
  records.clear();
  if (!rep) return -1;
  const KROMathTransformation outer = start ? KROMathTransformation(start) : KROMathTransformation();
  rep->ForEachMesh(
      [&](const KROSurfacicRep& mesh, const KROMathTransformation& placement) {
        KROSiRepTransf r;
        r.surface = &mesh;
        placement.GetCoef(r.placement);
        records.push_back(r);
      },
      outer);
  return static_cast<int>(records.size());
}
