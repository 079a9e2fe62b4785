#ifndef KROSoftwareConfiguration_h
#define KROSoftwareConfiguration_h
#include <string>
#include <utility>
#include <vector>
#include "KROMathBaseExport.h"

// Software configuration: the behaviour level an operator applies for each
// versioned behaviour ("modification"), keyed by name. A key registered
// without a level takes the newest behaviour, level 1, unless the
// environment variable KROPLT_SWCONF_<key> gives another integer level (read
// when the key is registered). Level 0 selects the older behaviour.
class KRO_MATHBASE_EXPORT KROSoftwareConfiguration {
 public:
  KROSoftwareConfiguration();
  KROSoftwareConfiguration(const KROSoftwareConfiguration& other);
  KROSoftwareConfiguration& operator=(const KROSoftwareConfiguration& other);
  virtual ~KROSoftwareConfiguration();

  // Registers a modification at its default level; a key already present
  // keeps its level. Answers the key's level.
  int AddModification(const char* modification);
  // Registers or changes a modification at the given level.
  void SetModificationLevel(const char* modification, int level);
  // The level of a registered key; the default level otherwise (the
  // configuration is not changed).
  int GetModificationLevel(const char* modification) const;
  int IsRegistered(const char* modification) const;
  int GetNumberOfModifications() const { return static_cast<int>(_levels.size()); }

  // The default level of a key: 1, or the value of KROPLT_SWCONF_<key>.
  static int GetDefaultLevel(const char* modification);

 private:
  std::vector<std::pair<std::string, int>> _levels;  // in registration order
};

// The geometric modeler's current software modification, the key under
// which operators record the modeler's own level.
KRO_MATHBASE_EXPORT const char* GetPLXSoftwareModification();
// Registers the key in the configuration (see AddModification) and answers
// its level; a null configuration answers the key's default level.
KRO_MATHBASE_EXPORT int KROPLXUpdateConfiguration(KROSoftwareConfiguration* configuration, const char* key);
// The level of the key in the configuration (its default level when the key
// or the configuration is missing).
KRO_MATHBASE_EXPORT int GetPLXLevel(const KROSoftwareConfiguration* configuration, const char* key);

#endif
