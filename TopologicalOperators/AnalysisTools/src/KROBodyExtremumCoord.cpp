// Extremum coordinate of a body along a world axis, cell kind by cell kind.
#include "KROBodyExtremumCoord.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "KROAnalysisScratch.h"
#include "KROBody.h"
#include "KROCartesianPoint.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KRODistanceMinTopo.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROExtremumCoordCrv.h"
#include "KROGeoFactory.h"
#include "KROHybTools.h"
#include "KROMathBox.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPointOnCurve.h"
#include "KROPointOnSurface.h"
#include "KROSkinOperator.h"
#include "KROSurParam.h"
#include "KROTopBodyTools.h"
#include "KROTopOpInError.h"
#include "KROTopOpIntError.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"
#include "KROVertexOperator.h"

namespace {

// The caller passes its own __LINE__, so the error reports the place of the failed check and not
// this helper.
[[noreturn]] void RaiseNull(int line) {
  (new KROTopOpInError(0, "TopOpInNull", KRO_BREPOPS_CATALOG))->Throw(__FILE__, line, nullptr);
}

[[noreturn]] void RaiseBadGeometry(int line) {
  (new KROTopOpIntError(16, "TopOpIntBadGeometry", KRO_BREPOPS_CATALOG))->Throw(__FILE__, line, nullptr);
}

// k counts from 0 (x, y, z), while _axis counts from 1; callers holding an axis therefore pass
// _axis - 1.
double Coord(const KROMathPoint& p, int k) {
  double c[3];
  p.GetCoord(c);
  return c[k];
}

// A candidate position for the extremum. kind tells which fields count: 0 the coordinates, 1 the
// curve and its parameter, 2 the surface and its parameter, -1 nothing found yet. Fields of
// another kind may hold leftovers from a candidate beaten earlier, so read kind first. support is
// the cell carrying the point; it stays null for a point found by GetVertexExtremum.
struct ExtremumPoint {
  int16_t kind = -1;
  KROMathPoint coordinates;
  KROCrvParam curveParam;
  KROCurve* curve = nullptr;
  KROSurParam surfaceParam;
  KROSurface* surface = nullptr;
  KROCell* support = nullptr;
};

// Run sorts the body's cells by dimension, asks one search per kind of cell for its best point and
// keeps the overall best in _saved; GetResult later turns that into a vertex body. Vertices and
// edges are measured directly in world coordinates. Faces, and volumes through their faces, are
// measured by their distance to a temporary plane wall set up beyond the extremum side.
class KROBodyExtremumCoordCx3 : public KROBodyExtremumCoord {
 public:
  KROBodyExtremumCoordCx3(KROBody* body, MinMax minmax, Direction direction, KROPLXJournalList* journal);
  int32_t Run() override;
  double GetExtremum() override { return _extremum; }
  KROBody* GetResult() override;

 private:
  double GetPointExtremum(const KROMathPoint& p) const { return Coord(p, _axis - 1); }
  double GetVertexExtremum(ExtremumPoint& point);
  double GetWireExtremum(ExtremumPoint& point);
  double GetShellExtremum(const KROListPtrKROCell& faces, ExtremumPoint& point);
  double GetLumpExtremum(ExtremumPoint& point);
  void SaveCoordAndPoint(double value, const ExtremumPoint& point);
  KROMathBox GetClosestBox(const KROListPtrKROCell& cells) const;
  KROBody* GetWall(const KROMathBox& box, double& maxDistance, double& wallCoord) const;
  KROMathPoint DoMatrix(const KROMathPoint& p, int direction) const;
  KROMathBox DoMatrix(const KROMathBox& b, int direction) const;

  KROPLXJournalList* _journal;
  KROGeoFactory* _factory;
  KROBody* _body;
  double _extremum = 0.0;
  // -1 when looking for the minimum, 1 for the maximum; the comparisons and the sign of the wall
  // distance depend on it.
  int _sense;
  int _axis;
  std::unique_ptr<ExtremumPoint> _saved = std::make_unique<ExtremumPoint>();
  KROListPtrKROCell _vertices, _edges, _faces, _volumes;
  // Gap between the wall and the lowest face box. The distance found has no sign, so the wall must
  // lie wholly on one side of the faces for it to convert into a coordinate.
  double _wallOffset = 10.0;
  double _forward[3][3];  // working = forward * world
};

KROBodyExtremumCoordCx3::KROBodyExtremumCoordCx3(KROBody* body, MinMax minmax, Direction direction,
                                                 KROPLXJournalList* journal)
    : _journal(journal), _factory(body->GetFactory()), _body(body) {
  _sense = minmax == 0 ? -1 : 1;
  _axis = direction == 0 ? 1 : (direction == 1 ? 2 : 3);
  // Rows: the working axes in world coordinates; the extremum side is the
  // low end of the working x axis.
  static const double kFrames[6][3][3] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},    // minimum X
      {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},   // minimum Y
      {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},   // minimum Z
      {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},  // maximum X
      {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},   // maximum Y
      {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},   // maximum Z
  };
  // Minimum frames take rows 0 to 2 and maximum frames 3 to 5. For the maximum along Y, k = 3 + 2
  // - 1 = 4, whose first row (0, -1, 0) sends world y = 5 to working x = -5, so the highest y
  // becomes the lowest x.
  const int k = (_sense == 1 ? 3 : 0) + _axis - 1;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) _forward[i][j] = kFrames[k][i][j];
}

// Direction 1 goes from world to working axes; another value goes back. The way back uses the
// transposed matrix, which is the inverse because each frame is made of perpendicular unit rows.
KROMathPoint KROBodyExtremumCoordCx3::DoMatrix(const KROMathPoint& p, int direction) const {
  double in[3] = {p.GetX(), p.GetY(), p.GetZ()}, out[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[i] += (direction == 1 ? _forward[i][j] : _forward[j][i]) * in[j];
  return KROMathPoint(out[0], out[1], out[2]);
}

// The frames may swap and negate axes, so a transformed minimum corner need not be a minimum any
// more. All eight corners are mapped and enclosed again, the bits of c choosing the low or high
// end on each axis. An empty box gives a default-constructed one.
KROMathBox KROBodyExtremumCoordCx3::DoMatrix(const KROMathBox& b, int direction) const {
  KROMathBox r;
  if (b.IsEmpty()) return r;
  for (int c = 0; c < 8; ++c)
    r.AddInside(DoMatrix(KROMathPoint(c & 1 ? b.GetMax(0) : b.GetMin(0), c & 2 ? b.GetMax(1) : b.GetMin(1),
                                      c & 4 ? b.GetMax(2) : b.GetMin(2)),
                         direction));
  return r;
}

// The first candidate is accepted whatever its value, since kind is still -1. Later ones must be
// strictly better, so on a tie the earlier one stays; with the order used in Run, a vertex wins
// over an edge or face at the same coordinate.
void KROBodyExtremumCoordCx3::SaveCoordAndPoint(double value, const ExtremumPoint& point) {
  if (_saved->kind != -1) {
    const bool better = _sense == -1 ? value < _extremum : value > _extremum;
    if (!better) return;
  }
  if (point.kind == -1) KROPLXOutput::std_errtrace << "         WARNING : trying to save an invalid ExtremumPoint" << "\n";
  _extremum = value;
  *_saved = point;
}

// Compares each representation of each vertex point, not just one, because they may differ
// slightly in position; the winner also decides which kind of point is recorded. Vertices without
// a point are skipped, and if none has one, point keeps kind -1 and the 0.0 returned means
// nothing.
double KROBodyExtremumCoordCx3::GetVertexExtremum(ExtremumPoint& point) {
  bool first = true;
  double best = 0.0;
  for (int i = 1; i <= _vertices.Size(); ++i) {
    KROPoint* p = static_cast<KROVertex*>(_vertices[i])->GetPoint();
    if (!p) continue;
    std::vector<KROPoint*> reps;
    for (int k = 1; k <= p->GetNbRepresentations(); ++k) reps.push_back(p->GetRepresentation(k));
    // A point that lists no representations stands for itself.
    if (reps.empty()) reps.push_back(p);
    for (KROPoint* r : reps) {
      const double v = GetPointExtremum(r->GetMathPoint());
      if (!first && !(_sense == -1 ? v < best : v > best)) continue;
      first = false;
      best = v;
      if (auto* c = dynamic_cast<KROPointOnCurve*>(r)) {
        point.kind = 1;
        point.curve = c->GetCurve();
        c->GetParam(point.curveParam);
      } else if (auto* s = dynamic_cast<KROPointOnSurface*>(r)) {
        point.kind = 2;
        point.surface = s->GetSurface();
        s->GetParam(point.surfaceParam);
      } else {
        point.kind = 0;
        point.coordinates = r->GetMathPoint();
      }
    }
  }
  return best;
}

double KROBodyExtremumCoordCx3::GetWireExtremum(ExtremumPoint& point) {
  std::vector<KROCurve*> curves;
  std::vector<KROCrvLimits> limits;
  for (int i = 1; i <= _edges.Size(); ++i) {
    KROEdge* e = static_cast<KROEdge*>(_edges[i]);
    KROCrvParam a, b;
    e->GetVerticesParamsOnEdgeCurve(&a, &b);
    curves.push_back(e->GetCurve());
    // The two vertex parameters may come in either order, so they are sorted into a low and a high
    // limit.
    limits.emplace_back(std::min(a.GetParam(), b.GetParam()), std::max(a.GetParam(), b.GetParam()));
  }
  KROExtremumCoordCrv op(_factory, curves.data(), static_cast<int>(curves.size()), limits.data(), _axis - 1,
                         _sense == -1 ? 0 : 1);
  int index = 0;
  KROCrvParam t;
  op.GetPointSolution(index, t);
  point.kind = 1;
  point.curve = curves[static_cast<size_t>(index)];
  point.curveParam = t;
  // index counts from 0 in the curves array, while the cell list counts from 1: solution 0 belongs
  // to _edges[1]. Both were filled in the same order, which this lookup relies on.
  point.support = _edges[index + 1];
  return op.GetExtremum();
}

// Builds the world box from which GetWall takes the wall and the search range. On working x it
// reaches from the wall to just past the face box that starts lowest; on y and z it covers every
// face box with a margin of 1, so the wall faces all of them squarely. Boxes [2, 5] and [4, 20] on
// x give low 2 and high 5, hence a range of -8 to 6.
KROMathBox KROBodyExtremumCoordCx3::GetClosestBox(const KROListPtrKROCell& cells) const {
  KROMathBox result;
  bool have = false;
  double low = 0.0, high = 0.0;
  for (int i = 1; i <= cells.Size(); ++i) {
    if (cells[i]->GetDimension() != 2) continue;
    KROMathBox b;
    cells[i]->GetBoundingBox(b);
    const KROMathBox w = DoMatrix(b, 1);
    if (w.IsEmpty()) continue;
    // high follows the face that gives low, not the largest of all: that face lies entirely below
    // high, so the nearest point cannot be further away, and the search range stays short.
    if (!have || w.GetMin(0) < low) {
      low = w.GetMin(0);
      high = w.GetMax(0);
    }
    have = true;
    result.AddInside(w);
  }
  if (!have) return result;
  result.SetExtremities(low - _wallOffset, high + 1.0, result.GetMin(1) - 1.0, result.GetMax(1) + 1.0,
                        result.GetMin(2) - 1.0, result.GetMax(2) + 1.0);
  return DoMatrix(result, -1);
}

// Makes a rectangular face at the low working x end of the box. maxDistance is the depth of the
// box, 14 for a range of -8 to 6, and wallCoord the wall's world coordinate along the searched
// axis. The caller must remove the body returned.
KROBody* KROBodyExtremumCoordCx3::GetWall(const KROMathBox& box, double& maxDistance, double& wallCoord) const {
  const KROMathBox w = DoMatrix(box, 1);
  const double x1 = w.GetMin(0), x2 = w.GetMax(0), y1 = w.GetMin(1), y2 = w.GetMax(1), z1 = w.GetMin(2),
               z2 = w.GetMax(2);
  maxDistance = x2 - x1;
  const KROMathPoint origin = DoMatrix(KROMathPoint(x1, 0, 0), -1);
  const KROMathPoint unit = DoMatrix(KROMathPoint(1, 0, 0), -1);
  // The working x axis maps to plus or minus one world axis, so exactly one component of unit has
  // size 1 and the others are 0; that component picks the coordinate to read.
  for (int k = 0; k < 3; ++k)
    if (std::fabs(Coord(unit, k)) > 0.1) {
      wallCoord = Coord(origin, k);
      break;
    }
  // Corners in loop order, all at x1. The plane is defined by corner 0 and its two neighbours, 1
  // and 3.
  const KROMathPoint c[4] = {DoMatrix(KROMathPoint(x1, y1, z1), -1), DoMatrix(KROMathPoint(x1, y2, z1), -1),
                             DoMatrix(KROMathPoint(x1, y2, z2), -1), DoMatrix(KROMathPoint(x1, y1, z2), -1)};
  KROPlane* plane = _factory->CreatePlane(c[0], c[1], c[3]);
  KROSurParam uv[4];
  for (int k = 0; k < 4; ++k)
    if (!plane->GetParamOfPoint(c[k], uv[k])) {
      KROPLXOutput::std_errtrace << "         ERROR : cannot project point on plane" << "\n";
      RaiseBadGeometry(__LINE__);
    }
  KROPCurve* sides[4];
  KROCrvLimits limits[4];
  const int16_t orientations[4] = {1, 1, 1, 1};
  for (int k = 0; k < 4; ++k) {
    // The modulo makes the last side run from corner 3 back to corner 0, closing the loop.
    sides[k] = _factory->CreatePLine(uv[k], uv[(k + 1) % 4], plane);
    limits[k] = KROCrvLimits(sides[k]->GetStartParam(), sides[k]->GetEndParam());
  }
  // The sides come in order and each runs the loop's way: the form with
  // limits takes them as they are (the others warn on the error output).
  KROSkinOperator skin(_factory, 4, sides, limits, orientations, nullptr, KROBodyFreezeOff, nullptr);
  skin.Run();
  return skin.GetResult();
}

// Measures the minimum distance between the wall and a temporary body on the given faces, then
// converts it to a coordinate. The geometry and parameter of the nearest point are copied into
// point, because the point object itself is removed before returning.
double KROBodyExtremumCoordCx3::GetShellExtremum(const KROListPtrKROCell& faces, ExtremumPoint& point) {
  const KROMathBox box = GetClosestBox(faces);
  double maxDistance = 0.0, wallCoord = 0.0;
  KROBody* wall = GetWall(box, maxDistance, wallCoord);
  KROBody* shell = KROTopBodyTools::BuildBody(_factory, faces);
  KROTopologicalOperator topo(_factory);
  double value = 0.0;
  KROPoint *onWall = nullptr, *onFaces = nullptr;
  {
    KRODistanceMinBodyBody distance(_factory, wall, shell);
    distance.SetDistanceMax(maxDistance);
    distance.SetPointComputationMode(1);
    distance.Run();
    // From the wall, the faces lie towards higher coordinates for a minimum and lower ones for a
    // maximum. With a distance of 10, a wall at -8 gives the minimum 2, and a wall at 15 gives the
    // maximum 5.
    value = distance.GetDistance() * (_sense == -1 ? 1.0 : -1.0) + wallCoord;
    distance.GetPoints(onWall, onFaces);
    KROCell *c1 = nullptr, *c2 = nullptr;
    distance.GetSupportCells(c1, c2);
    // The second cell belongs to the second body passed, the one built on the caller's faces.
    point.support = c2;
  }
  if (auto* c = dynamic_cast<KROPointOnCurve*>(onFaces)) {
    point.kind = 1;
    point.curve = c->GetCurve();
    c->GetParam(point.curveParam);
  } else if (auto* s = dynamic_cast<KROPointOnSurface*>(onFaces)) {
    point.kind = 2;
    point.surface = s->GetSurface();
    s->GetParam(point.surfaceParam);
  } else if (onFaces) {
    point.kind = 0;
    point.coordinates = onFaces->GetMathPoint();
  } else {
    point.kind = -1;
    value = 0.0;
    KROPLXOutput::std_errtrace << "      ERROR : DistMinBodyBody failed" << "\n";
  }
  // The faces go back to their own body: only the domains made here leave.
  kro_analysis::ReleaseBody(_factory, shell);
  topo.RemoveBody(wall);
  // Raised after the temporary bodies are gone, so a failed search does not leave them in the
  // factory.
  if (!onFaces) RaiseBadGeometry(__LINE__);
  if (onWall) _factory->Remove(onWall, 0);
  _factory->Remove(onFaces, 0);
  return value;
}

// Pools the faces of the first domain of each volume and treats them as one shell, so a single
// wall serves all volumes. Without faces, point is left untouched with kind -1.
double KROBodyExtremumCoordCx3::GetLumpExtremum(ExtremumPoint& point) {
  KROListPtrKROCell faces;
  for (int i = 1; i <= _volumes.Size(); ++i) {
    KRODomain* shell = _volumes[i]->GetNbDomains() > 0 ? _volumes[i]->GetDomain(1) : nullptr;
    for (int32_t k = 1; shell && k <= shell->GetNbCellUses(); ++k) faces.Append(shell->GetCell(k));
  }
  if (faces.Size() == 0) return 0.0;
  return GetShellExtremum(faces, point);
}

int32_t KROBodyExtremumCoordCx3::Run() {
  // A second call keeps the result; running again would append the same cells to the lists twice.
  if (_saved->kind != -1) return 1;
  for (int32_t d = 1; d <= _body->GetNbDomains(); ++d) {
    KRODomain* domain = _body->GetDomain(d);
    KROListPtrKROCell* lists[4] = {&_vertices, &_edges, &_faces, &_volumes};
    const int16_t dim = domain->GetLowDimension();
    if (dim < 0 || dim > 3) continue;
    // A cell is listed by the dimension of its domain, so the edges and vertices bounding a face
    // are not searched separately; the wall distance already covers them.
    for (int32_t i = 1; i <= domain->GetNbCellUses(); ++i) lists[dim]->Append(domain->GetCell(i));
  }
  if (_vertices.Size() > 0) {
    ExtremumPoint p;
    const double v = GetVertexExtremum(p);
    SaveCoordAndPoint(v, p);
  }
  if (_edges.Size() > 0) {
    ExtremumPoint p;
    const double v = GetWireExtremum(p);
    SaveCoordAndPoint(v, p);
  }
  if (_faces.Size() > 0) {
    ExtremumPoint p;
    const double v = GetShellExtremum(_faces, p);
    SaveCoordAndPoint(v, p);
  }
  if (_volumes.Size() > 0) {
    ExtremumPoint p;
    const double v = GetLumpExtremum(p);
    SaveCoordAndPoint(v, p);
  }
  return 1;
}

// Each call makes a new point and a new body, and reports to the journal again if there is one.
// Returns null, with a warning, when no valid point was saved.
KROBody* KROBodyExtremumCoordCx3::GetResult() {
  KROPoint* point = nullptr;
  switch (_saved->kind) {
    case 0: point = _factory->CreateCartesianPoint(_saved->coordinates); break;
    case 1: point = _factory->CreatePointOnCurve(_saved->curve, _saved->curveParam); break;
    case 2: point = _factory->CreatePointOnSurface(_saved->surface, _saved->surfaceParam); break;
    default:
      KROPLXOutput::std_errtrace << "         WARNING : trying to build the result body on an invalid point" << "\n";
      return nullptr;
  }
  KROVertexOperator op(_factory, point, nullptr, KROBodyFreezeOn, nullptr);
  op.Run();
  KROBody* body = op.GetResult();
  if (_journal) {
    KROListPtrKROGeometry from, to;
    // The new vertex is reported as coming from the support cell; when there is no support, the
    // list of origins stays empty.
    if (_saved->support) from.Append(_saved->support);
    to.Append(op.GetVertex());
    _journal->Report(21, from, to, nullptr);
  }
  return body;
}

}  // namespace

KROBodyExtremumCoord::~KROBodyExtremumCoord() = default;

// The checks come before construction because the constructor already reads the factory from the
// body. A null body, a body without domains or a domain without cells raises the null-input error.
KROBodyExtremumCoord* KROCreateBodyExtremumCoord(KROBody* body, MinMax minmax, Direction direction,
                                                 KROPLXJournalList* journal) {
  if (!body) RaiseNull(__LINE__);
  kro_hyb::CheckArgument(body, "the body");
  if (body->GetNbDomains() < 1) RaiseNull(__LINE__);
  for (int32_t d = 1; d <= body->GetNbDomains(); ++d)
    if (body->GetDomain(d)->GetNbCellUses() < 1) RaiseNull(__LINE__);
  // The search runs here, so the extremum can be read as soon as the operator is returned. The
  // unique_ptr frees the operator if Run throws; on success release hands it to the caller, who
  // must delete it.
  std::unique_ptr<KROBodyExtremumCoordCx3> op = std::make_unique<KROBodyExtremumCoordCx3>(body, minmax, direction, journal);
  op->Run();
  return op.release();
}
