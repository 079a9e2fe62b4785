// Everything of a body at its extremum coordinate along a world axis: the
// cells whose boxes can reach the extremum are measured against a plane
// perpendicular to the axis, those within the resolution of the smallest
// distance touch; faces lying in the extremum plane join whole, the other
// touching edges and faces are intersected with the plane (a face found
// lying in it then joins whole through the face confusion), and the contact
// points the result does not cover are added as vertices.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "KROAxialSurface.h"
#include "KROBody.h"
#include "KROCylinder.h"
#include "KROBodyExtremumCoord.h"
#include "KRODistanceMinTopo.h"
#include "KRODomain.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROHybAnalysisTools.h"
#include "KROHybIntersect.h"
#include "KROHybOperator.h"
#include "KROHybTools.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPlane.h"
#include "KROPoint.h"
#include "KROScopeExit.h"
#include "KROSkinOperator.h"
#include "KROSphere.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopBodyTools.h"
#include "KROTopCuttingContext.h"
#include "KROTopOpInError.h"
#include "KROTopologicalOperator.h"
#include "KROTorus.h"
#include "KROVertex.h"
#include "KROVertexOperator.h"
#include "KROVolume.h"

namespace {

[[noreturn]] void RaiseNull(int line) {
  (new KROTopOpInError(0, "TopOpInNull", KRO_BREPOPS_CATALOG))->Throw(__FILE__, line, nullptr);
}

// One measured contact of a cell with the measuring plane.
struct KROExtremumContact {
  KROPoint* point = nullptr;  // in the factory until Run ends
  KROCell* owner = nullptr;   // the candidate measured
  KROCell* support = nullptr; // the cell carrying the point: the owner or a cell of its boundary
  double distance = -1.0;
};

// Whether the point lies on one of the faces (inside or on its boundary).
bool OnFaces(const KROPoint* point, const KROListPtrKROCell& faces, KROTopologicalOperator& topo) {
  const double r = topo.GetFactory()->GetResolution();
  for (int i = 1; i <= faces.Size(); ++i) {
    KROSurface* surface = static_cast<KROFace*>(faces[i])->GetSurface();
    KROSurParam uv;
    double d = 0.0;
    if (surface && surface->GetParamOfPoint(point->GetMathPoint(), uv, nullptr, &d) && d <= r &&
        topo.CalculatePosition(static_cast<KROFace*>(faces[i]), uv) != 1)
      return true;
  }
  return false;
}

// The extremum along the axis (0, 1, 2) on the sense's side (-1 minimum,
// +1 maximum) of the whole surface of a face, when it has one in closed
// form: a sphere's pole, a torus about the axis at its tube's height, a
// cylinder across the axis at its radius. The numeric measure lands within
// the resolution of it; the plane cut there meets a torus along its circle.
bool ClosedFormExtreme(const KROCell* cell, int axis, int sense, double angular, double& extreme) {
  const KROFace* face = dynamic_cast<const KROFace*>(cell);
  const KROAxialSurface* s = face ? dynamic_cast<const KROAxialSurface*>(face->GetSurface()) : nullptr;
  if (!s) return false;
  const KROMathAxis frame = s->GetAxis();
  const double o[3] = {frame.GetOrigin().GetX(), frame.GetOrigin().GetY(), frame.GetOrigin().GetZ()};
  const KROMathVector a = frame.GetThirdDirection();
  const double along = std::fabs(axis == 0 ? a.GetX() : (axis == 1 ? a.GetY() : a.GetZ())) / a.Norm();
  double reach = 0.0;
  if (const KROSphere* sphere = dynamic_cast<const KROSphere*>(s)) {
    reach = sphere->GetRadius();
  } else if (const KROTorus* torus = dynamic_cast<const KROTorus*>(s)) {
    if (!(along >= std::cos(angular))) return false;
    reach = torus->GetMinorRadius();
  } else if (const KROCylinder* cylinder = dynamic_cast<const KROCylinder*>(s)) {
    if (!(along <= std::sin(angular))) return false;
    reach = cylinder->GetRadius();
  } else {
    return false;
  }
  extreme = o[axis] + sense * reach;
  return true;
}

class KROBodyExtremumCoordCx4 : public KROBodyExtremumCoord {
 public:
  KROBodyExtremumCoordCx4(KROGeoFactory* factory, KROBody* body, KROMinMax minmax, KRODir direction,
                          KROPLXJournalList* journal);
  ~KROBodyExtremumCoordCx4() override;
  int32_t Run() override;
  double GetExtremum() override { return _extremum; }
  KROBody* GetResult() override {
    _handedOver = true;
    return _result;
  }

 private:
  // Box tests along the axis (see the file's header).
  double Low(const KROMathBox& b) const { return b.GetMin(_axis - 1); }
  double High(const KROMathBox& b) const { return b.GetMax(_axis - 1); }
  bool Reaches(const KROMathBox& b, double t) const { return _sense == -1 ? t >= Low(b) : High(b) >= t; }
  bool MoreExtreme(const KROMathBox& a, const KROMathBox& b) const;
  void Update(double& q, const KROMathBox& b) const;
  double Threshold(double q, double r) const { return _sense == -1 ? q + r : q - r; }
  void CollectCandidateCells(double& q, std::vector<KROCell*>& cells, size_t& best) const;
  KROBody* CreateExtremumPlane(double coordinate, const KROMathBox& cover) const;
  void GetCellPlaneDistances(KROCell* cell, KROBody* plane, std::vector<KROExtremumContact>& contacts) const;
  void SortCellsByBox(std::vector<KROCell*>& cells) const;
  void RemoveResult();
  void Compute();

  KROPLXJournalList* _journal;
  KROGeoFactory* _factory;
  KROBody* _body;
  KROBody* _result = nullptr;
  bool _handedOver = false;
  double _extremum = 0.0;
  int _sense;
  int _axis;
};

KROBodyExtremumCoordCx4::KROBodyExtremumCoordCx4(KROGeoFactory* factory, KROBody* body, KROMinMax minmax,
                                                 KRODir direction, KROPLXJournalList* journal)
    : _journal(journal), _factory(factory), _body(body) {
  _sense = minmax == 0 ? -1 : 1;
  _axis = direction == 0 ? 1 : (direction == 1 ? 2 : 3);
}

KROBodyExtremumCoordCx4::~KROBodyExtremumCoordCx4() {
  try {
    RemoveResult();
  } catch (...) {  // NOLINT(bugprone-empty-catch): a destructor raises nothing
  }
}

void KROBodyExtremumCoordCx4::RemoveResult() {
  KROBody* result = _result;
  const bool handed = _handedOver;
  _result = nullptr;
  _handedOver = false;
  if (result && !handed) KROTopologicalOperator(_factory).RemoveBody(result);
}

bool KROBodyExtremumCoordCx4::MoreExtreme(const KROMathBox& a, const KROMathBox& b) const {
  if (_sense == -1) return Low(a) < Low(b) || (Low(a) == Low(b) && High(a) < High(b));
  return High(a) > High(b) || (High(a) == High(b) && Low(a) > Low(b));
}

void KROBodyExtremumCoordCx4::Update(double& q, const KROMathBox& b) const {
  if (b.IsEmpty()) return;
  if (_sense == -1 && High(b) < q) q = High(b);
  if (_sense == 1 && Low(b) > q) q = Low(b);
}

void KROBodyExtremumCoordCx4::CollectCandidateCells(double& q, std::vector<KROCell*>& cells, size_t& best) const {
  const double r = _factory->GetResolution();
  // The domains measured: a domain of volumes stands for the first shell
  // of each volume.
  std::vector<KRODomain*> domains;
  for (int32_t d = 1; d <= _body->GetNbDomains(); ++d) {
    KRODomain* domain = _body->GetDomain(d);
    if (domain->GetLowDimension() < 3) {
      domains.push_back(domain);
      continue;
    }
    for (int32_t i = 1; i <= domain->GetNbCellUses(); ++i) {
      KROCell* volume = domain->GetCell(i);
      if (volume && volume->GetNbDomains() > 0) domains.push_back(volume->GetDomain(1));
    }
  }
  for (KRODomain* domain : domains) {
    KROMathBox b;
    domain->GetBoundingBox(b);
    Update(q, b);
  }
  KROMathBox bestBox;
  for (KRODomain* domain : domains) {
    KROMathBox b;
    domain->GetBoundingBox(b);
    if (b.IsEmpty() || !Reaches(b, Threshold(q, r))) continue;
    for (int32_t i = 1; i <= domain->GetNbCellUses(); ++i) {
      KROCell* cell = domain->GetCell(i);
      if (!cell || std::find(cells.begin(), cells.end(), cell) != cells.end()) continue;
      KROMathBox c;
      cell->GetBoundingBox(c);
      if (c.IsEmpty() || !Reaches(c, Threshold(q, r))) continue;
      cells.push_back(cell);
      Update(q, c);
      if (cells.size() == 1 || MoreExtreme(c, bestBox)) {
        best = cells.size() - 1;
        bestBox = c;
      }
    }
  }
}

// A planar skin perpendicular to the axis at the coordinate, covering the
// box laterally.
KROBody* KROBodyExtremumCoordCx4::CreateExtremumPlane(double coordinate, const KROMathBox& cover) const {
  double low[3] = {cover.GetMin(0) - 1.0, cover.GetMin(1) - 1.0, cover.GetMin(2) - 1.0};
  double high[3] = {cover.GetMax(0) + 1.0, cover.GetMax(1) + 1.0, cover.GetMax(2) + 1.0};
  low[_axis - 1] = coordinate - 1.0;
  high[_axis - 1] = coordinate + 1.0;
  double origin[3] = {0.0, 0.0, 0.0}, normal[3] = {0.0, 0.0, 0.0};
  origin[_axis - 1] = coordinate;
  normal[_axis - 1] = 1.0;
  KROPlane* plane = _factory->CreatePlane(KROMathPoint(origin[0], origin[1], origin[2]),
                                          KROMathVector(normal[0], normal[1], normal[2]));
  KROSkinOperator skin(_factory, plane,
                       KROMathBox(KROMathPoint(low[0], low[1], low[2]), KROMathPoint(high[0], high[1], high[2])),
                       nullptr, KROBodyFreezeOff, nullptr);
  skin.Run();
  return skin.GetResult();
}

// The cell measured against the plane's face: its closest point, carried
// by the cell or by a cell of its boundary.
void KROBodyExtremumCoordCx4::GetCellPlaneDistances(KROCell* cell, KROBody* plane,
                                                    std::vector<KROExtremumContact>& contacts) const {
  KROCell* face = plane->GetDomain(1)->GetCell(1);
  std::unique_ptr<KRODistanceMinBodyBody> op(CreateDistanceMinTopo(_factory, cell, face, 1));
  if (!op) return;
  op->SetPointComputationMode(1);
  op->Run();
  KROPoint *onCell = nullptr, *onPlane = nullptr;
  op->GetPoints(onCell, onPlane);
  KROCell *support = nullptr, *other = nullptr;
  op->GetSupportCells(support, other);
  if (onPlane) _factory->Remove(onPlane, 0);
  if (!onCell) return;
  KROExtremumContact c;
  c.point = onCell;
  c.owner = cell;
  c.support = support ? support : cell;
  c.distance = op->GetDistance();
  contacts.push_back(c);
}

void KROBodyExtremumCoordCx4::SortCellsByBox(std::vector<KROCell*>& cells) const {
  std::vector<std::pair<double, KROCell*>> keyed;
  for (KROCell* c : cells) {
    KROMathBox b;
    c->GetBoundingBox(b);
    keyed.emplace_back(_sense == -1 ? Low(b) : -High(b), c);
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const std::pair<double, KROCell*>& a, const std::pair<double, KROCell*>& b) {
                     return a.first < b.first;
                   });
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = keyed[i].second;
}

int32_t KROBodyExtremumCoordCx4::Run() {
  RemoveResult();
  Compute();
  return 1;
}

void KROBodyExtremumCoordCx4::Compute() {
  const double r = _factory->GetResolution();
  KROTopologicalOperator topo(_factory);
  std::vector<KROExtremumContact> contacts;
  KROBody* measuring = nullptr;
  KROBody* skin = nullptr;
  KROBody* touching = nullptr;
  KROBody* x = nullptr;
  KROBody* confusion = nullptr;
  std::unique_ptr<KROPLXJournalList> privateJournal;
  kro_hyb_analysis::ScratchBodies scratch(_factory);
  // A failed measure answers no body; whatever way it ends, its working
  // bodies go (a contact point a working vertex still uses goes with its
  // body).
  KROScopeExit dropResult(KROOnError, [&] { RemoveResult(); });
  KROScopeExit clean([&] {
    for (KROExtremumContact& c : contacts) _factory->Remove(c.point, 1);
    scratch.Clear();
    if (confusion) topo.RemoveBody(confusion);
    if (x) topo.RemoveBody(x);
    if (touching) kro_analysis::ReleaseBody(_factory, touching);
    if (skin) topo.RemoveBody(skin);
    if (measuring) topo.RemoveBody(measuring);
  });
  {
    // The candidates and the measuring plane at the most extreme box.
    double q = 2.0 * KROMathInfinite * (_sense == -1 ? 1.0 : -1.0);
    std::vector<KROCell*> cells;
    size_t best = 0;
    CollectCandidateCells(q, cells, best);
    if (cells.empty()) {
      _result = _factory->CreateBody();
      _extremum = q;
      return;
    }
    KROMathBox cover, bestBox;
    for (KROCell* c : cells) {
      KROMathBox b;
      c->GetBoundingBox(b);
      cover.AddInside(b);
    }
    cells[best]->GetBoundingBox(bestBox);
    const double n = _sense == -1 ? Low(bestBox) : High(bestBox);
    measuring = CreateExtremumPlane(n, cover);
    double d = _sense == -1 ? q - n : n - q;
    auto measure = [&](KROCell* cell) {
      const size_t before = contacts.size();
      GetCellPlaneDistances(cell, measuring, contacts);
      for (size_t i = before; i < contacts.size(); ++i) d = std::min(d, contacts[i].distance);
      q = _sense == -1 ? n + d : n - d;
    };
    measure(cells[best]);
    cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(best));
    SortCellsByBox(cells);
    for (KROCell* cell : cells) {
      KROMathBox b;
      cell->GetBoundingBox(b);
      if (!Reaches(b, Threshold(q, r))) break;
      measure(cell);
    }
    // The contacts within the resolution of the smallest distance.
    std::vector<KROExtremumContact> kept;
    for (const KROExtremumContact& c : contacts)
      if (c.distance <= r + d) kept.push_back(c);
    // A touching face whose surface has its extremum in closed form there
    // gives it exactly.
    for (const KROExtremumContact& c : kept) {
      double exact = 0.0;
      if (ClosedFormExtreme(c.owner, _axis - 1, _sense, _factory->GetResolution(1), exact) && std::fabs(exact - q) <= r) {
        q = exact;
        break;
      }
    }
    // The touching edges and faces. Faces lying wholly in the extremum
    // plane join the result whole, with their holes and their own boundary;
    // the other cells are intersected with the plane, unless every contact
    // of theirs lies on such a face (a side face meeting it along its
    // boundary).
    KROListPtrKROCell owners, lying, others;
    for (const KROExtremumContact& c : kept) {
      const int16_t dim = c.owner->GetDimension();
      if ((dim == 1 || dim == 2) && owners.Locate(c.owner) < 1) owners.Append(c.owner);
    }
    for (int i = 1; i <= owners.Size(); ++i) {
      KROMathBox b;
      owners[i]->GetBoundingBox(b);
      const bool flat = owners[i]->GetDimension() == 2 && Low(b) >= q - r && High(b) <= q + r;
      (flat ? lying : others).Append(owners[i]);
    }
    _result = _factory->CreateBody();
    if (lying.Size() > 0) {
      KROTopBodyTools::BuildBody(_factory, lying, nullptr, _result, KROBodyFreezeOff);
      KROListPtrKROCell rest;
      for (int i = 1; i <= others.Size(); ++i) {
        bool onLying = true;
        for (const KROExtremumContact& c : kept)
          if (c.owner == others[i] && !OnFaces(c.point, lying, topo)) onLying = false;
        if (!onLying) rest.Append(others[i]);
      }
      others = rest;
    }
    if (_journal) privateJournal = std::make_unique<KROPLXJournalList>();
    skin = CreateExtremumPlane(q, cover);
    if (others.Size() > 0) {
      touching = KROTopBodyTools::BuildBody(_factory, others, KROBodyFreezeOff);
      std::unique_ptr<KROHybOperator> op(CreateHybIntersect(_factory, touching, skin, privateJournal.get()));
      op->Run();
      x = op->GetResult();
    }
    if (x) {
      KROTopBooleanOperator boolean(_factory, privateJournal.get());
      confusion = boolean.BuildFaceConfusion(x, touching);
      KROTopCutting::DestroyCutting(x, touching);
      KROTopCutting::DestroyCutting(x, skin);
      KROTopCutting::DestroyCutting(touching, skin);
      if (confusion == x) confusion = nullptr;
    }
    // The points the intersection made go: the contacts cover them.
    KROBody* made = confusion ? confusion : x;
    if (made) {
      for (int32_t i = 1; i <= made->GetNbDomains(); ++i) {
        KRODomain* domain = made->GetDomain(i);
        if (domain->GetLowDimension() == 0) continue;
        _result->AddDomain(domain);
      }
    }
    // The contacts the result does not cover become vertices: the body's
    // own vertex when the contact is one, else a new vertex at the point.
    for (const KROExtremumContact& c : kept) {
      KROBody* point = nullptr;
      KROVertex* vertex = nullptr;
      if (_result->HoldsCell(c.support)) continue;
      if (c.support->GetDimension() == 0) {
        vertex = static_cast<KROVertex*>(c.support);
        point = scratch.Add(kro_hyb_analysis::CellBody(_factory, vertex));
      } else {
        KROVertexOperator op(_factory, c.point, nullptr, KROBodyFreezeOn, nullptr);
        op.Run();
        point = scratch.Add(op.GetResult());
        vertex = op.GetVertex();
      }
      bool covered = false;
      if (_result->GetNbDomains() > 0) {
        KRODistanceMinBodyBody distance(_factory, _result, point);
        distance.SetDistanceMax(2.0 * r);
        distance.Run();
        covered = distance.GetDistance() >= 0.0 && distance.GetDistance() <= r;
      }
      if (covered) continue;
      _result->AddDomain(point->GetDomain(1));
      if (!_journal) continue;
      if (vertex == c.support) {
        _journal->ReportKeep(vertex);
      } else {
        KROListPtrKROGeometry from;
        from.Append(c.support);
        _journal->ReportCreation(from, vertex);
      }
    }
    if (_journal && privateJournal)
      kro_hyb_analysis::TransferJournal(*privateJournal, _journal, skin, _body, _result);
    _extremum = q;
  }
}

}  // namespace

KROBodyExtremumCoord* KROCreateAllBodyExtremumCoord(KROGeoFactory* factory, KROBody* body, KROMinMax minmax,
                                                    KRODir direction, KROPLXJournalList* journal) {
  if (!factory || !body) RaiseNull(__LINE__);
  kro_hyb::CheckArgument(body, "the body");
  if (body->GetFactory() != factory) RaiseNull(__LINE__);
  if (body->GetNbDomains() < 1) RaiseNull(__LINE__);
  for (int32_t d = 1; d <= body->GetNbDomains(); ++d)
    if (body->GetDomain(d)->GetNbCellUses() < 1) RaiseNull(__LINE__);
  auto op = std::make_unique<KROBodyExtremumCoordCx4>(factory, body, minmax, direction, journal);
  op->Run();
  return op.release();
}
