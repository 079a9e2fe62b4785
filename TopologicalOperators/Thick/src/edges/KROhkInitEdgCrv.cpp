// Edge-curve reps, initial edge-curve objects and the kinds of the input
// edges of a thickness run.
#include "KROhkInitEdgCrv.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "KROBody.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROEdgeCurve.h"
#include "KROEdgeCurveOffset.h"
#include "KROFace.h"
#include "KROMathConstants.h"
#include "KROOrderedCellsIter.h"
#include "KROPLXFormol.h"
#include "KROPLXOutput.h"
#include "KROSurface.h"
#include "KROPointOnEdgeCurve.h"
#include "KROhkEdgeRep.h"
#include "KROTopOpErrorCommon.h"
#include "KROTopOpInError.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkInitEdgeRep.h"
#include "KROhkSkinBorder.h"
#include "KROhkUtil.h"
#include "KROhkUtilAttrib.h"
#include "KROhkUtilOffset.h"
#include "KROhkVertexRep.h"

namespace {
// Keeps, for each input edge curve, the offsets asked of it and the rep that stands for each
// resulting curve, and sorts input edges by how they are to be handled. Edges are classified from
// their faces' touch flags and offset values; the lower codes lead to an initial object on the
// edge's curve, to which an offset record is added. Each new record makes an edge-curve rep, which
// has its final curve at once for a zero offset and otherwise waits for SetFinalECrv. Curves point
// back to both kinds of object through attributes, which lookups rely on and destructors remove.
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkInitEdgCrv";

// Two separate keys, because with a zero offset the same curve carries both a rep and an initial
// object.
int32_t RepKey(const KROhkContext* c) { return c->GetKey(KROhkContext::ECrvRepKey); }
int32_t ObjKey(const KROhkContext* c) { return c->GetKey(KROhkContext::InitECrvKey); }

// Status -1 is the first word and 4 the last, hence the shift by one; the words are padded to ten
// characters to keep dumps aligned.
const char* StatusWord(int s) {
  static const char* const kWords[] = {"Unknown   ", "Degener   ", "Waiting   ", "Absorbed  ", "Work      ",
                                       "Final     "};
  return s >= -1 && s <= 4 ? kWords[s + 1] : "Unexpected";
}
}  // namespace

// ---------------------------------------------------------------- edge-curve reps

KROhkEdgCrvRep::KROhkEdgCrvRep(KROhkContext* context, KROEdgeCurve* final, KROhkInitEdgCrv* initial)
    : KROhkAlgoElt(context, context->GetChain(KROhkContext::ECvRp)), _initial(initial) {
  if (final)
    SetFinalECrv(final);
  else
    _status = Waiting;
}

// Cuts the links from edge reps and from the final curve, so that neither keeps a pointer to a
// deleted rep.
KROhkEdgCrvRep::~KROhkEdgCrvRep() {
  if (_offsetOp) _offsetOp->Remove();
  const KROhkContext* c = GetContext();
  // The edge reps of the ring forget the rep (unless they go as a whole).
  if (c && _rootERep && !const_cast<KROhkContext*>(c)->GetChain(KROhkContext::ERep)->GetBulkDelete()) {
    // The ring is listed before any member is changed, so the walk does not depend on links while
    // SetECrvRep runs.
    std::vector<KROhkEdgeRep*> ring;
    KROhkEdgeRep* root = static_cast<KROhkEdgeRep*>(_rootERep);
    KROhkEdgeRep* e = root;
    do {
      ring.push_back(e);
      e = e->GetNextInRing();
    } while (e && e != root);
    for (KROhkEdgeRep* member : ring) member->SetECrvRep(nullptr);
  }
  _rootERep = nullptr;
  // The attribute is removed if it still names this rep; one written since by another rep is left
  // alone.
  if (c && c->IsValidObject(_final) && _final->GetAttribute(RepKey(c)) == static_cast<KROhkAlgoElt*>(this))
    _final->DeleteAttribute(RepKey(c));
}

KROhkEdgCrvRep* KROhkEdgCrvRep::Find(const KROhkContext* context, const KROEdgeCurve* curve) {
  if (!context || !curve) return nullptr;
  return Cast(const_cast<KROhkContext*>(context)->GetChain(KROhkContext::ECvRp)->GetElementOfObject(curve));
}

// A null curve is not found, so each call with one makes a new rep in the Waiting state.
KROhkEdgCrvRep* KROhkEdgCrvRep::FindOrCreate(KROhkContext* context, KROEdgeCurve* curve) {
  KROhkEdgCrvRep* rep = Find(context, curve);
  return rep ? rep : new KROhkEdgCrvRep(context, curve);
}

KROhkEdgCrvRep* KROhkEdgCrvRep::Cast(KROhkAlgoElt* element) {
  return KROhkCastInChain<KROhkEdgCrvRep>(element, KROhkContext::ECvRp);
}

// Gives the rep its curve, once: the same curve again or null does nothing, a different one is an
// error.
void KROhkEdgCrvRep::SetFinalECrv(KROEdgeCurve* curve) {
  if (!curve || curve == _final) return;
  if (_final) KROhkFail(6401, kUnit);
  KROhkContext* c = GetContext();
  _final = curve;
  // Cast to the base class before void*, since readers take the pointer back as a KROhkAlgoElt.
  curve->PutAttribute(RepKey(c), static_cast<void*>(static_cast<KROhkAlgoElt*>(this)));
  if (curve->GetAttribute(RepKey(c)) != static_cast<KROhkAlgoElt*>(this)) KROhkFail(6402, kUnit);
  c->LockGeometry(curve);
  // Other states, such as Work or Absorbed, are kept when the curve arrives.
  if (_status == Unknown || _status == Waiting) _status = Final;
  // With a zero offset the final curve can be the input curve, which the initial object might
  // otherwise remove in its destructor.
  if (_initial && _initial->GetEdgeCurve() == curve) _initial->KeepEdgeCurve();
}

// Once set, the operator cannot be exchanged or cleared: passing null then fails too.
void KROhkEdgCrvRep::SetOffsetOperator(KROEdgeCurveOffset* op) {
  if (_offsetOp && op != _offsetOp) KROhkFail(6407, kUnit);
  _offsetOp = op;
}

void KROhkEdgCrvRep::SetAbsorbed(void* absorber) {
  _status = Absorbed;
  _absorber = absorber;
}

// Returns 1 if, for some edge rep of the ring, an ancestor of an end vertex has that rep's input
// edge as one of its two skin border edges. Bodies of a dimension other than 2 give 0.
int16_t KROhkEdgCrvRep::IsOnSkinBorder() const {
  if (GetContext()->GetBodyDimension() != 2 || !_rootERep) return 0;
  KROhkEdgeRep* root = static_cast<KROhkEdgeRep*>(_rootERep);
  KROhkEdgeRep* e = root;
  do {
    if (KROEdge* input = e->GetInitEdge())
      for (int end = 0; end < 2; ++end) {
        const KROhkVertexRep* v = e->GetEndVRep(end);
        if (!v) continue;
        // The end's one ancestor, else each of its ancestors.
        std::vector<KROhkVertexRep*> ancestors;
        if (KROhkVertexRep* single = v->GetAncestor())
          ancestors.push_back(single);
        else
          ancestors = v->GetAncestors();
        for (const KROhkVertexRep* a : ancestors) {
          if (!a) KROhkFail(6409, kUnit);
          const KROhkSkinBorderVRep* border = a->GetSkinBorderVRep();
          if (border && (border->GetBorderEdge(0) == input || border->GetBorderEdge(1) == input)) return 1;
        }
      }
    e = e->GetNextInRing();
  } while (e && e != root);
  return 0;
}

// Widens the limits passed in without resetting them, so the caller's starting range remains part
// of the result.
void KROhkEdgCrvRep::GetUsedLimits(KROCrvLimits& limits) const {
  if (KROhkEdgeRep* root = static_cast<KROhkEdgeRep*>(_rootERep)) {
    KROhkEdgeRep* e = root;
    do {
      for (int end = 0; end < 2; ++end)
        if (KROPointOnEdgeCurve* p = e->GetEndPOEC(end)) {
          KROCrvParam t;
          // An end counts if its parameter can be obtained on the final curve; without a final
          // curve the ring adds nothing.
          if (_final && p->GetParamOnCurve(_final, t)) limits.Widen(t);
        }
      e = e->GetNextInRing();
    } while (e && e != root);
  }
  // The input edges' parameters are measured on the input curve, so they mean something here just
  // when that is also the final curve. Edges over 0 to 2 and 5 to 7 then widen empty limits to 0
  // to 7.
  if (!_initial || !_final || _initial->GetEdgeCurve() != _final) return;
  for (KROEdge* edge : _initial->GetEdges(false)) {
    KROCrvParam start, end;
    edge->GetVerticesParamsOnEdgeCurve(&start, &end);
    limits.Widen(start);
    limits.Widen(end);
  }
}

void KROhkEdgCrvRep::Dump(KROPLXOutput& out, int level, int) const {
  DumpHeader(out, level);
  out << "          (edge-curve) _FinalECrv  = (tag) " << (_final ? _final->GetPersistentTag() : 0);
  if (_final) out << "   de type " << _final->GetTypeCode();
  out << "\n          Statut = " << StatusWord(_status) << "\n          _InitECrvObj = ";
  if (_initial)
    out << "<" << _initial->GetShortClassName() << "#" << _initial->GetNumber() << ">";
  else
    out << "0";
  out << "\n";
  if (!_rootERep) {
    out << "          _RootERep = 0 (aucune erep)\n";
    return;
  }
  out << "          Liste des ereps :";
  // The number of edge reps in the run bounds the walk, so a ring that does not lead back to its
  // root still ends the dump.
  const int32_t most = KROhkAlgoElt::GetNbElements(GetContext()->GetChain(KROhkContext::ERep));
  const KROhkEdgeRep* root = static_cast<const KROhkEdgeRep*>(_rootERep);
  const KROhkEdgeRep* e = root;
  int32_t n = 0;
  do {
    out << " ERep#" << e->GetNumber();
    e = e->GetNextInRing();
  } while (e && e != root && ++n < most);
  out << "\n";
}

// ---------------------------------------------------------------- initial edge curves

KROhkInitEdgCrv::KROhkInitEdgCrv(KROhkContext* context, KROEdgeCurve* curve, int16_t type)
    : KROhkAlgoElt(context, context->GetChain(KROhkContext::ItECrv)), _curve(nullptr), _type(type) {
  // Without a curve the object stays empty until SetOwnedCurve supplies one.
  if (curve) {
    Attach(curve);
    context->LockGeometry(curve);
  }
}

// A curve has at most one initial object; a second one would overwrite the attribute that Find
// depends on.
void KROhkInitEdgCrv::Attach(KROEdgeCurve* curve) {
  KROhkContext* context = GetContext();
  if (Find(context, curve)) KROhkFail(6403, kUnit);
  _curve = curve;
  curve->PutAttribute(ObjKey(context), static_cast<void*>(static_cast<KROhkAlgoElt*>(this)));
  if (curve->GetAttribute(ObjKey(context)) != static_cast<KROhkAlgoElt*>(this)) KROhkFail(6404, kUnit);
}

// Accepted while the object has no curve yet. The reference taken here is given back in the
// destructor.
void KROhkInitEdgCrv::SetOwnedCurve(KROEdgeCurve* curve) {
  if (!curve || _curve) KROhkFail(6406, kUnit);
  Attach(curve);
  KROTakeReference(curve);
  _owned = true;
  _deleteCurve = 1;
}

KROhkInitEdgCrv::~KROhkInitEdgCrv() {
  KROhkContext* c = GetContext();
  // The curve may have gone before this object; nothing on it is touched then.
  if (!c || !c->IsValidObject(_curve)) return;
  if (_curve->GetAttribute(ObjKey(c)) == static_cast<KROhkAlgoElt*>(this)) _curve->DeleteAttribute(ObjKey(c));
  // The reference goes before the removal is requested, and it goes even if the curve itself is to
  // be kept.
  if (_owned) KROReleaseReference(_curve);
  if (_deleteCurve) c->RemoveObject(_curve, 0);
}

KROhkInitEdgCrv* KROhkInitEdgCrv::Find(const KROhkContext* context, const KROEdgeCurve* curve) {
  if (!context || !curve) return nullptr;
  return Cast(const_cast<KROhkContext*>(context)->GetChain(KROhkContext::ItECrv)->GetElementOfObject(curve));
}

// Edges lying on the same curve get the same object.
KROhkInitEdgCrv* KROhkInitEdgCrv::Find(const KROhkContext* context, const KROEdge* edge) {
  return edge ? Find(context, edge->GetCurve()) : nullptr;
}

KROhkInitEdgCrv* KROhkInitEdgCrv::Cast(KROhkAlgoElt* element) {
  return KROhkCastInChain<KROhkInitEdgCrv>(element, KROhkContext::ItECrv);
}

// Finds or creates the record for an offset between two surfaces, then lists the edge in it. The
// value is relative: multiplied by a surface's sign it gives the offset on that surface.
void KROhkInitEdgCrv::AddOffset(double value, KROSurface* s0, KROSurface* s1, int16_t sign0, int16_t sign1,
                                KROEdge* edge, int16_t code) {
  Offset* record = nullptr;
  for (Offset& o : _offsets) {
    // The same pair may come in swapped order, so values are compared on the record's first
    // surface. A record of 3 on A, B with signs 1, -1 matches a call of -3 on B, A with signs 1,
    // -1: on A both give 3.
    const int16_t sign = o.surfaces[0] == s0 && o.surfaces[1] == s1   ? sign0
                         : o.surfaces[0] == s1 && o.surfaces[1] == s0 ? sign1
                                                                      : 0;
    if (sign != 0 && std::fabs(value * sign - o.signs[0] * o.value) < KROEpsg) {
      record = &o;
      break;
    }
  }
  if (!record) {
    // A zero offset leaves the curve where it is, so the rep takes it as final at once; any other
    // value leaves the rep Waiting.
    KROhkEdgCrvRep* rep = new KROhkEdgCrvRep(GetContext(), std::fabs(value) < KROEpsg ? _curve : nullptr, this);
    if (_type == 3) rep->SetStatus(KROhkEdgCrvRep::Work);
    _offsets.push_back(Offset{value, {s0, s1}, {sign0, sign1}, rep, {}});
    // Taken after push_back, which may move the records.
    record = &_offsets.back();
  }
  if (!edge) return;
  // An edge is listed once per record and keeps the code it came with first.
  for (const auto& e : record->edges)
    if (e.first == edge) return;
  record->edges.emplace_back(edge, code);
}

// The value is the one seen on the given surface. For a record of 3 with signs 1 and -1, it is 3
// on the first surface and -3 on the second.
KROhkEdgCrvRep* KROhkInitEdgCrv::GetOffsetEdgeCurve(double value, const KROSurface* surface) const {
  if (!surface) KROhkFail(6405, kUnit);
  for (const Offset& o : _offsets)
    for (int j = 0; j < 2; ++j)
      if (o.surfaces[j] == surface && std::fabs(o.signs[j] * o.value - value) < KROEpsg) return o.rep;
  return nullptr;
}

// Null both when no record matches and when the rep is still without its final curve.
KROEdgeCurve* KROhkInitEdgCrv::FindOffsetEdgeCurve(double value, const KROSurface* surface) const {
  const KROhkEdgCrvRep* rep = GetOffsetEdgeCurve(value, surface);
  return rep ? rep->GetFinalECrv() : nullptr;
}

// The first record naming the surface decides; if there is none, value is left as it was.
bool KROhkInitEdgCrv::GetOffsetValue(const KROSurface* surface, double& value) const {
  if (!surface) KROhkFail(6410, kUnit);
  for (const Offset& o : _offsets)
    for (int j = 0; j < 2; ++j)
      if (o.rep && o.surfaces[j] == surface) {
        value = o.signs[j] * o.value;
        return true;
      }
  return false;
}

// Lists the edges of the first record whose offset is zero within KROEpsg, or none. With
// codeZeroOnly, just those that GetEdgeOperationType gave code 0.
std::vector<KROEdge*> KROhkInitEdgCrv::GetEdges(bool codeZeroOnly) const {
  std::vector<KROEdge*> edges;
  for (const Offset& o : _offsets) {
    if (std::fabs(o.value) >= KROEpsg) continue;
    for (const auto& e : o.edges)
      if (!codeZeroOnly || e.second == 0) edges.push_back(e.first);
    break;
  }
  return edges;
}

void KROhkInitEdgCrv::Dump(KROPLXOutput& out, int level, int) const {
  DumpHeader(out, level);
  out << "              _InitEdgCrv      =" << (_curve ? _curve->GetPersistentTag() : 0)
      << " _DeleteInitEdgCrv=" << _deleteCurve << " _InitType=" << _type << " _NbOffset =" << GetNbOffsets() << "\n";
  for (int i = 0; i < GetNbOffsets(); ++i) {
    const Offset& o = _offsets[static_cast<size_t>(i)];
    const KROEdgeCurve* curve = o.rep ? o.rep->GetFinalECrv() : nullptr;
    out << "        offset #" << i << " : valeur=" << o.value << " ,edgCrv.off.=";
    if (curve)
      out << curve->GetPersistentTag();
    else
      out << " NULL !";
    out << " ,status=" << StatusWord(o.rep ? o.rep->GetStatus() : KROhkEdgCrvRep::Unknown) << " ecrvrep:";
    if (o.rep)
      out << "<" << o.rep->GetShortClassName() << "#" << o.rep->GetNumber() << ">";
    else
      out << "0";
    out << "\n";
  }
}

// ---------------------------------------------------------------- kinds of input edges

namespace {
[[noreturn]] void NonManifold(int point) {
  KRObftier(point, kUnit, KROErrThrower, new KROTopOpInError(6, "TopOpInNonManifold", KRO_BREPOPS_CATALOG));
  // Reached if the error call returns, so the function keeps its promise not to.
  std::abort();
}

// The faces of the edge in the run's body, a face on both sides counted
// twice.
std::vector<KROFace*> FacesOf(KROhkContext* context, KROEdge* edge) {
  std::vector<KROFace*> faces;
  KROListPtrKROCell cells;
  edge->GetBnddFaces(context->GetInitialBody(), cells);
  for (int i = 1; i <= cells.Size(); ++i) {
    KROFace* f = static_cast<KROFace*>(cells[i]);
    faces.push_back(f);
    // An edge where a closed face meets itself thus counts as having two faces and is not taken
    // for a free border.
    if (edge->GetMatterSide(f) == 2) faces.push_back(f);
  }
  return faces;
}

double OffsetOf(const KROhkContext* context, const KROFace* face) {
  double d = 0.0;
  face->GetAttribute(context->GetKey(KROhkContext::FaceOffsetKey), d);
  // Values within KROEpsg become exactly 0.0, which lets the caller compare with ==; larger ones
  // keep their sign.
  return std::fabs(d) > KROEpsg ? d : 0.0;
}
}  // namespace

// Returns a code from 0 to 6. The tests run in order of priority: touch flags, then the
// extrapolation mark on a one-face edge, then sharpness, then the offsets.
int16_t KROhkUtilOffset::GetEdgeOperationType(KROhkContext* context, KROEdge* edge) {
  const std::vector<KROFace*> faces = FacesOf(context, edge);
  if (faces.size() != 1 && faces.size() != 2) NonManifold(6410);
  if (!KROhkUtilAttrib::GetTouchFlag(context, edge)) return 0;
  for (KROFace* f : faces)
    if (!KROhkUtilAttrib::GetTouchFlag(context, f)) return 0;
  if (faces.size() == 1 && edge->HasAttribute(context->GetKey(KROhkContext::EdgeExtrapolKey))) return 6;
  const double d0 = OffsetOf(context, faces[0]), d1 = faces.size() == 2 ? OffsetOf(context, faces[1]) : 0.0;
  const bool allZero = d0 == 0.0 && d1 == 0.0;
  const KROhkInitEdgeRep* rep = KROhkInitEdgeRep::Find(context, edge);
  // A sharp edge between two faces is settled before the offsets are compared: 0 and 0 give 3,
  // while 2 and 2 give 4. Without a sharp rep these give 1 and 2, and 2 and 3 give 5.
  if (faces.size() == 2 && rep && !rep->IsSmooth()) return allZero ? 3 : 4;
  if (allZero) return 1;
  if (faces.size() == 1) return 2;
  // Both values go along the outward normal.
  return std::fabs(d0 - d1) > KROEpsg ? 5 : 2;
}

void KROhkUtilOffset::CreateInitEdgCrvObjects(KROhkContext* context, KRODomain* domain) {
  KROOrderedCellsIter it(domain, 1);
  while (KROEdge* edge = it.NextEdge()) {
    const int16_t k = GetEdgeOperationType(context, edge);
    // Codes 4, 5 and 6 get no initial object here.
    if (k > 3) continue;
    // The classification has already refused anything but one or two faces, so faces[0] exists and
    // the two-entry arrays suffice.
    const std::vector<KROFace*> faces = FacesOf(context, edge);
    KROEdgeCurve* curve = edge->GetCurve();
    KROhkInitEdgCrv* object = KROhkInitEdgCrv::Find(context, curve);
    if (!object) object = new KROhkInitEdgCrv(context, curve, 1);
    // For an edge with a single face the second place keeps sign 1 and a null surface.
    int16_t side[2] = {1, 1};
    KROSurface* surfaces[2] = {nullptr, nullptr};
    for (size_t i = 0; i < faces.size(); ++i) {
      surfaces[i] = faces[i]->GetSurface();
      side[i] = GetOffsetSign(context, faces[i]);
    }
    // The first face's offset serves for the pair. With offset 2 and signs 1 and -1, the record
    // reads 2 on the first surface and -2 on the second.
    object->AddOffset(OffsetOf(context, faces[0]), surfaces[0], surfaces[1], side[0], side[1], edge, k);
  }
}
