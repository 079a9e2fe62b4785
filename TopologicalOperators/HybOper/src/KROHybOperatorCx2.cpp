/*
 * Provides a dock that holds the bodies, journal and tolerance of a hybrid operation, and an
 * operator base that forwards to it. Cells given to the dock are sorted by dimension and wait
 * there until AssembleTargetBody turns them into domains of the target body. Journal entries
 * collect in an internal list, which the operator's GetResult passes to the caller's journal along
 * with returning the target body. An operator either borrows a dock, so that several can share
 * one, or creates and deletes its own. Debug settings and the wire assembly function are static
 * and thus common to all docks.
 */
#include "KROHybOperatorCx2.h"

#include "KROEdge.h"
#include "KROEnvironment.h"
#include "KROGeoFactory.h"
#include "KROHybAssembly.h"
#include "KROHybDebug.h"
#include "KROHybErrors.h"
#include "KROHybTools.h"
#include "KROPLXDebug.h"
#include "KROPLXJournalInfo.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROSoftwareConfiguration.h"
#include "KROTopologicalOperator.h"

namespace {

std::unique_ptr<KROHybDebug>& DockDebugSlot() {
  static std::unique_ptr<KROHybDebug> debug = std::make_unique<KROHybDebug>();
  return debug;
}

// The list is made on the first append, so a null list pointer means that nothing of that kind is
// waiting. AssembleTargetBody relies on this.
void Append(std::unique_ptr<KROListPtrKROCell>& list, KROCell* cell) {
  if (!list) list = std::make_unique<KROListPtrKROCell>();
  list->Append(cell);
}

}  // namespace

// ---------------------------------------------------------------- dock

KROHybDocker::KROHybDocker(KROGeoFactory* factory, KROBody* target, KROPLXJournalList* journal)
    : _Factory(factory), _TargetBody(target), _ExternalReport(journal) {
  // Entries go to this list and not to the caller's journal, which stays untouched until GetResult
  // inserts them.
  _Report = new KROPLXJournalList();
  _TopoOperator = std::make_unique<KROTopologicalOperator>(factory, _Report, nullptr);
  _Tolerance = factory->GetResolution(0);
  _WorkingBody = factory->CreateBody();
  // Without a target from the caller the dock makes one and notes it in _TargetOwned, so that
  // RemoveOwnTarget never removes a body that came from outside.
  if (!_TargetBody) {
    _TargetBody = factory->CreateBody();
    _TargetOwned = true;
  }
}

// Must run before the dock's destructor, which destroys the topological operator needed here and
// does not remove the target itself. Clearing the pointer makes a second call do nothing.
void KROHybDocker::RemoveOwnTarget() {
  if (_TargetOwned && _TargetBody) _TopoOperator->RemoveBody(_TargetBody);
  if (_TargetOwned) _TargetBody = nullptr;
}

// The working body is removed while _TopoOperator still exists, and that operator goes before the
// journal it was given. The target body is merely forgotten, because it may already be a result in
// the caller's hands.
KROHybDocker::~KROHybDocker() {
  if (_WorkingBody) _TopoOperator->RemoveBody(_WorkingBody);
  _WorkingBody = nullptr;
  _TopoOperator.reset();
  delete _Report;
  _Report = nullptr;
  _TargetBody = nullptr;
}

KROHybDebug* KROHybDocker::GetHybDebug() {
  // SetHybDebug(nullptr) empties the slot. The next call then builds a fresh default object, so
  // callers can use the returned pointer without a null test.
  if (!DockDebugSlot()) DockDebugSlot() = std::make_unique<KROHybDebug>();
  return DockDebugSlot().get();
}

// The slot takes ownership of the new object and deletes the former one, so a pointer obtained
// earlier from GetHybDebug is no longer valid.
void KROHybDocker::SetHybDebug(KROHybDebug* debug) { DockDebugSlot().reset(debug); }

KROPLXActivateDebug* KROHybDocker::GetActivateDebug() {
  static KROPLXActivateDebug debug("Hyb");
  return &debug;
}

// A body set here counts as foreign even if the dock made the one before it, so RemoveOwnTarget
// leaves it alone.
void KROHybDocker::SetTargetBody(KROBody* body, int removePrevious) {
  if (removePrevious && _TargetBody) _TopoOperator->RemoveBody(_TargetBody);
  _TargetBody = body;
  _TargetOwned = false;
}

void KROHybDocker::SetWorkingBody(KROBody* body, int removePrevious) {
  if (removePrevious && _WorkingBody) _TopoOperator->RemoveBody(_WorkingBody);
  _WorkingBody = body;
}

// The dock's destructor deletes whichever list is set here. With deletePrevious at 0 the former
// list is left to the caller. The topological operator is switched in the same call, so that it
// does not go on writing to the old list.
void KROHybDocker::SetReport(KROPLXJournalList* report, int deletePrevious) {
  if (deletePrevious) delete _Report;
  _Report = report;
  _TopoOperator->SetJournal(report);
}

// Only sorts the cells; no domain is made yet. A null array, null entries and cells of dimension 3
// or above are skipped without an error.
void KROHybDocker::AddCells(int count, KROCell** cells) {
  for (int i = 0; cells && i < count; ++i) {
    KROCell* c = cells[i];
    if (!c) continue;
    switch (c->GetDimension()) {
      case 0: Append(_VertexList, c); break;
      case 1: Append(_EdgeList, c); break;
      case 2: Append(_FaceList, c); break;
      default: break;
    }
  }
}

// Appends one entry to each of the three lists per call. Unlike AddCells, it does not test the
// cells for null.
void KROHybDocker::KeepReferenceElem(KROCell* first, KROCell* second, KROCell* third) {
  Append(_Ref[0], first);
  Append(_Ref[1], second);
  Append(_Ref[2], third);
}

namespace {
// Stays null until SetWireAssembly is called. That must happen before a dock assembles two or more
// edges.
KROHybDocker::WireAssemblyFct g_wireAssembly = nullptr;
}  // namespace

void KROHybDocker::SetWireAssembly(WireAssemblyFct create) { g_wireAssembly = create; }

KROHybDocker::WireAssemblyFct KROHybDocker::GetWireAssembly() { return g_wireAssembly; }

// Works off the waiting vertices, then edges, then faces, and drops each list once it is used, so
// a second call adds nothing twice. Each vertex gets a domain of its own, while the faces share
// one. For example, 3 vertices, 1 edge and 4 faces add 3 + 1 + 1 = 5 domains. The returned body is
// the target itself, not a copy.
KROBody* KROHybDocker::AssembleTargetBody() {
  if (_VertexList) {
    for (int i = 1; i <= _VertexList->Size(); ++i) {
      KRODomain* d = _TargetBody->CreateDomain(0, 3, 3);
      d->AddCell((*_VertexList)[i], 1);
      _TargetBody->AddDomain(d);
    }
    _VertexList.reset();
  }
  if (_EdgeList) {
    // Two or more edges may form one wire or several, so they go through the wire assembly
    // operator. A single edge needs no such work and becomes a domain directly.
    const int n = _EdgeList->Size();
    if (n >= 2) {
      if (!g_wireAssembly) KRO_HYB_RAISE_INTERNAL(0x20009);
      std::vector<KROEdge*> edges;
      const bool showInput = GetHybDebug()->GetProjectAssemblyInput() != 0;
      for (int i = 1; i <= n; ++i) {
        edges.push_back(static_cast<KROEdge*>((*_EdgeList)[i]));
        if (showInput) VisuElementInBody(edges.back(), 15, 0, 0);
      }
      KRO_TRY {
        std::unique_ptr<KROHybOperator> op(g_wireAssembly(_Factory, edges.data(), n, 1, nullptr));
        op->SetFreezeMode(0);
        op->Run();
        KROBody* result = op->GetResult();
        if (result) {
          // The domains are first added to the target and then taken out of the result, so that
          // removing the result body does not take them along. The loop below asks for domain 1
          // each time because the count shrinks with every removal.
          for (int32_t i = 1; i <= result->GetNbDomains(); ++i) _TargetBody->AddDomain(result->GetDomain(i));
          while (result->GetNbDomains() > 0) result->RemoveDomain(result->GetDomain(1));
          _TopoOperator->RemoveBody(result);
        }
      }
      KRO_CATCH_ALL {  // the debug display shows the edges that failed; the error goes on unchanged
        if (GetHybDebug()->GetProjectAssemblyError())
          for (KROEdge* e : edges) VisuElement(e->GetGeometry(), 15, 0, 0);
        KRO_RETHROW;
      }
      KRO_ENDTRY
    } else if (n == 1) {
      KRODomain* d = _TargetBody->CreateDomain(1, 3, 3);
      d->AddCell((*_EdgeList)[1], 1);
      _TargetBody->AddDomain(d);
    }
    // Reached only when the assembly did not raise. After an error the edges are still waiting,
    // whereas the vertices have already gone into the target.
    _EdgeList.reset();
  }
  if (_FaceList) {
    // The faces are put into one shell domain with orientation 1, without a test that they touch
    // each other.
    KRODomain* d = _TargetBody->CreateDomain(2, 3, 3);
    for (int i = 1; i <= _FaceList->Size(); ++i) d->AddCell((*_FaceList)[i], 1);
    _TargetBody->AddDomain(d);
    _FaceList.reset();
  }
  return _TargetBody;
}

KROGeometry* KROHybDocker::VisuElement(KROGeometry* geometry, int r, int g, int b) {
  return kro_hyb::VisuElement(_Factory, geometry, r, g, b);
}

// Colours the given body itself. The overloads for a domain or a cell build a new body around it.
KROBody* KROHybDocker::VisuElementInBody(KROBody* body, int r, int g, int b) {
  return kro_hyb::VisuBody(body, r, g, b);
}

KROBody* KROHybDocker::VisuElementInBody(KRODomain* domain, int r, int g, int b) {
  return kro_hyb::VisuDomain(_Factory, domain, r, g, b);
}

KROBody* KROHybDocker::VisuElementInBody(KROCell* cell, int r, int g, int b) {
  return kro_hyb::VisuCell(_Factory, cell, r, g, b);
}

// The info object is given away here: without a journal ReportItem deletes it, so the caller must
// not use it afterwards.
void KROHybDocker::Report(int type, KROGeometry* origin, KROGeometry* result, KROPLXJournalInfo* info) {
  kro_hyb::ReportItem(_Report, type, origin, result, info);
}

// Reports the domain's own cells first and then its free border, both with code 27.
// ReportDeletionOnDomain does the same with 26.
void KROHybDocker::ReportKeepOnDomain(KRODomain* domain) {
  if (!_Report || !domain) return;
  for (int32_t i = 1; i <= domain->GetNbCellUses(); ++i) Report(27, domain->GetCell(i), nullptr);
  ComputeBoundaryOnJournal(27, domain);
}

void KROHybDocker::ReportDeletionOnDomain(KRODomain* domain) {
  if (!_Report || !domain) return;
  for (int32_t i = 1; i <= domain->GetNbCellUses(); ++i) Report(26, domain->GetCell(i), nullptr);
  ComputeBoundaryOnJournal(26, domain);
}

void KROHybDocker::ReportCreationOnDomainBoundary(KRODomain* d) { ComputeBoundaryOnJournal(21, d); }
void KROHybDocker::ReportKeepOnDomainBoundary(KRODomain* d) { ComputeBoundaryOnJournal(27, d); }
void KROHybDocker::ReportDeletionOnDomainBoundary(KRODomain* d) { ComputeBoundaryOnJournal(26, d); }
void KROHybDocker::ReportCreationOnElem(KROGeometry* o, KROGeometry* r) { Report(21, o, r); }
void KROHybDocker::ReportKeepOnElem(KROGeometry* c) { Report(27, c, nullptr); }
void KROHybDocker::ReportDeletionOnElem(KROGeometry* c) { Report(26, c, nullptr); }

// Passes false for numbering, so the two ends of a wire carry no position info, unlike in
// KROHybOperatorImp.
void KROHybDocker::ComputeBoundaryOnJournal(int type, KRODomain* domain) {
  if (!_Report) return;
  kro_hyb::BoundaryOnJournal(type, domain, false,
                             [&](int t, KROCell* o, KROCell* r, KROPLXJournalInfo* info) { Report(t, o, r, info); });
}

// ---------------------------------------------------------------- base

KROHybOperatorCx2::KROHybOperatorCx2(KROHybDocker* docker) : _Docker(docker) {}

// This form owns its dock, which makes the destructor responsible for deleting it and, without a
// finished run, for the target body the dock made.
KROHybOperatorCx2::KROHybOperatorCx2(KROGeoFactory* factory, KROBody* target, KROPLXJournalList* journal)
    : _Docker(new KROHybDocker(factory, target, journal)), _DockerOwned(1) {}

KROHybOperatorCx2::~KROHybOperatorCx2() {
  // Without a successful run the target body its own dock made is no result:
  // it goes with the operator.
  if (_DockerOwned && _Docker && !_RunDone) _Docker->RemoveOwnTarget();
  // A borrowed dock is left alive for the other operators that use it.
  if (_DockerOwned) delete _Docker;
  _Docker = nullptr;
  if (_ConfigurationOwned) delete _SoftwareConfiguration;
}

// The tolerance lives in the dock, so a change made through one operator is seen by each operator
// on the same dock.
void KROHybOperatorCx2::SetTolerance(double tolerance) { _Docker->SetTolerance(tolerance); }
double KROHybOperatorCx2::GetTolerance() const { return _Docker->GetTolerance(); }
KROGeoFactory* KROHybOperatorCx2::GetFactory() const { return _Docker->GetFactory(); }
KROPLXJournalList* KROHybOperatorCx2::GetReport() const { return _Docker->GetReport(); }
KROBody* KROHybOperatorCx2::GetWorkingBody() const { return _Docker->GetWorkingBody(); }
KROBody* KROHybOperatorCx2::GetTargetBody() const { return _Docker->GetTargetBody(); }
KROTopologicalOperator* KROHybOperatorCx2::GetTopoOperator() const { return _Docker->GetTopoOperator(); }

// The caller keeps ownership of the configuration passed in. One made by GetConfig is deleted
// first, which invalidates pointers to it.
void KROHybOperatorCx2::SetSoftwareConfiguration(KROSoftwareConfiguration* configuration) {
  if (_ConfigurationOwned) delete _SoftwareConfiguration;
  _SoftwareConfiguration = configuration;
  _ConfigurationOwned = 0;
}

// Gives back only what a caller has set, or null. Once GetConfig has made a default of its own,
// this raises an input error.
KROSoftwareConfiguration* KROHybOperatorCx2::GetSoftwareConfiguration() const {
  if (_ConfigurationOwned) KRO_HYB_RAISE_INPUT(0x20008);
  return _SoftwareConfiguration;
}

KROSoftwareConfiguration* KROHybOperatorCx2::GetConfig() {
  if (!_SoftwareConfiguration) {
    _SoftwareConfiguration = new KROSoftwareConfiguration();
    _ConfigurationOwned = 1;
  }
  return _SoftwareConfiguration;
}

// The two containers run in parallel, but the list counts from 1 and the vector from 0: body 2
// belongs to type index 1. They must be extended together.
void KROHybOperatorCx2::AddBodyReportCopy(KROBody* body, int type) {
  if (!body) return;
  _ReportCopyBodies.Append(body);
  _ReportCopyTypes.push_back(type);
}

// Has to run before GetResult lets go of the internal report, because it writes the copy entries
// into that list.
void KROHybOperatorCx2::MakeReportCopy() {
  KROPLXJournalList* report = GetReport();
  KROBody* target = GetTargetBody();
  if (!report || !target) return;
  for (int i = 1; i <= _ReportCopyBodies.Size(); ++i)
    if (_ReportCopyBodies[i]) report->ReportCopy(_ReportCopyTypes[static_cast<size_t>(i - 1)], _ReportCopyBodies[i], target);
}

// A cell that bounds at most one other cell of the body is on the free border and is reported. An
// edge of one face gives 1, an edge between two faces gives 0. Without a body there is no filter.
short KROHybOperatorCx2::IsCellToReport(KROCell* cell, KROBody* body) const {
  if (!body) return 1;
  return kro_hyb::NbBoundedCells(cell, body) <= 1 ? 1 : 0;
}

short KROHybOperatorCx2::IsDumpActive() const { return KROHybDocker::GetHybDebug()->GetHybridDump(); }
short KROHybOperatorCx2::IsCheckJournalActive() const { return KROHybDocker::GetHybDebug()->GetCheckJournal(); }
short KROHybOperatorCx2::IsBreakPointActive(const char* name) const {
  return KROHybDocker::GetActivateDebug()->CheckPoint(name) ? 1 : 0;
}

// The value -1 marks the answer as not yet known, so the environment is looked up once for this
// class.
int KROHybOperatorCx2::IsRunningInZrt() {
  static int cache = -1;
  return kro_hyb::RunningInZrt(cache);
}

KROBody* KROHybOperatorCx2::GetResult() {
  KROBody* body = GetTargetBody();
  if (!body) return nullptr;  // an empty result was already removed
  if (_FreezeMode) {
    body->Freeze();
    body->Completed(0, "");
  }
  if (IsDumpActive()) {
    KROPLXOutput::std_out << " --- Dump Target Body au GetResult() ---" << "\n";
    GetTopoOperator()->Dump(body);
  }
  // A target without domains counts as no result. It is removed here, and the pointer is then
  // cleared with 0 so that it is not removed twice.
  if (body->GetNbDomains() == 0) {
    GetTopoOperator()->RemoveBody(body);
    _Docker->SetTargetBody(nullptr, 0);
    return nullptr;
  }
  MakeReportCopy();
  // After the insertion the dock drops the list, so its destructor does not delete it. A second
  // GetResult finds no report and therefore adds neither copy entries nor a second insertion.
  if (_Docker->GetExternalReport() && _Docker->GetReport()) {
    _Docker->GetExternalReport()->InsertJournal(_Docker->GetReport());
    _Docker->SetReport(nullptr, 0);
  }
  return body;
}
