// Creation functions of the assembly operators.
#include <memory>
#include <vector>

#include "KROEdge.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROHybAssemble.h"
#include "KROHybAssembly.h"
#include "KROHybErrors.h"
#include "KROHybSkinWire.h"
#include "KROHybTools.h"
#include "KROScopeExit.h"
#include "KROShell.h"
#include "KROSkinOperator.h"
#include "KROSurface.h"
#include "KROTopologicalOperator.h"

namespace {

// Runs the operator when the skill asks for it; an operator whose run
// fails is deleted (with the target body its dock made) before the error
// goes on.
KROHybOperator* Finish(KROHybOperator* op, bool run) {
  // With run false the operator goes back not yet run, and the caller owns it.
  if (!run) return op;
  std::unique_ptr<KROHybOperator> owned(op);
  {
    // The guard sits in an inner block, so on an error it fires before owned deletes the operator,
    // whose dock it still needs. An operator that is not a KROHybOperatorCx2 fails the cast and is
    // only deleted.
    KROScopeExit removeTarget(KROOnError, [&] {
      if (auto* docked = dynamic_cast<KROHybOperatorCx2*>(op)) docked->GetDocker()->RemoveOwnTarget();
    });
    op->Run();
  }
  return owned.release();
}

void Check(bool ok) {
  if (!ok) KRO_HYB_RAISE_INPUT(0x20001);
}

// A null array passes without any check, so callers refuse it first with Check. Arrays count from
// 0 here, unlike the lists, which count from 1.
template <class T>
void CheckAll(T* const* objects, int count, const char* what) {
  for (int i = 0; objects && i < count; ++i) kro_hyb::CheckArgument(objects[i], what);
}

// The dock of the hybrid operators, below this module, chains the edges it
// gathers through the wire assembly: it is handed the creation function
// when the library loads.
struct RegisterWireAssembly {
  // The cast picks the overload of CreateHybWireAssembly whose signature fits the dock's function
  // type.
  RegisterWireAssembly() {
    KROHybDocker::SetWireAssembly(static_cast<KROHybDocker::WireAssemblyFct>(&CreateHybWireAssembly));
  }
} g_registerWireAssembly;

}  // namespace

// This list form does not run the operator: the caller owns it and calls Run. The operator keeps
// the list pointer, so the list must stay valid until then.
KROHybOperator* CreateHybSkinAssembly(KROGeoFactory* factory, KROListPtrKROBody* bodies, KROPLXJournalList* journal) {
  Check(factory && bodies);
  kro_hyb::CallReplayHook("CreateHybSkinAssembly", factory, *bodies);
  return new KROHybAssembleShell(factory, bodies, journal);
}

KROHybOperator* CreateHybWireAssembly(KROGeoFactory* factory, KROListPtrKROBody* bodies, KROPLXJournalList* journal) {
  Check(factory && bodies);
  kro_hyb::CallReplayHook("CreateHybWireAssembly", factory, *bodies);
  return new KROHybAssembleWire(factory, bodies, journal);
}

// The replay hook is called in this form and not in the one with a target that it hands over to,
// so a direct call to that one does not reach the hook.
KROHybOperator* CreateHybSkinAssembly(KROGeoFactory* factory, KROBody* body, KROSkillValue skill,
                                      KROPLXJournalList* journal) {
  Check(factory && body);
  kro_hyb::CheckArgument(body, "the body to assemble");
  kro_hyb::CallReplayHook("CreateHybSkinAssembly", body);
  return CreateHybSkinAssembly(factory, body, nullptr, skill, journal);
}

KROHybOperator* CreateHybWireAssembly(KROGeoFactory* factory, KROBody* body, KROSkillValue skill,
                                      KROPLXJournalList* journal) {
  Check(factory && body);
  kro_hyb::CheckArgument(body, "the body to assemble");
  kro_hyb::CallReplayHook("CreateHybWireAssembly", body);
  return CreateHybWireAssembly(factory, body, nullptr, skill, journal);
}

// The edges and the count are checked in the overload with a target, called here with a null one.
KROHybOperator* CreateHybWireAssembly(KROGeoFactory* factory, KROEdge** edges, int count, KROSkillValue skill,
                                      KROPLXJournalList* journal) {
  return CreateHybWireAssembly(factory, edges, count, nullptr, skill, journal);
}

KROHybOperator* CreateHybSkinAssembly(KROGeoFactory* factory, KROFace** faces, int count, KROSkillValue skill,
                                      KROPLXJournalList* journal) {
  return CreateHybSkinAssembly(factory, faces, count, nullptr, skill, journal);
}

KROHybOperator* CreateHybSkinAssembly(KROGeoFactory* factory, KROListPtrKROFace& faces, KROSkillValue skill,
                                      KROPLXJournalList* journal) {
  return CreateHybSkinAssembly(factory, faces, nullptr, skill, journal);
}

// Skill 0 runs the operator before it is returned; any other value returns it waiting for Run. The
// checks come first, so a refused argument leaves no operator behind.
KROHybOperator* CreateHybSkinAssembly(KROGeoFactory* factory, KROFace** faces, int count, KROBody* target,
                                      KROSkillValue skill, KROPLXJournalList* journal) {
  Check(factory && faces && count >= 1);
  CheckAll(faces, count, "a face to assemble");
  kro_hyb::CheckArgument(target, "the target body");
  return Finish(new KROHybSkin(factory, faces, count, target, journal), skill == 0);
}

KROHybOperator* CreateHybSkinAssembly(KROGeoFactory* factory, KROListPtrKROFace& faces, KROBody* target,
                                      KROSkillValue skill, KROPLXJournalList* journal) {
  // An empty list is refused here, as a count below 1 is in the array form.
  Check(factory && faces.Size() >= 1);
  for (int i = 1; i <= faces.Size(); ++i) kro_hyb::CheckArgument(faces[i], "a face to assemble");
  kro_hyb::CheckArgument(target, "the target body");
  return Finish(new KROHybSkin(factory, faces, target, journal), skill == 0);
}

KROHybOperator* CreateHybSkinAssembly(KROGeoFactory* factory, KROBody* body, KROBody* target, KROSkillValue skill,
                                      KROPLXJournalList* journal) {
  Check(factory && body);
  kro_hyb::CheckArgument(body, "the body to assemble");
  kro_hyb::CheckArgument(target, "the target body");
  return Finish(new KROHybSkin(factory, body, target, journal), skill == 0);
}

// The forms taking one body or an array of edges make a KROHybWire; KROHybAssembleWire comes only
// from the form taking a list of bodies.
KROHybOperator* CreateHybWireAssembly(KROGeoFactory* factory, KROBody* body, KROBody* target, KROSkillValue skill,
                                      KROPLXJournalList* journal) {
  Check(factory && body);
  kro_hyb::CheckArgument(body, "the body to assemble");
  kro_hyb::CheckArgument(target, "the target body");
  return Finish(new KROHybWire(factory, body, target, journal), skill == 0);
}

KROHybOperator* CreateHybWireAssembly(KROGeoFactory* factory, KROEdge** edges, int count, KROBody* target,
                                      KROSkillValue skill, KROPLXJournalList* journal) {
  Check(factory && edges && count >= 1);
  CheckAll(edges, count, "an edge to assemble");
  kro_hyb::CheckArgument(target, "the target body");
  return Finish(new KROHybWire(factory, edges, count, target, journal), skill == 0);
}

KROHybOperator* CreateHybFillShell(KROGeoFactory* factory, KROSurface** surfaces, int count, KROSkillValue skill,
                                   KROPLXJournalList* journal) {
  Check(factory && surfaces && count >= 1);
  CheckAll(surfaces, count, "a surface to fill");
  // One lone face per surface; its body stays until the assembly goes.
  std::vector<KROFace*> faces;
  std::vector<KROBody*> bodies;
  KROTopologicalOperator topo(factory);
  KROHybSkin* op = nullptr;
  {
    // Until the operator adopts the bodies, this guard is what removes them on an error. If the
    // first two of three surfaces each gave a body and the third fails, those two are removed. The
    // topological operator is declared earlier, so it is still alive when the guard fires.
    KROScopeExit removeBodies(KROOnError, [&] {
      for (KROBody* b : bodies) topo.RemoveBody(b);
    });
    for (int i = 0; i < count; ++i) {
      KROSkinOperator skin(factory, surfaces[i], nullptr, KROBodyFreezeOff, journal);
      skin.Run();
      KROShell* shell = skin.GetShell();
      KROBody* body = skin.GetResult();
      // The body is recorded before the shell is looked at, so one with a missing or empty shell
      // is still adopted or removed with the rest. Three surfaces that all give bodies, one with
      // an empty shell, make three bodies and two faces.
      if (body) bodies.push_back(body);
      if (shell && shell->GetNbCellUses() > 0) faces.push_back(static_cast<KROFace*>(shell->GetCell(1)));
    }
    op = new KROHybSkin(factory, faces.data(), static_cast<int>(faces.size()), nullptr, journal);
    // Once this returns, the block ends without an error and the guard stays idle. Finish is
    // called outside the block, so a failing run there does not set off this removal.
    op->AdoptInputBodies(bodies);
  }
  return Finish(op, skill == 0);
}
