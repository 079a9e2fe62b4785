/*
 * Holds one support of a ribbon solution (a cell, its orientation and solution type, optional
 * bumpers and limits), the list of candidate supports, and the data recorded where supports
 * connect. A support on a face can be switched to a complementary face and back, and the switch
 * turns cell, orientation and solution type together. Geometry queries start from the extended
 * limits when these are stored, otherwise from the cell's own. The candidate list owns its
 * supports and performs a pending switch only when a candidate is fetched through a nuplet. The
 * connexion owns its parameters through raw pointers, so copying, storing and freeing go through
 * shared helpers.
 */
#include "KROTopRibSupport.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "KROComplFace.h"
#include "KROCrvLimits.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROExtandLimits.h"
#include "KROGeoFactory.h"
#include "KROExtrapolation.h"
#include "KROFace.h"
#include "KROLoop.h"
#include "KRORibGeomUtilities.h"
#include "KROTopRibMacroTool.h"
#include "KROTopRibTool.h"
#include "KROTopTools.h"
#include "KROTopologicalUtilities.h"
#include "KROSupContact.h"
#include "KROTopRibNuplet.h"
#include "KROSurfaceValidBox.h"
#include "KROSurface.h"
#include "KROVertex.h"
#include "KROCrvParam.h"
#include "KROPLXOutput.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"

KRO_DEFINE_CLASS_POOL(KROTopRibSupport, 50)
KRO_DEFINE_CLASS_POOL(KROTopRibSupCand, 50)

#include "KRORibErrors.h"
#include "KRORibbonTolerances.h"

namespace {

}  // namespace

// ---------------------------------------------------------------- support

KROTopRibSupport::KROTopRibSupport(KROCell* cell, int orientation, int kind, int solType)
    : _cell(cell), _orientation(orientation), _kind(kind), _solType(solType) {}

// A support on an edge between two bumpers starts with orientation 0, kind 1 and solution type 1.
// A null bumper is skipped by AddBumper, so the second one given then takes index 1.
KROTopRibSupport::KROTopRibSupport(KROCell* edge, KROCell* bumper1, int side1, KROCell* bumper2, int side2)
    : _cell(edge), _orientation(0), _kind(1), _solType(1) {
  AddBumper(bumper1, side1);
  AddBumper(bumper2, side2);
}

// The extended limits are deliberately left behind here: the new support has the other's cell,
// switch state and bumpers, but its geometry queries start from the cell's own limits again.
KROTopRibSupport::KROTopRibSupport(const KROTopRibSupport& other, int solType) : KROTopRibObject(other) {
  CopyFrom(other, false);
  _solType = solType;
}

KROTopRibSupport::KROTopRibSupport(const KROTopRibSupport& other) : KROTopRibObject(other) { CopyFrom(other, true); }

KROTopRibSupport& KROTopRibSupport::operator=(const KROTopRibSupport& other) {
  if (this == &other) return *this;
  // The old limits must go before CopyFrom, which overwrites both the pointer and the flag that
  // tells their real type.
  FreeLimits();
  CopyFrom(other, true);
  return *this;
}

KROTopRibSupport::~KROTopRibSupport() { FreeLimits(); }

// The limits are held through an untyped pointer, so _limitsOnSurface must still describe the
// object when it is deleted. Resetting the pointer makes a second call harmless, since deleting
// null does nothing.
void KROTopRibSupport::FreeLimits() {
  if (_limitsOnSurface)
    delete static_cast<KROSurLimits*>(_limits);
  else
    delete static_cast<KROCrvLimits*>(_limits);
  _limits = nullptr;
}

// Overwrites _limits without freeing it, so the caller must have released the old ones or be
// constructing the object. The complementary face is shared between the copies, while the limits
// are duplicated, because each support deletes its own.
void KROTopRibSupport::CopyFrom(const KROTopRibSupport& o, bool limits) {
  _cell = o._cell;
  _complFace = o._complFace;
  _orientation = o._orientation;
  _kind = o._kind;
  _solType = o._solType;
  _splitWithFace = o._splitWithFace;
  _bumpers = o._bumpers;
  _bumperSides = o._bumperSides;
  _coveredBumper = o._coveredBumper;
  _limits = nullptr;
  _limitsOnSurface = o._limitsOnSurface;
  if (limits && o._limits) {
    if (o._limitsOnSurface)
      _limits = new KROSurLimits(*static_cast<const KROSurLimits*>(o._limits));
    else
      _limits = new KROCrvLimits(*static_cast<const KROCrvLimits*>(o._limits));
  }
}

// Reuses the object for another cell: any switch is forgotten without turning the orientation
// back, and the extended limits are dropped since they belonged to the former cell. Bumpers are
// kept.
void KROTopRibSupport::Set(KROCell* cell, int orientation, int kind, int solType) {
  _cell = cell;
  _orientation = orientation;
  _kind = kind;
  _solType = solType;
  _complFace = nullptr;
  FreeLimits();
  _splitWithFace = 1;
}

// A switched support keeps its cell, because that cell comes from the complementary face object
// and not from the original supports. The bumpers are replaced in either state.
void KROTopRibSupport::TakeSupportImages(const KROTopRibMacroTool& macro) {
  if (!macro.HasSupportCopies()) return;
  if (!_complFace) _cell = macro.GetSupportImage(_cell);
  for (int32_t i = 1; i <= _bumpers.Size(); ++i) _bumpers[i] = macro.GetSupportImage(_bumpers[i]);
}

// The caller owns the result, which comes without the extended limits; the copy constructor is the
// one that keeps them.
KROTopRibSupport* KROTopRibSupport::Clone() const { return new KROTopRibSupport(*this, _solType); }

// Refused while switched, since the cell would no longer match the complementary face that
// _complFace records. The switching methods therefore call this before they set _complFace.
void KROTopRibSupport::SetSuppCell(KROCell* cell) {
  if (_complFace) KRO_RIB_RAISE(0x20002);
  _cell = cell;
}

// Returns null both when no limits are stored and when the stored ones are for a curve, so callers
// can fall back on the geometry's own limits with one test.
const KROSurLimits* KROTopRibSupport::GetExtendedSurLimits() const {
  return _limitsOnSurface ? static_cast<const KROSurLimits*>(_limits) : nullptr;
}

const KROCrvLimits* KROTopRibSupport::GetExtendedCrvLimits() const {
  return _limitsOnSurface ? nullptr : static_cast<const KROCrvLimits*>(_limits);
}

// Takes a private copy of the limits. The flag is changed only after FreeLimits, which still needs
// its old value to delete the former object with the right type.
void KROTopRibSupport::SetExtendedLimits(const KROSurLimits& limits) {
  FreeLimits();
  _limits = new KROSurLimits(limits);
  _limitsOnSurface = true;
}

void KROTopRibSupport::SetExtendedLimits(const KROCrvLimits& limits) {
  FreeLimits();
  _limits = new KROCrvLimits(limits);
  _limitsOnSurface = false;
}

namespace {

int SignOf(int x) { return x >= 1 ? 1 : (x < 0 ? -1 : 0); }

}  // namespace

// Valid only for a support on a face. The orientation returned is that of the support relative to
// the surface, not to the face, and limits receives the range worked out from the base limits, the
// valid box and the ratio.
void KROTopRibSupport::GetGeometry(KROFace*& face, KROSurface*& surface, int& orientation, double ratio,
                                   KROSurLimits& limits, int extrapolate) const {
  if (!_cell || _cell->GetDimension() != 2) KRO_RIB_RAISE(0x20006);
  face = static_cast<KROFace*>(_cell);
  int16_t o = 1;
  surface = face->GetSurface(&o);
  // The two orientations multiply: a support turned 1 on a face whose surface is turned -1 gives
  // -1, and an unoriented support (0) stays 0.
  orientation = SignOf(o * _orientation);
  KROSurLimits base;
  if (const KROSurLimits* extended = GetExtendedSurLimits())
    base = *extended;
  else
    surface->GetLimits(base);
  if (!surface->GetFactory()) KRO_RIB_RAISE_INTERNAL();
  KROSurLimits box;
  // The box is taken around the middle of the base limits, so it depends on whether extended
  // limits are in use.
  GetSurfaceValidMaxBox(surface, base.GetParamAtRatio(0.5, 0.5), box);
  KROExtandSurLimits(base, box, ratio, limits, surface, 0, extrapolate);
}

// The edge counterpart of the query above: without extended limits the base range is the part of
// the curve between the edge's vertices, and the curve's own limits bound the extension.
void KROTopRibSupport::GetGeometry(KROEdge*& edge, KROEdgeCurve*& curve, int& orientation, double ratio,
                                   KROCrvLimits& limits) const {
  if (!_cell || _cell->GetDimension() != 1) KRO_RIB_RAISE(0x20006);
  edge = static_cast<KROEdge*>(_cell);
  int16_t o = 1;
  curve = edge->GetCurve(&o);
  orientation = SignOf(o * _orientation);
  KROCrvLimits base;
  if (const KROCrvLimits* extended = GetExtendedCrvLimits()) {
    base = *extended;
  } else {
    KROCrvParam a, b;
    edge->GetVerticesParamsOnEdgeCurve(&a, &b);
    // The vertices may come in decreasing parameter order; 7 and 3 must give the range 3 to 7.
    base = a <= b ? KROCrvLimits(a, b) : KROCrvLimits(b, a);
  }
  KROCrvLimits own;
  curve->GetLimits(own);
  KROExtandCrvLimits(base, own, ratio, limits);
}

// Builds a copy of a support whose extended limits also reach the contact. The caller owns the
// result. A face support needs a surface parameter from the contact and an edge support needs an
// end vertex with a parameter on that edge; otherwise the copy is deleted before the error is
// raised.
KROTopRibSupport* KROTopRibSupport::Create(const KROTopRibSupport& support, const KROSupContact& contact) {
  KROTopRibSupport* clone = support.Clone();
  if (support.GetDimension() == 2) {
    KROFace* face = nullptr;
    KROSurface* s = nullptr;
    int o = 0;
    KROSurLimits l;
    support.GetGeometry(face, s, o, 0.0, l);
    KROSurParam p;
    if (!contact.GetSurParam(face, p)) {
      delete clone;
      KRO_RIB_RAISE(0x20006);
    }
    KROSurLimits b;
    s->GetMaxLimits(b);
    double bu0, bu1, bv0, bv1;
    b.GetExtremities(bu0, bu1, bv0, bv1);
    bool moved = false, extrapolate = false;
    // Each probe keeps one coordinate of the contact and moves the other to a side of the maximal
    // box: low U, high U, low V, then high V.
    for (int probe = 0; probe < 4; ++probe) {
      const bool alongU = probe < 2;
      const KROSurParam q = alongU ? KROSurParam(probe == 0 ? bu0 : bu1, p.GetV())
                                   : KROSurParam(p.GetU(), probe == 2 ? bv0 : bv1);
      // The contact lies in space on that side of the box: the probe is
      // another parameter of the same point.
      const double res = s->GetFactory()->GetResolution();
      const bool otherParam = std::fabs(q.GetU() - p.GetU()) > res || std::fabs(q.GetV() - p.GetV()) > res;
      // Skipped when the probe is the contact's own parameter, or when it is a different point in
      // space. What remains is one point reached by two parameters, as on a seam.
      if (!otherParam || s->EvalPoint(q).DistanceTo(s->EvalPoint(p)) > res) continue;
      const bool closed = alongU ? s->IsUClosed() != 0 : s->IsVClosed() != 0;
      // Without closure in that direction there is no other side to move to, so only the
      // extrapolation after the loop is requested.
      if (!closed) {
        extrapolate = true;
        continue;
      }
      double u0, u1, v0, v1;
      l.GetExtremities(u0, u1, v0, v1);
      // The range jumps to the part of the box beyond its opposite end. With U limits 2 to 5 in a
      // box 0 to 10, the low U probe gives 5 to 10 and the high U probe gives 0 to 2; V is
      // untouched. The limits are reread at each probe, so a move in U is kept by a later one in
      // V.
      switch (probe) {
        case 0: l.SetLimits(u1, bu1, v0, v1); break;
        case 1: l.SetLimits(bu0, u0, v0, v1); break;
        case 2: l.SetLimits(u0, u1, v1, bv1); break;
        default: l.SetLimits(u0, u1, bv0, v0); break;
      }
      moved = true;
    }
    if (moved) clone->SetSolType(8);
    // Widening comes after any move, so that the final range contains the contact's parameter
    // wherever the move left it.
    l.Widen(p);
    clone->SetExtendedLimits(l);
    // The limits computed here go to a scratch object; the copy keeps those stored just above.
    if (extrapolate) {
      KROSurLimits scratch;
      KROExtandSurLimits(l, b, KRORibLimitRatio, scratch, s, 0, 1);
    }
  } else if (support.GetDimension() == 1) {
    KROEdge* edge = nullptr;
    KROEdgeCurve* curve = nullptr;
    int o = 0;
    KROCrvLimits l;
    support.GetGeometry(edge, curve, o, 0.0, l);
    KROCrvParam t;
    if (!contact.GetEndVertex() || !contact.GetEndVertex()->GetParamOnEdgeCurve(edge, t)) {
      delete clone;
      KRO_RIB_RAISE(0x20006);
    }
    l.Widen(t);
    clone->SetExtendedLimits(l);
  }
  return clone;
}

// Used to keep duplicates out of the candidate list. Supports match when cell, type and
// orientation agree, or when they have opposite orientations and one is the switched form of the
// other.
bool KROTopRibSupport::IsEquivalentTo(const KROTopRibSupport& other) const {
  if (_cell == other._cell && _solType == other._solType && _orientation == other._orientation) return true;
  // The types pass when their sum has one of its two low bits set: 1 and 2 give 3, and 1 and 1
  // give 2, but 2 and 2 give 4 and are refused.
  const bool across = ((_solType + other._solType) & 3) != 0 && _orientation == -other._orientation;
  if (!across) return false;
  // One of the two is switched and the other lies on the face it left (two
  // supports on one face, neither switched, differ by their orientation).
  if (_complFace && _complFace->GetInitialFace() == other._cell) return true;
  return other._complFace && other._complFace->GetInitialFace() == _cell;
}

// ---------------------------------------------------------------- switch

KROFace* KROTopRibSupport::GetComplementaryFace() const {
  return _complFace ? _complFace->GetComplementaryFace() : nullptr;
}

// Gives the face as it was before any switch. An unswitched support answers with its current face,
// and one on an edge or vertex with null.
KROFace* KROTopRibSupport::GetInitialFace() const {
  if (_complFace) return _complFace->GetInitialFace();
  return _cell && _cell->GetDimension() == 2 ? static_cast<KROFace*>(_cell) : nullptr;
}

// Unlike GetInitialFace, this returns null when the support is not switched, so it also tells
// whether there is an old cell.
KROFace* KROTopRibSupport::GetOldSuppCell() const { return _complFace ? _complFace->GetInitialFace() : nullptr; }

// Exchanges bits 1 and 2 of the solution type and leaves the higher bits alone: 1 becomes 2, 6
// becomes 5, and 4 or 8 stay as they are. On the way back a type holding both bits 1 and 4, such
// as 5, is left unchanged.
void KROTopRibSupport::TradeSolTypes(bool back) {
  if (_solType & 2)
    _solType -= 1;
  else if ((_solType & 1) && !(back && (_solType & 4)))
    _solType += 1;
}

void KROTopRibSupport::SwitchToComplement(KROComplFace* complement) {
  if (!complement || !complement->GetComplementaryFace()) KRO_RIB_RAISE(KRORibBadTopology);
  // This must precede the assignment of _complFace, because SetSuppCell raises an error once that
  // is set. The same check rejects a second switch of a support already switched.
  SetSuppCell(complement->GetComplementaryFace());
  _orientation = -_orientation;
  TradeSolTypes(false);
  _complFace = complement;
}

// Does nothing unless a complementary face is recorded. _cell is assigned directly after
// _complFace is cleared, and the orientation is negated again to undo the switch.
void KROTopRibSupport::SwitchBackToInitial() {
  if (!_complFace) return;
  KROFace* initial = _complFace->GetInitialFace();
  _complFace = nullptr;
  _cell = initial;
  _orientation = -_orientation;
  TradeSolTypes(true);
}

void KROTopRibSupport::SwitchToComplement(KROTopRibTool* tool, int32_t index, KROCell* contact, KROCurve* trackCurve,
                                          const KROCrvLimits* trackLimits) {
  SwitchToComplement(tool ? tool->GetMacroTool() : nullptr, index, contact, trackCurve, trackLimits);
}

// Finds or makes the complement on the far side of the contact, then switches to it. Faces go
// through a complementary face object kept by the macro tool; edges and vertices get a plain cell.
// Failing to obtain either raises an error and leaves the cell and orientation unswitched.
void KROTopRibSupport::SwitchToComplement(KROTopRibMacroTool* macro, int32_t index, KROCell* contact,
                                          KROCurve* trackCurve, const KROCrvLimits* trackLimits) {
  if (_complFace) KRO_RIB_RAISE(KRORibBadTopology);
  KROBody* body = macro ? macro->GetSupportBody(index) : nullptr;
  KROComplFace* complement = nullptr;
  KROCell* plain = nullptr;
  KRODomain* loop = nullptr;
  const int dim = GetDimension();
  if (dim == 2 && contact) {
    KROFace* face = static_cast<KROFace*>(_cell);
    KROEdge* border = nullptr;
    if (contact->GetDimension() == 1) {
      border = static_cast<KROEdge*>(contact);
    } else if (contact->GetDimension() == 0) {
      KROListPtrKROCell edges;
      KROTopTools::GetBnddEdgesOnFace(static_cast<KROVertex*>(contact), face, edges);
      // A vertex contact has no border edge of its own, so the first edge found around it on the
      // face stands in and selects the loop.
      if (edges.Size() > 0) border = static_cast<KROEdge*>(edges[1]);
    }
    loop = border ? GetDomainOfBorderCell(body, nullptr, border, face) : nullptr;
    // The surface is extended past the border whether the complementary face already exists or has
    // yet to be made.
    ExtrapolSupportOnBorder(1.0, contact, border, trackCurve, trackLimits);
    // A complement already registered for the same face and loop is reused, so supports switched
    // across one border share one object.
    if (macro && loop)
      if (const int32_t at = macro->LocateComplFace(face, loop)) complement = macro->GetComplFace(at);
  }
  if (!complement && contact) {
    if (dim == 2 && loop && macro) {
      complement = macro->GetComplFace(macro->CreateComplFace(static_cast<KROFace*>(_cell), loop));
      // The new face is made ready for the support body's duplication
      // (marked modified there), as the kernel's cells are before one.
      if (complement && body && complement->GetComplementaryFace()) complement->GetComplementaryFace()->Touch(body);
    } else if ((dim == 1 || dim == 0) && macro && body) {
      KROListPtrKROCell made;
      GetComplementaryCell(body, _cell, contact, made, macro->GetCreationBody());
      // Only an unambiguous answer is accepted: with no cell or several, plain stays null and the
      // error below is raised.
      if (made.Size() == 1) plain = made[1];
    }
  }
  if (complement) {
    SwitchToComplement(complement);
    return;
  }
  if (!plain) KRO_RIB_RAISE(KRORibBadTopology);
  // The same turn as for a face, but without a complementary face object. SwitchBackToInitial
  // consequently has no effect on a support switched this way.
  SetSuppCell(plain);
  _orientation = -_orientation;
  TradeSolTypes(false);
  _complFace = nullptr;
}

// Extends the support's surface on the sides nearest to the contact. Supports not on a face and
// null contacts are left alone, and a vertex contact needs an edge given with it, since its
// surface parameter is computed on that edge.
void KROTopRibSupport::ExtrapolSupportOnBorder(double minimalRatio, KROCell* contact, KROEdge* edge,
                                               KROCurve* trackCurve, const KROCrvLimits* trackLimits) {
  if (!_cell) KRO_RIB_RAISE_INTERNAL();
  if (_cell->GetDimension() != 2 || !contact) return;
  KROFace* face = nullptr;
  KROSurface* s = nullptr;
  int o = 0;
  KROSurLimits l;
  GetGeometry(face, s, o, 0.0, l);
  std::vector<KROVertex*> borders;
  if (contact->GetDimension() == 1) {
    edge = static_cast<KROEdge*>(contact);
    KROVertex *v0 = nullptr, *v1 = nullptr;
    edge->GetVertices(&v0, &v1);
    for (KROVertex* v : {v0, v1})
      if (v) borders.push_back(v);
  } else if (contact->GetDimension() == 0) {
    if (!edge || edge->GetDimension() != 1) return;
    borders.push_back(static_cast<KROVertex*>(contact));
  }
  // Collects one bit per side of the limits; 1 and 2 are treated as one opposite pair, 4 and 8 as
  // the other.
  int mask = 0;
  std::vector<KROSurParam> params;
  for (KROVertex* v : borders) {
    KROSurParam p;
    if (!GetGeometryOn(face, edge, v, p)) continue;
    params.push_back(p);
    mask |= GetNearestLimit(p, s, l);
  }
  // For an edge contact, touching both sides of one pair and a side of the other means the edge
  // runs across the first pair, so only the second is extended. For example 1, 2 and 4 make 7,
  // which is reduced to 4; 13 is reduced to 1. With all four sides (15) there is nothing to prefer
  // and the mask is kept.
  if (contact->GetDimension() == 1 && mask != 15) {
    if ((mask & 1) && (mask & 2) && (mask & 12)) mask &= 12;
    if ((mask & 4) && (mask & 8) && (mask & 3)) mask &= 3;
  }
  // No vertex gave a parameter near a side, so there is no direction to extend in.
  if (mask == 0) return;
  double ratio = minimalRatio;
  if (trackCurve && trackLimits)
    for (const KROSurParam& p : params) {
      KROSurParam exit;
      ratio = std::max(minimalRatio, GetExtrapolSurfaceHeuristicRatio(s, l, trackCurve, *trackLimits, p, exit));
    }
  KROSurLimits own, scratch;
  s->GetMaxLimits(own);
  KROExtandSurLimits(l, own, ratio, scratch, s, mask, 1);
}

// Returns the index of the new bumper, starting at 1, or 0 when the cell is null or two are
// already held. Cells and sides are appended together so that one index serves both lists.
int KROTopRibSupport::AddBumper(KROCell* cell, int side) {
  if (_bumpers.Size() >= 2 || !cell) return 0;
  _bumpers.Append(cell);
  _bumperSides.Append(side);
  return _bumpers.Size();
}

KROCell* KROTopRibSupport::GetBumper(int index, int* side) const {
  if (index < 1 || index > _bumpers.Size()) return nullptr;
  if (side) *side = _bumperSides[index];
  return _bumpers[index];
}

void KROTopRibSupport::SetCoveredBumper(int index) {
  if (index < 1 || index > _bumpers.Size()) KRO_RIB_RAISE(0x20006);
  _coveredBumper = index;
}

// ---------------------------------------------------------------- candidates

KROTopRibSupCand::~KROTopRibSupCand() {
  // Clear deletes the supports but keeps the list object and the default support, which are
  // therefore deleted separately here.
  Clear();
  delete _candidates;
  delete _default;
}

void KROTopRibSupCand::Clear() {
  if (_candidates) {
    for (int i = 1; i <= _candidates->Size(); ++i) delete (*_candidates)[i];
    _candidates->RemoveAll();
  }
  _position = 0;
  _lock = Unlocked;
}

KROTopRibSupport* KROTopRibSupCand::ReadSupportCandidate(int position) const {
  if (position < 1 || position > GetNbSupportCandidates()) return nullptr;
  return (*_candidates)[position];
}

// Only the pointer is replaced. The support that stood there is not deleted, so the caller must
// have dealt with it first.
void KROTopRibSupCand::SetSupportCandidate(int position, KROTopRibSupport* support) {
  if (position < 1 || position > GetNbSupportCandidates()) return;
  (*_candidates)[position] = support;
}

// The position must be that of an existing candidate, so this cannot add to an empty list or after
// the last entry; AddIfNew does that.
void KROTopRibSupCand::InsertSupportCandidate(int position, KROTopRibSupport* support) {
  if (position < 1 || position > GetNbSupportCandidates()) return;
  _candidates->InsertAt(position, support);
}

KROListPtrKROTopRibSupport* KROTopRibSupCand::GetSupportCandidatesList() {
  if (!_candidates) _candidates = new KROListPtrKROTopRibSupport;
  return _candidates;
}

// Entries are nulled first and squeezed out after the loop, so the indices stay valid while it
// runs. A range reaching outside the list changes nothing.
void KROTopRibSupCand::ClearSupportCandidates(int first, int last) {
  if (!_candidates || first < 1 || last > _candidates->Size()) return;
  for (int i = first; i <= last; ++i) {
    delete (*_candidates)[i];
    (*_candidates)[i] = nullptr;
  }
  _candidates->RemoveNulls();
}

void KROTopRibSupCand::Remove(int position) {
  if (position < 1 || position > GetNbSupportCandidates()) return;
  delete (*_candidates)[position];
  _candidates->RemovePosition(position);
}

// Removes the candidate only if an equivalent one stands elsewhere in the list, whether before or
// after it; the other one stays.
bool KROTopRibSupCand::RemoveIfOld(int position) {
  KROTopRibSupport* s = ReadSupportCandidate(position);
  if (!s) return false;
  for (int i = 1; i <= _candidates->Size(); ++i) {
    KROTopRibSupport* other = (*_candidates)[i];
    if (i != position && other && other->IsEquivalentTo(*s)) {
      Remove(position);
      return true;
    }
  }
  return false;
}

// With copy false the list takes the support over in either outcome: it is appended, or deleted
// when an equivalent is present, so the caller must not use it after a false return. With copy
// true the caller keeps its own object.
bool KROTopRibSupCand::AddIfNew(KROTopRibSupport* support, bool copy) {
  if (!support) return false;
  KROListPtrKROTopRibSupport* list = GetSupportCandidatesList();
  for (int i = 1; i <= list->Size(); ++i)
    if ((*list)[i] && (*list)[i]->IsEquivalentTo(*support)) {
      if (!copy) delete support;
      return false;
    }
  // The copy is made with the constructor that leaves the extended limits out, whereas a support
  // handed over keeps them.
  list->Append(copy ? new KROTopRibSupport(*support, support->GetSolType()) : support);
  return true;
}

int KROTopRibSupCand::AddIfNew(KROListPtrKROTopRibSupport& supports, bool copy) {
  int added = 0;
  for (int i = 1; i <= supports.Size(); ++i) {
    if (AddIfNew(supports[i], copy)) ++added;
    // The pointer was either appended or deleted by the call above, so it is cleared to keep the
    // source list from deleting or using it again.
    if (!copy) supports[i] = nullptr;
  }
  return added;
}

// Also records the position as the current one; GetSupportCandidateOnly reads without moving it.
KROTopRibSupport* KROTopRibSupCand::GetSupportCandidate(int position, int supportIndex, KROTopRibNuplet* nuplet,
                                                        int end) {
  _position = position;
  return GetSupportCandidateOnly(position, supportIndex, nuplet, end);
}

KROTopRibSupport* KROTopRibSupCand::GetSupportCandidateOnly(int position, int supportIndex, KROTopRibNuplet* nuplet,
                                                            int end) {
  KROTopRibSupport* item = ReadSupportCandidate(position);
  if (!item && nuplet) {
    // Beyond the candidates, the answer is a clone of the nuplet's own support, made once and
    // owned by this object; callers must not delete it.
    if (!_default) _default = nuplet->GetSupp(supportIndex)->Clone();
    item = _default;
  }
  // A type with bit 2 and no complementary face marks a switch still to be done. If the nuplet's
  // support has bit 2 as well, no switch is needed and the type is just reduced to 2; otherwise
  // the switch is made across the cell linked to the nuplet's contact at that end.
  if (nuplet && item && (item->GetSolType() & 2) && !item->GetComplFace()) {
    if (nuplet->GetSupp(supportIndex)->GetSolType() & 2) {
      item->SetSolType(2);
    } else {
      KROSupContact contact;
      nuplet->GetSupContact(end, 0, supportIndex, contact);
      item->SwitchToComplement(nuplet->GetTool(), supportIndex, contact.GetLinkCell(), nullptr, nullptr);
      // The switch has already traded bit 2 for bit 1, and this drops the higher bits too: a type
      // 6 would come out as 5 and ends as 1. With bit 2 gone, a later fetch does not switch again.
      item->SetSolType(1);
    }
  }
  return item;
}

// ---------------------------------------------------------------- connexion

KROTopRibSuppConnexion::KROTopRibSuppConnexion(const KROTopRibSuppConnexion& o) { CopyFrom(o); }

KROTopRibSuppConnexion& KROTopRibSuppConnexion::operator=(const KROTopRibSuppConnexion& o) {
  if (this == &o) return *this;
  Free();
  CopyFrom(o);
  return *this;
}

KROTopRibSuppConnexion::~KROTopRibSuppConnexion() {
  Free();
  _cell = _secondCell = nullptr;
}

// Each pointer is nulled after deletion because the object may live on, as in an assignment, and
// be freed again by its destructor.
void KROTopRibSuppConnexion::Free() {
  for (KROSurParam** p : {&_surOnCell, &_startTarget, &_endTarget}) {
    delete *p;
    *p = nullptr;
  }
  for (KROCrvParam** p : {&_crvOnCell, &_startOnTrack, &_endOnTrack, &_startOnEC, &_endOnEC}) {
    delete *p;
    *p = nullptr;
  }
}

namespace {

template <class T>
T* Duplicate(const T* p) {
  return p ? new T(*p) : nullptr;
}

// Overwrites the value in place when one is already held, so the field keeps its allocation and is
// never leaked.
template <class T>
void Store(T*& field, const T& value) {
  if (field)
    *field = value;
  else
    field = new T(value);
}

}  // namespace

// Expects the parameter pointers to be free of owned objects, as after Free or in a constructor.
// The cells are shared, the parameters duplicated.
void KROTopRibSuppConnexion::CopyFrom(const KROTopRibSuppConnexion& o) {
  _cell = o._cell;
  _secondCell = o._secondCell;
  _surOnCell = Duplicate(o._surOnCell);
  _crvOnCell = Duplicate(o._crvOnCell);
  for (int i = 0; i < 3; ++i) _status[i] = o._status[i];
  for (int i = 0; i < 4; ++i) _gaps[i] = o._gaps[i];
  _startSet = o._startSet;
  _endSet = o._endSet;
  _startOnTrack = Duplicate(o._startOnTrack);
  _endOnTrack = Duplicate(o._endOnTrack);
  _startOnEC = Duplicate(o._startOnEC);
  _endOnEC = Duplicate(o._endOnEC);
  _startTarget = Duplicate(o._startTarget);
  _endTarget = Duplicate(o._endTarget);
}

void KROTopRibSuppConnexion::SetCell(KROCell* cell, KROCell* second) {
  _cell = cell;
  _secondCell = second;
}

// A connexion holds either a surface or a curve parameter on its cell, so setting one kind deletes
// the other. Callers can tell which applies by the getter that returns non-null.
void KROTopRibSuppConnexion::SetParamOnCell(const KROSurParam& p) {
  delete _crvOnCell;
  _crvOnCell = nullptr;
  Store(_surOnCell, p);
}

void KROTopRibSuppConnexion::SetParamOnCell(const KROCrvParam& p) {
  delete _surOnCell;
  _surOnCell = nullptr;
  Store(_crvOnCell, p);
}

const KROSurParam* KROTopRibSuppConnexion::GetSurParamOnCell() const { return _surOnCell; }
const KROCrvParam* KROTopRibSuppConnexion::GetCrvParamOnCell() const { return _crvOnCell; }

bool KROTopRibSuppConnexion::HasDefGeo() const {
  return (_status[0] & 2) || (_status[1] & 2) || (_status[2] & 2);
}

namespace {

void TraceDeformation(const char* name, const KROCrvParam& onTrack, const KROSurParam& target,
                      const KROCrvParam* onEC) {
  if (!KROTopRibObject::GetTraceOption()) return;  // written under the ribbon trace only
  KROPLXOutput& out = KROPLXOutput::_std_out;
  out << name << "\n";
  out << "   iParamOnTrack : " << onTrack.GetParam() << "\n";
  out << "   iTargetParam   : " << target.GetU() << "  ,  " << target.GetV() << "\n";
  if (onEC)
    out << "   iParamOnEC    : " << onEC->GetParam() << "\n";
  else
    out << "   Pas de iParamOnEC" << "\n";
}

}  // namespace

// Common part of the start and end setters. The fields come in as references to pointers, so that
// Store can allocate into the member itself on the first call.
void KROTopRibSuppConnexion::SetDeformation(const char* name, const KROCrvParam& onTrack, const KROSurParam& target,
                                           const KROCrvParam* onEC, unsigned char& set, KROCrvParam*& heldOnTrack,
                                           KROSurParam*& heldTarget, KROCrvParam*& heldOnEC) {
  TraceDeformation(name, onTrack, target, onEC);
  set = 1;
  Store(heldOnTrack, onTrack);
  Store(heldTarget, target);
  if (onEC) Store(heldOnEC, *onEC);
}

void KROTopRibSuppConnexion::SetDataForDeformationStart(const KROCrvParam& onTrack, const KROSurParam& target,
                                                        const KROCrvParam* onEC) {
  SetDeformation("KROTopRibSuppConnexion::SetDataForDeformationStart", onTrack, target, onEC, _startSet,
                 _startOnTrack, _startTarget, _startOnEC);
}

void KROTopRibSuppConnexion::SetDataForDeformationEnd(const KROCrvParam& onTrack, const KROSurParam& target,
                                                      const KROCrvParam* onEC) {
  SetDeformation("KROTopRibSuppConnexion::SetDataForDeformationEnd", onTrack, target, onEC, _endSet, _endOnTrack,
                 _endTarget, _endOnEC);
}

// The call is traced even if nothing was set. The flag guards the rest, and the pointers are
// nulled through their references so that a later Store allocates anew and Free does not delete
// them twice.
void KROTopRibSuppConnexion::RemoveDeformation(const char* name, unsigned char& set, KROCrvParam*& onTrack,
                                              KROSurParam*& target, KROCrvParam*& onEC) {
  if (KROTopRibObject::GetTraceOption()) KROPLXOutput::_std_out << name << "\n";
  if (!set) return;
  set = 0;
  delete onTrack;
  delete target;
  delete onEC;
  onTrack = nullptr;
  target = nullptr;
  onEC = nullptr;
}

void KROTopRibSuppConnexion::RemoveDataForDeformationStart() {
  RemoveDeformation("KROTopRibSuppConnexion::RemoveDataForDeformationStart", _startSet, _startOnTrack, _startTarget,
                    _startOnEC);
}

void KROTopRibSuppConnexion::RemoveDataForDeformationEnd() {
  RemoveDeformation("KROTopRibSuppConnexion::RemoveDataForDeformationEnd", _endSet, _endOnTrack, _endTarget,
                    _endOnEC);
}
