// Moving a body in place.
//
// Isolation: a counter attribute under a fresh key is spread from the body
// down its links. An object passes one count on to each of its direct links
// once every one of its own users has been counted (its counter has reached
// its use count), so a count arrives only from objects that belong wholly
// to the body. The body is isolated when every object reached ends with a
// counter equal to its use count; an object used from outside keeps a
// counter below it, and so do the objects below it.
//
// Move: the objects found are handed to the kernel's transformation manager
// (geometry moves in place, topology maps to itself), then every image is
// checked to be the object itself, and the body's boxes are reset.
#include "KROBodyMove.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "KROBody.h"
#include "KROGeoFactory.h"
#include "KROPLXOutput.h"
#include "KROTopologicalOperator.h"
#include "KROTransfoManager.h"
#include "TopologicalOperatorsInternalError.h"

namespace {

[[noreturn]] void RaiseMisuse(int line) {
  (new TopologicalOperatorsInternalError(0x20003))->Throw(__FILE__, line, nullptr);
}

bool FiniteTransformation(const KROMathTransformation& t) {
  double c[12];
  t.GetCoef(c);
  return std::all_of(c, c + 12, [](double v) { return std::isfinite(v); });
}

// Geometry moves (the manager's null image); cells, domains and bodies map
// to themselves.
bool IsMovedGeometry(const KROGeometry* object) {
  return object->IsATypeOf(0x2000002) || object->IsATypeOf(0x3000002) || object->IsATypeOf(0x4000002) ||
         object->IsATypeOf(0x6000002);
}

}  // namespace

KROBodyMove::KROBodyMove(KROGeoFactory* factory, KROBody* body, const KROMathTransformation* transformation)
    : _body(body), _factory(factory) {
  if (transformation) SetTransformation(*transformation);
}

KROBodyMove::~KROBodyMove() {
  delete _manager;
  _manager = nullptr;
  _body = nullptr;
  _factory = nullptr;
}

void KROBodyMove::SetTransformation(const KROMathTransformation& transformation) {
  delete _manager;
  _manager = nullptr;
  double ratio = 0.0;
  if (!FiniteTransformation(transformation) || !transformation.IsSimilitude(ratio) || !(ratio > 0.0))
    RaiseMisuse(__LINE__);
  _transformation = transformation;
  _manager = new KROTransfoManager(_transformation, _factory, 2);
}

void KROBodyMove::Run() {
  if (!_manager) return;
  if (!_factory || !_body || !_factory->IsValidObject(_body)) RaiseMisuse(__LINE__);
  // A shared object would move every other body that uses it: refuse before
  // anything moves. The objects found are the ones moved.
  if (!IsIsolated()) RaiseMisuse(__LINE__);
  if (_linked.empty()) _body->GetLinks(_linked, 2);
  for (KROGeometry* object : _linked) _manager->Add(object, IsMovedGeometry(object) ? nullptr : object);
  _manager->Run();

  KROPLXOutput& out = KROPLXOutput::_std_out;
  out << "--> begin of check of KROBodyMove::Run()" << "\n";
  int errors = 0;
  for (KROGeometry* object : _linked) {
    if (_manager->GetImage(object) == object) continue;
    ++errors;
    out << "   **** Warning! Duplication of " << object->IsA() << " with Tag " << object->GetPersistentTag()
        << "\n";
  }
  out << "<-- end of check of KROBodyMove::Run() with " << errors << " error(s) detected" << "\n";

  KROTopologicalOperator boxes(_factory, nullptr, _body);
  boxes.ResetBoxes(_body);
}

void KROBodyMove::FindLinks(KROGeometry* object, int key, int mode) {
  const int useCount = object->GetUseCount();
  int32_t counter = 0;
  const int hadCounter = object->GetAttribute(key, counter);
  _linked.push_back(object);
  if (!hadCounter) object->PutAttribute(key, int32_t(0), mode);
  std::vector<KROGeometry*> links;
  object->GetLinks(links, 0);
  for (KROGeometry* link : links) {
    int32_t linkCounter = 0;
    if (!link->GetAttribute(key, linkCounter)) link->PutAttribute(key, int32_t(0), mode);
    if (counter == useCount && linkCounter < link->GetUseCount()) link->PutAttribute(key, linkCounter + 1, mode);
    FindLinks(link, key, mode);
  }
}

unsigned char KROBodyMove::IsIsolated() {
  if (!_factory || !_body || !_factory->IsValidObject(_body)) RaiseMisuse(__LINE__);
  const int32_t key = KROGiveUniqueAttributeKey();
  _linked.clear();
  FindLinks(_body, key, 4);
  {
    std::unordered_set<KROGeometry*> seen;
    std::vector<KROGeometry*> unique;
    for (KROGeometry* object : _linked)
      if (seen.insert(object).second) unique.push_back(object);
    _linked.swap(unique);
  }
  std::vector<KROGeometry*> shared;
  for (KROGeometry* object : _linked) {
    int32_t counter = 0;
    object->GetAttribute(key, counter);
    if (counter != object->GetUseCount()) shared.push_back(object);
  }
  if (!shared.empty()) {
    KROPLXOutput& out = KROPLXOutput::_std_out;
    out << "--> begin of analysis of KROBodyMove::IsIsolated()" << "\n";
    out << "  Body with Tag " << _body->GetPersistentTag() << " is not isolated because of object(s): " << "\n";
    for (KROGeometry* object : shared) {
      int32_t counter = 0;
      object->GetAttribute(key, counter);
      out << "   " << object->IsA() << " with Tag " << object->GetPersistentTag()
          << " - Object UseCount = " << object->GetUseCount() << " & BodyMove Count = " << counter << "\n";
    }
    out << "<-- end of analysis of KROBodyMove::IsIsolated() with " << static_cast<int>(shared.size())
        << " object(s) listed" << "\n";
  }
  for (KROGeometry* object : _linked) object->DeleteAttribute(key);
  return shared.empty() ? 1 : 0;
}
