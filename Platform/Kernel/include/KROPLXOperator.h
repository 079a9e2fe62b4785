#ifndef KROPLXOperator_h
#define KROPLXOperator_h
#include "KROKernelExport.h"
#include "KROString.h"

class KROGeoFactory;
class KROSoftwareConfiguration;

// Base of the topological operators: the factory they work in, their
// identifier in the log book's replay text, and the software configuration
// that selects versioned behaviours. Operators belong to their creator, who
// deletes them.
class KRO_KERNEL_EXPORT KROPLXOperator {
 public:
  virtual ~KROPLXOperator();
  virtual int Run() = 0;
  // The caller's configuration (not owned; null for none). A configuration
  // made earlier by GetConfig is deleted.
  virtual void SetSoftwareConfiguration(KROSoftwareConfiguration* configuration);
  // The caller's configuration, or null when none was given.
  virtual KROSoftwareConfiguration* GetSoftwareConfiguration() const;

  KROGeoFactory* GetFactory() const { return _factory; }
  // The operator's identifier in replay text, or null when it has none (an
  // empty identifier counts as none).
  const KROString* GetOperatorId() const { return _hasId ? &_id : nullptr; }
  void SetOperatorId(const KROString& id);

 protected:
  // The factory may be null (derived operators report that themselves).
  explicit KROPLXOperator(KROGeoFactory* factory);
  // Copies share the factory and the caller's configuration and keep the
  // identifier; a configuration made by GetConfig is not shared.
  KROPLXOperator(const KROPLXOperator& other);
  KROPLXOperator& operator=(const KROPLXOperator& other);

  // The configuration in force: the caller's, else a default one made on
  // first use and owned by the operator.
  virtual KROSoftwareConfiguration* GetConfig() const;

 private:
  KROGeoFactory* _factory;
  KROString _id;
  bool _hasId = false;
  KROSoftwareConfiguration* _configuration = nullptr;
  mutable KROSoftwareConfiguration* _ownConfiguration = nullptr;
};
#endif
