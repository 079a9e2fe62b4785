/*
 * Runs the two assembly operators, faces into shells and edges into wires, on a target body. The
 * constructors only gather input: the skin lists faces with orientations, the wire has a chainer
 * collect edges into the working body. Run then does the work once, through a shell graph or
 * through the chainer, and puts the resulting domains into the target. Both runs end the same way,
 * with the journal step, optional boundary computation and the mark that the run is done.
 */
#include "KROHybSkinWire.h"

#include <functional>

#include "KROEdge.h"
#include "KROGeoFactory.h"
#include "KROHybAssemble.h"
#include "KROHybDebug.h"
#include "KROHybErrors.h"
#include "KROHybWireChainer.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROShell.h"
#include "KROTopBodyTools.h"
#include "KROTopCheckJournal.h"
#include "KROTopologicalOperator.h"

// ---------------------------------------------------------------- base

KROHybAssembly::KROHybAssembly(KROGeoFactory* factory, KROBody* target, KROPLXJournalList* journal)
    : KROHybOperatorCx2(factory, target, journal) {}

KROHybAssembly::~KROHybAssembly() = default;

short KROHybAssembly::IsAssembleDumpActive() const { return KROHybDocker::GetHybDebug()->GetAssembleDump(); }
short KROHybAssembly::IsAssembleBoundaryModeActive() const {
  return KROHybDocker::GetHybDebug()->GetAssembleBoundaryMode();
}

void KROHybAssembly::ComputeBoundaries(KROBody* body) { KROHybComputeBoundaries(GetFactory(), body); }

// Does nothing when there is no input body, which is the case for operators built from lists of
// faces, edges or bodies, as their _inputBody stays null.
void KROHybAssembly::CheckInputJournal(KROBody* input) {
  KROPLXJournalList* report = GetReport();
  KROBody* target = GetTargetBody();
  if (!report || !target || !input) return;
  // The copy item is reported even when no check follows, and before the check, which reads the
  // same journal.
  report->ReportCopy(40, input, target);
  if (KROTopCheckJournal::CheckOn || IsCheckJournalActive() || IsRunningInZrt()) {
    if (IsDumpActive()) {
      KROPLXOutput::std_out << "          --- Report avant Check  --- " << "\n";
      report->Dump(KROPLXOutput::std_out);
    }
    KROTopCheckJournal checker(report, target);
    checker.AddInputBody(input, 1);
    checker.Check();
  }
}

// ---------------------------------------------------------------- skins

void KROHybSkin::AddShellFaces(KROBody* body) { KROHybSkinInputs::CollectShellFaces(body, _faces, false); }

// Faces are collected without removing repeats, so a face in two shells is listed twice. Only this
// skin constructor keeps the input body, which Run needs for the journal step.
KROHybSkin::KROHybSkin(KROGeoFactory* factory, KROBody* input, KROBody* target, KROPLXJournalList* journal)
    : KROHybAssembly(factory, target, journal), _inputBody(input) {
  AddShellFaces(input);
}

// A null array gives an empty list and null entries are skipped; loose faces have no shell, so
// each gets orientation 1.
KROHybSkin::KROHybSkin(KROGeoFactory* factory, KROFace** faces, int count, KROBody* target,
                       KROPLXJournalList* journal)
    : KROHybAssembly(factory, target, journal) {
  for (int i = 0; faces && i < count; ++i)
    if (faces[i]) _faces.push_back({faces[i], 1});
}

KROHybSkin::KROHybSkin(KROGeoFactory* factory, KROListPtrKROFace& faces, KROBody* target,
                       KROPLXJournalList* journal)
    : KROHybAssembly(factory, target, journal) {
  for (int i = 1; i <= faces.Size(); ++i)
    if (faces[i]) _faces.push_back({faces[i], 1});
}

// Unlike loose faces, these keep the orientation they have in the shells of their bodies.
KROHybSkin::KROHybSkin(KROGeoFactory* factory, KROBody** bodies, int count, KROBody* target,
                       KROPLXJournalList* journal)
    : KROHybAssembly(factory, target, journal) {
  for (int i = 0; bodies && i < count; ++i) AddShellFaces(bodies[i]);
}

KROHybSkin::~KROHybSkin() {
  for (KROBody* b : _adopted) GetTopoOperator()->RemoveBody(b);
}

KROHybShellGraph& KROHybSkin::GetGraph() {
  if (!_graph) {
    // Tolerance and faces are checked only while the graph is being built, so the tolerance must
    // be set before the first call, whether that comes from Run or from AddDegeneratedEdge.
    if (!(GetTolerance() > 0.0)) KRO_HYB_RAISE_INPUT(0x20002);
    KROHybSkinInputs::CheckFaces(_faces);
    _graph = std::make_unique<KROHybShellGraph>(*this);
    for (const KROHybSkinInputs::Input& in : _faces) _graph->AddFace(in.face, in.orientation);
  }
  return *_graph;
}

// Call it before Run, whose first step consumes these edges. It builds the graph if needed, so it
// can raise the same input errors.
void KROHybSkin::AddDegeneratedEdge(KROHybEdge* edge) { GetGraph().AddDegeneratedEdge(edge); }

void KROHybSkin::Run() {
  // An operator runs once; a second call after a completed run raises an error.
  if (IsRunDone()) KRO_HYB_RAISE_INPUT(0x20008);
  if (_faces.empty()) KRO_HYB_RAISE_INPUT(0x20002);
  // A failing step goes on to the caller: a half-built target body is
  // never handed over as a result.
  KROHybShellGraph& graph = GetGraph();
  std::vector<KROShell*> shells;
  // The steps capture the graph and the shell list by reference. The last one fills the list, so
  // the shells can be added to the target only after RunSteps returns.
  KROHybShellGraph::RunSteps("KROHybSkin", IsAssembleDumpActive() != 0,
                             {{"DeleteDegeneratedEdges", [&] { graph.DeleteDegeneratedEdges(); }},
                              {"MergeVertices", [&] { graph.MergeVertices(true); }},
                              {"MakeObviousMerges", [&] { graph.MakeObviousMerges(); }},
                              {"LinkRemainingFaces", [&] { graph.LinkRemainingFaces(); }},
                              {"MergeEdges", [&] { graph.MergeEdges(); }},
                              {"MakeLoops", [&] { graph.MakeLoops(); }},
                              {"MakeTopology", [&] { graph.Write(GetTargetBody(), GetReport(), shells, false); }}});
  for (KROShell* s : shells) GetTargetBody()->AddDomain(s);
  // Frees the graph, so references obtained from GetGraph are no longer valid after this.
  _graph.reset();
  CheckInputJournal(_inputBody);
  if (IsAssembleBoundaryModeActive()) ComputeBoundaries(GetTargetBody());
  // Set last, so a run left by an error is not marked as done.
  SetRunDone(1);
}

// ---------------------------------------------------------------- wires

void KROHybWire::Collect(KROEdge* edge, int16_t orientation) { _chainer->Collect(GetWorkingBody(), edge, orientation); }

KROHybWire::KROHybWire(KROGeoFactory* factory, KROBody* input, KROBody* target, KROPLXJournalList* journal)
    : KROHybAssembly(factory, target, journal), _inputBody(input) {
  _duplicateBody = factory->CreateBody();
  // The callback holds this operator's address. The chainer is owned by the operator, so it does
  // not outlive it.
  _chainer = std::make_unique<KROHybWireChainer>(
      factory, GetTopoOperator(), GetReport(),
      [this](int type, KROCell* origin, KROCell* result) { GetDocker()->Report(type, origin, result); });
  _chainer->CollectBody(GetWorkingBody(), input);
}

KROHybWire::KROHybWire(KROGeoFactory* factory, KROEdge** edges, int count, KROBody* target,
                       KROPLXJournalList* journal)
    : KROHybAssembly(factory, target, journal) {
  _duplicateBody = factory->CreateBody();
  _chainer = std::make_unique<KROHybWireChainer>(
      factory, GetTopoOperator(), GetReport(),
      [this](int type, KROCell* origin, KROCell* result) { GetDocker()->Report(type, origin, result); });
  for (int i = 0; edges && i < count; ++i) Collect(edges[i], 1);
}

// Defined here because the unique_ptr needs the complete KROHybWireChainer to delete it. The
// duplicate body is removed even if Run was never called.
KROHybWire::~KROHybWire() {
  if (_duplicateBody) GetTopoOperator()->RemoveBody(_duplicateBody);
  _duplicateBody = nullptr;
}

void KROHybWire::Run() {
  if (IsRunDone()) KRO_HYB_RAISE_INPUT(0x20008);
  if (!(GetTolerance() > 0.0)) KRO_HYB_RAISE_INPUT(0x20002);
  KROBody* working = GetWorkingBody();
  // A single edge needs no chaining: its wire, expected as the first domain of the working body,
  // is moved to the target. With no edges neither branch applies, and the run completes with
  // nothing added, whereas a skin without faces raises.
  if (_chainer->GetNbEdges() == 1) {
    KRODomain* wire = working->GetDomain(1);
    GetTargetBody()->AddDomain(wire);
    working->RemoveDomain(wire);
  } else if (_chainer->GetNbEdges() > 1) {
    // The last argument lets the chainer clear the docker's working body; the pointer read above
    // is passed in separately.
    _chainer->Assemble(working, _duplicateBody, GetTargetBody(), GetTolerance(), false,
                       [this] { GetDocker()->SetWorkingBody(nullptr, 1); });
  }
  CheckInputJournal(_inputBody);
  if (IsAssembleBoundaryModeActive()) ComputeBoundaries(GetTargetBody());
  SetRunDone(1);
}
