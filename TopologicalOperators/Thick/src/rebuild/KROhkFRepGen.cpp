// The face-rep generation of a domain: untouched faces taken over, the
// surface reps rebuilt into face reps, trust levels, confused face reps.
#include "KROhkFRepGen.h"

#include <memory>
#include <vector>

#include "KROCell.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROManThick.h"
#include "KROOrderedCellsIter.h"
#include "KROPCurve.h"
#include "KROPLXOutput.h"
#include "KROSurface.h"
#include "KROhkCollisions.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkFaceRep.h"
#include "KROhkGEdge.h"
#include "KROhkRebuild2D.h"
#include "KROhkSubset.h"
#include "KROhkSurfRep.h"
#include "KROhkUtilAttrib.h"
#include "KROhkUtilRun.h"

namespace {
// The row of the generator in the debug pilot's unit table.
const int kFRepGenRow = 112;

// Fills the chain of face reps for a domain. Run empties the chain, builds the subset of edge reps
// to work on, takes over the faces without a touch flag and then rebuilds the final surface reps
// within that subset. Containment failures met during the rebuild are gathered in _lateCollisions.
// When there are some, Run returns at once with the raw count and leaves out the trust downgrade
// at vertices and the elimination of confused face reps.
int16_t Trace() { return KROhkDbgPilot::Get()->GetDbg(kFRepGenRow); }
}  // namespace

KROhkFRepGen::KROhkFRepGen(KROManThick* driver) : _driver(driver), _context(driver->GetContext()) {}

KROhkFRepGen::~KROhkFRepGen() { Clean(); }

// Pointers are reset after their deletion, so the destructor can call this again after an earlier
// Clean.
void KROhkFRepGen::Clean() {
  if (Trace()) KROPLXOutput::std_out << "KROhkFRepGen::Clean() - Entree\n";
  _lateCollisions.reset();
  delete _rebuild;
  _rebuild = nullptr;
  delete _subset;
  _subset = nullptr;
}

int32_t KROhkFRepGen::Run(int16_t mode) {
  KROhkAlgoElt::DeleteAll(_context->GetChain(KROhkContext::FRep));
  BuildSubset(mode);
  if (Trace()) {
    KROPLXOutput::std_out << "  KROhkFRepGen::Run sur le Subset1D"
                          << (mode == Total ? " en mode TOTAL : \n" : " en mode PARTIEL : \n");
    _subset->Dump(KROPLXOutput::std_out, 0, 0);
  }
  const int32_t made = TakeOverUntouchedFaces() + MakeFaceRepsOnSurfReps();
  if (_lateCollisions) return made;
  KROhkSurfRep::DowngradeTrustAtVertices(_context);
  return made - KROhkFaceRep::EliminateConfusedFaces(_context);
}

void KROhkFRepGen::BuildSubset(int16_t mode) {
  delete _subset;
  _subset = new KROhkSubset1D(_context, _context->GetChain(KROhkContext::ERep));
  if (mode == Total) {
    _subset->Initialize(nullptr, nullptr);
    return;
  }
  _subset->Initialize(KROhkUtilRun::ERepSideKnownFilter, nullptr);
  // Partial mode grows from the edge reps the filter accepted; with none there is nothing to
  // close.
  if (_subset->GetNbCellReps() == 0) return;
  // Closed surface rep by surface rep until a whole pass adds nothing.
  KROhkChainMaster* sReps = _context->GetChain(KROhkContext::SRep);
  for (bool again = true; again;) {
    again = false;
    // Edge reps added for one surface rep can also lie on another one already passed and need
    // closing there, so an addition restarts the walk from the head of the chain.
    for (KROhkAlgoElt* e = KROhkAlgoElt::Next(sReps, nullptr); e && !again; e = KROhkAlgoElt::Next(sReps, e)) {
      KROhkSurfRep* s = KROhkSurfRep::Cast(e);
      if (!s || s->GetStatus() != KROhkSurfRep::Final) continue;
      std::unique_ptr<KROhkSubset1DOnSRep> on(new KROhkSubset1DOnSRep(_context, s));
      on->Initialize(KROhkUtilRun::SubsetMemberFilter, _subset);
      if (on->GetNbCellReps() == 0 || !on->AddClosingCells(nullptr, nullptr)) continue;
      _subset->AddCellReps(on.get());
      again = true;
    }
  }
}

int32_t KROhkFRepGen::TakeOverUntouchedFaces() {
  int32_t count = 0;
  KROOrderedCellsIter faces(_driver->GetDomain(), 2);
  int16_t faceOri = 0;
  while (KROFace* face = faces.NextFace(&faceOri)) {
    if (KROhkUtilAttrib::GetTouchFlag(_context, face) != 0) continue;
    KROhkFaceRep* rep = new KROhkFaceRep(_context, face->GetSurface(), faceOri < 0 ? int16_t{-1} : int16_t{1});
    rep->SetFace(face);
    rep->AddInitialFace(face);
    rep->SetInitMatterRelativeOri(1);
    rep->ComputeIsoTopological();
    // Set outright here, whereas rebuilt face reps get their level from ComputeTrustLevels.
    rep->SetTrustLevel(4);
    ++count;
    for (int32_t i = 1; i <= face->GetNbDomains(); ++i) {
      KRODomain* loop = face->GetDomain(i);
      for (int32_t j = 0; j < loop->GetNbCellUses(); ++j) {
        int16_t o = 0;
        KROEdge* edge = static_cast<KROEdge*>(loop->GetCell(j + 1, &o));
        KROhkEdgeRep* edgeRep = KROhkEdgeRep::Find(_context, edge);
        if (!edgeRep) continue;
        // The orientation picks the p-curve of this use of the edge, which tells the two uses of a
        // seam edge apart.
        const KROGeometry* pcurve = edge->GetGeometryOnCell(face, o);
        for (KROhkPCurveRep* p = edgeRep->GetFirstPCRep(); p; p = p->GetNextInERep()) {
          if (p->GetPCurve() != pcurve) continue;
          // The edge's orientation is turned to the direction of the p-curve rep. With a face rep
          // of orientation 1 and a p-curve rep opposed to its edge rep, the product is -1, so o =
          // 1 puts the face rep on side -1.
          const int side = rep->GetOrientation() * p->GetOriVsERep() < 0 ? -o : o;
          p->SetFRepOnSurf(side, rep);
        }
      }
    }
  }
  return count;
}

int32_t KROhkFRepGen::MakeFaceRepsOnSurfReps() {
  int32_t count = 0;
  _nbEmptySurfReps = 0;
  KROhkChainMaster* sReps = _context->GetChain(KROhkContext::SRep);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(sReps, nullptr); e; e = KROhkAlgoElt::Next(sReps, e)) {
    KROhkSurfRep* s = KROhkSurfRep::Cast(e);
    if (!s || s->GetStatus() != KROhkSurfRep::Final) continue;
    int32_t laid = 0;
    {
      // The inner block releases this local subset before the surface rep is rebuilt; just its
      // count is needed afterwards.
      const std::unique_ptr<KROhkSubset1DOnSRep> allowed(new KROhkSubset1DOnSRep(_context, s));
      allowed->Initialize(KROhkUtilRun::SubsetMemberFilter, _subset);
      laid = allowed->GetNbCellReps();
    }
    // The same _rebuild pointer is handed to the surface reps in turn and deleted after the loop.
    s->Instanciation(_rebuild, _subset);
    s->ComputeTrustLevels();
    // Edge reps laid on the surface rep that its rebuild could not close
    // into any face rep: a face of the result is missing there.
    if (laid > 0 && s->GetNbFaceReps() == 0 && !s->GetContainmentFailure(0) &&
        !s->GetContainmentFailure(1))
      ++_nbEmptySurfReps;
    if (Trace()) {
      KROPLXOutput& out = KROPLXOutput::std_out;
      out << "KROhkFRepGen::Run sur " << s->GetNumber() << " donne " << s->GetNbFaceReps() << " face-reps\n";
      for (int i = 0; i < s->GetNbFaceReps(); ++i) s->GetFaceRep(i)->Dump(out, 0, 0);
    }
    count += s->GetNbFaceReps();
    if (s->GetContainmentFailure(0) || s->GetContainmentFailure(1)) {
      // Made on the first failure and shared by the surface reps that fail later. Its mere
      // existence is what makes Run return early.
      if (!_lateCollisions) _lateCollisions = std::make_unique<KROhkLateCollisions>(_context, this);
      _lateCollisions->AppendAssumedConfEReps(s->GetContainmentFailure(0), s->GetContainmentFailure(1), s);
    }
  }
  delete _rebuild;
  _rebuild = nullptr;
  return count;
}
