#ifndef KROMathSetOfPoints_h
#define KROMathSetOfPoints_h
#include <vector>

#include "KROCollecRoot.h"
#include "KROMathBaseExport.h"
#include "KROMathPoint.h"

// An ordered set of 3D points (the poles of a curve), positions from 1. A
// position outside 1..size raises KROInternalError.
class KRO_MATHBASE_EXPORT KROMathSetOfPoints {
 public:
  KROMathSetOfPoints() = default;
  // count points from 3 x count coordinates.
  KROMathSetOfPoints(int count, const double* coordinates) {
    for (int i = 0; i < count; ++i) _points.emplace_back(coordinates + 3 * i);
  }
  explicit KROMathSetOfPoints(const std::vector<KROMathPoint>& points) : _points(points) {}

  int GetNumberOfPoints() const { return static_cast<int>(_points.size()); }
  void AddPoint(const KROMathPoint& point) { _points.push_back(point); }
  const KROMathPoint& GetPoint(int position) const {
    Check(position);
    return _points[static_cast<size_t>(position) - 1];
  }
  void SetPoint(int position, const KROMathPoint& point) {
    Check(position);
    _points[static_cast<size_t>(position) - 1] = point;
  }
  const std::vector<KROMathPoint>& GetPoints() const { return _points; }

 private:
  void Check(int position) const {
    if (position < 1 || position > GetNumberOfPoints())
      kro_platform::RaisePositionError("position > 0 && position <= size", position, GetNumberOfPoints());
  }
  std::vector<KROMathPoint> _points;
};

// A grid of nU x nV 3D points (the control net of a surface), positions
// (i, j) from 1, stored in rows of constant i: (i, j) at (i - 1) nV + j - 1.
// A position outside the grid raises KROInternalError.
class KRO_MATHBASE_EXPORT KROMathGridOfPoints {
 public:
  KROMathGridOfPoints() = default;
  KROMathGridOfPoints(int nU, int nV) : _nU(nU > 0 ? nU : 0), _nV(nV > 0 ? nV : 0) {
    _points.resize(static_cast<size_t>(_nU) * static_cast<size_t>(_nV));
  }
  int GetNbPointsInU() const { return _nU; }
  int GetNbPointsInV() const { return _nV; }
  const KROMathPoint& GetPoint(int i, int j) const { return _points[Index(i, j)]; }
  void SetPoint(int i, int j, const KROMathPoint& point) { _points[Index(i, j)] = point; }
  const std::vector<KROMathPoint>& GetPoints() const { return _points; }

 private:
  size_t Index(int i, int j) const {
    if (i < 1 || i > _nU) kro_platform::RaisePositionError("i > 0 && i <= nU", i, _nU);
    if (j < 1 || j > _nV) kro_platform::RaisePositionError("j > 0 && j <= nV", j, _nV);
    return static_cast<size_t>(i - 1) * static_cast<size_t>(_nV) + static_cast<size_t>(j - 1);
  }
  int _nU = 0;
  int _nV = 0;
  std::vector<KROMathPoint> _points;
};

#endif
