// Storage of a nuplet: supports, tool link, solution, tracks, end vertices,
// contacts and solution types, in the slots the derived nuplet reserves.
//
// Track cells are shared between nuplets (extra nuplets, the nuplets cut
// from one solution): a process-wide table counts the nuplets using each
// cell, and a track released by its last user is handed to the factory's
// conditional removal, which keeps a cell still bounding another. A vertex
// track is held as the start bound of a scratch edge of the creation body;
// the stored end vertices of a support are the bounds of another scratch
// edge (the holder), which exists while one of them is stored.
#include "KROTopRibNuplet.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "KROBody.h"
#include "KROEdge.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROGeometry.h"
#include "KROEdgeCurve.h"
#include "KROMacroPoint.h"
#include "KROCrvParam.h"
#include "KROFace.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPointOnSurface.h"
#include "KROSurface.h"
#include "KROVertex.h"
#include "KROTopologicalUtilities.h"
#include "KROPLXDebug.h"
#include "KROPLXOutput.h"
#include "KRORibErrors.h"
#include "KROTopRibGeoNuplet.h"
#include "KROTopRibMacroTool.h"
#include "KROTopRibNupletCand.h"
#include "KROTopRibSupport.h"
#include "KROTopRibTool.h"
#include "KROTypeCodes.h"
#include "KRORibVisualDebug.h"
#include "KROVertex.h"

namespace {

// Bounding side codes of an edge's start and end vertices.
constexpr int16_t kStartBound = 1;
// The codes double as bound signs: negating one gives the code of the opposite bound, which
// AddEndVertex relies on to look at the other end.
constexpr int16_t kEndBound = -1;

// Nuplet uses of track cells.
std::unordered_map<const KROCell*, int>& References() {
  // A function-local static is built on first use, so a nuplet made during static initialisation
  // finds the table ready. The keys are the cells held in the track slots, so a vertex track is
  // counted under its scratch edge and not under its vertex.
  static std::unordered_map<const KROCell*, int> table;
  return table;
}

// An unknown cell enters the table at 0 before the increment, so its first use counts as 1.
void AddReference(KROCell* cell) { ++References()[cell]; }

// Removes one use; answers whether the cell has no user left.
bool RemoveReference(KROCell* cell) {
  auto& table = References();
  auto it = table.find(cell);
  // A cell that was never counted is treated as having no user, so the caller goes on to release
  // it.
  if (it == table.end()) return true;
  // With two users the first call brings 2 to 1 and answers false; the second brings 1 to 0,
  // erases the entry and answers true.
  if (--it->second > 0) return false;
  table.erase(it);
  return true;
}

// The vertex bound of an edge on that side (1 start, -1 end).
KROVertex* BoundOf(KROEdge* edge, int16_t side) {
  // Holder slots are often empty, so a null edge simply has no bound and callers need no test of
  // their own.
  if (!edge) return nullptr;
  KROVertex *start = nullptr, *end = nullptr;
  edge->GetVertices(&start, &end);
  return side == kStartBound ? start : end;
}

// Writes a cell's tag or "NULL".
void WriteTag(KROPLXOutput& out, const KROCell* cell) {
  if (cell)
    out << cell->GetPersistentTag();
  else
    out << "NULL";
}

}  // namespace

// The slot array belongs to the derived nuplet and must hold SlotsFor(n) entries for as long as
// this object lives. Clearing the pointers first matters because the setters and the destructor
// read a null slot as nothing to release.
KROTopRibNuplet::KROTopRibNuplet(int32_t n, KROTopRibNupletSlot* slots) : _slots(slots), _n(n) {
  for (int i = 0; i < SlotsFor(n); ++i) _slots[i].pointer = nullptr;
  for (int i = 1; i <= n; ++i) {
    // The contact types use the integer side of their slots, so they get their starting value
    // explicitly instead of relying on the cleared pointer.
    TypeSlot(-1, i) = ContactNotComputed;
    TypeSlot(1, i) = ContactNotComputed;
  }
}

// Tracks are released first, while the tool is still set, because ReleaseTrack takes the factory
// from the tool when there is one. The solution, candidates, debug geometry, temporary lists and
// extra nuplets are all owned or counted here and go afterwards.
KROTopRibNuplet::~KROTopRibNuplet() {
  try {
    DestroyTracks(false);
    for (int i = 1; i <= _n; ++i) {
      delete SupportSlot(i);
      SupportSlot(i) = nullptr;
    }
    SetTool(nullptr);
    if (_geo) UnsetGeoNuplet();
    delete _candBefore;
    _candBefore = nullptr;
    delete _candAfter;
    _candAfter = nullptr;
    if (_debug.Size() > 0) {
      for (int i = 1; i <= _debug.Size(); ++i)
        if (KROGeometry* g = _debug[i])
          if (KROGeoFactory* f = g->GetFactory()) f->Remove(g, 0);
      _debug.RemoveAll();
    }
    // Both the lists and the nuplets in them are deleted, so the array must come from new[]. A
    // caller that wants to keep them has to call RemoveTemporaryData before this point.
    if (_temporary && _nbTemporary > 0) {
      for (int l = 0; l < _nbTemporary; ++l) {
        for (int i = 1; i <= _temporary[l].Size(); ++i) delete _temporary[l][i];
        _temporary[l].RemoveAll();
      }
      delete[] _temporary;
    }
    _temporary = nullptr;
    RemoveExtraNuplets();
  } catch (const KROErrorThrow& e) {
    // An exception leaving a destructor would end the program, so the error is cloned and reported
    // instead.
    KROReportMisuse(e.Get()->CloneSelf());
  }
}

// ------------------------------------------------------------ slots

void KROTopRibNuplet::CheckIndex(int32_t index) const {
  if (index < 1 || index > _n) KRO_RIB_RAISE(KRORibBadSupportNumber);
}

// Slots are laid out in blocks of n, and indices start at 1. For n = 3, supports take slots 0 to
// 2, tracks 3 to 5, vertex flags start at slot 6, holders take 9 to 11, links start at 12 and
// types at 18. The accessor returns a reference so callers can assign through it, and does not
// check the index.
KROTopRibSupport*& KROTopRibNuplet::SupportSlot(int32_t index) const {
  return reinterpret_cast<KROTopRibSupport*&>(_slots[index - 1].pointer);
}

KROCell*& KROTopRibNuplet::TrackSlot(int32_t index) const {
  return reinterpret_cast<KROCell*&>(_slots[_n + index - 1].pointer);
}

// The flags are single bytes packed at the start of the block that begins at slot 2n, hence the
// byte indexing. A value of 1 means the track slot holds a scratch edge standing for a vertex.
unsigned char& KROTopRibNuplet::VertexFlag(int32_t index) const {
  return reinterpret_cast<unsigned char*>(&_slots[2 * _n])[index - 1];
}

KROEdge*& KROTopRibNuplet::HolderSlot(int32_t index) const {
  return reinterpret_cast<KROEdge*&>(_slots[3 * _n + index - 1].pointer);
}

KROCell*& KROTopRibNuplet::LinkSlot(int side, int32_t index) const {
  return reinterpret_cast<KROCell*&>(_slots[4 * _n + EndOffset(side) + index - 1].pointer);
}

// This reads the integer side of a slot where the other accessors use the pointer side.
intptr_t& KROTopRibNuplet::TypeSlot(int side, int32_t index) const {
  return _slots[6 * _n + EndOffset(side) + index - 1].value;
}

// ------------------------------------------------------------ tool and supports

KROTopRibTool* KROTopRibNuplet::GetTool() const {
  // Everything that reaches the creation body or factory through here raises an internal error
  // when no tool is set, so creating a scratch or holder edge needs a tool first.
  if (!_tool) ThrowInternalError();
  return _tool;
}

KROBody* KROTopRibNuplet::GetCreationBody() const { return GetTool()->GetCreationBody(); }

KROGeoFactory* KROTopRibNuplet::GetFactory() const {
  KROGeoFactory* f = GetCreationBody()->GetFactory();
  if (!f) ThrowInternalError();
  return f;
}

KROBody* KROTopRibNuplet::GetSupportBody(int32_t index) const {
  const KROListPtrKROBody& bodies = GetTool()->GetSupportBodies();
  // One body may serve several supports: with two bodies, index 3 is clamped to 2 and gets the
  // last one. An empty list clamps to 0 and answers null.
  const int k = std::min(index, static_cast<int32_t>(bodies.Size()));
  return k >= 1 ? bodies[k] : nullptr;
}

KRODomain* KROTopRibNuplet::GetSupportDomain(int32_t index) const {
  const KROListPtrKRODomain& domains = GetTool()->GetSupportDomains();
  const int k = std::min(index, static_cast<int32_t>(domains.Size()));
  return k >= 1 ? domains[k] : nullptr;
}

// The link number belongs to the macro tool of the current tool, so it is given back there before
// the tool changes. Setting the same tool again does nothing, and the supports are then not mapped
// to the copies a second time.
void KROTopRibNuplet::SetTool(KROTopRibTool* tool) {
  if (tool == _tool) return;
  if (_tool && _link != 0) {
    _tool->GetMacroTool()->UnLinkNuplet(_link);
    _link = 0;
  }
  _tool = tool;
  if (!_tool) return;
  KROTopRibMacroTool* macro = _tool->GetMacroTool();
  _link = macro->LinkNuplet(this);
  // Supports given on cells of the support bodies the macro tool copied are
  // rolled on the copies.
  for (int32_t i = 1; i <= _n; ++i)
    if (KROTopRibSupport* s = SupportSlot(i)) s->TakeSupportImages(*macro);
}

// The link is dropped without telling the macro tool. After this, neither SetTool(nullptr) nor the
// destructor calls back into the tool.
void KROTopRibNuplet::ForgetTool() {
  _tool = nullptr;
  _link = 0;
}

KROTopRibSupport* KROTopRibNuplet::GetSupp(int32_t index) const {
  CheckIndex(index);
  KROTopRibSupport* s = SupportSlot(index);
  if (!s) ThrowInternalError();
  return s;
}

// The nuplet keeps its own copy of the support. Assigning into an existing copy keeps its address,
// so pointers obtained from GetSupp stay valid. Tracks and stored end vertices depend on the
// support and are cleared even when the same object is passed back.
void KROTopRibNuplet::SetSupport(int32_t index, const KROTopRibSupport* support) {
  CheckIndex(index);
  if (!support) ThrowInternalError();
  KROTopRibSupport*& slot = SupportSlot(index);
  // A solution computed for another support no longer applies. Passing the stored support itself
  // keeps the solution.
  if (_geo && slot && slot != support) UnsetGeoNuplet();
  if (slot) {
    if (slot != support) *slot = *support;
  } else {
    slot = new KROTopRibSupport(*support);
  }
  if (_tool) slot->TakeSupportImages(*_tool->GetMacroTool());
  AddEndVertex(-1, nullptr, index);
  AddEndVertex(1, nullptr, index);
  AddTrack(nullptr, index);
}

// Each support of the other nuplet must be set, since GetSupp raises on an empty slot. Supports
// are copied before the tool changes: if the tool differs, SetTool maps them to its copies, and if
// it is the same, SetSupport has already done so.
void KROTopRibNuplet::DuplicateContents(KROTopRibNuplet* other) {
  if (!other || other->_n != _n) ThrowInternalError();
  for (int i = 1; i <= _n; ++i) SetSupport(i, other->GetSupp(i));
  SetTool(other->_tool);
  _transition = other->_transition;
}

void KROTopRibNuplet::DuplicateOutputs(KROTopRibNuplet* other) {
  if (!other || other->_n != _n) ThrowInternalError();
  if (other->_geo && other->_geo != _geo) {
    // SetGeoNuplet overwrites the pointer without releasing it, so the old solution has to be let
    // go first. When the other nuplet has no solution, this one keeps its own.
    if (_geo) UnsetGeoNuplet();
    SetGeoNuplet(other->_geo);
  }
  for (int i = 1; i <= _n; ++i) {
    // The same track cell with one more use (a vertex track's scratch edge
    // too).
    if (TrackSlot(i) != other->TrackSlot(i)) {
      // The old cell loses its use before the slot is overwritten, otherwise its count could never
      // reach zero.
      ReleaseTrack(i);
      TrackSlot(i) = other->TrackSlot(i);
      VertexFlag(i) = other->VertexFlag(i);
      if (TrackSlot(i)) AddReference(TrackSlot(i));
    }
    for (int side : {-1, 1}) {
      // Only vertices stored in the other nuplet's holder are copied, which is what a value of 0
      // reports. A vertex merely read from the track bounds is passed as null, which clears any
      // stored one here and lets it be read from the shared track again.
      unsigned char bounding = 1;
      KROVertex* v = other->GetEndVertex(side, i, &bounding);
      AddEndVertex(side, bounding == 0 ? v : nullptr, i);
      LinkSlot(side, i) = other->LinkSlot(side, i);
      TypeSlot(side, i) = other->TypeSlot(side, i);
    }
  }
  _orientation = other->_orientation;
  _locked = other->_locked;
}

// ------------------------------------------------------------ solution

void KROTopRibNuplet::SetGeoNuplet(KROTopRibGeoNuplet* solution) {
  // Callers must release a previous solution themselves; this only stores the new one and counts a
  // user.
  _geo = solution;
  if (_geo) _geo->AddUser();
}

void KROTopRibNuplet::UnsetGeoNuplet() {
  if (!_geo) return;
  KROTopRibGeoNuplet* g = _geo;
  // The member is cleared before the user is removed, so it never points at a solution that has
  // just been deleted.
  _geo = nullptr;
  g->RemoveUser();
  if (g->GetNbOfUsers() <= 0) delete g;
}

// Rebases the track edges from the current solution's curves to the new one's, then swaps the
// solutions. The first pass computes and validates, the second modifies; a raise in the first pass
// therefore leaves each edge as it was.
void KROTopRibNuplet::SwitchToNewGeoNuplet(KROTopRibGeoNuplet* solution) {
  if (!solution) KRO_RIB_RAISE(KRORibBadGeometry);
  // What each changed edge becomes, worked out for every support before
  // any edge is touched.
  struct Rebase {
    KROEdge* edge;
    int16_t orientation;
    KROEdgeCurve* image;
    KROVertex* vertices[2];
    KROPointOnEdgeCurve* points[2];
  };
  std::vector<Rebase> changes;
  KROGeoFactory* f = GetFactory();
  // Without a current solution there are no old curves to match, so no edge changes and the new
  // solution is simply installed.
  for (int32_t i = 1; _geo && i <= _n; ++i) {
    KROCell* track = GetTrack(i);
    if (!track || track->GetDimension() != 1) continue;
    bool shared = false;
    // Several supports can hold the same edge. Only its first occurrence is rebased, because a
    // second pass would no longer find the old curve under it.
    for (int32_t j = 1; j < i && !shared; ++j) shared = GetTrack(j) == track;
    KROCurve* before = dynamic_cast<KROCurve*>(_geo->GetTrack(static_cast<int>(i) - 1));
    KROCurve* after = dynamic_cast<KROCurve*>(solution->GetTrack(static_cast<int>(i) - 1));
    if (shared || !before || !after || before == after) continue;
    Rebase r{static_cast<KROEdge*>(track), 1, nullptr, {nullptr, nullptr}, {nullptr, nullptr}};
    KROEdgeCurve* curve = r.edge->GetCurve(&r.orientation);
    int16_t sense = 1;
    // The edge may lie directly on the track curve or on an edge curve wrapping exactly that one
    // curve. In the second case the wrapper's orientation is carried over so the edge keeps its
    // direction; any other arrangement raises.
    if (curve != before) {
      if (!curve || curve->GetNbCurves() != 1 || curve->GetCurve(1) != before) KRO_RIB_RAISE(KRORibBadGeometry);
      sense = curve->GetCurveOrientation(1);
    }
    KROEdgeCurve* ready = dynamic_cast<KROEdgeCurve*>(after);
    // A new curve that is already an edge curve is used as it is only when the edge lay directly
    // on the old one; otherwise a wrapper is created with the same sense.
    r.image = curve == before && ready ? ready : f->CreateEdgeCurve(after, sense);
    KROPointOnEdgeCurve* old[2] = {nullptr, nullptr};
    r.edge->GetVertices(&r.vertices[0], &r.vertices[1]);
    r.edge->GetVerticesPointsOnEdgeCurve(&old[0], &old[1]);
    for (int k = 0; k < 2; ++k) {
      if (!r.vertices[k]) continue;
      // The bound's parameter on the old track curve, carried to the new
      // one as the same number.
      KROCrvParam t;
      if (!old[k] || !old[k]->GetParamOnCurve(before, t)) KRO_RIB_RAISE(KRORibBadGeometry);
      // A bound at parameter 2.5 on the old curve is placed at 2.5 on the new one, so the two
      // curves must share their parametrisation.
      r.points[k] = f->CreatePointOnEdgeCurve(after, KROCrvParam(t.GetParam(), after), r.image);
    }
    changes.push_back(r);
  }
  for (const Rebase& r : changes) {
    KROPointOnEdgeCurve* old[2] = {nullptr, nullptr};
    // The old points are read before the bounds come off, since the macro points must give them up
    // further down.
    r.edge->GetVerticesPointsOnEdgeCurve(&old[0], &old[1]);
    // A closed edge has one vertex at both ends, and it is removed only once.
    for (int k = 0; k < 2; ++k)
      if (r.vertices[k] && (k == 0 || r.vertices[1] != r.vertices[0])) r.edge->RemoveBoundingCell(r.vertices[k]);
    r.edge->SetCurve(r.image, r.orientation);
    for (int k = 0; k < 2; ++k) {
      if (!r.vertices[k]) continue;
      if (KROMacroPoint* macro = dynamic_cast<KROMacroPoint*>(r.vertices[k]->GetPoint())) {
        // A macro point gathers the vertex's points on several supports. Its point on the old
        // curve is exchanged for the new one while the others stay.
        if (old[k]) macro->RemovePoint(old[k]);
        macro->AddPoint(r.points[k]);
      }
      r.edge->AddBoundingCell(r.vertices[k], static_cast<int16_t>(k == 0 ? 1 : -1), nullptr, r.points[k]);
    }
  }
  KROTopRibGeoNuplet* kept = solution;
  // The extra user protects a solution that is already the current one. With a single user the
  // count runs 1, 2, 1, 2, 1; without it, UnsetGeoNuplet would reach zero and delete the object
  // about to be stored.
  kept->AddUser();
  UnsetGeoNuplet();
  SetGeoNuplet(kept);
  kept->RemoveUser();
}

// The value 2 stands for no orientation when there is no solution.
int16_t KROTopRibNuplet::GetCommonTrackOrientation() { return _geo ? _geo->GetCommonTrackOrientation() : 2; }

KROGeometry* KROTopRibNuplet::GetGeoTrack(int32_t index) const {
  CheckIndex(index);
  // The geometry of an existing cell takes precedence; the solution's track, numbered from 0, is
  // used only until a cell is set.
  if (KROCell* c = GetTrack(index)) return c->GetGeometry();
  return _geo ? _geo->GetTrack(index - 1) : nullptr;
}

// Applies to tracks that are points in the solution. It makes the solution refer to the geometry
// the track cell really carries, and does nothing when they already agree or there is no cell.
void KROTopRibNuplet::UpdateGeoNupletOnEndVertex(int32_t index) {
  CheckIndex(index);
  if (!_geo || _geo->GetTrackDimension(index - 1) != 0) return;
  KROCell* track = GetTrack(index);
  KROGeometry* g = track ? track->GetGeometry() : nullptr;
  if (g && g != _geo->GetTrack(index - 1)) _geo->SetTrack(index - 1, g);
}

KROPoint* KROTopRibNuplet::GetPointOnSupport(KROVertex* vertex, KROCell* support) {
  KROPoint* point = vertex ? vertex->GetPoint() : nullptr;
  if (!point || !support) return nullptr;
  KROMacroPoint* macro = dynamic_cast<KROMacroPoint*>(point);
  // A plain point is treated as a list of one, so the loop below serves both kinds.
  const int count = macro ? macro->GetNbPoints() : 1;
  if (support->GetDimension() == 2) {
    KROSurface* surface = static_cast<KROFace*>(support)->GetSurface();
    for (int i = 1; i <= count; ++i) {
      auto* on = dynamic_cast<KROPointOnSurface*>(macro ? macro->GetPoint(i) : point);
      // The surface must be the same object as the face's; a point on another surface of equal
      // shape does not match.
      if (on && on->GetSurface() == surface) return on;
    }
    return nullptr;
  }
  if (support->GetDimension() == 1) {
    KROEdgeCurve* curve = static_cast<KROEdge*>(support)->GetCurve();
    if (!curve) return nullptr;
    if (macro) return macro->GetPointOnEdgeCurve(curve);
    KROCrvParam t;
    auto* on = dynamic_cast<KROPointOnEdgeCurve*>(point);
    // A plain point counts only if it has a parameter on the support's own edge curve.
    return on && on->GetParamOnCurve(curve, t) ? on : nullptr;
  }
  return nullptr;
}

// When this answers true, SwapTrack writes the new track to every support and not just to the
// given one.
bool KROTopRibNuplet::IsSingleTrack() { return false; }

// ------------------------------------------------------------ tracks

KROCell* KROTopRibNuplet::GetTrack(int32_t index, int* orientation) const {
  CheckIndex(index);
  // The orientation belongs to the whole nuplet and is written even when the support has no track.
  if (orientation) *orientation = _orientation;
  KROCell* c = TrackSlot(index);
  // Callers see the vertex and never the scratch edge that carries it. Code that counts or
  // releases uses must read the raw slot instead.
  if (c && VertexFlag(index)) return BoundOf(static_cast<KROEdge*>(c), kStartBound);
  return c;
}

// Supports are compared by address, so only a pointer obtained from this nuplet matches and an
// equal copy does not. Without a match the orientation is left unwritten.
KROCell* KROTopRibNuplet::GetTrack(const KROTopRibSupport* support, int* orientation) const {
  for (int i = 1; i <= _n; ++i)
    if (SupportSlot(i) == support) return GetTrack(i, orientation);
  return nullptr;
}

bool KROTopRibNuplet::IsVertexTrack(int32_t index) const {
  CheckIndex(index);
  return VertexFlag(index) != 0;
}

int KROTopRibNuplet::GetNbReferences(const KROCell* cell) {
  // The lookup does not create an entry. Asking with the vertex of a vertex track gives 0, as its
  // scratch edge is what is counted.
  auto it = References().find(cell);
  return it == References().end() ? 0 : it->second;
}

void KROTopRibNuplet::ReleaseTrack(int32_t index) {
  KROCell* c = TrackSlot(index);
  // Slot and flag are cleared before anything can return early, so the nuplet forgets the track
  // even when other nuplets still use the cell.
  TrackSlot(index) = nullptr;
  const bool scratch = VertexFlag(index) != 0;
  VertexFlag(index) = 0;
  if (!c || !RemoveReference(c)) return;
  // A track the kernel already removed (replaced by its pieces) is only
  // forgotten.
  KROGeoFactory* f = _tool ? GetFactory() : c->GetFactory();
  if (!f || !f->IsValidObject(c)) return;
  if (scratch) {
    // The scratch edge lets go of its vertex and goes.
    KROEdge* e = static_cast<KROEdge*>(c);
    // The vertex is detached before its conditional removal, since it would otherwise be kept as a
    // bound of the scratch edge. It still survives if it bounds some other cell.
    if (KROVertex* v = BoundOf(e, kStartBound)) {
      e->RemoveBoundingCell(v);
      f->Remove(v, 1);
    }
  }
  f->Remove(c, 1);
}

void KROTopRibNuplet::AddTrack(KROCell* cell, int32_t index) {
  if (!cell) {
    ReleaseTrack(index);
    return;
  }
  // Setting the present track again must not touch the count. For a vertex track the comparison is
  // with the vertex, so no second scratch edge is made.
  if (cell == GetTrack(index)) return;
  ReleaseTrack(index);
  if (cell->GetDimension() == 1) {
    TrackSlot(index) = cell;
    VertexFlag(index) = 0;
  } else {
    // A cell that is not an edge is wrapped, so that each track slot holds an edge and the bound
    // accessors work on both kinds.
    KROEdge* scratch = GetCreationBody()->CreateEdge();
    scratch->AddBoundingCell(cell, kStartBound);
    TrackSlot(index) = scratch;
    VertexFlag(index) = 1;
  }
  AddReference(TrackSlot(index));
}

// When an expected track is given and differs from the present one, nothing changes and the answer
// is null. Otherwise the answer is the former track, which the release may already have handed to
// the factory for removal.
KROCell* KROTopRibNuplet::SwapTrack(int32_t index, KROCell* cell, KROCell* expected) {
  CheckIndex(index);
  KROCell* old = GetTrack(index);
  if (expected && expected != old) return nullptr;
  const int first = IsSingleTrack() && _n > 1 ? 1 : index;
  const int last = IsSingleTrack() && _n > 1 ? _n : index;
  for (int i = first; i <= last; ++i) AddTrack(cell, i);
  // Contacts and candidates were computed for the old track, so both ends of this support return
  // to the not computed state.
  SetContactType(-1, ContactNotComputed, index);
  SetContactType(1, ContactNotComputed, index);
  ClearSupCand(-1, index);
  ClearSupCand(1, index);
  return old;
}

void KROTopRibNuplet::DestroyTracks(bool keepEndVertices) {
  for (int i = 1; i <= _n; ++i) {
    if (!keepEndVertices) {
      AddEndVertex(-1, nullptr, i);
      AddEndVertex(1, nullptr, i);
    }
    ReleaseTrack(i);
  }
}

// Vertex tracks and missing tracks count as degenerate. One edge whose gap between its end
// vertices reaches the tolerance is enough to answer false, and the loop stops there.
bool KROTopRibNuplet::IsDegenerate(double tolerance) {
  bool degenerate = true;
  for (int i = 1; i <= _n && degenerate; ++i) {
    KROCell* track = TrackSlot(i);
    if (!track || VertexFlag(i)) continue;
    double gap = 0.0, gapMax = 0.0;
    // ComputeGap answers zero on success; on any other answer the gap is not used and the result
    // stays true.
    if (!ComputeGap(GetEndVertex(-1, i), track, track, GetEndVertex(1, i), track, track, gap, gapMax))
      degenerate = gap < tolerance;
  }
  return degenerate;
}

void KROTopRibNuplet::GetVertexLocationInEdge(KROVertex* vertex, KROEdge* edge, KROListPtrKROCell& pieces,
                                              KRORawCollint& codes) {
  // A point on the edge's curve, in the vertex's macro point or as the
  // vertex's own point.
  const bool on = vertex && edge && (vertex->GetGeometryOnEdge(edge) || GetPointOnSupport(vertex, edge));
  // Code 1 means on the edge and 2 means not. One entry goes into each list on every call, even
  // for a null vertex, so each call extends both lists by the same amount.
  codes.Append(on ? 1 : 2);
  pieces.Append(vertex);
}

// ------------------------------------------------------------ end vertices

KROVertex* KROTopRibNuplet::GetEndVertex(int side, int32_t index, unsigned char* bounding) const {
  CheckIndex(index);
  // A stored vertex hides the track's own bound. The bounding output tells them apart: 0 for a
  // stored vertex, 1 when the answer comes from the track or there is none.
  if (KROVertex* v = BoundOf(HolderSlot(index), side == -1 ? kStartBound : kEndBound)) {
    if (bounding) *bounding = 0;
    return v;
  }
  if (bounding) *bounding = 1;
  KROCell* track = TrackSlot(index);
  if (!track) return nullptr;
  // A vertex track starts and ends at the same vertex, so the side does not matter.
  if (VertexFlag(index)) return BoundOf(static_cast<KROEdge*>(track), kStartBound);
  // The sides follow the nuplet and not the edge. With orientation 1, side 1 reads the end bound;
  // with orientation -1, side 1 gives -1 and reads the start bound, while side -1 gives 1 and
  // reads the end bound.
  return BoundOf(static_cast<KROEdge*>(track), side * _orientation == 1 ? kEndBound : kStartBound);
}

void KROTopRibNuplet::AddEndVertex(int side, KROVertex* vertex, int32_t index) {
  KROEdge*& holder = HolderSlot(index);
  const int16_t code = side == -1 ? kStartBound : kEndBound;
  KROVertex* current = BoundOf(holder, code);
  if (current == vertex) return;
  if (current) holder->RemoveBoundingCell(current);
  if (vertex) {
    if (!holder) holder = GetCreationBody()->CreateEdge();
    holder->AddBoundingCell(vertex, code);
    // This must follow the AddBoundingCell call: the vertex then bounds the holder, and the
    // conditional removal keeps it.
    if (KROGeoFactory* f = vertex->GetFactory()) f->Remove(vertex, 1);
    return;
  }
  // The holder goes once its last vertex has been taken off. While the opposite side is still
  // stored it has to stay.
  if (holder && !BoundOf(holder, static_cast<int16_t>(-code))) {
    KROEdge* h = holder;
    holder = nullptr;
    if (KROGeoFactory* f = h->GetFactory()) f->Remove(h, 1);
  }
}

void KROTopRibNuplet::SwapEndVertex(KROVertex* vertex, int32_t index, int side) {
  // The comparison includes a vertex read from the track, so handing back the track's own bound
  // neither stores it nor resets the contact.
  if (vertex == GetEndVertex(side, index)) return;
  AddEndVertex(side, vertex, index);
  SetContactType(side, ContactNotComputed, index);
  ClearSupCand(side, index);
}

void KROTopRibNuplet::UpdateEndVertex(KROVertex* oldVertex, KROVertex* newVertex) {
  for (int i = 1; i <= _n; ++i)
    for (int side : {-1, 1}) {
      if (GetEndVertex(side, i) == oldVertex) SwapEndVertex(newVertex, i, side);
      // Where the end vertex was just swapped, the contact reset has already cleared the link.
      // This catches sides whose link cell is the old vertex while their end vertex is another
      // one.
      if (LinkSlot(side, i) == oldVertex) LinkSlot(side, i) = newVertex;
    }
}

// ------------------------------------------------------------ contacts

KROCell* KROTopRibNuplet::ReadLinkCell(int side, int32_t index) const {
  CheckIndex(index);
  return LinkSlot(side, index);
}

void KROTopRibNuplet::SetLinkCell(int side, KROCell* cell, int32_t index) {
  CheckIndex(index);
  // The link is a plain pointer with no use counted, so it does not keep the cell alive.
  LinkSlot(side, index) = cell;
}

int32_t KROTopRibNuplet::ReadContactType(int side, int32_t index) const {
  CheckIndex(index);
  return static_cast<int32_t>(TypeSlot(side, index));
}

void KROTopRibNuplet::SetContactType(int side, int32_t type, int32_t index) {
  CheckIndex(index);
  TypeSlot(side, index) = type;
  // A link cell has meaning only with a computed contact. Resetting the type therefore drops it,
  // and a caller setting both must not reset the type last.
  if (type == ContactNotComputed) LinkSlot(side, index) = nullptr;
}

void KROTopRibNuplet::ClearContact(int side, int32_t index) {
  SetContactType(side, ContactNotComputed, index);
  ClearSupCand(side, index);
}

// ------------------------------------------------------------ candidates

KROTopRibNupletCand* KROTopRibNuplet::GetNupletCand(int side) {
  KROTopRibNupletCand*& c = side == -1 ? _candBefore : _candAfter;
  // The candidate is created on first request, which needs a tool, and is deleted by this nuplet's
  // destructor.
  if (!c) c = GetTool()->CreateNupletCand(side, this);
  return c;
}

KROTopRibSupCand* KROTopRibNuplet::GetSupCand(int side, int32_t index) {
  CheckIndex(index);
  return GetNupletCand(side)->ReadSupCandidate(index - 1);
}

// Unlike GetSupCand, this never creates the candidates, so it can be used to test for them without
// a tool.
KROTopRibSupCand* KROTopRibNuplet::HasSupCand(int side, int32_t index) const {
  CheckIndex(index);
  KROTopRibNupletCand* c = side == -1 ? _candBefore : _candAfter;
  return c ? c->ReadSupCandidate(index - 1) : nullptr;
}

void KROTopRibNuplet::ClearSupCand(int side, int32_t index) {
  if (KROTopRibNupletCand* c = side == -1 ? _candBefore : _candAfter) c->ClearSupCand(index);
}

// Supports, tool, solution, orientation and lock are kept; only tracks, contacts, candidates, end
// vertices and debug geometry go.
void KROTopRibNuplet::ClearOutputs() {
  for (int i = 1; i <= _n; ++i) {
    AddTrack(nullptr, i);
    for (int side : {-1, 1}) {
      ClearContact(side, i);
      AddEndVertex(side, nullptr, i);
    }
  }
  if (_debug.Size() > 0) {
    for (int i = 1; i <= _debug.Size(); ++i)
      if (KROGeometry* g = _debug[i])
        if (KROGeoFactory* f = g->GetFactory()) f->Remove(g, 0);
    _debug.RemoveAll();
  }
}

// ------------------------------------------------------------ solution types

int KROTopRibNuplet::GetSolType(int count, const int* indices) const {
  // A count of 0 means all supports. Without an index list the first m supports are taken.
  const int m = count == 0 ? _n : count;
  int all = 0;
  for (int k = 1; k <= m; ++k) all |= GetSolTypeOnSupport(indices ? indices[k - 1] : k);
  // Other flags add up over the supports, but only one of the three position flags survives:
  // outside wins over unknown, and unknown over inside. One support inside and another unknown and
  // along give unknown and along.
  int type = all & ~(KRORibSolInside | KRORibSolOutside | KRORibSolUnknown);
  if (all & KRORibSolOutside)
    type |= KRORibSolOutside;
  else if (all & KRORibSolUnknown)
    type |= KRORibSolUnknown;
  else
    type |= all & KRORibSolInside;
  return type;
}

int KROTopRibNuplet::GetSolTypeOnSupport(int32_t index) const { return GetSupp(index)->GetSolType(); }

void KROTopRibNuplet::SetSolType(const KROTopRibNuplet& other) {
  for (int i = 1; i <= _n; ++i) {
    const int own = GetSolTypeOnSupport(i);
    // A support already marked both inside and outside cannot take a position from the other
    // nuplet. Supports earlier in the loop have been updated by the time this raises.
    if ((own & KRORibSolInside) && (own & KRORibSolOutside)) KRO_RIB_RAISE(KRORibBadTypeSol);
    // Inside and outside come from the other nuplet and unknown stays from this one; the remaining
    // flags, such as along, are dropped.
    GetSupp(i)->SetSolType((other.GetSolTypeOnSupport(i) & (KRORibSolInside | KRORibSolOutside)) | (own & KRORibSolUnknown));
  }
}

void KROTopRibNuplet::SetSolType(int type) {
  for (int i = 1; i <= _n; ++i) GetSupp(i)->SetSolType(type);
}

void KROTopRibNuplet::SetSolType(int type, int position) {
  // The position counts from 0 here, while the index of GetSupp counts from 1.
  if (position < 0 || position >= _n) KRO_RIB_RAISE(KRORibBadSupportNumber);
  GetSupp(position + 1)->SetSolType(type);
}

// Only supports marked along are changed. The flag is added arithmetically, so the given type must
// not contain it already, or the sum would carry into another bit.
void KROTopRibNuplet::UpdateConfusionSolTypes(int type) {
  for (int i = 1; i <= _n; ++i)
    if (GetSolTypeOnSupport(i) & KRORibSolAlong) GetSupp(i)->SetSolType(type + KRORibSolAlong);
}

bool KROTopRibNuplet::IsSolOkOnSupport(int32_t, int expected, int actual) {
  // One common flag is enough, and an unknown on either side is accepted. Expecting inside against
  // an actual unknown passes; expecting inside against outside alone fails.
  return (expected & actual) != 0 || actual == KRORibSolUnknown + KRORibSolAlong || actual == KRORibSolUnknown || expected == KRORibSolUnknown;
}

bool KROTopRibNuplet::IsSolOk(KROTopRibNuplet* expected, bool compareSupports) {
  if (!expected || expected->_n != _n) return false;
  for (int i = 1; i <= _n; ++i) {
    KROTopRibSupport* mine = GetSupp(i);
    KROTopRibSupport* theirs = expected->GetSupp(i);
    // Cell and orientation are compared only on request; without it, nuplets on different supports
    // can match by type alone.
    if (compareSupports &&
        (mine->GetSuppCell() != theirs->GetSuppCell() || mine->GetOrientation() != theirs->GetOrientation()))
      return false;
    if (!IsSolOkOnSupport(i, theirs->GetSolType(), mine->GetSolType())) return false;
  }
  return true;
}

bool KROTopRibNuplet::IsSolLocked(int32_t) { return IsSolLocked(); }

bool KROTopRibNuplet::IsSolLocked() { return _locked != 0; }

// DuplicateOutputs copies the other nuplet's lock over this one, so a lock set here may be lifted
// by it.
void KROTopRibNuplet::LockSol() { _locked = 1; }

// ------------------------------------------------------------ solving hooks

int KROTopRibNuplet::ComputeConventionalOrientation() {
  if (_n == 0 || !_geo) return 2;
  for (int i = 0; i < _n; ++i) {
    // The first support with a side of -1 or 1 decides, and the orientation is its opposite. Sides
    // 0 and 1 give -1; if no side is known the answer is 2.
    const int side = _geo->GetSide(i);
    if (side == -1) return 1;
    if (side == 1) return -1;
  }
  return 2;
}

bool KROTopRibNuplet::ComputeInitAndExitData(int) { return true; }

bool KROTopRibNuplet::IsStillRolling(int, int32_t) { return false; }

double KROTopRibNuplet::GetErrorOnTracks(int32_t, double) { return 0.0; }

double KROTopRibNuplet::GetErrorOnTracks(int) { return 0.0; }

int KROTopRibNuplet::GetStandardDisplay() { return -1; }

// ------------------------------------------------------------ extra nuplets

void KROTopRibNuplet::SetExtraNuplet(int side, KROTopRibNuplet* nuplet) {
  // The new nuplet goes at the far end of the chain on that side. The chain owns it from then on,
  // and deleting this nuplet deletes it too.
  KROTopRibNuplet* at = this;
  while (KROTopRibNuplet* next = at->NextExtraNuplet(side)) at = next;
  (side == -1 ? at->_prevExtra : at->_nextExtra) = nuplet;
  if (nuplet) nuplet->DisplayAsExtra();
}

void KROTopRibNuplet::AddDebugGeometry(KROGeometry* geometry) {
  // The geometry is handed over: ClearOutputs and the destructor remove it from its factory.
  if (geometry) _debug.Append(geometry);
}

void KROTopRibNuplet::DisplayAsExtra() {
  if (_debug.Size() == 0) return;
  const bool viewed = GetTopRibDebug(KROTRibExtra) != nullptr;
  KROListPtrKROGeometry kept;
  for (int32_t i = 1; i <= _debug.Size(); ++i) {
    KROGeometry* g = _debug[i];
    if (!g) continue;
    // Points are removed in either case, and other geometry stays only while the extra nuplets are
    // being viewed.
    if (!viewed || g->IsATypeOf(KROTypePointFamily)) {
      if (KROGeoFactory* f = g->GetFactory()) f->Remove(g, 0);
      continue;
    }
    KROPLXDebug::PutColor(g, 15, 15, 15);
    kept.Append(g);
  }
  _debug.RemoveAll();
  for (int32_t i = 1; i <= kept.Size(); ++i) _debug.Append(kept[i]);
}

KROTopRibNuplet* KROTopRibNuplet::ExtractExtraNuplet(int side) {
  KROTopRibNuplet*& head = side == -1 ? _prevExtra : _nextExtra;
  KROTopRibNuplet* n = head;
  // Clearing the head passes the whole chain on that side to the caller, who must delete it.
  // Further extras remain attached to the returned nuplet.
  head = nullptr;
  return n;
}

void KROTopRibNuplet::RemoveExtraNuplets() {
  KROTopRibNuplet* p = _prevExtra;
  KROTopRibNuplet* n = _nextExtra;
  // The heads are cleared before deletion. Each deleted nuplet removes its own extras in its
  // destructor, so the chains are freed to their ends.
  _prevExtra = _nextExtra = nullptr;
  delete p;
  delete n;
}

void KROTopRibNuplet::AddTemporaryData(int32_t count, KROListPtrKROTopRibNuplet* lists) {
  // The array is deleted with this nuplet unless RemoveTemporaryData is called first.
  _nbTemporary = count;
  _temporary = lists;
}

void KROTopRibNuplet::RemoveTemporaryData() {
  // Nothing is freed here; the lists and their nuplets return to the caller's care.
  _nbTemporary = 0;
  _temporary = nullptr;
}

// ------------------------------------------------------------ debug

void KROTopRibNuplet::Dump(KROPLXOutput& out) {
  out << " Orientation=" << _orientation << " Dimension=" << _n << "\n";
  for (int i = 1; i <= _n; ++i) {
    out << " Track " << i << " = " << (VertexFlag(i) ? "Vertex " : "Edge ");
    WriteTag(out, GetTrack(i));
    for (int side : {-1, 1}) {
      unsigned char bounding = 0;
      KROVertex* v = GetEndVertex(side, i, &bounding);
      // Cutting marks a vertex stored in the holder and Bounding one read from the track. A
      // missing vertex is written as 0.
      out << (side == -1 ? " from" : " to") << " Vertex " << (v ? v->GetPersistentTag() : 0)
          << (bounding ? " Bounding" : " Cutting");
    }
    out << "\n";
    if (KROTopRibSupport* s = SupportSlot(i)) s->Dump(out);
  }
  if (_geo) _geo->Dump(out);
}

void KROTopRibNuplet::Check() {
  if (!_geo) {
    CheckKO("_GeoNuplet is NULL");
    return;
  }
  _geo->Check();
  for (int i = 1; i <= _n; ++i) {
    KROCell* track = GetTrack(i);
    // Only a curve in the solution paired with a track cell that is not an edge is reported. A
    // missing track passes, since the solution exists before its cells are built.
    if (_geo->GetTrackDimension(i - 1) == 1 && track && track->GetDimension() != 1)
      CheckKO("Nuplet Track Dimension # GeoNuplet Track Dimension");
    if (KROTopRibSupport* s = SupportSlot(i))
      s->Check();
    else
      CheckKO("Support is NULL");
  }
}
