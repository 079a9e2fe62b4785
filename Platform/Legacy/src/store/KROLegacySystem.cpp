// Work areas owned by the store and the autfon/autfof brackets.
#include <map>
#include <utility>
#include <vector>

#include "KROLegacyRoutines.h"
#include "KROLegacyWorkAreas.h"

namespace kro_legacy {
namespace {

// Stores integer and real arrays under running numbers and hands out small descriptors that carry
// the number, value size, count and kind. The lecwai and lecwar calls turn a descriptor back into
// a pointer to the values, and detes frees them. Separately, autfon and autfof keep a nesting
// depth. Both states are shared by the whole process.
struct Area {
  std::vector<int32_t> integers;
  std::vector<double> reals;
};

struct Areas {
  std::map<int32_t, Area> areas;
  int32_t last = 0;
};

Areas& TheAreas() {
  static Areas areas;
  return areas;
}

struct Brackets {
  int32_t depth = 0;
  int32_t misuses = 0;
};

Brackets& TheBrackets() {
  static Brackets brackets;
  return brackets;
}

}  // namespace

namespace {

// A new area of count values of the given size (32-bit words) and kind.
KROLegacyWorkArea NewArea(Area&& values, int32_t count, int32_t size, int32_t kind) {
  Areas& all = TheAreas();
  KROLegacyWorkArea area;
  // Numbers start at 1 and are not reused after detes, so an old copy of a descriptor finds
  // nothing rather than a later area.
  area.words[0] = ++all.last;
  area.words[1] = 0;
  area.words[2] = size;
  area.words[3] = count;
  area.words[4] = kind;
  all.areas[area.words[0]] = std::move(values);
  return area;
}

}  // namespace

KROLegacyWorkArea NewIntegerArea(const std::vector<int32_t>& values) {
  return NewArea(Area{values, {}}, static_cast<int32_t>(values.size()), 1, 2);
}

KROLegacyWorkArea NewRealArea(const std::vector<double>& values) {
  return NewArea(Area{{}, values}, static_cast<int32_t>(values.size()), 2, 3);
}

KROLegacyWorkArea NewRealArea(std::vector<double>&& values) {
  // Taken before the move, because the order in which call arguments are evaluated is not fixed
  // and a moved-from vector may report no values.
  const int32_t count = static_cast<int32_t>(values.size());
  return NewArea(Area{{}, std::move(values)}, count, 2, 3);
}

}  // namespace kro_legacy

// Null for an unknown number or a descriptor of another kind. The pointer holds until detes frees
// the area.
const int32_t* lecwai(const KROLegacyWorkArea& area) {
  auto& areas = kro_legacy::TheAreas().areas;
  auto it = areas.find(area.words[0]);
  if (it == areas.end() || area.words[4] != 2) return nullptr;
  return it->second.integers.data();
}

const double* lecwar(const KROLegacyWorkArea& area) {
  auto& areas = kro_legacy::TheAreas().areas;
  auto it = areas.find(area.words[0]);
  if (it == areas.end() || area.words[4] != 3) return nullptr;
  return it->second.reals.data();
}

int32_t detes(KROLegacyWorkArea& area) {
  auto& areas = kro_legacy::TheAreas().areas;
  auto it = areas.find(area.words[0]);
  if (it == areas.end()) return KROLegacyErrWorkArea;
  areas.erase(it);
  area = KROLegacyWorkArea();
  return KROLegacyOk;
}

int32_t KROLegacyWorkAreaCount() { return static_cast<int32_t>(kro_legacy::TheAreas().areas.size()); }

void autfon() { ++kro_legacy::TheBrackets().depth; }

void autfof() {
  kro_legacy::Brackets& b = kro_legacy::TheBrackets();
  // An autfof without an open autfon leaves the depth at 0 and is counted instead.
  if (b.depth > 0)
    --b.depth;
  else
    ++b.misuses;
}

int32_t KROLegacyBracketDepth() { return kro_legacy::TheBrackets().depth; }

int32_t KROLegacyBracketMisuses() { return kro_legacy::TheBrackets().misuses; }
