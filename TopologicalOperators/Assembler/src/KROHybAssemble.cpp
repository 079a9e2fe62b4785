/*
 * Sews the faces of a list of bodies into shells, or chains their edges into wires, in the target
 * body. The shell run gathers faces into a graph, takes it through a fixed order of passes, the
 * last of which writes the new topology, then adds the shells as domains. The wire run collects
 * edges into the working body through a chainer and has it assemble them. Both read the borrowed
 * input list and the base's tolerance, and set the run-done flag last, so a completed operator
 * refuses a second run.
 */
#include "KROHybAssemble.h"

#include <functional>

#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROHybAssembly.h"
#include "KROHybDebug.h"
#include "KROHybErrors.h"
#include "KROHybShellGraph.h"
#include "KROHybSkinInputs.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROShell.h"
#include "KROSoftwareConfiguration.h"
#include "KROTopCheckJournal.h"
#include "KROTopologicalOperator.h"

// Nothing is printed for a null body. Each domain gets its own boundary operator, freed at the end
// of its turn, and one that gives no result is printed as body 0 with 0 domains.
void KROHybComputeBoundaries(KROGeoFactory* factory, KROBody* body) {
  if (!body) return;
  KROPLXOutput::std_out << " --- calcul des boundaries sur le Body " << body->GetPersistentTag() << "\n";
  for (int32_t i = 1; i <= body->GetNbDomains(); ++i) {
    KRODomain* d = body->GetDomain(i);
    std::unique_ptr<KROHybOperator> op(CreateHybBoundary(factory, body, d, nullptr, KROHybPropagateAll, 0, nullptr));
    KROBody* result = op->GetResult();
    KROPLXOutput::std_out << "      --- le domaine " << d->GetPersistentTag() << " a donne  le Body "
                          << (result ? result->GetPersistentTag() : 0) << " qui contient "
                          << (result ? result->GetNbDomains() : 0) << " domaine(s)" << "\n";
  }
}

// ---------------------------------------------------------------- base

KROHybAssemble::KROHybAssemble(KROGeoFactory* factory, KROListPtrKROBody* bodies, KROPLXJournalList* journal)
    : KROHybOperatorImp(factory, journal), _bodies(bodies) {
  if (IsDumpActive() && _bodies) {
    KROPLXOutput::std_out << " --- Dump Input Bodies --- " << "\n"
                          << "       --> nbBodies  = " << _bodies->Size() << "\n";
    for (int i = 1; i <= _bodies->Size(); ++i) GetTopoOperator()->Dump((*_bodies)[i]);
  }
}

// The list is borrowed, so only the pointer is cleared. The caller must keep the list alive until
// Run has read it.
KROHybAssemble::~KROHybAssemble() { _bodies = nullptr; }

short KROHybAssemble::IsAssembleDumpActive() const { return GetHybDebug()->GetAssembleDump(); }
short KROHybAssemble::IsAssembleBoundaryModeActive() const { return GetHybDebug()->GetAssembleBoundaryMode(); }

// Null entries are skipped in both passes. The copy reports need a target body as well as the
// caller's journal, and are left out when either is absent.
void KROHybAssemble::SetInputsToReportChecker() {
  if (!_bodies) return;
  for (int i = 1; i <= _bodies->Size(); ++i)
    if ((*_bodies)[i]) GetReportChecker()->AddInputBody((*_bodies)[i], 1);
  if (GetExternalReport() && GetTargetBody())
    for (int i = 1; i <= _bodies->Size(); ++i)
      if ((*_bodies)[i]) GetExternalReport()->ReportCopy(40, (*_bodies)[i], GetTargetBody());
}

void KROHybAssemble::ComputeBoundaries(KROBody* body) { KROHybComputeBoundaries(GetFactory(), body); }

// ---------------------------------------------------------------- shells

KROHybAssembleShell::KROHybAssembleShell(KROGeoFactory* factory, KROListPtrKROBody* bodies,
                                         KROPLXJournalList* journal)
    : KROHybAssemble(factory, bodies, journal) {
  SetOperatorId("AssembleShell");
}

KROHybAssembleShell::~KROHybAssembleShell() = default;

void KROHybAssembleShell::Run() {
  if (IsRunDone()) KRO_HYB_RAISE_INPUT(0x20008);
  KROPLXUpdateConfiguration(GetConfig(), "AssembleShellOrientation");
  KRO_TRY {
    // The faces of the inputs' shells, each once, with their orientation
    // in the first shell that holds them.
    std::vector<KROHybSkinInputs::Input> faces;
    for (int b = 1; _bodies && b <= _bodies->Size(); ++b) {
      KROBody* body = (*_bodies)[b];
      if (!body) continue;
      // A body still open is completed before its shells are read, but only when its freeze mode
      // is off; otherwise it is read as it stands.
      if (!body->IsCompleted() && body->GetFreezeMode() == KROBodyFreezeOff) body->Completed(0, nullptr);
      KROHybSkinInputs::CollectShellFaces(body, faces, true);
    }
    if (faces.empty()) KRO_HYB_RAISE_INPUT(0x20002);
    if (!(GetTolerance() > 0.0)) KRO_HYB_RAISE_INPUT(0x20002);
    KROHybSkinInputs::CheckFaces(faces);
    KROHybShellGraph graph(*this);
    for (const KROHybSkinInputs::Input& in : faces) graph.AddFace(in.face, in.orientation);
    std::vector<KROShell*> shells;
    // With the newer orientation behaviour the reference face of each shell
    // (the first of the inputs) keeps its input orientation; with the older
    // one it is given +1.
    SetLevel(GetConfig()->GetModificationLevel("AssembleShellOrientation") >= 1 ? 1 : 0);
    KROHybShellGraph::RunSteps("KROHybAssembleShell", IsDumpActive() != 0,
                               {{"CheckHybTopo", [&] { graph.CheckHybTopo(); }},
                                {"MergeVertices", [&] { graph.MergeVertices(false); }},
                                {"MakeMergesAroundVx", [&] { graph.MakeMergesAroundVx(); }},
                                {"MakeObviousMerges", [&] { graph.MakeObviousMerges(); }},
                                {"LinkRemainingFaces", [&] { graph.LinkRemainingFaces(); }},
                                {"MergeEdges", [&] { graph.MergeEdges(); }},
                                {"MakeLoops", [&] { graph.MakeLoops(); }},
                                {"MakeTopology", [&] { graph.Write(GetTargetBody(), GetReport(), shells, GetLevel() == 1); }}});
    for (KROShell* s : shells) GetTargetBody()->AddDomain(s);
  }
  KRO_CATCH_ALL {  // the dump shows where the assembly failed; the error goes on unchanged
    if (IsDumpActive())
      if (KROError* e = KRO_CAUGHT_ERROR) e->PrintHistory();
    KRO_RETHROW;
  }
  // The graph is local to the block above, so its nodes are gone by here. The boundary mode works
  // on the domains just added to the target, and an error it raises does not reach the handler
  // above.
  KRO_ENDTRY
  if (IsAssembleBoundaryModeActive()) ComputeBoundaries(GetTargetBody());
  SetRunDone(1);
}

// ---------------------------------------------------------------- wires

KROHybAssembleWire::KROHybAssembleWire(KROGeoFactory* factory, KROListPtrKROBody* bodies,
                                       KROPLXJournalList* journal)
    : KROHybAssemble(factory, bodies, journal) {
  SetOperatorId("AssembleWire");
  // The factory is used directly here, so it must not be null. This extra body is made even if no
  // edge is ever found, and lives until the destructor removes it.
  _duplicateBody = factory->CreateBody();
}

KROHybAssembleWire::~KROHybAssembleWire() {
  if (_duplicateBody) GetTopoOperator()->RemoveBody(_duplicateBody);
  _duplicateBody = nullptr;
}

void KROHybAssembleWire::Run() {
  if (IsRunDone()) KRO_HYB_RAISE_INPUT(0x20008);
  // The negated comparison refuses NaN as well as zero and negative tolerances.
  if (!(GetTolerance() > 0.0)) KRO_HYB_RAISE_INPUT(0x20002);
  // The callback captures this, which holds because the chainer is local to Run. It passes on only
  // the origin and the result, leaving the other two arguments of Report null.
  KROHybWireChainer chainer(GetFactory(), GetTopoOperator(), GetReport(),
                            [this](int type, KROCell* origin, KROCell* result) {
                              Report(type, origin, result, nullptr, nullptr);
                            });
  for (int b = 1; _bodies && b <= _bodies->Size(); ++b) {
    KROBody* body = (*_bodies)[b];
    if (!body) continue;
    if (!body->IsCompleted() && body->GetFreezeMode() == KROBodyFreezeOff) body->Completed(0, nullptr);
    chainer.CollectBody(GetWorkingBody(), body);
  }
  // Without edges the chaining is skipped and the run still counts as done, whereas the shell run
  // raises 0x20002 when it finds no face. The last argument is a callback through which the
  // chainer can clear the operator's working body.
  if (chainer.GetNbEdges() > 0)
    chainer.Assemble(GetWorkingBody(), _duplicateBody, GetTargetBody(), GetTolerance(), true,
                     [this] { SetWorkingBody(nullptr, 1); });
  if (IsAssembleBoundaryModeActive()) ComputeBoundaries(GetTargetBody());
  SetRunDone(1);
}
