#ifndef KROHybOperatorImp_h
#define KROHybOperatorImp_h
// Common base of the first family of hybrid operators: the factory, the
// result body under construction, a scratch body, the operator's own report
// journal and the caller's, the topological operator, the tolerance, the
// freeze mode, the level of versioned behaviour and the run-done flag. The
// result is handed over once by GetResult, which can verify the journal.
#include <cstdint>
#include <memory>
#include <string>

#include "KROCell.h"
#include "KROHybOperator.h"

class KROCurve;
class KROCrvLimits;
class KROEdge;
class KROHybDebug;
class KROPLXActivateDebug;
class KROPLXJournalInfo;
class KROPoint;
class KROTopCheckJournal;
class KROTopologicalOperator;
class KROVertex;

class KRO_BREPOPS_EXPORT KROHybOperatorImp : public KROHybOperator {
 public:
  ~KROHybOperatorImp() override;
  KROHybOperatorImp(const KROHybOperatorImp&) = delete;
  KROHybOperatorImp& operator=(const KROHybOperatorImp&) = delete;

  KROBody* GetResult() override;
  short GetFreezeMode() const override { return _FreezeMode; }
  void SetFreezeMode(short mode) override { _FreezeMode = mode; }
  void SetTolerance(double tolerance) override { _Tolerance = tolerance; }
  double GetTolerance() const override { return _Tolerance; }
  KROGeoFactory* GetFactory() const override { return _Factory; }
  KROPLXJournalList* GetReport() const override { return _InternalReport; }
  void SetSoftwareConfiguration(KROSoftwareConfiguration* configuration) override;
  KROSoftwareConfiguration* GetSoftwareConfiguration() const override;
  KROBody* GetWorkingBody() const override { return _WorkingBody; }
  short GetLevel() const override { return _Level; }

  // 1 when both the variables "ZRT_LOG_NAME" and "QBL_ZRT_OUT" are set
  // (read once per process); then " Mode ZRT Actif ... " is written.
  static int IsRunningInZrt();
  static KROHybDebug* GetHybDebug();
  static void SetHybDebug(KROHybDebug* debug);
  static KROPLXActivateDebug* GetActivateDebug();

 protected:
  KROHybOperatorImp(KROGeoFactory* factory, KROPLXJournalList* journal);

  // Registers the input bodies in the report checker; empty here.
  virtual void SetInputsToReportChecker() {}

  const std::string* GetOperatorId() const { return _OperatorId.get(); }
  void SetOperatorId(const char* name);
  short IsRunDone() const { return _RunDone; }
  void SetRunDone(short done) { _RunDone = done; }
  KROSoftwareConfiguration* GetConfig();
  void SetLevel(short level) { _Level = level; }
  KROBody* GetTargetBody() const { return _TargetBody; }
  void SetTargetBody(KROBody* body, int removePrevious);
  void SetWorkingBody(KROBody* body, int removePrevious);
  KROTopCheckJournal* GetReportChecker() const { return _ReportChecker.get(); }
  KROTopologicalOperator* GetTopoOperator() const { return _TopoOperator.get(); }
  KROPLXJournalList* GetExternalReport() const { return _ExternalReport; }
  KROPLXJournalList* GetInternalReport() const { return _InternalReport; }

  // Topology utilities.
  KROVertex* MakeIsolateVertex(KROBody* body, KROPoint* point);
  // An edge of the body outside any domain on the curve (an edge curve is
  // used as it is, any other curve gets one of its own), between the
  // limits' parameters or, without limits, the curve's own ends; a pcurve
  // also becomes the edge's geometry on its support.
  KROEdge* MakeIsolateEdge(KROBody* body, KROCurve* curve, const KROCrvLimits* limits);
  KROVertex* TryToMergeVertices(KROVertex* vertex, KROCell* cell);
  KROVertex* TryToMergeVertices(KROVertex* first, KROVertex* second);
  // Merges `merged` into `kept` (the kernel's merge); the points of
  // `merged` on its edges are not kept among the points of `kept`.
  void MergeVertexInto(KROVertex* kept, KROVertex* merged);
  void FindFirstConnexCells(KROListPtrKROCell& cells, KROListPtrKROCell& component, KROBody* body);
  int IsCellsLink(KROCell* c1, KROCell* c2, KROBody* body);

  // Journal utilities. Cells that bound two or more cells of the given body
  // are never reported (IsCellToReport).
  short IsCellToReport(KROCell* cell, KROBody* body);
  void Report(int type, KROCell* origin, KROCell* result, KROPLXJournalInfo* info, KROBody* body);
  void ReportCreationOnDomain(KRODomain* domain, KROBody* body);
  void ReportKeepOnDomain(KRODomain* domain, KROBody* body);
  void ReportDeletionOnDomain(KRODomain* domain, KROBody* body);
  void ReportCreationOnDomainBoundary(KRODomain* domain, KROBody* body);
  void ReportKeepOnDomainBoundary(KRODomain* domain, KROBody* body);
  void ReportDeletionOnDomainBoundary(KRODomain* domain, KROBody* body);
  void ReportCreationOnElem(KROCell* origin, KROCell* result, KROBody* body);
  void ReportKeepOnElem(KROCell* cell, KROBody* body);
  void ReportDeletionOnElem(KROCell* cell, KROBody* body);
  void ComputeBoundaryOnJournal(int type, KRODomain* domain, KROBody* body);

  // Debug switches.
  short IsDumpActive() const;
  short IsBodyOrientationActive() const;
  short IsCheckJournalActive() const;
  short IsBreakPointActive(const char* name) const;

  // Debug displays (recorded, no viewer): a coloured copy of the geometry
  // in the operator's factory; the body, or a new body holding the domain
  // or the cell, coloured; the normals of the faces of the shells of a
  // body or of one shell (lines of ten units, in green; the colour given
  // is not used).
  KROGeometry* VisuElement(KROGeometry* geometry, int r, int g, int b);
  KROBody* VisuElementInBody(KROBody* body, int r, int g, int b);
  KROBody* VisuElementInBody(KRODomain* domain, int r, int g, int b);
  KROBody* VisuElementInBody(KROCell* cell, int r, int g, int b);
  void VisuBodyOrientation(KROBody* body, int r, int g, int b);
  void VisuDomainOrientation(KRODomain* domain, int r, int g, int b);

 private:
  void ReportOnDomain(int type, KRODomain* domain, KROBody* body);

  KROGeoFactory* _Factory;
  std::unique_ptr<KROTopologicalOperator> _TopoOperator;
  KROBody* _TargetBody = nullptr;
  KROBody* _WorkingBody = nullptr;
  KROPLXJournalList* _ExternalReport;
  KROPLXJournalList* _InternalReport = nullptr;
  std::unique_ptr<KROTopCheckJournal> _ReportChecker;
  std::unique_ptr<std::string> _OperatorId;
  KROSoftwareConfiguration* _SoftwareConfiguration = nullptr;
  short _ConfigurationOwned = 0;
  short _Level = -1;
  double _Tolerance = 0.0;
  short _RunDone = 0;
  short _FreezeMode = 1;
  short _ReportInserted = 0;
};

#endif
