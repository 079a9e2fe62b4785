/*
 * Holds one operator's factory, id and configuration. The configuration set from outside is
 * borrowed, while the default that GetConfig creates on first demand belongs to this object and is
 * deleted with it.
 */
#include "KROPLXOperator.h"

#include "KROSoftwareConfiguration.h"

KROPLXOperator::KROPLXOperator(KROGeoFactory* factory) : _factory(factory) {}

KROPLXOperator::KROPLXOperator(const KROPLXOperator& other)
    : _factory(other._factory), _id(other._id), _hasId(other._hasId), _configuration(other._configuration) {}

KROPLXOperator& KROPLXOperator::operator=(const KROPLXOperator& other) {
  if (this != &other) {
    _factory = other._factory;
    _id = other._id;
    _hasId = other._hasId;
    _configuration = other._configuration;
    // The owned default is dropped rather than copied, since two operators sharing it would both
    // delete it.
    delete _ownConfiguration;
    _ownConfiguration = nullptr;
  }
  return *this;
}

KROPLXOperator::~KROPLXOperator() { delete _ownConfiguration; }

void KROPLXOperator::SetSoftwareConfiguration(KROSoftwareConfiguration* configuration) {
  // Pointers obtained earlier from GetConfig may refer to this default and dangle after this call.
  delete _ownConfiguration;
  _ownConfiguration = nullptr;
  _configuration = configuration;
}

KROSoftwareConfiguration* KROPLXOperator::GetSoftwareConfiguration() const { return _configuration; }

KROSoftwareConfiguration* KROPLXOperator::GetConfig() const {
  if (_configuration) return _configuration;
  if (!_ownConfiguration) _ownConfiguration = new KROSoftwareConfiguration;
  return _ownConfiguration;
}

void KROPLXOperator::SetOperatorId(const KROString& id) {
  _id = id;
  _hasId = !id.IsEmpty();
}
