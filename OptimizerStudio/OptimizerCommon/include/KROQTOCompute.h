#ifndef KROQTOCompute_h
#define KROQTOCompute_h
#include <vector>

#include "KROBaseUnknown.h"
#include "OptimizerCommonExport.h"

// What the optimizer's commands and its automation collections share: the
// compute-request flag and the first-time mark, and the lists through which
// a command hands its chosen products to a collection and gets the result
// documents back, both held on the document's workbench object.

// The compute-request flag tells a script's call (-1, no command computing)
// from a command's call (any other value, set by the command around its
// automation call). The first-time mark, set when a command starts and at
// OK and cleared at Apply, makes a collection compute even when its inputs
// did not change.
class KRO_OPTIMIZERCOMMON_EXPORT KROQTOComputeFlags {
 public:
  static int GetComputeToDoFlag();
  static void SetComputeToDoFlag(int value);
  static int GetFirstTime();
  static void SetFirstTime(int value);
};

// Sets the compute-request flag for the life of the scope and restores the
// former value after (a command's automation call).
class KRO_OPTIMIZERCOMMON_EXPORT KROQTOComputeRequest {
 public:
  explicit KROQTOComputeRequest(int value);
  ~KROQTOComputeRequest();
  KROQTOComputeRequest(const KROQTOComputeRequest&) = delete;
  KROQTOComputeRequest& operator=(const KROQTOComputeRequest&) = delete;

 private:
  int _saved;
};

// Objects held with a reference each.
typedef std::vector<KROBaseUnknown_var> KROQTOObjectList;

// The result documents of the last computation of a workbench object (one
// list per workbench object): a collection's Add replaces them, a command
// previews and saves them.
class KRO_OPTIMIZERCOMMON_EXPORT KROIQTOListDocuments : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIQTOListDocuments)
 public:
  virtual void GetListDocuments(KROQTOObjectList& documents) = 0;
  virtual void SetListDocuments(const KROQTOObjectList& documents) = 0;
};
KRO_DECLARE_HANDLER(KROIQTOListDocuments);

// The products a command chose (the "SEL" list) and those the last neighbour
// query found, on the workbench object.
class KRO_OPTIMIZERCOMMON_EXPORT KROIQTOListProducts : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIQTOListProducts)
 public:
  virtual void GetListProducts(KROQTOObjectList& products) = 0;
  virtual void GetListProductsSEL(KROQTOObjectList& products) = 0;
  virtual void SetListProducts(const KROQTOObjectList& products) = 0;
};
KRO_DECLARE_HANDLER(KROIQTOListProducts);

#endif
