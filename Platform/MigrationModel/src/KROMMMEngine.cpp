// The engine of the intermediate model: objects by id, the transfer driver,
// the failures.
#include "KROMMMEngine.h"

#include "KROError.h"
#include "KROMMMObject.h"

namespace {

// Keeps an index of objects by id and a list of failed ones, and hands each transfer to one driver
// function shared by the whole process. The index owns nothing: objects enter and leave it from
// their own constructor and destructor, so an engine must outlive its objects. A driver reports
// what it could not make through AddUnsuccessfull, and GetUnsuccessfullObjects reads it back.
KROMMMTransferDriver& Driver() {
  static KROMMMTransferDriver driver = nullptr;
  return driver;
}

}  // namespace

KROMMMTransferDriver KROMMMRegisterTransfer(KROMMMTransferDriver driver) {
  KROMMMTransferDriver before = Driver();
  Driver() = driver;
  return before;
}

KROMMMTransferDriver KROMMMGetTransfer() { return Driver(); }

KROMMMEngine::KROMMMEngine(KROGeoFactory* factory, double tolerance, double confusion)
    : _factory(factory), _tolerance(tolerance), _confusion(confusion) {}

KROMMMEngine::~KROMMMEngine() {
  for (Failure& f : _failures)
    if (f.error) f.error->Release();
}

void KROMMMEngine::ProgressStatus(double) {}

KROMMMObject* KROMMMEngine::Find(uint32_t id) const {
  if (id == 0) return nullptr;
  const auto it = _objects.find(id);
  return it == _objects.end() ? nullptr : it->second;
}

KROBody* KROMMMEngine::Transfer(KROMMMObject* object) {
  KROMMMTransferDriver driver = Driver();
  if (!object || !driver) return nullptr;
  return driver(*this, *object);
}

int KROMMMEngine::GetUnsuccessfullObjects(KROMMMObjects& objects, KROListPtrKROError& errors,
                                          KROListPtrKROGeometry& geometries) const {
  // The three lists grow in step, null errors and geometries included, so one failure sits at
  // matching positions.
  for (const Failure& f : _failures) {
    objects.Append(f.object);
    errors.Append(f.error);
    geometries.Append(f.geometry);
  }
  return static_cast<int>(_failures.size());
}

void KROMMMEngine::AddUnsuccessfull(KROMMMObject* object, KROError* error, KROGeometry* geometry) {
  if (!object) return;
  for (const Failure& f : _failures)
    if (f.object == object) return;
  // Taken only once the record is certain to be kept; Unregister or the destructor releases it.
  // The geometry gets no reference.
  if (error) error->AddRef();
  _failures.push_back(Failure{object, error, geometry});
}

void KROMMMEngine::FreezeAll() { _frozen = true; }

void KROMMMEngine::Register(KROMMMObject* object) {
  // emplace leaves an existing entry alone, so the first object of an id wins.
  if (object && object->GetId() != 0) _objects.emplace(object->GetId(), object);
}

void KROMMMEngine::Unregister(KROMMMObject* object) {
  if (!object || object->GetId() == 0) return;
  const auto it = _objects.find(object->GetId());
  // The pointer is compared because a later object of the same id was never entered, and its end
  // must not remove the first one's entry.
  if (it != _objects.end() && it->second == object) _objects.erase(it);
  // A failure record names no dead object.
  for (auto f = _failures.begin(); f != _failures.end();) {
    if (f->object != object) {
      ++f;
      continue;
    }
    if (f->error) f->error->Release();
    f = _failures.erase(f);
  }
}
