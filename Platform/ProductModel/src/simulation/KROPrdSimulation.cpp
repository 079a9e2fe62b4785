/*
 * Records motions of products as laws and plays them back by setting the products' positions. A
 * shuttle holds a list of products; RecordMotion turns rigid displacements given in the root's
 * frame into one law per product and files it on a story board under the product's "Position"
 * entry. Applying a law at a parameter then moves its product. Boards, lists, simulations and
 * replays share their members by reference counting, each holding one reference per entry. Story
 * boards and KROISiList number from 1, simulations and replays from 0.
 */
#include "KROPrdSimulation.h"

#include <algorithm>
#include <cmath>

#include "KROMathConstants.h"
#include "KROMathTransformation.h"
#include "KROPrdDocument.h"
#include "KROPrdProduct.h"

KRO_IMPLEMENT_CLASS(NOVRASiSiLaw, KROBaseUnknown, "SimItf")
KRO_IMPLEMENT_CLASS(NOVRASiSiStoryBoard, KROBaseUnknown, "SimItf")
KRO_IMPLEMENT_INTERFACE(NOVRASiSiDrivableObject, KROBaseUnknown, "SimItf")
KRO_IMPLEMENT_CLASS(KROISiList, KROBaseUnknown, "SimItf")
KRO_IMPLEMENT_INTERFACE(KROISiShuttle, NOVRASiSiDrivableObject, "SimItf")
KRO_IMPLEMENT_CLASS(KROSiShuttle, KROISiShuttle, "SimItf")
KRO_IMPLEMENT_CLASS(KROISiMuSimulate, KROBaseUnknown, "SimItf")
KRO_IMPLEMENT_CLASS(NOVRAReplay, KROBaseUnknown, "SimItf")

NOVRASiSiLaw::NOVRASiSiLaw(KROPrdProduct* driven, std::vector<double> keys, std::vector<Position> positions,
                           std::vector<double> samples)
    : _driven(driven), _keys(std::move(keys)), _positions(std::move(positions)), _samples(std::move(samples)) {
  // Keeps one position per key, so that Apply can index both lists with the same number.
  _positions.resize(_keys.size());
  _current = GetStartParameter();
}

double NOVRASiSiLaw::GetStartParameter() const { return _keys.empty() ? 0.0 : _keys.front(); }

double NOVRASiSiLaw::GetEndParameter() const { return _keys.empty() ? 0.0 : _keys.back(); }

// Takes the first sample beyond t in list order, so the samples are expected in ascending order.
// With samples 0, 1, 2 and an end at 1.5, t = 1 gives 1.5. Past the last sample the end itself is
// returned.
double NOVRASiSiLaw::GetNextSample(double t) const {
  for (double s : _samples)
    if (s > t) return std::min(s, GetEndParameter());
  return GetEndParameter();
}

// Clamps t to the range of the keys, finds the segment around it and places the driven product
// there.
void NOVRASiSiLaw::Apply(double t) {
  if (_keys.empty()) return;
  t = std::min(std::max(t, GetStartParameter()), GetEndParameter());
  _current = t;
  // Stops at the last segment at the latest, so k + 1 stays a valid index when there are two keys
  // or more. For keys 0, 2, 2, 5 and t = 2 it reaches k = 2: an instant jump between equal keys is
  // already made.
  size_t k = 0;
  while (k + 2 < _keys.size() && _keys[k + 1] <= t) ++k;
  Position at = _positions[k];
  // Skips a single key and equal keys, which would divide by zero; the position of key k is then
  // used as it is.
  if (k + 1 < _keys.size() && _keys[k + 1] > _keys[k]) {
    const double u = (t - _keys[k]) / (_keys[k + 1] - _keys[k]);
    // Only the translation, entries 9 to 11, is interpolated; the axes stay those of key k. From x
    // = 0 at key 0 to x = 4 at key 10, t = 2.5 gives u = 0.25 and x = 1.
    for (int i = 9; i < 12; ++i) at[i] = _positions[k][i] + u * (_positions[k + 1][i] - _positions[k][i]);
    // At the end of the last segment the whole final position is taken, axes included.
    if (u >= 1.0) at = _positions[k + 1];
  }
  if (_driven) _driven->SetPosition(at.data());
}

// Coefficients are numbered 1 to 12, the translation being 10 to 12. They are read from the
// product as it stands now, not from the law's keys.
double NOVRASiSiLaw::GetPositionCoefficient(int k) const {
  if (!_driven || k < 1 || k > 12) return 0.0;
  double position[12];
  _driven->GetPosition(position);
  return position[k - 1];
}

NOVRASiSiStoryBoard::~NOVRASiSiStoryBoard() {
  for (Driven& d : _objects) {
    for (NOVRASiSiLaw* law : d.laws) law->Release();
    d.object->Release();
  }
}

// Returns the 1-based number that AddLaw expects, or 0 for a null object. It does not look for an
// existing entry; RecordMotion does that itself.
int NOVRASiSiStoryBoard::AddObject(KROBaseUnknown* object, const std::string& attribute) {
  if (!object) return 0;
  object->AddRef();
  _objects.push_back({object, attribute, {}});
  return static_cast<int>(_objects.size());
}

// The board takes its own reference, so the caller still has to release the one it holds. A number
// outside the board is ignored.
void NOVRASiSiStoryBoard::AddLaw(int object, NOVRASiSiLaw* law) {
  if (!law || object < 1 || object > static_cast<int>(_objects.size())) return;
  law->AddRef();
  _objects[static_cast<size_t>(object - 1)].laws.push_back(law);
}

// The pointer is borrowed, unlike that of GetLaw.
KROBaseUnknown* NOVRASiSiStoryBoard::GetObject(int i) const {
  return i >= 1 && i <= static_cast<int>(_objects.size()) ? _objects[static_cast<size_t>(i - 1)].object : nullptr;
}

std::string NOVRASiSiStoryBoard::GetAttributeName(int i) const {
  return i >= 1 && i <= static_cast<int>(_objects.size()) ? _objects[static_cast<size_t>(i - 1)].attribute
                                                            : std::string();
}

int16_t NOVRASiSiStoryBoard::GetLawCount(int i) const {
  return i >= 1 && i <= static_cast<int>(_objects.size())
             ? static_cast<int16_t>(_objects[static_cast<size_t>(i - 1)].laws.size())
             : 0;
}

NOVRASiSiLaw* NOVRASiSiStoryBoard::GetLaw(int i, int j) const {
  if (i < 1 || i > static_cast<int>(_objects.size())) return nullptr;
  const std::vector<NOVRASiSiLaw*>& laws = _objects[static_cast<size_t>(i - 1)].laws;
  if (j < 1 || j > static_cast<int>(laws.size())) return nullptr;
  NOVRASiSiLaw* law = laws[static_cast<size_t>(j - 1)];
  // The caller receives a reference of its own and must release it.
  law->AddRef();
  return law;
}

// ------------------------------------------------------------------ shuttles

namespace {

// Lists of objects each holding one reference.
template <class T>
void Hold(std::vector<T*>& list, T* object) {
  if (!object) return;
  object->AddRef();
  list.push_back(object);
}

template <class T>
void ReleaseAll(std::vector<T*>& list) {
  for (T* o : list) o->Release();
  list.clear();
}

// The object at a 0-based index, or null.
template <class T>
T* At(const std::vector<T*>& list, int i) {
  return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)] : nullptr;
}

}  // namespace

KROISiList::~KROISiList() { ReleaseAll(_objects); }

void KROISiList::Append(KROBaseUnknown* object) {
  // An object is listed once, so a product added twice to a shuttle gets one law per recording.
  if (std::find(_objects.begin(), _objects.end(), object) == _objects.end()) Hold(_objects, object);
}

// Turns the 1-based number into the 0-based index of At; a number out of range gives null.
KROBaseUnknown* KROISiList::GetObject(int i) const { return At(_objects, i - 1); }

KROSiShuttle::KROSiShuttle(const std::string& alias) : _alias(alias), _list(new KROISiList) {}

KROSiShuttle::~KROSiShuttle() { _list->Release(); }

void KROSiShuttle::AddProduct(KROPrdProduct* product) { _list->Append(product); }

namespace {

// Orthonormal columns with a positive determinant, every number finite.
bool IsRigid(const NOVRASiSiLaw::Position& p) {
  for (double v : p)
    if (!std::isfinite(v)) return false;
  const double tol = KROEpsg;
  for (size_t a = 0; a < 3; ++a)
    for (size_t b = 0; b < 3; ++b) {
      // Dot product of axis columns a and b: 1 for a column with itself, 0 for two different ones,
      // within the tolerance.
      const double d = p[3 * a] * p[3 * b] + p[3 * a + 1] * p[3 * b + 1] + p[3 * a + 2] * p[3 * b + 2];
      if (std::fabs(d - (a == b ? 1.0 : 0.0)) > tol) return false;
    }
  // A mirror passes the column tests but has determinant -1, and is refused here.
  return KROMathTransformation(p.data()).Determinant() > 0.0;
}

}  // namespace

// Returns the number of laws recorded. All keys and displacements are checked before the board is
// touched, so refused input gives 0 and leaves it unchanged. Keys may repeat but not decrease.
int KROSiShuttle::RecordMotion(NOVRASiSiStoryBoard* board, const std::vector<double>& keys,
                               const std::vector<NOVRASiSiLaw::Position>& displacements,
                               const std::vector<double>& samples) const {
  if (!board || keys.empty() || keys.size() != displacements.size()) return 0;
  for (size_t k = 0; k < keys.size(); ++k)
    if (!std::isfinite(keys[k]) || (k > 0 && keys[k] < keys[k - 1]) || !IsRigid(displacements[k])) return 0;
  int laws = 0;
  for (int i = 1; i <= _list->GetSize(); ++i) {
    KROIProduct_var asProduct(_list->GetObject(i));
    KROPrdProduct* product = asProduct.IsNull() ? nullptr : asProduct->GetProduct();
    if (!product) continue;
    // Under the father: F^-1 * D * F * P, F the father's absolute position.
    const KROMathTransformation father =
        product->GetFather() ? product->GetFather()->GetAbsolutePosition() : KROMathTransformation();
    // Carries a displacement from the root's frame into the father's. If the father is turned 90
    // degrees about z, a move of +1 along the root's x becomes -1 along the father's y.
    const KROMathTransformation fromFather = father.Inverse();
    double now[12];
    // The position at the time of recording is the base of every key, so the law stores complete
    // positions rather than displacements.
    product->GetPosition(now);
    const KROMathTransformation position(now);
    std::vector<NOVRASiSiLaw::Position> positions;
    for (const NOVRASiSiLaw::Position& d : displacements) {
      NOVRASiSiLaw::Position p;
      (fromFather * KROMathTransformation(d.data()) * father * position).GetCoef(p.data());
      positions.push_back(p);
    }
    int object = 0;
    // Reuses the product's entry from an earlier recording, so its laws follow one another under a
    // single object.
    for (int o = 1; o <= board->GetObjectCount() && !object; ++o)
      if (board->GetObject(o) == product && board->GetAttributeName(o) == "Position") object = o;
    if (!object) object = board->AddObject(product, "Position");
    NOVRASiSiLaw* law = new NOVRASiSiLaw(product, keys, positions, samples);
    board->AddLaw(object, law);
    // Gives up the creator's reference; the board now keeps the law alive.
    law->Release();
    ++laws;
  }
  return laws;
}

KROISiMuSimulate::~KROISiMuSimulate() { ReleaseAll(_objects); }

// Unlike KROISiList, this list keeps an object added twice as two entries.
void KROISiMuSimulate::AddDrivableObject(NOVRASiSiDrivableObject* object) { Hold(_objects, object); }

NOVRASiSiDrivableObject* KROISiMuSimulate::GetDrivableObject(int i) const { return At(_objects, i); }

// ------------------------------------------------------------------ replays

NOVRAReplay::NOVRAReplay() : _storyBoard(new NOVRASiSiStoryBoard) {}

NOVRAReplay::~NOVRAReplay() {
  ReleaseAll(_simulations);
  _storyBoard->Release();
}

void NOVRAReplay::AddSimulation(KROISiMuSimulate* simulation) { Hold(_simulations, simulation); }

KROISiMuSimulate* NOVRAReplay::GetSimulation(int i) const { return At(_simulations, i); }
