#ifndef KROMathSetOfPointsND_h
#define KROMathSetOfPointsND_h
#include <algorithm>
#include <vector>

#include "KROListPtr.h"
#include "KROMathAdvancedExport.h"

// A set of points of dimension N (N doubles each), positions from 1, each
// point optionally with a vector of the same dimension; a periodic flag for
// closed sets. The first point is the set's reference point.
class KROMathSetOfPointsND {
 public:
  explicit KROMathSetOfPointsND(int dimension = 3, int initialSize = 0) : _dim(dimension > 0 ? dimension : 1) {
    if (initialSize > 0) _coords.reserve(static_cast<size_t>(initialSize * _dim));
  }
  KROMathSetOfPointsND(const KROMathSetOfPointsND&) = default;
  KROMathSetOfPointsND& operator=(const KROMathSetOfPointsND&) = default;
  virtual ~KROMathSetOfPointsND() = default;

  int GetDimension() const { return _dim; }
  // Changes the dimension; the set is emptied.
  void SetDimension(int dimension) {
    _dim = dimension > 0 ? dimension : 1;
    RemoveAll();
  }
  int GetNumberOfPoints() const { return static_cast<int>(_coords.size() / static_cast<size_t>(_dim)); }

  // Appends a point (dimension doubles) and, optionally, its vector.
  void AddPoint(const double* coords, const double* vector = nullptr) {
    _coords.insert(_coords.end(), coords, coords + _dim);
    if (vector) {
      _vectors.resize(_coords.size(), 0.0);
      std::copy(vector, vector + _dim, _vectors.end() - _dim);
      _hasVector.resize(static_cast<size_t>(GetNumberOfPoints()), 0);
      _hasVector.back() = 1;
    }
  }
  // Reads point i (1 <= i <= count) into coords; answers 0 out of range.
  int GetPoint(int i, double* coords) const {
    if (i < 1 || i > GetNumberOfPoints()) return 0;
    std::copy(_coords.begin() + (i - 1) * _dim, _coords.begin() + i * _dim, coords);
    return 1;
  }
  const double* GetPoint(int i) const {
    return (i < 1 || i > GetNumberOfPoints()) ? nullptr : _coords.data() + (i - 1) * _dim;
  }
  int SetPoint(int i, const double* coords) {
    if (i < 1 || i > GetNumberOfPoints()) return 0;
    std::copy(coords, coords + _dim, _coords.begin() + (i - 1) * _dim);
    return 1;
  }
  // The vector of point i, when it has one (answers 1).
  int GetVector(int i, double* vector) const {
    if (i < 1 || i > GetNumberOfPoints() || static_cast<size_t>(i) > _hasVector.size() || !_hasVector[i - 1])
      return 0;
    std::copy(_vectors.begin() + (i - 1) * _dim, _vectors.begin() + i * _dim, vector);
    return 1;
  }
  void RemoveAll() {
    _coords.clear();
    _vectors.clear();
    _hasVector.clear();
  }
  int IsPeriodic() const { return _periodic ? 1 : 0; }
  void SetPeriodic(int periodic) { _periodic = periodic != 0; }

 private:
  int _dim;
  std::vector<double> _coords;
  std::vector<double> _vectors;
  std::vector<char> _hasVector;
  bool _periodic = false;
};

// A set of points with two end tangents (at its first and last point).
class KROMathSetOfPointsNDTwoTangents : public KROMathSetOfPointsND {
 public:
  explicit KROMathSetOfPointsNDTwoTangents(int dimension = 3, int initialSize = 0)
      : KROMathSetOfPointsND(dimension, initialSize) {}
  void SetStartTangent(const double* t) { _start.assign(t, t + GetDimension()); }
  void SetEndTangent(const double* t) { _end.assign(t, t + GetDimension()); }
  // Answer 1 when the tangent was set.
  int GetStartTangent(double* t) const { return Copy(_start, t); }
  int GetEndTangent(double* t) const { return Copy(_end, t); }
  void RemoveTangents() {
    _start.clear();
    _end.clear();
  }

 private:
  static int Copy(const std::vector<double>& v, double* out) {
    if (v.empty()) return 0;
    std::copy(v.begin(), v.end(), out);
    return 1;
  }
  std::vector<double> _start, _end;
};

KRO_DECLARE_LISTPTR(KROMathSetOfPointsND);
#endif
