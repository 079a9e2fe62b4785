#ifndef NOVRAOptimizerWorkBenchImpl_h
#define NOVRAOptimizerWorkBenchImpl_h
#include <memory>

#include "KROAutomation.h"
#include "KROQTOCompute.h"
#include "NOVRASpaceTools.h"
#include "OptimizerStudioExport.h"

class KROQTOProgressFeedBack;
class KROQTOWorkbench;

// The optimizer's workbench object for scripts: a data extension of the
// workbench late type, reached by querying a document's workbench object
// "OptimizerWorkBench" for NOVRAOptimizerWorkBench (the neighbour query and
// the result collections) or KROIQTOListProducts (the products a command
// chose and those the last query found).
//
// The query works on the products of the workbench object's own document.
// A call made while no command computes (the compute-request flag -1) is a
// script's: it always computes again next time. A command's call with
// unchanged inputs answers the former result without computing.
class KRO_OPTIMIZERSTUDIO_EXPORT NOVRAOptimizerWorkBenchImpl : public KROBaseObject {
  KRO_DECLARE_CLASS(NOVRAOptimizerWorkBenchImpl)
 public:
  static KROBaseUnknown* CreateItself();
  NOVRAOptimizerWorkBenchImpl(const NOVRAOptimizerWorkBenchImpl&) = delete;
  NOVRAOptimizerWorkBenchImpl& operator=(const NOVRAOptimizerWorkBenchImpl&) = delete;

  // The workbench object's document, as its parent.
  HRESULT get_Parent(KROBaseUnknown*& parent) override;
  HRESULT get_Name(KROUnicodeString& name) override;

  // S_OK; E_FAIL when the workbench object has no document; the neighbour
  // query's own failures otherwise (KROQTOWorkbench::QueryNeighbours).
  // Array elements that are no products are skipped.
  HRESULT QueryNeighbours(double voxelSize, double clearance, const KROVariant& products, int32_t mode,
                          int32_t& count);
  // The collection answering that interface on the same workbench object,
  // or the query's failure (E_NOINTERFACE while no loaded library
  // implements it).
  HRESULT GetCollection(const KROGUID& iid, void** collection);

  // The progress feedback of the workbench object's computations
  // (borrowed; it lives as long as the workbench object), or null for an
  // object that is no workbench object.
  static KROQTOProgressFeedBack* ProgressOf(KROBaseUnknown* workbenchObject);

  virtual void GetListProducts(KROQTOObjectList& products);
  virtual void GetListProductsSEL(KROQTOObjectList& products);
  virtual void SetListProducts(const KROQTOObjectList& products);

 protected:
  NOVRAOptimizerWorkBenchImpl();
  ~NOVRAOptimizerWorkBenchImpl() override;

 private:
  KROQTOWorkbench& Workbench();
  KROQTOProgressFeedBack* _progress = nullptr;
  std::unique_ptr<KROQTOWorkbench> _workbench;
};

// The free-space collection and its item, data extensions of the workbench
// late type answering NOVRAFreeSpaces and NOVRAFreeSpace. An Add makes the
// document "FreeSpace.3dmap" (KROQTOComputeFreeSpace), lists it alone as
// the workbench object's result document and answers the item (one per
// workbench object). A failed computation answers its status (E_INVALIDARG,
// E_OUTOFMEMORY, E_FAIL when no document is made) with a null item and
// changes nothing.
class KRO_OPTIMIZERSTUDIO_EXPORT NOVRAFreeSpacesImpl : public KROBaseObject {
  KRO_DECLARE_CLASS(NOVRAFreeSpacesImpl)
 public:
  static KROBaseUnknown* CreateItself();
  HRESULT get_Name(KROUnicodeString& name) override;
  virtual HRESULT get_Count(int32_t& count);
  virtual HRESULT get__NewEnum(KROBaseUnknown*& enumerator);
  HRESULT AddAroundAny(double accuracy, const double box[6], const KROUnicodeString& resultName, int32_t type,
                       NOVRAFreeSpace*& item);
  HRESULT AddAroundProducts(double accuracy, const double box[6], const KROUnicodeString& resultName, int32_t type,
                            const KROVariant& products, NOVRAFreeSpace*& item);

 protected:
  NOVRAFreeSpacesImpl();
  ~NOVRAFreeSpacesImpl() override;

 private:
  HRESULT ComputeFreeSpace(double accuracy, const double box[6], const KROUnicodeString& resultName, int32_t type,
                           const KROQTOObjectList& products, NOVRAFreeSpace*& item);
};

class KRO_OPTIMIZERSTUDIO_EXPORT NOVRAFreeSpaceImpl : public KROBaseObject {
  KRO_DECLARE_CLASS(NOVRAFreeSpaceImpl)
 public:
  static KROBaseUnknown* CreateItself();

 protected:
  NOVRAFreeSpaceImpl();
  ~NOVRAFreeSpaceImpl() override;
};

#endif
