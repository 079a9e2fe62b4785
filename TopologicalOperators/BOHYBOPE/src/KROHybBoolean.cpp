// The hybrid boolean base: private copies of the operands and of the
// cutting element, the kernel's cut of the copied shells and wires, and the
// groups of pieces on each side of the cut.
#include "KROHybBoolean.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "KROBody.h"
#include "KROCell.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROHybDebug.h"
#include "KROHybErrors.h"
#include "KROHybTools.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROShell.h"
#include "KROSmartBodyDuplicator.h"
#include "KROTopCuttingContext.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"
#include "KROSurParam.h"
#include "KROCrvParam.h"
#include "KROEdgeCurve.h"
#include "KROPoint.h"
#include "KROSurface.h"

namespace {

// The faces of a shell.
std::vector<KROFace*> FacesOf(const KRODomain* shell) {
  // Cell numbers run from 1 to GetNbCellUses() inclusive. Cells that are not faces are dropped by
  // the cast, so an index in the returned vector need not match the cell number in the shell.
  std::vector<KROFace*> out;
  for (int32_t i = 1; i <= shell->GetNbCellUses(); ++i)
    if (KROFace* f = dynamic_cast<KROFace*>(shell->GetCell(i))) out.push_back(f);
  return out;
}

}  // namespace

KROHybBoolean::KROHybBoolean(KROGeoFactory* factory, KROPLXJournalList* journal)
    : KROHybOperatorImp(factory, journal) {}

// Teardown follows ownership: the duplicators first, then a result still held, then the private
// bodies, and last the bodies registered through SetRemoveBody. Validity is tested before a
// removal because an object listed here may already have gone by another path.
KROHybBoolean::~KROHybBoolean() {
  delete _OperandDuplicator;
  delete _CuttingDuplicator;
  KROTopologicalOperator* top = GetTopoOperator();
  KROGeoFactory* f = GetFactory();
  // A result never handed over goes first, with the faces the cut replaced
  // (kept until now for the journal, which names them): the private bodies
  // then take along everything only they reach.
  if (GetTargetBody()) {
    // The target pointer is cleared before the scratch body is built. The replaced faces are
    // gathered in a temporary shell so that removing that one body takes them away.
    SetTargetBody(nullptr, 1);
    KROBody* scratch = f->CreateBody();
    KROShell* skin = scratch->CreateShell(3);
    scratch->AddDomain(skin);
    for (KROFace* face : _ReplacedFaces)
      if (f->IsValidObject(face)) skin->AddCell(face, 1);
    top->RemoveBody(scratch);
  }
  for (KROBody* b : {_DisconnectBody, _DuplicatedCuttingBody})
    if (b && f->IsValidObject(b)) top->RemoveBody(b);
  for (int i = 1; i <= _BodiesToRemove.Size(); ++i)
    if (KROBody* b = _BodiesToRemove[i]; b && f->IsValidObject(b)) top->RemoveBody(b);
}

// Hands the body over to this operator: the destructor removes it if it is still valid by then, so
// the caller must not count on it outliving the operator.
void KROHybBoolean::SetRemoveBody(KROBody* body) { _BodiesToRemove.Append(body); }

// The duplicate body is created once and reused, while the duplicator is replaced on each call.
// The original is remembered too, because ForgetOriginalCuts and ForgetDuplicateCuts must later
// tell its cells from their copies.
void KROHybBoolean::SmartDuplicateCutting(KROBody* cutting) {
  _OriginalCuttingBody = cutting;
  if (!_DuplicatedCuttingBody) _DuplicatedCuttingBody = GetFactory()->CreateBody();
  delete _CuttingDuplicator;
  _CuttingDuplicator = new KROSmartBodyDuplicator(cutting, _DuplicatedCuttingBody, GetReport());
  _CuttingDuplicator->Run();
  if (IsDumpActive()) {
    KROPLXOutput::std_out << " --- Dump apres SmartDuplication du CuttingBody --- " << "\n"
                          << "       --> _DuplicatedCuttingBody" << "\n";
    GetTopoOperator()->Dump(_DuplicatedCuttingBody);
  }
}

// May be called more than once: the first call makes the duplicator, later ones add their bodies
// to it and run it again, so one duplicator answers for all the operands in MakeDisconnection. The
// second body may be null.
void KROHybBoolean::SmartDuplicateOperandes(KROBody* first, KROBody* second) {
  if (!_DisconnectBody) _DisconnectBody = GetFactory()->CreateBody();
  if (_OperandDuplicator)
    _OperandDuplicator->AddInitialBody(first);
  else
    _OperandDuplicator = new KROSmartBodyDuplicator(first, _DisconnectBody, GetReport());
  if (second) _OperandDuplicator->AddInitialBody(second);
  _OperandDuplicator->Run();
  if (IsDumpActive()) {
    KROPLXOutput::std_out << " --- Dump apres SmartDuplication des Bodies operandes --- " << "\n"
                          << "       --> _DisconnectBody" << "\n";
    GetTopoOperator()->Dump(_DisconnectBody);
  }
  // From here on the kernel's creation body is the private copy, which must therefore stay alive
  // while the operator cuts.
  GetTopoOperator()->SetCreationBody(_DisconnectBody);
}

// Cuts the private copy of the domain and returns that copy; the caller's domain is used just to
// look the copy up and to name it in dumps. SmartDuplicateOperandes must have run first, since the
// duplicator is used without a test, and a wire also needs the cutting copy made by
// SmartDuplicateCutting. A domain without a copy raises 0x20009 for a wire and 0x2000a otherwise.
KRODomain* KROHybBoolean::MakeDisconnection(KROBody*, KRODomain* domain) {
  KRODomain* image = _OperandDuplicator->GetDuplicateDomain(domain);
  if (!image) KRO_HYB_RAISE_INTERNAL(domain->GetLowDimension() == 1 ? 0x20009 : 0x2000a);
  KROTopologicalOperator* top = GetTopoOperator();
  top->SetEdgeReporting(1);
  const bool wire = image->GetLowDimension() == 1;
  if (wire) {
    top->SetVertexReporting(1);
    // A closed wire is cut where it closes too.
    if (image->IsClosed() && image->GetNbCellUses() > 0) {
      // The wire starts at the first vertex of its first edge, or at the second one when that edge
      // is used reversed: an edge from a to b used with -1 is run from b to a, so the wire closes
      // at b. The vertex is reported as created here, and TakeGroup takes it back out with a
      // deletion if its piece is dropped.
      int16_t o = 1;
      KROEdge* first = static_cast<KROEdge*>(image->GetCell(1, &o));
      KROVertex *a = nullptr, *b = nullptr;
      first->GetVertices(&a, &b);
      _ClosureVertices.push_back(o == -1 ? b : a);
      ReportCreationOnElem(nullptr, _ClosureVertices.back(), nullptr);
    }
    top->DisconnectWire(image, 1, _DuplicatedCuttingBody);
  } else {
    // This must come before DisconnectShell, which is given no cutting body and so works from the
    // marks on the faces; with both sets of marks present, the same track would be there twice.
    ForgetOriginalCuts(image);
    // Comparing the faces before and after the cut shows which ones were replaced by pieces. They
    // have left the shell but are not removed yet, because the journal still refers to them.
    const std::vector<KROFace*> before = FacesOf(image);
    top->DisconnectShell(image, 1, nullptr, nullptr);
    const std::vector<KROFace*> after = FacesOf(image);
    for (KROFace* face : before)
      if (std::find(after.begin(), after.end(), face) == after.end()) _ReplacedFaces.push_back(face);
  }
  if (IsDumpActive()) {
    KROPLXOutput::std_out << (wire ? " --- Dump Body apres Disconnect du Wire(" : " --- Dump Body apres Disconnect du Shell(")
                          << domain->GetPersistentTag() << ")" << "\n";
    top->Dump(_DisconnectBody);
    KROPLXOutput::std_out << " --- Report  --- " << "\n";
    if (GetReport()) GetReport()->Dump(KROPLXOutput::std_out);
  }
  return image;
}

namespace {

// Answers the orientation of the first use found, so a cell used twice in the domain gives that of
// its lower-numbered use. A cell that is not in the domain gives 1.
int16_t OrientationIn(const KRODomain* domain, const KROCell* cell) {
  for (int32_t i = 1; i <= domain->GetNbCellUses(); ++i) {
    int16_t o = 1;
    if (domain->GetCell(i, &o) == cell) return o;
  }
  return 1;
}

// The edges of a face's loops, or the two vertices of an edge (once each).
std::vector<KROCell*> BoundingCells(KROCell* cell) {
  // Duplicates are filtered by pointer: a closed edge gives its single vertex once, and an edge
  // used twice by a face's loops is listed once. Cells of a loop that are not of dimension 1 are
  // skipped.
  std::vector<KROCell*> out;
  if (KROEdge* e = dynamic_cast<KROEdge*>(cell)) {
    KROVertex *a = nullptr, *b = nullptr;
    e->GetVertices(&a, &b);
    for (KROCell* v : {static_cast<KROCell*>(a), static_cast<KROCell*>(b)})
      if (v && std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
    return out;
  }
  for (int32_t i = 1; i <= cell->GetNbDomains(); ++i)
    if (KRODomain* loop = cell->GetDomain(i))
      for (int32_t k = 1; k <= loop->GetNbCellUses(); ++k) {
        KROCell* c = loop->GetCell(k);
        if (c && c->GetDimension() == 1 && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
      }
  return out;
}


// Where a point lies against a shell body: +1 on the side its faces' normals
// (as the shells use them) point to, -1 behind, 0 on it or where no face
// answers; `distance` is how far it is from the nearest face's surface.
int SideAgainst(const KROMathPoint& p, const std::vector<std::pair<KROFace*, int16_t>>& faces, double& distance) {
  // The value -1 means that no face has answered yet, and it stays so if none does; the result is
  // then 0.
  distance = -1;
  int side = 0;
  for (const auto& [face, use] : faces) {
    int16_t sense = 1;
    KROSurface* surface = face->GetSurface(&sense);
    if (!surface) continue;
    KROSurParam uv;
    double d = 0;
    // A face is passed over unless it is strictly nearer than the best so far, so on a tie the
    // earlier face decides.
    if (!surface->GetParamOfPoint(p, uv, nullptr, &d) || (distance >= 0 && d >= distance)) continue;
    KROMathDirection n;
    if (!surface->EvaluateNormal(uv.GetU(), uv.GetV(), n)) continue;
    distance = d;
    // The sign of the offset along the normal is turned by the face's sense on its surface and by
    // its use in the shell. A point 2 above a plane whose normal points up, with sense 1 and use
    // -1, gives 2 * 1 * -1 = -2, hence side -1.
    const double along = (p - surface->EvalPoint(uv)) * KROMathVector(n) * sense * use;
    side = along > 0 ? 1 : along < 0 ? -1 : 0;
  }
  return side;
}

// The points telling where a group of faces (edges) lies: the vertices of
// its cells' boundaries and the middles of its edges.
std::vector<KROMathPoint> SamplePoints(const std::vector<KROCell*>& cells) {
  // Faces are first reduced to their distinct edges, so that both kinds of group share the
  // sampling below. A vertex shared by two edges is still sampled twice, which does no harm since
  // GroupSide looks for the farthest point.
  std::vector<KROCell*> edges;
  for (KROCell* c : cells) {
    if (c->GetDimension() == 1) {
      edges.push_back(c);
      continue;
    }
    for (KROCell* e : BoundingCells(c))
      if (std::find(edges.begin(), edges.end(), e) == edges.end()) edges.push_back(e);
  }
  std::vector<KROMathPoint> out;
  for (KROCell* c : edges) {
    KROEdge* e = static_cast<KROEdge*>(c);
    KROVertex *a = nullptr, *b = nullptr;
    e->GetVertices(&a, &b);
    for (KROVertex* v : {a, b})
      if (KROPoint* p = v ? v->GetPoint() : nullptr) out.push_back(p->GetMathPoint());
    // The middle point helps where the vertices say nothing, as for an edge whose two ends both
    // lie on the cut. It is left out when the edge has no curve or its end parameters cannot be
    // found.
    KROCrvParam s, t;
    if (KROEdgeCurve* curve = e->GetCurve(); curve && e->GetVerticesParamsOnEdgeCurve(&s, &t))
      out.push_back(curve->EvalPoint(KROCrvParam(s, t, 0.5)));
  }
  return out;
}

}  // namespace

// The copied faces carry the marks of the original cutting cells and of
// their duplicates, along the same tracks: the copy cuts along the
// duplicates only.
void KROHybBoolean::ForgetOriginalCuts(KRODomain* image) {
  // Nothing is done unless both the original and its duplicate exist: without a duplicate, the
  // original's marks would be the only ones to cut along.
  if (!_OriginalCuttingBody || !_DuplicatedCuttingBody || !GetFactory()->IsValidObject(_OriginalCuttingBody)) return;
  KROListPtrKROCell cells;
  _OriginalCuttingBody->GetAllCells(cells, -1);
  // The marks are cleared for edges and vertices, the cells of dimension below 2, on each face of
  // the copied shell.
  for (KROFace* face : FacesOf(image))
    for (int i = 1; i <= cells.Size(); ++i)
      if (cells[i]->GetDimension() < 2) GetTopoOperator()->UnsetCutting(face, cells[i]);
}

void KROHybBoolean::ForgetDuplicateCuts(std::initializer_list<KROBody*> inputs) {
  if (!_DuplicatedCuttingBody || !GetFactory()->IsValidObject(_DuplicatedCuttingBody)) return;
  // The marks a composition left of the cutting element itself go too.
  ForgetCuts({_DuplicatedCuttingBody, _OriginalCuttingBody}, inputs);
}

// Gathers the cells of the cutting bodies once, then clears their marks from the faces of the
// shells of the input bodies. Null or no longer valid bodies are skipped on both sides, so callers
// need not filter them.
void KROHybBoolean::ForgetCuts(std::initializer_list<KROBody*> cutting, std::initializer_list<KROBody*> inputs) {
  KROListPtrKROCell cells;
  for (KROBody* c : cutting) {
    if (!c || !GetFactory()->IsValidObject(c)) continue;
    KROListPtrKROCell some;
    c->GetAllCells(some, -1);
    for (int i = 1; i <= some.Size(); ++i) cells.Append(some[i]);
  }
  for (KROBody* body : inputs) {
    if (!body || !GetFactory()->IsValidObject(body)) continue;
    for (KRODomain* shell : ShellsOfBody(body))
      for (KROFace* face : FacesOf(shell))
        for (int i = 1; i <= cells.Size(); ++i)
          if (cells[i]->GetDimension() < 2) GetTopoOperator()->UnsetCutting(face, cells[i]);
  }
}

// Splits the cut domain into groups lying on one side of the disconnector and keeps those on the
// wanted side, appending their cells and orientations to two parallel lists. Returns the number of
// cells kept here; groups put aside for PlaceUntouchedGroups are not counted. An empty domain
// raises an internal error.
int KROHybBoolean::SeparateDomains(KRODomain* domain, short side, short keepUndetermined, KROBody* disconnector,
                                   KROListPtrKROCell& kept, std::vector<int>& orientations) {
  const bool wire = domain->GetLowDimension() == 1;
  const int32_t n = domain->GetNbCellUses();
  if (n == 0) KRO_HYB_RAISE_INTERNAL(wire ? 0x20009 : 0x2000a);
  std::vector<KROCell*> work;
  for (int32_t i = 1; i <= n; ++i) work.push_back(domain->GetCell(i));
  KROTopologicalOperator* top = GetTopoOperator();
  int count = 0;
  // Cells already in a group are set to null in the work list, so they do not seed another. With
  // five faces, if face 1 brings the group 1, 2, 4, the next seed is face 3.
  for (size_t i = 0; i < work.size(); ++i) {
    KROCell* seed = work[i];
    if (!seed) continue;
    ++_PackNumber;
    int m = 0, location = 0;
    // The kernel returns an array that the caller owns; the unique_ptr releases it with delete[]
    // even if something below throws.
    std::unique_ptr<KROCell*[]> group(top->PropagatePositionVsDisconnector(seed, m, domain, location, disconnector));
    if (IsDumpActive()) {
      KROPLXOutput::std_out << (wire ? " --- Resultats du PropagatePositionVsDisconnector a partir de l'edge : "
                                     : " --- Resultats du PropagatePositionVsDisconnector a partir de la face : ")
                            << seed->GetPersistentTag() << " Pack Number = " << _PackNumber << "\n"
                            << "      ---> LocationToKeep = " << side << " oLocation = " << location << "\n";
      for (int k = 0; k < m; ++k)
        KROPLXOutput::std_out << (wire ? "      ---> ListOfEdges(" : "      ---> Faces(") << k + 1
                              << ") = " << group[k]->GetPersistentTag() << "\n";
    }
    std::vector<KROCell*> cells(group.get(), group.get() + m);
    for (KROCell* c : cells) std::replace(work.begin(), work.end(), c, static_cast<KROCell*>(nullptr));
    // Groups with a definite side are remembered whether they are kept or dropped, since both
    // kinds vote in PlaceUntouchedGroups. Their orientations stay empty because the vote does not
    // read them.
    if (_PlaceUntouched && (location == 1 || location == -1)) _SidedGroups.push_back({cells, {}, location, _PackNumber});
    if (location == 10 && side != 10 && _PlaceUntouched) {
      // Placed by its position once every domain is cut.
      Group g{cells, {}, location, _PackNumber};
      // Orientations must be read now: the group does not remember its domain, and TakeGroup needs
      // one for each cell if the group is kept later.
      for (KROCell* c : cells) g.orientations.push_back(OrientationIn(domain, c));
      _UntouchedGroups.push_back(std::move(g));
      continue;
    }
    // A wanted side of 10 keeps everything. A group located at 10 is also kept at once when
    // untouched groups are not being placed.
    bool retained = location == side || location == 10 || side == 10;
    if (!retained && location == 0) {
      // Recording the undetermined cells has an effect even when they are dropped: TakeGroup skips
      // them and reports no deletion for them.
      for (KROCell* c : cells) _UndeterminedCells.Append(c);
      retained = keepUndetermined != 0;
    }
    std::vector<int> o;
    if (retained)
      for (KROCell* c : cells) o.push_back(OrientationIn(domain, c));
    count += TakeGroup({cells, o, location, _PackNumber}, retained, kept, orientations);
  }
  return count;
}

// Both SeparateDomains and PlaceUntouchedGroups end here. A retained group must carry as many
// orientations as cells, and it is also entered in the side and pack lists; a dropped one is
// reported deleted and counts 0.
int KROHybBoolean::TakeGroup(const Group& group, bool retained, KROListPtrKROCell& kept,
                            std::vector<int>& orientations) {
  if (retained) {
    for (size_t k = 0; k < group.cells.size(); ++k) {
      kept.Append(group.cells[k]);
      orientations.push_back(group.orientations[k]);
      StoreCell(group.cells[k], group.location, group.pack);
    }
    return static_cast<int>(group.cells.size());
  }
  // A cell bounding only cells of a dropped group goes with the group
  // (once), though it bounds more than one.
  const std::vector<KROCell*>& inGroup = group.cells;
  std::vector<KROCell*> gone;
  auto onlyInGroup = [&](KROCell* b) {
    KROListPtrKROCell bounded;
    b->GetBnddCells(_DisconnectBody, bounded, static_cast<int16_t>(b->GetDimension() + 1));
    // Cells bounding fewer than two others are left to IsCellToReport. An edge between two dropped
    // faces of this group passes and is reported once through `gone`; an edge between a dropped
    // face and one outside the group fails, because the other face still needs it.
    if (bounded.Size() < 2 || std::find(gone.begin(), gone.end(), b) != gone.end()) return false;
    for (int j = 1; j <= bounded.Size(); ++j)
      if (std::find(inGroup.begin(), inGroup.end(), bounded[j]) == inGroup.end()) return false;
    gone.push_back(b);
    return true;
  };
  for (KROCell* c : group.cells) {
    if (_UndeterminedCells.Locate(c)) continue;
    ReportDeletionOnElem(c, nullptr);
    for (KROCell* b : BoundingCells(c)) {
      // The vertex where a closed wire closes was reported made: it goes
      // with the piece through it.
      auto closure = std::find(_ClosureVertices.begin(), _ClosureVertices.end(), b);
      // The closing vertex is tested before the other rules and taken off the list, so its
      // deletion is reported a single time even if two edges of the group meet there.
      if (closure != _ClosureVertices.end()) {
        _ClosureVertices.erase(closure);
        ReportDeletionOnElem(b, nullptr);
      } else if (IsCellToReport(b, _DisconnectBody) || onlyInGroup(b)) {
        ReportDeletionOnElem(b, nullptr);
      }
    }
  }
  return 0;
}

// The side of a group against the shell body: that of its sample point
// farthest from the body, beyond the resolution (0 when none is).
namespace {
int GroupSide(const std::vector<KROCell*>& cells, const std::vector<std::pair<KROFace*, int16_t>>& faces,
              double resolution) {
  // Starting from the resolution with a strict comparison discards points lying on the body within
  // tolerance, whose sign means nothing. With a resolution of 0.001, a point at 0.0005 on side -1
  // is ignored and one at 5 on side +1 decides.
  int side = 0;
  double farthest = resolution;
  for (const KROMathPoint& p : SamplePoints(cells)) {
    double d = 0;
    const int s = SideAgainst(p, faces, d);
    if (s && d > farthest) {
      farthest = d;
      side = s;
    }
  }
  return side;
}
}  // namespace

// Call this after SeparateDomains has run on all the domains, as the vote draws on the sided
// groups of all of them. Without a body to compare with there are no faces, so the untouched
// groups stay at 10 and are kept. Returns the number of cells kept from them.
int KROHybBoolean::PlaceUntouchedGroups(KROBody* against, short side, KROListPtrKROCell& kept,
                                        std::vector<int>& orientations) {
  std::vector<std::pair<KROFace*, int16_t>> faces;
  if (against)
    for (KRODomain* shell : ShellsOfBody(against))
      for (KROFace* face : FacesOf(shell)) faces.emplace_back(face, OrientationIn(shell, face));
  const double resolution = GetFactory()->GetResolution(0);
  // How the sides of the cut's pieces read against the body: each piece
  // votes, weighted by its cells.
  long vote = 0;
  // The kernel's side and the geometric side may run opposite ways, so the cut pieces calibrate
  // one against the other. A piece of 3 faces located at 1 but measured at -1 votes -3; if that
  // prevails, sense is -1 and an untouched group measured at -1 is placed at 1.
  if (!_UntouchedGroups.empty())
    for (const Group& g : _SidedGroups)
      vote += static_cast<long>(g.location * GroupSide(g.cells, faces, resolution)) * static_cast<long>(g.cells.size());
  const int sense = vote > 0 ? 1 : vote < 0 ? -1 : 0;
  int count = 0;
  for (Group& g : _UntouchedGroups) {
    const int at = sense * GroupSide(g.cells, faces, resolution);
    // A result of 0, from a tied or empty vote or a group with no telling point, leaves the
    // location at 10, which the next line retains.
    if (at) g.location = at;
    count += TakeGroup(g, g.location == side || g.location == 10, kept, orientations);
  }
  // Both lists are emptied so that groups of this pass neither vote nor get placed in a later one.
  _UntouchedGroups.clear();
  _SidedGroups.clear();
  return count;
}

// The three lists must grow together: a cell's position in the first gives its side and pack in
// the other two. The cell list counts from 1 and the vectors from 0, hence the i - 1 in the
// lookups.
void KROHybBoolean::StoreCell(KROCell* cell, int side, int pack) {
  _SeparatedCells.Append(cell);
  _CellSides.push_back(side);
  _CellPackNumbers.push_back(pack);
}

void KROHybBoolean::DumpSeparateLists() {
  KROPLXOutput::std_out << " --- Dump Separate Lists Contents : " << "\n";
  for (int i = 1; i <= _SeparatedCells.Size(); ++i)
    KROPLXOutput::std_out << "      ---> Cell(" << _SeparatedCells[i]->GetPersistentTag() << ") / Side("
                          << _CellSides[i - 1] << ") / PackNumber(" << _CellPackNumbers[i - 1] << ")" << "\n";
}

// Answers 0 for a cell that was not stored, which is also the side stored for an undetermined cell
// that was kept.
int KROHybBoolean::FindCorrespondingSide(KROCell* cell) const {
  const int i = _SeparatedCells.Locate(cell);
  return i ? _CellSides[i - 1] : 0;
}

int KROHybBoolean::FindCorrespondingPackNumber(KROCell* cell) const {
  const int i = _SeparatedCells.Locate(cell);
  return i ? _CellPackNumbers[i - 1] : 0;
}

short KROHybBoolean::IsBooleanDisconnectErrorActive() const { return GetHybDebug()->GetBooleanDisconnectError(); }

int KROHybBoolean::CheckCuttingBodyValidity(KROBody*) { return 1; }

int KROHybBoolean::CheckCuttingVertexValidity(KROBody* body, KROVertex* vertex) {
  if (!vertex) return 1;
  const int b = vertex->GetNbBoundedCells(body);
  KROPLXOutput::std_out << " --- CheckCuttingVertexValidity  --- " << "\n"
                        << "     --->  aVertexToCheck = " << vertex->GetPersistentTag() << "\n"
                        << "     --->  nb_branches = " << b << "\n"
                        << "     --->  modulo = " << b % 2 << "\n";
  // A vertex fails when an odd number of branches above one meet there: 1 passes as a free end, 2
  // passes, 3 fails. A null vertex passes earlier.
  return b > 1 && b % 2 ? 0 : 1;
}

std::vector<KRODomain*> KROHybBoolean::ShellsOfBody(KROBody* body) { return kro_hyb::ShellsOf(body); }

std::vector<KRODomain*> KROHybBoolean::WiresOfBody(KROBody* body) { return kro_hyb::DomainsOf(body, 1); }

// The result tells the caller whether cutting was activated here; false means that the check did
// not ask for it and nothing was changed.
bool KROHybBoolean::ActivateAgainst(KROBody* body) {
  if (!KROTopCutting::AsksForCuttingActivation(_DuplicatedCuttingBody, body)) return false;
  KROTopCutting::ActivateCutting(_DuplicatedCuttingBody, body, 0);
  return true;
}

// Null bodies and bodies already removed are skipped, so this can be called whatever stage the
// operation reached.
void KROHybBoolean::CleanTemporary(std::initializer_list<KROBody*> bodies) {
  for (KROBody* b : bodies)
    if (b && GetFactory()->IsValidObject(b)) GetTopoOperator()->CleanTemporaryBoolean(b);
}

// Settles the journal for the cutting copy's cells of the given dimension against the target body,
// so the result must be filled in first. Cells not reportable there are reported deleted; the
// others get a creation only if no report mentions them yet, which avoids a second entry for the
// same cell.
void KROHybBoolean::ReportCutCells(int dimension) {
  if (!_DuplicatedCuttingBody || !GetReport()) return;
  KROListPtrKROCell cells;
  _DuplicatedCuttingBody->GetAllCells(cells, dimension);
  for (int i = 1; i <= cells.Size(); ++i) {
    KROCell* c = cells[i];
    if (!IsCellToReport(c, GetTargetBody()))
      ReportDeletionOnElem(c, nullptr);
    else if (!GetReport()->SearchReportsAbout(c))
      ReportCreationOnElem(nullptr, c, nullptr);
  }
}
