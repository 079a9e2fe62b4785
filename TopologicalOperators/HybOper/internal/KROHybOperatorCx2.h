#ifndef KROHybOperatorCx2_h
#define KROHybOperatorCx2_h
// Base of the docked hybrid operators and their result dock. The dock holds
// the factory-side objects (topological operator, target and working
// bodies, report journal, cells waiting for the target body); the base adds
// the software configuration, the run-done and freeze flags and the input
// bodies reported as copied into the result.
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROCell.h"
#include "KROHybOperator.h"

class KROEdge;
class KROHybDebug;
class KROPLXActivateDebug;
class KROPLXJournalInfo;
class KROTopologicalOperator;

class KRO_BREPOPS_EXPORT KROHybDocker {
 public:
  // A null target body makes the dock create one.
  KROHybDocker(KROGeoFactory* factory, KROBody* target, KROPLXJournalList* journal);
  ~KROHybDocker();
  KROHybDocker(const KROHybDocker&) = delete;
  KROHybDocker& operator=(const KROHybDocker&) = delete;

  KROGeoFactory* GetFactory() const { return _Factory; }
  KROTopologicalOperator* GetTopoOperator() const { return _TopoOperator.get(); }
  KROBody* GetTargetBody() const { return _TargetBody; }
  KROBody* GetWorkingBody() const { return _WorkingBody; }
  KROPLXJournalList* GetReport() const { return _Report; }
  KROPLXJournalList* GetExternalReport() const { return _ExternalReport; }
  double GetTolerance() const { return _Tolerance; }
  void SetTolerance(double tolerance) { _Tolerance = tolerance; }
  // With the flag, the body held is removed from the factory first.
  void SetTargetBody(KROBody* body, int removePrevious);
  void SetWorkingBody(KROBody* body, int removePrevious);
  // With the flag, the report held is deleted first.
  void SetReport(KROPLXJournalList* report, int deletePrevious);

  // Cells waiting for AssembleTargetBody, filed by dimension.
  void AddCells(int count, KROCell** cells);
  KROListPtrKROCell* GetVertexList() const { return _VertexList.get(); }
  KROListPtrKROCell* GetEdgeList() const { return _EdgeList.get(); }
  KROListPtrKROCell* GetFaceList() const { return _FaceList.get(); }
  void KeepReferenceElem(KROCell* first, KROCell* second, KROCell* third);
  KROListPtrKROCell* GetReferenceCellsFirstList() const { return _Ref[0].get(); }
  KROListPtrKROCell* GetReferenceCellsSecondList() const { return _Ref[1].get(); }
  KROListPtrKROCell* GetReferenceCellsThirdList() const { return _Ref[2].get(); }
  // Vertices as vertex domains, edges chained into wires (through the wire
  // assembly when there are two or more), faces in one shell.
  KROBody* AssembleTargetBody();
  // The wire assembly AssembleTargetBody chains edges with: the assembly
  // operators, made in a module above this one, register their creation
  // function when the library loads. Without one, chaining two edges or
  // more raises KROHybInternalError 0x20009.
  typedef KROHybOperator* (*WireAssemblyFct)(KROGeoFactory* factory, KROEdge** edges, int count,
                                             KROSkillValue skill, KROPLXJournalList* journal);
  static void SetWireAssembly(WireAssemblyFct create);
  static WireAssemblyFct GetWireAssembly();
  // Removes the target body from the factory when the dock created it
  // (used when an operator is given up after a failure).
  void RemoveOwnTarget();

  // Journal operations; no cell filter applies.
  void Report(int type, KROGeometry* origin, KROGeometry* result, KROPLXJournalInfo* info = nullptr);
  void ReportKeepOnDomain(KRODomain* domain);
  void ReportDeletionOnDomain(KRODomain* domain);
  void ReportCreationOnDomainBoundary(KRODomain* domain);
  void ReportKeepOnDomainBoundary(KRODomain* domain);
  void ReportDeletionOnDomainBoundary(KRODomain* domain);
  void ReportCreationOnElem(KROGeometry* origin, KROGeometry* result);
  void ReportKeepOnElem(KROGeometry* cell);
  void ReportDeletionOnElem(KROGeometry* cell);

  static KROHybDebug* GetHybDebug();
  static void SetHybDebug(KROHybDebug* debug);
  static KROPLXActivateDebug* GetActivateDebug();

  // Debug displays (recorded, no viewer), in the dock's factory: a
  // coloured copy of the geometry; the body, or a new body holding the
  // domain or the cell, coloured.
  KROGeometry* VisuElement(KROGeometry* geometry, int r, int g, int b);
  KROBody* VisuElementInBody(KROBody* body, int r, int g, int b);
  KROBody* VisuElementInBody(KRODomain* domain, int r, int g, int b);
  KROBody* VisuElementInBody(KROCell* cell, int r, int g, int b);

 private:
  void ComputeBoundaryOnJournal(int type, KRODomain* domain);

  double _Tolerance;
  KROGeoFactory* _Factory;
  std::unique_ptr<KROTopologicalOperator> _TopoOperator;
  KROBody* _TargetBody = nullptr;
  bool _TargetOwned = false;
  KROBody* _WorkingBody = nullptr;
  KROPLXJournalList* _ExternalReport;
  KROPLXJournalList* _Report = nullptr;
  std::unique_ptr<KROListPtrKROCell> _VertexList, _EdgeList, _FaceList;
  std::unique_ptr<KROListPtrKROCell> _Ref[3];
};

class KRO_BREPOPS_EXPORT KROHybOperatorCx2 : public KROHybOperator {
 public:
  ~KROHybOperatorCx2() override;
  KROHybOperatorCx2(const KROHybOperatorCx2&) = delete;
  KROHybOperatorCx2& operator=(const KROHybOperatorCx2&) = delete;

  // Freezes the target body (unless the freeze mode is 0), hands over the
  // dock's report to the caller's journal with the copy items of the
  // recorded input bodies, and answers the body; an empty body is removed
  // from the factory and forgotten, and null is answered.
  KROBody* GetResult() override;
  short GetFreezeMode() const override { return _FreezeMode; }
  void SetFreezeMode(short mode) override { _FreezeMode = mode; }
  void SetTolerance(double tolerance) override;
  double GetTolerance() const override;
  KROGeoFactory* GetFactory() const override;
  KROPLXJournalList* GetReport() const override;
  void SetSoftwareConfiguration(KROSoftwareConfiguration* configuration) override;
  KROSoftwareConfiguration* GetSoftwareConfiguration() const override;
  KROBody* GetWorkingBody() const override;

  short IsRunDone() const { return _RunDone; }
  void SetRunDone(short done) { _RunDone = done; }
  KROHybDocker* GetDocker() const { return _Docker; }
  KROBody* GetTargetBody() const;
  KROTopologicalOperator* GetTopoOperator() const;
  short IsCellToReport(KROCell* cell, KROBody* body) const;
  void AddBodyReportCopy(KROBody* body, int type);

 protected:
  explicit KROHybOperatorCx2(KROHybDocker* docker);
  KROHybOperatorCx2(KROGeoFactory* factory, KROBody* target, KROPLXJournalList* journal);

  KROSoftwareConfiguration* GetConfig();
  void MakeReportCopy();
  short IsDumpActive() const;
  short IsBreakPointActive(const char* name) const;
  short IsCheckJournalActive() const;
  static int IsRunningInZrt();

 private:
  KROSoftwareConfiguration* _SoftwareConfiguration = nullptr;
  short _ConfigurationOwned = 0;
  KROHybDocker* _Docker = nullptr;
  short _DockerOwned = 0;
  short _RunDone = 0;
  short _FreezeMode = 1;
  KROListPtrKROBody _ReportCopyBodies;
  std::vector<int> _ReportCopyTypes;
};

#endif
