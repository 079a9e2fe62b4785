#include "KROPrdSimulation.h"

#include <algorithm>

#include "KROPrdProduct.h"

KRO_IMPLEMENT_CLASS(NOVRASiSiLaw, KROBaseUnknown, "SimItf")
KRO_IMPLEMENT_CLASS(NOVRASiSiStoryBoard, KROBaseUnknown, "SimItf")
KRO_IMPLEMENT_CLASS(NOVRAReplay, KROBaseUnknown, "SimItf")

NOVRASiSiLaw::NOVRASiSiLaw(KROPrdProduct* driven, std::vector<double> keys, std::vector<Position> positions,
                           std::vector<double> samples)
    : _driven(driven), _keys(std::move(keys)), _positions(std::move(positions)), _samples(std::move(samples)) {
  _positions.resize(_keys.size());
  _current = GetStartParameter();
}

double NOVRASiSiLaw::GetStartParameter() const { return _keys.empty() ? 0.0 : _keys.front(); }

double NOVRASiSiLaw::GetEndParameter() const { return _keys.empty() ? 0.0 : _keys.back(); }

double NOVRASiSiLaw::GetNextSample(double t) const {
  for (double s : _samples)
    if (s > t) return std::min(s, GetEndParameter());
  return GetEndParameter();
}

void NOVRASiSiLaw::Apply(double t) {
  if (_keys.empty()) return;
  t = std::min(std::max(t, GetStartParameter()), GetEndParameter());
  _current = t;
  size_t k = 0;
  while (k + 2 < _keys.size() && _keys[k + 1] <= t) ++k;
  Position at = _positions[k];
  if (k + 1 < _keys.size() && _keys[k + 1] > _keys[k]) {
    const double u = (t - _keys[k]) / (_keys[k + 1] - _keys[k]);
    for (int i = 9; i < 12; ++i) at[i] = _positions[k][i] + u * (_positions[k + 1][i] - _positions[k][i]);
    if (u >= 1.0) at = _positions[k + 1];
  }
  if (_driven) _driven->SetPosition(at.data());
}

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

int NOVRASiSiStoryBoard::AddObject(KROBaseUnknown* object, const std::string& attribute) {
  if (!object) return 0;
  object->AddRef();
  _objects.push_back({object, attribute, {}});
  return static_cast<int>(_objects.size());
}

void NOVRASiSiStoryBoard::AddLaw(int object, NOVRASiSiLaw* law) {
  if (!law || object < 1 || object > static_cast<int>(_objects.size())) return;
  law->AddRef();
  _objects[static_cast<size_t>(object - 1)].laws.push_back(law);
}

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
  law->AddRef();
  return law;
}

NOVRAReplay::NOVRAReplay() : _storyBoard(new NOVRASiSiStoryBoard) {}

NOVRAReplay::~NOVRAReplay() { _storyBoard->Release(); }
