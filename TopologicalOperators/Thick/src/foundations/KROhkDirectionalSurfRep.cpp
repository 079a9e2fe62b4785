// Surface reps of directional surfaces and the sides they give the edge
// reps laid on them.
#include <cmath>

#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROPLXOutput.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkSurfRep.h"
#include "KROhkUtil.h"
#include "KROhkUtilOffset.h"
#include "KROhkUtilRun.h"

namespace {
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkDirectionalSurfRep";

// A null object gives tag 0, so a dump can print an entry with no edge or face.
int32_t TagOf(const KROGeometry* object) { return object ? object->GetPersistentTag() : 0; }
}  // namespace

// The base version leaves both sides and the input edge as it got them; KROhkDirectionalSurfRep
// has its own version that looks them up in its table.
void KROhkSurfRep::UpdateEdgeRepSides(KROhkEdgeRep*, const KROhkSurfRep*, int16_t&, KROEdge*&, int16_t&) {}

KROhkDirectionalSurfRep::KROhkDirectionalSurfRep(KROhkContext* context, KROOffSurAtt* attribute, KROSurface* image)
    : KROhkSurfRep(context, attribute, image) {}

KROhkDirectionalSurfRep* KROhkDirectionalSurfRep::Cast(KROhkAlgoElt* element) {
  return dynamic_cast<KROhkDirectionalSurfRep*>(KROhkSurfRep::Cast(element));
}

// All five values together identify an entry, so one edge may stand in the table several times,
// for instance with two faces. The offset values match within KROEpsg, the rest exactly. Numbers
// run from 1, which leaves 0 free to mean "not found".
int KROhkDirectionalSurfRep::FindBoundingEdge(const KROEdge* edge, const KROFace* face, double offsetValue,
                                              int16_t edgeCurveSide, int16_t secondSide) const {
  for (size_t k = 0; k < _tabEdgeInform.size(); ++k) {
    const EdgeInform& r = _tabEdgeInform[k];
    if (r.edge == edge && r.face == face && r.edgeCurveSide == edgeCurveSide && r.secondSide == secondSide &&
        std::fabs(r.offsetValue - offsetValue) < KROEpsg)
      return static_cast<int>(k) + 1;
  }
  return 0;
}

// Adding the same five values twice gives back the number of the first entry, so the table holds
// no duplicates and numbers already given out stay valid.
int KROhkDirectionalSurfRep::AddBoundingEdge(KROEdge* edge, KROFace* face, double offsetValue, int16_t edgeCurveSide,
                                             int16_t secondSide) {
  if (const int found = FindBoundingEdge(edge, face, offsetValue, edgeCurveSide, secondSide)) return found;
  // A full table asks for room for just two more entries.
  if (_tabEdgeInform.size() == _tabEdgeInform.capacity()) _tabEdgeInform.reserve(_tabEdgeInform.size() + 2);
  _tabEdgeInform.push_back(EdgeInform{edge, face, offsetValue, edgeCurveSide, secondSide});
  return GetNbEdgeInforms();
}

void KROhkDirectionalSurfRep::GetEdgeInform(int number, KROEdge*& edge, KROFace*& face, double& offsetValue,
                                            int16_t& edgeCurveSide, int16_t& secondSide) const {
  // Numbers are those returned by AddBoundingEdge, from 1 to the count; 0, the "not found" answer,
  // is rejected with the rest.
  if (number < 1 || number > GetNbEdgeInforms()) KROhkFail(5210, kUnit);
  const EdgeInform& r = _tabEdgeInform[static_cast<size_t>(number - 1)];
  edge = r.edge;
  face = r.face;
  offsetValue = r.offsetValue;
  edgeCurveSide = r.edgeCurveSide;
  secondSide = r.secondSide;
}

// Picks the entry whose edge matches the edge rep and whose face, once offset, is the neighbour's
// surface. If several qualify, the one whose tangent best follows the edge rep's curve wins. The
// orientation returned is that of the winning entry, or 0 when there is none.
int KROhkDirectionalSurfRep::FindEdgeInformNum(KROhkEdgeRep* edgeRep, const KROhkSurfRep* neighbour,
                                               int16_t& orientation) const {
  orientation = 0;
  if (!edgeRep || !neighbour) KROhkFail(5211, kUnit);
  KROEdgeCurve* curve = edgeRep->GetEdgeCurve();
  if (!curve) KROhkFail(5211, kUnit);
  const KROMathVector tangent = curve->EvalFirstDeriv(curve->GetStartParam());
  KROhkContext* context = GetContext();
  int best = 0;
  double score = -2.0;
  for (size_t k = 0; k < _tabEdgeInform.size(); ++k) {
    const EdgeInform& r = _tabEdgeInform[k];
    const int16_t inverted = KROhkUtilRun::AreInverted(edgeRep, r.edge);
    // A zero from AreInverted rules the entry out, and an entry without a face has no surface to
    // offset.
    if (!inverted || !r.face) continue;
    // The surfaces are compared by pointer: the offset surface found for the context must be the
    // very object the neighbour holds as its image.
    if (KROhkUtilOffset::FindOffsetSurface(context, r.face->GetSurface(), r.offsetValue) != neighbour->GetImage())
      continue;
    const double dot = KROhkUtil::EdgeTangentDotAtVertex(r.edge, 1, tangent);
    // The comparison is strict, so the earlier of two entries with equal scores stays.
    if (dot > score) {
      score = dot;
      best = static_cast<int>(k) + 1;
      orientation = inverted;
    }
  }
  return best;
}

// Fills in what the caller does not know yet about the two sides and the input edge, 2 standing
// for an unknown side. Values already known are checked against the entry found, not replaced.
void KROhkDirectionalSurfRep::UpdateEdgeRepSides(KROhkEdgeRep* edgeRep, const KROhkSurfRep* neighbour,
                                                 int16_t& side, KROEdge*& inputEdge, int16_t& neighbourSide) {
  // With nothing left to fill in, the search and its consistency checks are skipped.
  if (side != 2 && inputEdge && neighbourSide != 2) return;
  int16_t orientation = 0;
  const int number = FindEdgeInformNum(edgeRep, neighbour, orientation);
  if (!number) return;
  const EdgeInform& r = _tabEdgeInform[static_cast<size_t>(number - 1)];
  int16_t a = r.edgeCurveSide, b = r.secondSide;
  int16_t along = 1;
  r.edge->GetCurve(&along);
  // The stored sides are turned to the edge rep's sense. With along = -1 and orientation = 1 the
  // product is -1 and both sides are inverted; with both at -1 the two reversals cancel and the
  // sides stay.
  if (along * orientation == -1) {
    a = KROhkUtil::InvertSide(a);
    b = KROhkUtil::InvertSide(b);
  }
  if (!inputEdge)
    inputEdge = r.edge;
  else if (inputEdge != r.edge)
    KROhkFail(5212, kUnit);
  // An unknown side takes whatever was found, and a found 2 never contradicts a known side. Known
  // 1 with found 2 stays 1; known 1 with found -1 fails.
  auto take = [](int16_t& known, int16_t found) {
    if (known == 2)
      known = found;
    else if (found != 2 && known != found)
      KROhkFail(5212, kUnit);
  };
  take(side, a);
  take(neighbourSide, b);
  edgeRep->SetInitERep(r.edge);
}

void KROhkDirectionalSurfRep::Dump(KROPLXOutput& out, int level, int flags) const {
  KROhkSurfRep::Dump(out, level, flags);
  out << "   SurfRep de Type KROhkDirectionalSurfRep\n";
  // Entries are printed from index 0, so _TabEdgeInform[0] is the entry numbered 1 in the other
  // methods.
  for (size_t k = 0; k < _tabEdgeInform.size(); ++k) {
    const EdgeInform& r = _tabEdgeInform[k];
    out << "     _TabEdgeInform[" << static_cast<int>(k) << "]:\n";
    out << "        _Edge   :" << TagOf(r.edge) << " ; EdgeCurveSide = " << r.edgeCurveSide << "\n";
    out << "        _Face:" << TagOf(r.face) << " ; OffsetValue   = " << r.offsetValue << "\n";
  }
}
