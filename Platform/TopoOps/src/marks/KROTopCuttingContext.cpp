// Activation of cutting contexts and of the bodies a boolean cuts.
#include "KROTopCuttingContext.h"
#include "KROSubdBooleanCleaner.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KRODomain.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROKernelErrors.h"
#include "KROSmartBodyDuplicator.h"
#include "KROTopCutting.h"
#include "KROTopCuttingMarks.h"
#include "KROTopMarksTools.h"

using kro_topoops::KROTopCheckArgument;

// Switches the cutting contexts between bodies on and off, and prepares or cleans up the bodies
// around a boolean. A context belongs to a pair of bodies, so the calls work either on one pair or
// on every context of a body, and the marks themselves go only when a pair is destroyed or
// cleaned. ActivateBodies comes before the cutting and may put a copy in place of the first body;
// KROSubdBooleanCleaner comes after it and drops what is temporary.
void KROTopCutting::ActivateCutting(KROBody* b1, KROBody* b2, int off) {
  KROTopCheckArgument(b1, "the first body of the cutting context");
  KROTopCheckArgument(b2, "the second body of the cutting context", b1->GetFactory());
  if (off != 0 && off != 1) KRORaiseTopObIn("TopObInMode", "the activation is neither 0 (on) nor 1 (off)");
  kro_topoops::KROTopSetContextActive(b1, b2, off == 0);
}

void KROTopCutting::DesactivateCutting(KROBody* body) {
  KROTopCheckArgument(body, "the body whose cutting contexts are deactivated");
  kro_topoops::KROTopSetContextsOf(body, false);
}

void KROTopCutting::DesactivateCutting(KRODomain* shell) {
  KROTopCheckArgument(shell, "the shell whose cutting contexts are deactivated");
  std::vector<KROFace*> faces;
  kro_topoops::KROTopFacesOf(shell, faces);
  std::vector<KROBody*> bodies;
  for (int32_t i = 1; i <= shell->GetNbBodies(); ++i) bodies.push_back(shell->GetBody(i));
  // A shell that lists no body is traced through its first face to the body holding it, so its
  // contexts are still reached.
  if (bodies.empty() && !faces.empty())
    if (KROBody* b = kro_topoops::KROTopBodyHolding(faces.front())) bodies.push_back(b);
  for (KROBody* b : bodies) kro_topoops::KROTopSetContextsOf(b, false);
}

void KROTopCutting::DestroyCutting(KROBody* b1, KROBody* b2) {
  KROTopCheckArgument(b1, "the first body of the cutting context");
  KROTopCheckArgument(b2, "the second body of the cutting context", b1->GetFactory());
  // The removal takes an ordered pair, so it runs once each way; the context is forgotten last,
  // once for both.
  kro_topoops::KROTopRemoveMarks(b1, b2);
  kro_topoops::KROTopRemoveMarks(b2, b1);
  kro_topoops::KROTopForgetContext(b1, b2);
}

int KROTopCutting::ReplaceMarkedCells(KROGeoFactory* factory, const std::vector<std::pair<KROCell*, KROCell*>>& images) {
  return kro_topoops::KROTopRenameMarkedCells(factory, images);
}

// Activates the body itself and then every context it takes part in, whereas ActivateCutting
// touches a single pair.
void KROTopCutting::ForceActivate(KROBody* body) {
  KROTopCheckArgument(body, "the body to activate");
  body->ForceActivate();
  kro_topoops::KROTopSetContextsOf(body, true);
}

// Answers 1 at the first mark that names the other body, or one it was copied from, and whose cell
// or track belongs to this body or to the cells it was copied from. If body B is a copy of A and a
// mark's track is an edge of A, that edge is among the origins of B's cells, so B asks for
// activation.
int KROTopCutting::AsksForCuttingActivation(KROBody* body, KROBody* other) {
  KROTopCheckArgument(body, "the body asking for activation");
  KROTopCheckArgument(other, "the other body", body->GetFactory());
  // The cells of the body and the cells they were duplicated from.
  std::vector<const KROGeometry*> cells;
  KROListPtrKROCell list;
  body->GetAllCells(list, -1);
  // Each cell is followed back through its origins until the chain ends or meets a cell already
  // listed, which also ends a chain that loops.
  for (int i = 1; i <= list.Size(); ++i)
    for (const KROGeometry* c = list[i]; c && std::find(cells.begin(), cells.end(), c) == cells.end();
         c = kro_topoops::KROTopGetOrigin(c))
      cells.push_back(c);
  // The other body and the bodies it was duplicated from.
  std::vector<const KROGeometry*> targets;
  for (const KROGeometry* b = other; b && std::find(targets.begin(), targets.end(), b) == targets.end();
       b = kro_topoops::KROTopGetOrigin(b))
    targets.push_back(b);
  std::vector<KROGeometry*> carriers;
  kro_topoops::KROTopGetCarriers(body->GetFactory(), carriers);
  for (KROGeometry* c : carriers) {
    std::vector<kro_topoops::KROTopMark> marks;
    kro_topoops::KROTopGetMarks(c, marks);
    for (const kro_topoops::KROTopMark& m : marks) {
      if (std::find(targets.begin(), targets.end(), m.markedBody) == targets.end()) continue;
      for (const KROGeometry* made : {static_cast<const KROGeometry*>(m.cell), static_cast<const KROGeometry*>(m.track)})
        if (made && std::find(cells.begin(), cells.end(), made) != cells.end()) return 1;
    }
  }
  return 0;
}

// The first body and its domain are passed by reference: on a return of 1 both point into the
// copy, and the caller must go on with these and not with pointers it kept. A return of 0 leaves
// them as given.
int KROTopBooleanOperator::ActivateBodies(KROBody*& first, KROBody* second, KRODomain*& firstDomain,
                                          KRODomain* secondDomain) {
  KROTopCheckArgument(first, "the first body to activate", GetFactory());
  KROTopCheckArgument(second, "the second body to activate", GetFactory());
  if (firstDomain) {
    KROTopCheckArgument(firstDomain, "the first domain", GetFactory());
    if (!first->HoldsDomain(firstDomain)) KRORaiseTopObIn("TopObInNotBounding", "the first domain is not the first body's");
  }
  if (secondDomain) KROTopCheckArgument(secondDomain, "the second domain", GetFactory());
  int replaced = 0;
  // A frozen or inactive body is left as it is and a duplicate takes its place in the boolean.
  if (first->GetFreezeMode() == KROBodyFreezeOn || !first->IsActive()) {
    KROBody* image = GetFactory()->CreateBody();
    std::unique_ptr<KROSmartBodyDuplicator> dup(image->CreateSmartDuplicator(first, GetJournal()));
    dup->Run();
    // The domain can be looked up only after Run has made the duplicates.
    if (firstDomain) firstDomain = dup->GetDuplicateDomain(firstDomain);
    first = image;
    replaced = 1;
  }
  first->ForceActivate();
  kro_topoops::KROTopSetContextActive(first, second, true);
  return replaced;
}

// ------------------------------------------------------------------ clean-up

void KROSubdBooleanCleaner(const KROListPtrKROBody& bodies) {
  std::vector<KROBody*> live;
  for (int i = 1; i <= bodies.Size(); ++i)
    if (KROBody* b = bodies[i]) live.push_back(b);
  // Every body is cleaned before the contexts go. These are then forgotten pair by pair: three
  // bodies give (0,1), (0,2) and (1,2).
  for (KROBody* b : live) {
    KROTopologicalOperator op(b->GetFactory());
    op.CleanTemporaryBoolean(b);
  }
  for (size_t i = 0; i < live.size(); ++i)
    for (size_t j = i + 1; j < live.size(); ++j) kro_topoops::KROTopForgetContext(live[i], live[j]);
}

void KROSubdBooleanCleaner(KROBody* first, KROBody* second, int) {
  KROListPtrKROBody bodies;
  // Null bodies are skipped and a body given twice is listed once, so it is not cleaned twice or
  // paired with itself.
  if (first) bodies.Append(first);
  if (second && second != first) bodies.Append(second);
  KROSubdBooleanCleaner(bodies);
}
