#include "KROFactoryTransaction.h"

#include "KROGeoFactory.h"
#include "KROGeometry.h"

KROFactoryTransaction::KROFactoryTransaction(KROGeoFactory* factory) : _factory(factory) {
  if (_factory) _mark = _factory->GetLastTag();
}

KROFactoryTransaction::~KROFactoryTransaction() {
  if (_committed || !_factory) return;
  // A destructor may run while an error unwinds: the clean-up must not
  // raise in turn, and a failure to clean leaves objects, not a crash.
  try {
    RollBack();
  } catch (...) {  // NOLINT: nothing may leave a destructor
  }
}

int KROFactoryTransaction::RollBack() {
  if (!_factory) return 0;
  const int32_t last = _factory->GetLastTag();
  if (last <= _mark) return 0;
  const int before = _factory->GetNbObjects();
  // The objects made since the mark, oldest first: tags are handed out in
  // creation order, so only the tags above the mark are visited.
  std::vector<KROGeometry*> made;
  made.reserve(static_cast<size_t>(last - _mark));
  for (int32_t tag = _mark + 1; tag <= last; ++tag)
    if (KROGeometry* g = _factory->GetObjectByTag(tag)) made.push_back(g);
  // The older objects they use are set to explicit mode, which the
  // removal's cascade skips, for the time of the removal.
  struct Held {
    KROGeoFactory* factory;
    std::vector<KROGeometry*> objects;
    ~Held() {
      for (KROGeometry* l : objects)
        if (factory->IsValidObject(l)) l->SetMode(0);
    }
  } held{_factory, {}};
  std::vector<KROGeometry*> links;
  for (KROGeometry* g : made) {
    g->GetLinks(links, 0);
    for (KROGeometry* l : links)
      if (l && l->GetPersistentTag() <= _mark && l->GetMode() == 0 && _factory->IsValidObject(l)) {
        l->SetMode(1);
        held.objects.push_back(l);
      }
  }
  // The most recent first; an object still used is passed over and goes
  // with its last user, or on a later pass when that user was explicit.
  for (bool again = true; again && !made.empty();) {
    again = false;
    std::vector<KROGeometry*> left;
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
      KROGeometry* g = *it;
      if (!_factory->IsValidObject(g)) continue;
      if (g->GetUseCount() == 0 && _factory->Remove(g, 0))
        again = true;
      else
        left.push_back(g);
    }
    made.assign(left.rbegin(), left.rend());
  }
  // What is left is held by older objects: the step attached it to them (a
  // domain to an existing body, a point to an existing macro point). It
  // goes too, the most recent first, which takes it out of its holder and
  // leaves the older objects as they were.
  for (auto it = made.rbegin(); it != made.rend(); ++it)
    if (_factory->IsValidObject(*it)) _factory->Remove(*it, 0);
  return before - _factory->GetNbObjects();
}
