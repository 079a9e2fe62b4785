#ifndef VMKOptimizer_h
#define VMKOptimizer_h
#include <string>
#include <vector>

#include "KROCmdAccess.h"
#include "KROCommandHeader.h"
#include "KROIGenericFactory.h"
#include "OptimizerStudioExport.h"

// The configuration interface of the product-structure workshop's
// workbenches: their command headers, their access tree, the add-in
// interface other libraries implement to extend them.
class KRO_OPTIMIZERSTUDIO_EXPORT KROIPRDWorkshopConfiguration : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIPRDWorkshopConfiguration)
 public:
  // Makes the headers (the frame keeps them).
  virtual void CreateCommands() = 0;
  // The workbench with its toolbars and menus (the caller owns it).
  virtual KROCmdWorkbench* BuildWorkbench() = 0;
  virtual KROUnicodeString GetAddinInterface() = 0;
  virtual void GetExtraInterfaces(std::vector<std::string>* first, std::vector<std::string>* second) = 0;
};

// The factory of the optimizer workbench's configuration, found on the
// application frame: Support answers true for "VMKOptimizer" only (case
// included); Create makes the configuration and answers it through the
// interface named.
class KRO_OPTIMIZERSTUDIO_EXPORT KROIVMKOptimizerConfigurationFactory : public KROIGenericFactory {
  KRO_DECLARE_INTERFACE(KROIVMKOptimizerConfigurationFactory)
};

// What add-in libraries implement to contribute to the optimizer workbench.
class KRO_OPTIMIZERSTUDIO_EXPORT KROIVMKOptimizerAddin : public KROIWorkbenchAddin {
  KRO_DECLARE_INTERFACE(KROIVMKOptimizerAddin)
};

// The header of every optimizer command, its texts in the resource
// "KROOptimizerHeader" of framework "OptimizerStudio".
class KRO_OPTIMIZERSTUDIO_EXPORT KROOptimizerHeader : public KROCommandHeader {
 public:
  KROOptimizerHeader(const char* id, const char* library, const char* className, void* argument = nullptr,
                     int state = 1);
  ~KROOptimizerHeader() override;
  KROCommandHeader* Clone() override;
  // Available while the current window's viewer shows the show space.
  void UpdateAvailability();
  std::string GetFW() const override { return "OptimizerStudio"; }
  std::string GetResourceFile(int level) const override;

 protected:
  explicit KROOptimizerHeader(const KROOptimizerHeader* original);

 private:
  void Watch();
  int _watched[3] = {0, 0, 0};  // the window's callbacks
};

#endif
