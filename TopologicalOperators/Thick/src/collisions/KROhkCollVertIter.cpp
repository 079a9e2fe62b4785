// The candidates of the collision vertices: pairs of an offset surface and
// a vertex rep or an edge-curve rep, filtered by the collision pilot's
// rejection tests.
#include "KROhkCollVert.h"

#include <algorithm>

#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROOffSurAtt.h"
#include "KROScopeExit.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROhkAlgoElt.h"
#include "KROhkCollisions.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkInitEdgCrv.h"
#include "KROhkSkinBorder.h"
#include "KROhkSurfRep.h"
#include "KROhkVertexRep.h"

namespace {

// Enumerates the pairs of a surface and a vertex rep or edge-curve rep that may collide, and holds
// the current pair for the generation step. Next() nests three walks: offset attributes, the
// surfaces of each, and the whole rep chain for each surface. A pair passing the Retain tests is
// written into the one data object, which the generation may complete with a surface rep that
// Next() reads back on the following call. Marks reserved on the chain cache per-rep answers for
// the life of the iterator.
const char kDataUnit[] = "TopologicalOperators/Thick.m/src/KROhkCollVertGenData";
const char kIterUnit[] = "TopologicalOperators/Thick.m/src/KROhkCollVertIter";

}  // namespace

// ---------------------------------------------------------------- data

KROhkCollVertGenData::KROhkCollVertGenData(KROhkContext* context) : _context(context) {
  if (!context) KROhkFail(12401, kDataUnit);
}

// Untouched faces lie on the initial surface, so they count only while the data has no rep or a
// rep whose image is that surface. It has to run after each change of attribute or rep.
void KROhkCollVertGenData::UpdateUntouchedFlag() {
  const bool initial = !_SRep || (_OffSurObj && _SRep->GetImage() == _OffSurObj->GetInitSurface());
  _AreThereUntouchedFaces = _OffSurObj && initial && _OffSurObj->GetNbUntouchedFaces() > 0 ? 1 : 0;
}

void KROhkCollVertGenData::SetOffSurObj(KROOffSurAtt* attribute, KROhkSurfRep* surfRep) {
  _OffSurObj = attribute;
  _SRep = surfRep;
  UpdateUntouchedFlag();
}

// The image of the rep takes precedence over the initial surface of the attribute; having neither
// is a failure, so callers get no null.
KROSurface* KROhkCollVertGenData::GetSurface() const {
  KROSurface* s = _SRep ? _SRep->GetImage() : (_OffSurObj ? _OffSurObj->GetInitSurface() : nullptr);
  if (!s) KROhkFail(12402, kDataUnit);
  return s;
}

// Three sources in order: the box of the untouched faces when there are any, the whole surface for
// a skin-border candidate, and otherwise the UV box of the rep, which must then exist.
void KROhkCollVertGenData::GetSurLimits(KROSurLimits& limits) const {
  if (_AreThereUntouchedFaces) {
    _OffSurObj->GetUntouchedBox(limits);
  } else if (_skinBorder == 1) {
    GetSurface()->GetLimits(limits);
  } else {
    if (!_SRep) KROhkFail(12403, kDataUnit);
    limits = _SRep->GetUVBox();
  }
}

std::vector<KROFace*> KROhkCollVertGenData::GetUntouchedFaces() const {
  std::vector<KROFace*> faces;
  if (_AreThereUntouchedFaces) _OffSurObj->GetUntouchedFaces(&faces);
  return faces;
}

// Fills an empty slot or confirms the rep already held; swapping or clearing a held rep fails.
// SetOffSurObj is the way to move to another pair.
void KROhkCollVertGenData::SetSRep(KROhkSurfRep* surfRep) {
  if (_SRep && surfRep != _SRep) KROhkFail(12404, kDataUnit);
  _SRep = surfRep;
  UpdateUntouchedFlag();
}

// ---------------------------------------------------------------- iterator

KROhkCollVertIter::KROhkCollVertIter(KROhkContext* context, int16_t mode)
    : _context(context), _mode(mode), _data(context) {
  if (mode != VertexMode && mode != EdgeMode) KROhkFail(12410, kIterUnit);
  // The value -1 stands for not computed yet. Unless the body has dimension 2 the skin mark starts
  // at 0, so the skin-border question is not asked and the box tests stay on.
  const int32_t skinStart = context->GetBodyDimension() == 2 ? -1 : 0;
  KROhkChainMaster* chain = context->GetChain(mode == VertexMode ? KROhkContext::VRep : KROhkContext::ECvRp);
  // Vertex mode needs only the skin mark; edge mode adds a second one for the pilot's verdict on
  // the edge-curve rep.
  const int count = mode == VertexMode ? 1 : 2;
  // A slot taken before a refusal goes back (the destructor does not run).
  KROScopeExit release([this, chain] {
    for (int& mark : _marks)
      if (mark > 0) KROhkAlgoElt::ReleaseMark(chain, mark, "KROhkCollVertIter");
  });
  for (int i = 0; i < count; ++i) {
    const int mark = KROhkAlgoElt::FindFreeMark(chain);
    if (mark <= 0) KROhkFail(12411, kIterUnit);
    KROhkAlgoElt::ReserveMark(chain, mark);
    // Stored only after the reservation, so the guard above releases just the slots really taken:
    // if the second search fails, the first mark goes back.
    _marks[i] = mark;
    KROhkAlgoElt::SetMarkOnAll(chain, mark, i == 0 ? skinStart : -1);
  }
  // Both marks are now held by a complete object, and the destructor takes over their release.
  release.Dismiss();
}

KROhkCollVertIter::~KROhkCollVertIter() {
  KROhkChainMaster* chain = _context->GetChain(_mode == VertexMode ? KROhkContext::VRep : KROhkContext::ECvRp);
  for (int mark : _marks)
    if (mark > 0) KROhkAlgoElt::ReleaseMark(chain, mark, "KROhkCollVertIter");
}

bool KROhkCollVertIter::LoadAttribute() {
  // Moves to the next attribute with at least one usable surface and rewinds the surface index and
  // chain cursor. The surface and rep lists stay parallel, and a rep entry may be null.
  for (++_attIndex; _attIndex < static_cast<int>(_attributes.size()); ++_attIndex) {
    KROOffSurAtt* att = _attributes[static_cast<size_t>(_attIndex)];
    std::vector<KROSurface*> surfaces;
    std::vector<KROhkSurfRep*> reps;
    att->GetOffsetSurfaces(surfaces, reps);
    _surfaces.clear();
    _surfReps.clear();
    const KROhkPilotCollisions pilot(_context->GetPilot().GetSearchCollisions());
    for (size_t i = 0; i < surfaces.size(); ++i) {
      // The pilot filters surfaces in edge mode only; in vertex mode they are all kept.
      if (_mode == EdgeMode && !pilot.CheckSurfaceForCollisions(_context, surfaces[i])) continue;
      _surfaces.push_back(surfaces[i]);
      _surfReps.push_back(reps[i]);
    }
    if (_surfaces.empty()) continue;
    _surfIndex = 0;
    _cursor = nullptr;
    return true;
  }
  return false;
}

bool KROhkCollVertIter::OnInitialSurface() const {
  const KROOffSurAtt* att = _attributes[static_cast<size_t>(_attIndex)];
  return _surfaces[static_cast<size_t>(_surfIndex)] == att->GetInitSurface();
}

// Keeps a vertex rep that is final, has a final edge rep and is not rejected by the surface rep
// or, on the initial surface, by every untouched face.
bool KROhkCollVertIter::Retain(KROhkVertexRep* v) {
  if (!v->IsFinal() || v->GetEReps(nullptr, KROhkEdgeRep::IsFinalFilter).empty()) return false;
  int32_t skin = v->GetMark(_marks[0]);
  // Computed at the first visit and stored, since the same vertex rep comes back for each surface.
  // One ancestor on the skin border is enough to set it.
  if (skin == -1) {
    skin = 0;
    for (KROhkVertexRep* a : v->GetAncestors()) skin = skin || (a && a->GetSkinBorderVRep());
    v->SetMark(_marks[0], skin);
  }
  KROhkSurfRep* rep = _surfReps[static_cast<size_t>(_surfIndex)];
  const int16_t noBox = static_cast<int16_t>(skin);
  // A surface without a rep counts as rejected here, which leaves the decision to the untouched
  // faces.
  bool rejected = !rep || KROhkUtilCollisions::RejectVRepBySRep(rep, v, noBox);
  if (rejected && OnInitialSurface()) {
    std::vector<KROFace*> faces;
    _attributes[static_cast<size_t>(_attIndex)]->GetUntouchedFaces(&faces);
    for (KROFace* face : faces)
      if (!KROhkUtilCollisions::RejectVRepByFace(face, v, noBox)) {
        rejected = false;
        break;
      }
  }
  if (rejected) return false;
  _data.SetOffSurObj(_attributes[static_cast<size_t>(_attIndex)], rep);
  _data.SetVRep(v);
  _data.SetECrvRep(nullptr);
  _data.SetSkinBorder(noBox);
  return true;
}

// Goes from cheap to costly: state of the rep, cached pilot verdict, test of the whole curve, then
// its edge reps one by one. A refusal at any level spares the next ones.
bool KROhkCollVertIter::Retain(KROhkEdgCrvRep* c) {
  if (c->GetStatus() != KROhkEdgCrvRep::Final || !c->GetRootERep() || !c->GetFinalECrv()) return false;
  int32_t candidature = c->GetMark(_marks[1]);
  if (candidature == -1) {
    const KROhkPilotCollisions pilot(_context->GetPilot().GetSearchCollisions());
    candidature = pilot.CheckEdgCrvRepForCollisions(c);
    c->SetMark(_marks[1], candidature);
  }
  if (!candidature) return false;
  int32_t skin = c->GetMark(_marks[0]);
  if (skin == -1) {
    skin = c->IsOnSkinBorder();
    c->SetMark(_marks[0], skin);
  }
  const int16_t noBox = static_cast<int16_t>(skin);
  KROhkSurfRep* rep = _surfReps[static_cast<size_t>(_surfIndex)];
  const bool initial = OnInitialSurface();
  std::vector<KROFace*> faces;
  if (initial) _attributes[static_cast<size_t>(_attIndex)]->GetUntouchedFaces(&faces);
  KROEdgeCurve* curve = c->GetFinalECrv();
  bool rejected = !rep || KROhkUtilCollisions::RejectEdgeCurveBySRep(rep, curve, noBox);
  // Stops at the first face that does not reject the curve; one possible contact is enough.
  for (size_t i = 0; rejected && i < faces.size(); ++i)
    rejected = KROhkUtilCollisions::RejectEdgeCurveByFace(faces[i], curve, noBox) != 0;
  if (rejected) return false;
  // The curve may be touched: one of its edge reps, or of its input edges
  // left still, must be too.
  bool retained = false;
  KROhkEdgeRep* root = KROhkEdgeRep::Cast(c->GetRootERep());
  KROhkEdgeRep* e = root;
  do {
    if (!e) break;
    bool r = !rep || KROhkUtilCollisions::RejectERepBySRep(rep, e, noBox);
    for (size_t i = 0; r && i < faces.size(); ++i) r = KROhkUtilCollisions::RejectERepByFace(faces[i], e, noBox) != 0;
    // The ring is left at the first edge rep that some surface rep or face does not reject.
    retained = !r;
    e = e->GetNextInRing();
  } while (!retained && e != root);
  KROhkInitEdgCrv* init = c->GetInitECrvObj();
  // Input edges are consulted only if the final curve is still the one they came from, and only
  // against a surface rep.
  if (!retained && rep && init && init->GetEdgeCurve() == curve)
    for (KROEdge* edge : init->GetEdges(true))
      if (!KROhkUtilCollisions::RejectEdgeBySRep(rep, edge, noBox)) {
        retained = true;
        break;
      }
  if (!retained) return false;
  _data.SetOffSurObj(_attributes[static_cast<size_t>(_attIndex)], rep);
  // The generation refuses data holding both kinds of rep, so the vertex rep of an earlier pair is
  // cleared.
  _data.SetVRep(nullptr);
  _data.SetECrvRep(c);
  _data.SetSkinBorder(noBox);
  return true;
}

// Returns 1 with the data set to the next pair, or 0 at the end and on each later call. State 0 is
// before the first call, 1 is running and 2 is exhausted.
int16_t KROhkCollVertIter::Next() {
  if (_state == 2) return 0;
  if (_state == 0) {
    KROhkChainMaster* chain = _context->GetChain(KROhkContext::OfSur);
    // The attributes are listed once, at the first call; those created later are not visited.
    for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e))
      if (KROOffSurAtt* att = KROOffSurAtt::Cast(e)) _attributes.push_back(att);
    _state = 1;
    if (!LoadAttribute()) {
      _state = 2;
      return 0;
    }
  } else {
    // A generation may have given the data a surface rep: it stands for
    // the surface from now on.
    KROhkSurfRep*& held = _surfReps[static_cast<size_t>(_surfIndex)];
    if (!held)
      held = _data.GetSRep();
    else if (_data.GetSRep() && _data.GetSRep() != held)
      KROhkFail(12412, kIterUnit);
  }
  KROhkChainMaster* chain = _context->GetChain(_mode == VertexMode ? KROhkContext::VRep : KROhkContext::ECvRp);
  for (;;) {
    KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, static_cast<KROhkAlgoElt*>(_cursor));
    // At the end of the chain the cursor becomes null, which makes the following call to Next
    // start from the first element for the next surface.
    _cursor = e;
    if (!e) {
      if (++_surfIndex < static_cast<int>(_surfaces.size())) continue;
      if (!LoadAttribute()) {
        _state = 2;
        return 0;
      }
      continue;
    }
    if (_mode == VertexMode) {
      if (KROhkVertexRep* v = KROhkVertexRep::Cast(e); v && Retain(v)) return 1;
    } else if (KROhkEdgCrvRep* c = KROhkEdgCrvRep::Cast(e); c && Retain(c)) {
      return 1;
    }
  }
}
