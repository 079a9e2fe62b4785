#ifndef KROExchangeMapping_h
#define KROExchangeMapping_h
#include <memory>
#include <vector>

#include "KROExchangeInterfaces.h"

// Creates a writer; the answer carries one reference for the caller.
typedef KROBaseUnknown* (*KROExchangeFactory)();

// Pairs an interface (its class identifier) with the factory of the writers
// of the elements that answer it.
class KRO_EXCHANGE_EXPORT KROExchangeInstanceConstructor {
 public:
  KROExchangeInstanceConstructor(const KROGUID& classId, KROExchangeFactory factory)
      : _classId(classId), _factory(factory) {}
  const KROGUID& ClassId() const { return _classId; }
  KROExchangeFactory Factory() const { return _factory; }

 private:
  KROGUID _classId;
  KROExchangeFactory _factory;
};

// Writers by interface: the constructors in the order added; the first whose
// interface the element answers makes the writer.
class KRO_EXCHANGE_EXPORT KROExchangeMapping {
 public:
  KROExchangeMapping() = default;
  KROExchangeMapping(const KROExchangeMapping&) = delete;
  KROExchangeMapping& operator=(const KROExchangeMapping&) = delete;
  // Takes ownership of the constructor.
  void Add(KROExchangeInstanceConstructor* constructor);
  int GetCount() const { return static_cast<int>(_constructors.size()); }
  // A new writer for the element, or a null handle when no constructor fits
  // or the factory's object is not a writer.
  KROIExchangeElement_var Construct(KROBaseUnknown_var& element) const;
  void RemoveAll() { _constructors.clear(); }
  // The engine's mapping.
  static KROExchangeMapping* StaticMapping();

 private:
  std::vector<std::unique_ptr<KROExchangeInstanceConstructor>> _constructors;
};

#endif
