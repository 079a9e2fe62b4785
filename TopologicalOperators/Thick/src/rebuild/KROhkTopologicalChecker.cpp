// The topological check of a rebuilt domain: edge reps and face reps that
// keep the topology of their input cells must still bound something.
#include "KROhkTopologicalChecker.h"

#include <vector>

#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROPLXOutput.h"
#include "KROSurface.h"
#include "KROTopOpErrorCommon.h"
#include "KROTopOpIntError.h"
#include "KROVertex.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkDistrict.h"
#include "KROhkEdgeRep.h"
#include "KROhkFaceRep.h"
#include "KROhkPoint.h"
#include "KROhkVertexRep.h"

namespace {
// Run walks the context's edge reps, then its face reps, and stops at the first one that claims
// the topology of its input cell yet bounds nothing: an edge rep without incident cells whose
// whole chain is unchanged, or a face rep with a shell rep on neither side. IsERepIsoTopological
// judges one edge rep alone, and CheckIsoTopologicalChain carries that judgement from both ends
// through the vertices of two edges. A violation is written to the error output with tags and
// numbers, then thrown.
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkTopologicalChecker";
// The unit's row in the debug pilot's table.
const int kCheckerRow = 100;

int64_t TagOf(const KROGeometry* g) { return g ? static_cast<int64_t>(g->GetPersistentTag()) : 0; }

// A null vertex is refused first, so that a null entry in `ends` cannot match a vertex rep that
// has no vertex.
bool HoldsVertexOf(const KROhkVertexRep* rep, const KROVertex* const ends[2]) {
  const KROVertex* v = rep ? rep->GetVertex() : nullptr;
  return v && (v == ends[0] || v == ends[1]);
}

[[noreturn]] void Violation(int point) {
  KRObftier(point, kUnit, KROErrThrower, new KROTopOpIntError(22, "TopOpIntShellCurrentVersion", KRO_BREPOPS_CATALOG));
  // The thrower does not return.
  KROhkFail(point, kUnit);
}

// The one edge other than `from` that the sectors of the district list;
// null when there is none or more than one.
KROEdge* OtherEdgeOfDistrict(const KROhkDistrict* district, const KROEdge* from) {
  KROEdge* other = nullptr;
  for (int s = 0; s < district->GetNbSectors(); ++s) {
    const KROhkSector* sector = district->GetSector(s);
    // The bound is inclusive: a sector is read at one edge more than its face count. With `from` =
    // A, the edges A, B, B give B, while A, B, C give null as soon as C is met.
    for (int i = 0; i <= sector->GetFaceCount(); ++i) {
      KROEdge* e = sector->GetEdge(i).edge;
      if (!e || e == from || e == other) continue;
      if (other) return nullptr;
      other = e;
    }
  }
  return other;
}
}  // namespace

KROhkTopologicalChecker::KROhkTopologicalChecker(KROhkContext* context)
    : _context(context), _trace(KROhkDbgPilot::InitDbg(kCheckerRow)) {
  if (_trace >= 2) KROPLXOutput::std_out << "KROhkTopologicalChecker::constructeur : objet construit \n";
}

KROhkTopologicalChecker::~KROhkTopologicalChecker() {
  if (_trace >= 2) KROPLXOutput::std_out << "KROhkTopologicalChecker::destructeur - entree";
  _context = nullptr;
}

void KROhkTopologicalChecker::Run() {
  CheckIsoTopological();
  CheckIsoTopologicalData();
}

// Answers 1 when the edge rep is alive, flagged, oriented as its input edge, and ends on points
// descending from that edge's own vertices. An end without a vertex rep is passed over and does
// not refuse the edge rep.
int16_t KROhkTopologicalChecker::IsERepIsoTopological(const KROhkEdgeRep* edgeRep) const {
  if (!edgeRep || edgeRep->GetStatus() == KROhkBasicEdgeRep::Dead || edgeRep->GetIsoTopological() != 1) return 0;
  KROEdge* input = edgeRep->GetInitEdge();
  if (!input || edgeRep->GetOriVsInitERep() != 1) return 0;
  KROVertex* ends[2] = {nullptr, nullptr};
  input->GetVertices(&ends[0], &ends[1]);
  for (int end = 0; end < 2; ++end) {
    const KROhkVertexRep* rep = edgeRep->GetEndVRep(end);
    if (!rep) continue;
    for (KROhkPoint* t = rep->GetFirstThkPoint(); t; t = t->GetNextFromVRep()) {
      if (t->GetRunLevel() != 1) return 0;
      // The link must hold both ways: a father whose result is by now another point refuses the
      // edge rep, as does a father on a vertex foreign to the input edge.
      const KROhkPoint* father = t->GetFatherTpt();
      if (!father || father->GetResult() != t || !HoldsVertexOf(father->GetVertexRep(), ends)) return 0;
    }
  }
  return 1;
}

int16_t KROhkTopologicalChecker::CheckIsoTopologicalChain(const KROhkEdgeRep* edgeRep) const {
  int16_t answer = IsERepIsoTopological(edgeRep);
  if (!answer) return 0;
  KROhkVertexRep* slots[2] = {edgeRep->GetEndVRep(0), edgeRep->GetEndVRep(1)};
  const KROhkChainMaster* vertexReps = _context->GetChain(KROhkContext::VRep);
  // Bounds the walk: more steps than the newest vertex rep number means that it circles, and the
  // run fails. Without a vertex rep chain the first step already fails.
  const int32_t maxSteps = vertexReps ? vertexReps->GetNewestNumber() : 0;
  for (int b = 0; b < 2 && answer; ++b) {
    KROhkVertexRep* current = slots[b];
    KROEdge* edge = edgeRep->GetInitEdge();
    if (!edge) return 0;
    int32_t steps = 0;
    bool walking = true;
    // Reaching the other slot closes the chain. An edge rep with the same vertex rep at both ends,
    // or none at either, does not enter the loop and keeps the answer 1.
    while (walking && current != slots[1 - b]) {
      if (++steps > maxSteps) KROhkFail(10001, kUnit);
      // The initial rep of the current vertex rep, and its district.
      KROhkVertexRep* initial = current ? current->GetAncestor() : nullptr;
      // A vertex rep without a single ancestor can still have several; the one on a vertex of the
      // current edge gives the district to continue from.
      if (current && !initial) {
        KROVertex* ends[2] = {nullptr, nullptr};
        edge->GetVertices(&ends[0], &ends[1]);
        for (KROhkVertexRep* a : current->GetAncestors())
          if (HoldsVertexOf(a, ends)) {
            initial = a;
            break;
          }
      }
      const KROhkDistrict* district = initial ? initial->GetDistrict() : nullptr;
      if (!district) {
        answer = 0;
        break;
      }
      // Only a vertex of two edges continues the chain.
      KROEdge* next = OtherEdgeOfDistrict(district, edge);
      // The chain ends here without being broken, so the answer stays 1.
      if (!next) break;
      KROhkEdgeRep* follower = nullptr;
      for (KROhkEdgeRep* e : current->GetEReps()) {
        KROEdge* input = e->GetInitEdge();
        if (input != edge && input == next && IsERepIsoTopological(e)) {
          follower = e;
          break;
        }
      }
      // The input has a next edge but no unchanged edge rep follows it here, so the chain is
      // broken and the starting edge rep is not held to be a violation.
      if (!follower) {
        answer = 0;
        walking = false;
        continue;
      }
      current = follower->GetEndVRep(0) == current ? follower->GetEndVRep(1) : follower->GetEndVRep(0);
      // The slot moves with the walk so that the second walk meets the first where it stopped. If
      // the first walk comes round to the other end, both slots are equal and the second does no
      // step.
      slots[b] = current;
      edge = next;
    }
  }
  return answer;
}

void KROhkTopologicalChecker::CheckIsoTopological() {
  const KROhkChainMaster* chain = _context->GetChain(KROhkContext::ERep);
  for (KROhkAlgoElt* e = KROhkAlgoElt::NextFromOldest(chain, nullptr); e; e = KROhkAlgoElt::NextFromOldest(chain, e)) {
    const KROhkEdgeRep* rep = KROhkEdgeRep::Cast(e);
    // The chain is walked last, only for the edge reps that already bound nothing.
    if (!rep || !IsERepIsoTopological(rep) || rep->GetNbIncidentCells() != 0 || !CheckIsoTopologicalChain(rep))
      continue;
    KROPLXOutput::std_err << "IsoTopological Edge Without Bounded Face In "
                          << "KROhkTopologicalChecker::CheckIsoTopological\n"
                          << "Tag(InitEdge) = " << TagOf(rep->GetInitEdge()) << " ERep->_Num = " << rep->GetNumber()
                          << " On EdgeCurve " << TagOf(rep->GetEdgeCurve()) << "\n";
    Violation(10002);
  }
}

void KROhkTopologicalChecker::CheckIsoTopologicalData() {
  const KROhkChainMaster* chain = _context->GetChain(KROhkContext::FRep);
  for (KROhkAlgoElt* e = KROhkAlgoElt::NextFromOldest(chain, nullptr); e; e = KROhkAlgoElt::NextFromOldest(chain, e)) {
    const KROhkFaceRep* rep = KROhkFaceRep::Cast(e);
    if (!rep || rep->IsIsoTopological() != 1 || rep->GetInitMatterRelativeOri() != 1) continue;
    // One shell rep on either side is enough; only a face rep with neither is a violation.
    if (rep->GetShellRep(1) || rep->GetShellRep(-1)) continue;
    KROPLXOutput::std_err << "IsoTopological Face Without Bounded Shell In "
                          << "KROhkTopologicalChecker::CheckIsoTopologicalData\n"
                          << "Tag(InitFace) = " << TagOf(rep->GetSingleAncestorFace())
                          << " FRep->_Num = " << rep->GetNumber() << " On Surface " << TagOf(rep->GetSurface())
                          << "\n";
    Violation(10003);
  }
}
