/*
 * Base for hybrid operators that hold their bodies, journal and topological operator themselves
 * instead of through a dock. The constructor sets these up, and GetResult may be called only once
 * _RunDone is set. GetResult then checks the journal against the target body, inserts it into the
 * caller's journal and hands the body over. Whatever was not handed over by then is removed by the
 * destructor. Helpers build and merge vertices and edges, group linked cells, and write journal
 * entries that can be filtered by a body.
 */
#include "KROHybOperatorImp.h"

#include "KROBody.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROCurve.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROEnvironment.h"
#include "KROGeoFactory.h"
#include "KROHybDebug.h"
#include "KROHybTools.h"
#include "KROMacroPoint.h"
#include "KROMathPoint.h"
#include "KROPCurve.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPLXDebug.h"
#include "KROPLXJournalInfo.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROScopeExit.h"
#include "KROSoftwareConfiguration.h"
#include "KROTopCheckJournal.h"
#include "KROTopJournalTools.h"
#include "KROTopOpIntError.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"

namespace {

// Separate from the slot of KROHybDocker, so settings made there have no effect on these
// operators, and the other way round.
std::unique_ptr<KROHybDebug>& DebugSlot() {
  static std::unique_ptr<KROHybDebug> debug = std::make_unique<KROHybDebug>();
  return debug;
}

// The line is a parameter because __LINE__ used in here would name this helper instead of the
// place that failed.
[[noreturn]] void RaiseInternal(const char* key, int line) {
  (new KROTopOpIntError(key, KRO_BREPOPS_CATALOG))->Throw(__FILE__, line, nullptr);
}

}  // namespace

KROHybOperatorImp::KROHybOperatorImp(KROGeoFactory* factory, KROPLXJournalList* journal)
    : _Factory(factory), _ExternalReport(journal) {
  _InternalReport = new KROPLXJournalList();
  // The journal must exist before this line, since the topological operator receives it and
  // records into the same list.
  _TopoOperator = std::make_unique<KROTopologicalOperator>(factory, _InternalReport, nullptr);
  _WorkingBody = factory->CreateBody();
  _TargetBody = factory->CreateBody();
  _Tolerance = factory->GetResolution(0);
}

// The bodies are removed while _TopoOperator still exists. The target is non-null here only if
// GetResult did not hand it out.
KROHybOperatorImp::~KROHybOperatorImp() {
  if (_WorkingBody) _TopoOperator->RemoveBody(_WorkingBody);
  _WorkingBody = nullptr;
  if (_TargetBody) _TopoOperator->RemoveBody(_TargetBody);
  _TargetBody = nullptr;
  // Once GetResult has inserted the list into the external journal, it is no longer deleted here.
  if (!_ReportInserted) delete _InternalReport;
  _InternalReport = nullptr;
  _ExternalReport = nullptr;
  _TopoOperator.reset();
  _ReportChecker.reset();
  if (_ConfigurationOwned) delete _SoftwareConfiguration;
}

KROHybDebug* KROHybOperatorImp::GetHybDebug() {
  if (!DebugSlot()) DebugSlot() = std::make_unique<KROHybDebug>();
  return DebugSlot().get();
}

void KROHybOperatorImp::SetHybDebug(KROHybDebug* debug) { DebugSlot().reset(debug); }

KROPLXActivateDebug* KROHybOperatorImp::GetActivateDebug() {
  static KROPLXActivateDebug debug("HybridImp");
  return &debug;
}

int KROHybOperatorImp::IsRunningInZrt() {
  static int cache = -1;
  return kro_hyb::RunningInZrt(cache);
}

short KROHybOperatorImp::IsDumpActive() const { return GetHybDebug()->GetHybridDump(); }
short KROHybOperatorImp::IsBodyOrientationActive() const { return GetHybDebug()->GetBodyOrientation(); }
short KROHybOperatorImp::IsCheckJournalActive() const { return GetHybDebug()->GetCheckJournal(); }
short KROHybOperatorImp::IsBreakPointActive(const char* name) const {
  return GetActivateDebug()->CheckPoint(name) ? 1 : 0;
}

// A null name is stored as empty text. GetResult prints the name in its dump messages.
void KROHybOperatorImp::SetOperatorId(const char* name) {
  _OperatorId = std::make_unique<std::string>(name ? name : "");
}

// Hands the target body out once: afterwards the member is null, so a second call returns null.
// Calling it before the run is done raises an error.
KROBody* KROHybOperatorImp::GetResult() {
  if (!_RunDone) RaiseInternal("TopOpIntHybOpInvalidGetResultManagement_ERR_7552", __LINE__);
  if (!_TargetBody) return nullptr;
  const char* name = _OperatorId ? _OperatorId->c_str() : "";
  if (IsDumpActive()) {
    KROPLXOutput::std_out << " --- Dump Target Body au GetResult() de l'operateur : " << name << "\n";
    _TopoOperator->Dump(_TargetBody);
  }
  // An empty target is removed and null is returned. The external journal then receives nothing,
  // because the insertion comes later.
  if (_TargetBody->GetNbDomains() == 0) {
    _TopoOperator->RemoveBody(_TargetBody);
    _TargetBody = nullptr;
    return nullptr;
  }
  _ReportChecker = std::make_unique<KROTopCheckJournal>(GetReport(), _TargetBody);
  {
    // If a step in this block raises, the checker is dropped again. After success it stays as a
    // member until the destructor.
    KROScopeExit dropChecker(KROOnError, [&] { _ReportChecker.reset(); });
    // The inputs have to be registered before GetInputBodies asks the checker for them below.
    SetInputsToReportChecker();
    // Any one of the three switches is enough to start the check. With all of them off, the
    // replacement of operands is skipped together with it.
    if (KROTopCheckJournal::CheckOn || IsCheckJournalActive() || IsRunningInZrt()) {
      if (IsDumpActive()) {
        KROPLXOutput::std_out << " ---> Check Journal operator : " << name << "\n"
                              << "          --- Report avant Check et rattrap --- " << "\n";
        GetReport()->Dump(KROPLXOutput::std_out);
      }
      // Working copies of input cells are folded back onto the inputs.
      KROListPtrKROBody inputs;
      _ReportChecker->GetInputBodies(inputs);
      // The replacement works on the internal journal, so it comes before Check, which then sees
      // the replaced entries.
      KROTopJournalTools tools(_InternalReport, _TargetBody);
      tools.AddInputBodies(inputs);
      tools.ReplaceOperandes();
      _ReportChecker->Check();
    }
    // Inserted only after the check, so an error raised there leaves the caller's journal
    // unchanged.
    if (_ExternalReport) {
      _ExternalReport->InsertJournal(_InternalReport);
      _ReportInserted = 1;
    }
  }
  // Freezing waits until the journal work is finished, so a body whose check failed is not frozen.
  if (_FreezeMode) {
    _TargetBody->Freeze();
    _TargetBody->Completed(0, "");
  }
  // Clearing the member gives the body to the caller; otherwise the destructor would remove it.
  KROBody* body = _TargetBody;
  _TargetBody = nullptr;
  return body;
}

// The configuration can be replaced only before the run. The caller keeps ownership of the new
// one.
void KROHybOperatorImp::SetSoftwareConfiguration(KROSoftwareConfiguration* configuration) {
  if (_RunDone) RaiseInternal("TopOpIntHybOpInvalidGetConfigManagement_ERR_7554", __LINE__);
  if (_ConfigurationOwned) delete _SoftwareConfiguration;
  _SoftwareConfiguration = configuration;
  _ConfigurationOwned = 0;
}

KROSoftwareConfiguration* KROHybOperatorImp::GetSoftwareConfiguration() const {
  if (_ConfigurationOwned) RaiseInternal("TopOpIntHybOpInvalidGetConfigManagement_ERR_7554", __LINE__);
  return _SoftwareConfiguration;
}

// A default made here is deleted by the destructor, and from then on GetSoftwareConfiguration
// raises an error.
KROSoftwareConfiguration* KROHybOperatorImp::GetConfig() {
  if (!_SoftwareConfiguration) {
    _SoftwareConfiguration = new KROSoftwareConfiguration();
    _ConfigurationOwned = 1;
  }
  return _SoftwareConfiguration;
}

// The body set here is removed by the destructor unless GetResult hands it out first, so the
// caller should not keep it as its own.
void KROHybOperatorImp::SetTargetBody(KROBody* body, int removePrevious) {
  if (removePrevious && _TargetBody) _TopoOperator->RemoveBody(_TargetBody);
  _TargetBody = body;
}

void KROHybOperatorImp::SetWorkingBody(KROBody* body, int removePrevious) {
  if (removePrevious && _WorkingBody) _TopoOperator->RemoveBody(_WorkingBody);
  _WorkingBody = body;
}

// ---------------------------------------------------------------- topology

KROVertex* KROHybOperatorImp::MakeIsolateVertex(KROBody* body, KROPoint* point) {
  KROVertex* vertex = body->CreateVertex();
  // The vertex gets a macro point made from the given point. It is put into no domain; that is
  // left to the caller.
  vertex->SetPoint(_Factory->CreateMacroPoint(point));
  return vertex;
}

// Builds an edge with two new vertices and adds it to no domain. Without limits the edge spans the
// curve from its start to its end parameter. A curve that already is an edge curve is used as it
// stands, any other is wrapped in a new one.
KROEdge* KROHybOperatorImp::MakeIsolateEdge(KROBody* body, KROCurve* curve, const KROCrvLimits* limits) {
  KROEdgeCurve* edgeCurve = dynamic_cast<KROEdgeCurve*>(curve);
  if (!edgeCurve) edgeCurve = _Factory->CreateEdgeCurve(curve, 1);
  const KROCrvParam low = limits ? limits->GetLow() : curve->GetStartParam();
  const KROCrvParam high = limits ? limits->GetHigh() : curve->GetEndParam();
  // The same two point objects serve the vertices, the geometry on the support and the links from
  // vertex to edge, which keeps these descriptions consistent.
  KROPointOnEdgeCurve* start = _Factory->CreatePointOnEdgeCurve(curve, low, edgeCurve);
  KROPointOnEdgeCurve* end = _Factory->CreatePointOnEdgeCurve(curve, high, edgeCurve);
  KROVertex* first = body->CreateVertex();
  KROVertex* second = body->CreateVertex();
  first->SetGeometry(_Factory->CreateMacroPoint(start), 1);
  second->SetGeometry(_Factory->CreateMacroPoint(end), 1);
  KROEdge* edge = body->CreateEdge();
  edge->SetGeometry(edgeCurve, 1);
  // Only a curve lying on a surface has a support to record; for others the cast gives null and
  // the step is skipped.
  if (KROPCurve* pcurve = dynamic_cast<KROPCurve*>(curve)) edge->SetGeometryOnSupport(pcurve, 1, start, end);
  // Sign 1 marks the start and -1 the end. The calls to SetGeometryOnEdge below use the same signs
  // and must stay in agreement.
  edge->AddBoundingCell(first, 1);
  edge->AddBoundingCell(second, -1);
  first->SetGeometryOnEdge(edge, 1, start);
  second->SetGeometryOnEdge(edge, -1, end);
  return edge;
}

// For an edge its first vertex is tried, then its second; cells of higher dimension give null. The
// returned vertex belongs to the cell and is the one that survives.
KROVertex* KROHybOperatorImp::TryToMergeVertices(KROVertex* vertex, KROCell* cell) {
  if (!cell) return nullptr;
  if (cell->GetDimension() == 0) return TryToMergeVertices(vertex, static_cast<KROVertex*>(cell));
  if (cell->GetDimension() != 1) return nullptr;
  KROVertex *a = nullptr, *b = nullptr;
  static_cast<KROEdge*>(cell)->GetVertices(&a, &b);
  KROVertex* merged = a ? TryToMergeVertices(vertex, a) : nullptr;
  if (!merged && b) merged = TryToMergeVertices(vertex, b);
  return merged;
}

// Merges when the points lie no further apart than the factory's resolution; _Tolerance plays no
// part. With a resolution of 0.001, a gap of 0.0005 merges and one of 0.002 gives null. The second
// vertex is kept, so the caller must go on with the returned one.
KROVertex* KROHybOperatorImp::TryToMergeVertices(KROVertex* first, KROVertex* second) {
  if (!first || !second || !first->GetPoint() || !second->GetPoint()) return nullptr;
  KROMathPoint p = first->GetPoint()->GetMathPoint(), q = second->GetPoint()->GetMathPoint();
  if (p.DistanceTo(q) > _Factory->GetResolution(0)) return nullptr;
  MergeVertexInto(second, first);
  return second;
}

void KROHybOperatorImp::MergeVertexInto(KROVertex* kept, KROVertex* merged) {
  _TopoOperator->MergeVertices(kept, merged, 1);
}

// Two cells are linked if they share a border cell. With a body given, one shared border cell that
// bounds more than two of its cells breaks the link, so faces meeting at an edge used by three
// faces count as separate.
int KROHybOperatorImp::IsCellsLink(KROCell* c1, KROCell* c2, KROBody* body) {
  KROListPtrKROCell common;
  c1->GetCommonBorderCells(c2, common);
  if (common.Size() == 0) return 0;
  if (!body) return 1;
  for (int i = 1; i <= common.Size(); ++i)
    if (kro_hyb::NbBoundedCells(common[i], body) > 2) return 0;
  return 1;
}

// Moves the first cell, and whatever is linked to it directly or through others, into component.
// The rest stays in cells, so repeated calls split a list into its connected groups. The list must
// not be empty, because its first cell is taken without a test.
void KROHybOperatorImp::FindFirstConnexCells(KROListPtrKROCell& cells, KROListPtrKROCell& component, KROBody* body) {
  KROListPtrKROCell work = cells;
  component.Append(work[1]);
  work.RemovePosition(1);
  bool moved = true;
  // A cell passed over may be linked to one that joins later, so passes repeat until one adds
  // nothing. For a chain A, B, C the first pass skips C and takes B, and the second takes C.
  while (moved) {
    moved = false;
    // Running backwards lets RemovePosition drop a cell without shifting those still to be
    // visited. The break is needed because position i no longer holds the same cell.
    for (int i = work.Size(); i >= 1; --i)
      for (int k = 1; k <= component.Size(); ++k)
        if (IsCellsLink(work[i], component[k], body)) {
          component.Append(work[i]);
          work.RemovePosition(i);
          moved = true;
          break;
        }
  }
  cells = work;
}

// ---------------------------------------------------------------- journal

short KROHybOperatorImp::IsCellToReport(KROCell* cell, KROBody* body) {
  // A missing cell raises no objection, which lets Report filter entries that have only an origin
  // or only a result.
  if (!cell || !body) return 1;
  // With a body given, a cell must lie in it and bound at most one of its cells.
  if (!KROTopJournalTools(_InternalReport, body).IsInBody(cell)) return 0;
  return kro_hyb::NbBoundedCells(cell, body) <= 1 ? 1 : 0;
}

// Both origin and result have to pass the filter. The info object is given away in either case: it
// goes on to ReportItem or is deleted here.
void KROHybOperatorImp::Report(int type, KROCell* origin, KROCell* result, KROPLXJournalInfo* info, KROBody* body) {
  if (GetReport() && IsCellToReport(origin, body) && IsCellToReport(result, body)) {
    kro_hyb::ReportItem(GetReport(), type, origin, result, info);
    return;
  }
  delete info;
}

// For creation (21) the cells are passed as results without an origin; for other codes they are
// the origin and there is no result. The free border follows with the same code.
void KROHybOperatorImp::ReportOnDomain(int type, KRODomain* domain, KROBody* body) {
  if (!GetReport() || !domain) return;
  for (int32_t i = 1; i <= domain->GetNbCellUses(); ++i) {
    KROCell* cell = domain->GetCell(i);
    if (type == 21)
      Report(21, nullptr, cell, nullptr, body);
    else
      Report(type, cell, nullptr, nullptr, body);
  }
  ComputeBoundaryOnJournal(type, domain, body);
}

void KROHybOperatorImp::ReportCreationOnDomain(KRODomain* d, KROBody* b) { ReportOnDomain(21, d, b); }
void KROHybOperatorImp::ReportKeepOnDomain(KRODomain* d, KROBody* b) { ReportOnDomain(27, d, b); }
void KROHybOperatorImp::ReportDeletionOnDomain(KRODomain* d, KROBody* b) { ReportOnDomain(26, d, b); }
void KROHybOperatorImp::ReportCreationOnDomainBoundary(KRODomain* d, KROBody* b) {
  if (GetReport()) ComputeBoundaryOnJournal(21, d, b);
}
void KROHybOperatorImp::ReportKeepOnDomainBoundary(KRODomain* d, KROBody* b) {
  if (GetReport()) ComputeBoundaryOnJournal(27, d, b);
}
void KROHybOperatorImp::ReportDeletionOnDomainBoundary(KRODomain* d, KROBody* b) {
  if (GetReport()) ComputeBoundaryOnJournal(26, d, b);
}
void KROHybOperatorImp::ReportCreationOnElem(KROCell* o, KROCell* r, KROBody* b) { Report(21, o, r, nullptr, b); }
void KROHybOperatorImp::ReportKeepOnElem(KROCell* c, KROBody* b) { Report(27, c, nullptr, nullptr, b); }
void KROHybOperatorImp::ReportDeletionOnElem(KROCell* c, KROBody* b) { Report(26, c, nullptr, nullptr, b); }

// Passes true for numbering, so created wire ends carry position 1 or 2. Each entry goes through
// Report and thus through the body filter.
void KROHybOperatorImp::ComputeBoundaryOnJournal(int type, KRODomain* domain, KROBody* body) {
  kro_hyb::BoundaryOnJournal(type, domain, true, [&](int t, KROCell* o, KROCell* r, KROPLXJournalInfo* info) {
    Report(t, o, r, info, body);
  });
}

KROGeometry* KROHybOperatorImp::VisuElement(KROGeometry* geometry, int r, int g, int b) {
  return kro_hyb::VisuElement(_Factory, geometry, r, g, b);
}

KROBody* KROHybOperatorImp::VisuElementInBody(KROBody* body, int r, int g, int b) {
  return kro_hyb::VisuBody(body, r, g, b);
}

KROBody* KROHybOperatorImp::VisuElementInBody(KRODomain* domain, int r, int g, int b) {
  return kro_hyb::VisuDomain(_Factory, domain, r, g, b);
}

KROBody* KROHybOperatorImp::VisuElementInBody(KROCell* cell, int r, int g, int b) {
  return kro_hyb::VisuCell(_Factory, cell, r, g, b);
}

void KROHybOperatorImp::VisuBodyOrientation(KROBody* body, int r, int g, int b) {
  for (int32_t d = 1; body && d <= body->GetNbDomains(); ++d) VisuDomainOrientation(body->GetDomain(d), r, g, b);
}

// The colour arguments are ignored, since the helper draws the normals in a fixed colour.
void KROHybOperatorImp::VisuDomainOrientation(KRODomain* domain, int, int, int) {
  kro_hyb::VisuDomainOrientation(_Factory, domain);
}
