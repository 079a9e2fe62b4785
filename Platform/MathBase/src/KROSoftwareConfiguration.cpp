/*
 * Keeps a list of modification names with their levels and falls back on a default taken from the
 * environment for names not listed. Registering a name fixes its level for that object, while a
 * lookup of an unlisted name asks for the default again each time.
 */
#include "KROSoftwareConfiguration.h"

#include <cstring>

#include "KROMathEnv.h"

KROSoftwareConfiguration::KROSoftwareConfiguration() = default;
KROSoftwareConfiguration::KROSoftwareConfiguration(const KROSoftwareConfiguration& other) = default;
KROSoftwareConfiguration& KROSoftwareConfiguration::operator=(const KROSoftwareConfiguration& other) = default;
KROSoftwareConfiguration::~KROSoftwareConfiguration() = default;

int KROSoftwareConfiguration::GetDefaultLevel(const char* modification) {
  // A null or empty name gets level 1 without a look at the environment; "TestKeyB" is looked up
  // as KROPLT_SWCONF_TestKeyB.
  if (!modification || !*modification) return 1;
  std::string name = std::string("KROPLT_SWCONF_") + modification;
  return kro_platform::MathEnvInt(name.c_str(), 1);
}

int KROSoftwareConfiguration::AddModification(const char* modification) {
  // A null name gets the default and is not stored.
  if (!modification) return GetDefaultLevel(modification);
  for (const auto& entry : _levels)
    if (entry.first == modification) return entry.second;
  int level = GetDefaultLevel(modification);
  _levels.emplace_back(modification, level);
  return level;
}

void KROSoftwareConfiguration::SetModificationLevel(const char* modification, int level) {
  if (!modification) return;
  for (auto& entry : _levels)
    if (entry.first == modification) {
      entry.second = level;
      return;
    }
  // Setting the level of an unknown name also registers it.
  _levels.emplace_back(modification, level);
}

int KROSoftwareConfiguration::GetModificationLevel(const char* modification) const {
  if (modification)
    for (const auto& entry : _levels)
      if (entry.first == modification) return entry.second;
  // The default is returned without being stored, so a lookup does not register the name.
  return GetDefaultLevel(modification);
}

int KROSoftwareConfiguration::IsRegistered(const char* modification) const {
  if (modification)
    for (const auto& entry : _levels)
      if (entry.first == modification) return 1;
  return 0;
}

const char* GetPLXSoftwareModification() { return "PLXGeometricModeler"; }

// Registers the key as a side effect, unlike GetPLXLevel; without a configuration both answer the
// plain default.
int KROPLXUpdateConfiguration(KROSoftwareConfiguration* configuration, const char* key) {
  if (!configuration) return KROSoftwareConfiguration::GetDefaultLevel(key);
  return configuration->AddModification(key);
}

int GetPLXLevel(const KROSoftwareConfiguration* configuration, const char* key) {
  if (!configuration) return KROSoftwareConfiguration::GetDefaultLevel(key);
  return configuration->GetModificationLevel(key);
}
