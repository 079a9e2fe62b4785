#ifndef KROGeoOperator_h
#define KROGeoOperator_h
#include <cstdint>
#include <vector>

#include "KROGeomAlgosExport.h"

class KROGeoFactory;

// Run mode of the creation functions: 0 runs the operator before returning
// it, any other value leaves Run to the caller.
typedef int KROSkillValue;

// Base of the geometric operators: made on a factory (a null factory raises
// KROGeoOpInError) by a creation function with a skill value (0 runs at
// once, 1 leaves Run to the caller), set up before Run, read after it.
// Solution geometry handed out is created in the factory when first read
// and belongs to the factory. The creator owns the operator and deletes it
// (or calls Remove).
class KRO_GEOMALGOS_EXPORT KROGeoOperator {
 public:
  virtual ~KROGeoOperator();
  KROGeoOperator(const KROGeoOperator&) = delete;
  KROGeoOperator& operator=(const KROGeoOperator&) = delete;

  virtual void Run() = 0;
  // Deletes the operator.
  void Remove();

  KROGeoFactory* GetFactory() const { return _factory; }
  // The tolerance of the computation: the factory resolution unless set
  // (a negative value raises KROGeoOpInError). Setting it asks for a new run.
  void SetTolerance(double tolerance);
  double GetTolerance() const;

 protected:
  explicit KROGeoOperator(KROGeoFactory* factory);
  // Raises KROGeoOpInError "GeoOpInNotRun" before the first run.
  void CheckRun() const;
  void SetRun(bool run) { _run = run; }
  bool HasRun() const { return _run; }

 private:
  KROGeoFactory* _factory;
  double _tolerance = 0.0;
  bool _run = false;
};
#endif
