// Moving a body in place.
//
// Isolation: a counter is spread from the body down its links. An object
// passes one count on to each of its direct links once every one of its own
// users has been counted (its counter has reached its use count), so a
// count arrives only from objects that belong wholly to the body. The body
// is isolated when every object reached ends with a counter equal to its use
// count; an object used from outside keeps a counter below it, and so do the
// objects below it. Each object passes its counts once, in the order objects
// complete, so the work follows the number of links, not of paths.
//
// Move: the objects found are handed to the kernel's transformation manager
// (geometry moves in place, topology maps to itself), then every image is
// checked to be the object itself, and the body's boxes are reset.
#include "KROBodyMove.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "KROBody.h"
#include "KROGeoFactory.h"
#include "KROPLXOutput.h"
#include "KROPointerTable.h"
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

namespace {
// The check and analysis lines go to the standard output only while the
// environment variable "KROBodyMoveTrace" is set (to anything but "0"):
// moves are quiet otherwise.
bool Traced() {
  const char* v = std::getenv("KROBodyMoveTrace");
  return v && *v && std::strcmp(v, "0") != 0;
}
}  // namespace

void KROBodyMove::Run() {
  if (!_manager) return;
  if (!_factory || !_body || !_factory->IsValidObject(_body)) RaiseMisuse(__LINE__);
  // A shared object would move every other body that uses it: refuse before
  // anything moves. The objects found are the ones moved.
  if (!IsIsolated()) RaiseMisuse(__LINE__);
  if (_linked.empty()) _body->GetLinks(_linked, 2);
  for (KROGeometry* object : _linked) _manager->Add(object, IsMovedGeometry(object) ? nullptr : object);
  _manager->Run();

  if (Traced()) {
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
  }

  KROTopologicalOperator boxes(_factory, nullptr, _body);
  boxes.ResetBoxes(_body);
}

void KROBodyMove::FindLinks(KROGeometry* body, std::vector<Count>& counts) {
  // Every object the body reaches, once each (its place in _linked is its
  // index in counts), with its direct links in one flat list.
  KROPointerTable<int> index(-1);  // -1: not reached yet
  std::vector<int> links;  // indices, object after object
  std::vector<KROGeometry*> direct;
  auto reach = [&](KROGeometry* object) {
    int& slot = index.Get(object);
    if (slot < 0) {
      slot = static_cast<int>(_linked.size());
      _linked.push_back(object);
      counts.push_back(Count{0, object->GetUseCount(), 0, 0});
    }
    return slot;
  };
  reach(body);
  for (size_t i = 0; i < _linked.size(); ++i) {
    _linked[i]->GetLinks(direct, 0);
    const int begin = static_cast<int>(links.size());
    for (KROGeometry* link : direct) {
      const int k = reach(link);
      links.push_back(k);
    }
    counts[i].linksBegin = begin;
    counts[i].linksEnd = static_cast<int>(links.size());
  }
  // Counts spread from the objects all of whose users have been counted,
  // one per link, each object once.
  std::vector<int> complete;
  for (size_t i = 0; i < counts.size(); ++i)
    if (counts[i].counter == counts[i].useCount) complete.push_back(static_cast<int>(i));
  while (!complete.empty()) {
    const Count& from = counts[static_cast<size_t>(complete.back())];
    complete.pop_back();
    for (int k = from.linksBegin; k < from.linksEnd; ++k) {
      Count& c = counts[static_cast<size_t>(links[static_cast<size_t>(k)])];
      if (c.counter >= c.useCount) continue;
      if (++c.counter == c.useCount) complete.push_back(links[static_cast<size_t>(k)]);
    }
  }
}

unsigned char KROBodyMove::IsIsolated() {
  if (!_factory || !_body || !_factory->IsValidObject(_body)) RaiseMisuse(__LINE__);
  _linked.clear();
  std::vector<Count> counts;
  FindLinks(_body, counts);
  std::vector<size_t> shared;
  for (size_t i = 0; i < counts.size(); ++i)
    if (counts[i].counter != counts[i].useCount) shared.push_back(i);
  if (!shared.empty() && Traced()) {
    KROPLXOutput& out = KROPLXOutput::_std_out;
    out << "--> begin of analysis of KROBodyMove::IsIsolated()" << "\n";
    out << "  Body with Tag " << _body->GetPersistentTag() << " is not isolated because of object(s): " << "\n";
    for (size_t i : shared)
      out << "   " << _linked[i]->IsA() << " with Tag " << _linked[i]->GetPersistentTag()
          << " - Object UseCount = " << counts[i].useCount << " & BodyMove Count = " << counts[i].counter << "\n";
    out << "<-- end of analysis of KROBodyMove::IsIsolated() with " << static_cast<int>(shared.size())
        << " object(s) listed" << "\n";
  }
  return shared.empty() ? 1 : 0;
}
