// The volume rebuild of one domain: face reps closing every edge rep, the
// 3D disconnect, the selection of the volume reps and their lumps.
#include "KROLumpNonIso.h"

#include <vector>

#include "KROEdge.h"
#include "KROPLXOutput.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkFaceRep.h"
#include "KROhkSwallowTest.h"
#include "KROhkUtilAttrib.h"
#include "KROhkVolRep.h"
#include "KROhkVolRepGen.h"

namespace {
// Turns the face reps held in the context into the volumes of one domain. Run first raises the
// trust of face reps that close an edge rep, then lets a KROhkVolRepGen build the volume reps,
// selects among them and groups them into lumps. The steps hand their results on through the
// context and not through arguments, so their order matters. The answer is whether a lump is left
// at the end.
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROLumpNonIso";
// The unit's row in the debug pilot's table.
const int kLumpRow = 2;

int16_t TraceLevel() {
  static const int16_t level = KROhkDbgPilot::InitDbg(kLumpRow);
  return level;
}
}  // namespace

KROLumpNonIso::KROLumpNonIso(KROhkContext* context, KRODomain* domain, KROBody* result)
    : _context(context), _domain(domain), _result(result) {}

KROLumpNonIso::~KROLumpNonIso() {
  _generator.reset();
  _context = nullptr;
  _domain = nullptr;
  _result = nullptr;
}

bool KROLumpNonIso::Run() {
  AddMissingFaceReps();
  _generator = std::make_unique<KROhkVolRepGen>(_context, _domain);
  _generator->Run();
  _generator.reset();
  KROhkVolRep::InitSingleImageFReps(_context);
  KROhkVolRep::SetCommonAncestors(_context, -1);
  // A uniform outward offset proves face reps inside the matter by their
  // distance to the input.
  KROhkSwallowTest swallowed(_context, _domain);
  KROhkVolRep::SelectVolumes(_context, &swallowed);
  int32_t lumps = 0;
  // The lumps are counted again after a pass that solved an edge, so the count used below comes
  // from the pass after which none was solved.
  do {
    lumps = KROhkVolRep::InitLumps(_context);
  } while (KROhkVolRep::SolveNonManifoldEdges(_context) > 0);
  if (lumps == 0) return false;
  KROhkVolRep::SimplifyLumps(_context, lumps);
  lumps -= KROhkVolRep::RemoveVertexVolumes(_context);
  if (lumps < 0) KROhkFail(208, kUnit);
  return lumps != 0;
}

void KROLumpNonIso::AddMissingFaceReps() {
  KROhkChainMaster* chain = _context->GetChain(KROhkContext::ERep);
  bool changed = true;
  while (changed) {
    changed = false;
    // The walk stops at the first promotion and restarts from the head of the chain, because the
    // raised face rep also counts on edge reps already passed.
    for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e && !changed; e = KROhkAlgoElt::Next(chain, e)) {
      KROhkEdgeRep* edgeRep = KROhkEdgeRep::Cast(e);
      if (!edgeRep || !edgeRep->IsFinal()) continue;
      KROEdge* input = edgeRep->GetInitEdge();
      if (!input) continue;
      if (edgeRep->GetCurEdge() == input && !KROhkUtilAttrib::GetTouchFlag(_context, input)) continue;
      std::vector<KROhkFaceRep*> reps;
      edgeRep->GetFaceReps(nullptr, nullptr, &reps, nullptr, 0);
      KROhkFaceRep* low = nullptr;
      int32_t nbLow = 0, nbActive = 0;
      for (KROhkFaceRep* f : reps) {
        if (f->GetTrustLevel() == 1) {
          low = f;
          ++nbLow;
        } else if (f->GetTrustLevel() >= 2) {
          ++nbActive;
        }
      }
      // Exactly one face rep of level 1 must face exactly one of level 2 or more. Levels 2 and 1
      // promote the second; 2, 2, 1 or 2, 1, 1 leave the edge rep as it is.
      if (nbLow != 1 || nbActive != 1) continue;
      low->SetTrustLevel(2);
      KROhkSpecialCase::SpecialCase0013(_context, nullptr);
      if (TraceLevel() > 0)
        KROPLXOutput::std_out << "   ERep" << edgeRep->GetNumber() << " rajoute FRep" << low->GetNumber()
                              << " dans le disconnect 3D\n";
      changed = true;
    }
  }
}
