#ifndef KROConnectPieceData_h
#define KROConnectPieceData_h
// Internal: what a connect piece holds, and its section at a parameter.
#include <memory>
#include <vector>

#include "KROConnectFunctions.h"
#include "KROConnectPiece.h"
#include "KROContinuation.h"
#include "KROMathPoint.h"

class KROGeoFactory;
class KROSurface;

struct KROConnectPiece::Data {
  Data(KROGeoFactory* f, KROSurface* s0, int o0, KROSurface* s1, int o1, double radius,
       std::vector<std::vector<double>> pts, bool loop);
  KROGeoFactory* factory;
  KROSurface* s[2];
  int o[2];
  double r;
  std::vector<std::vector<double>> points;  // (u1, v1, u2, v2), in the piece's sense
  std::vector<double> w;                    // the parameter of each point
  bool closed;
  std::unique_ptr<kro_platform::KROConstantFilletFunction> fn;
  std::unique_ptr<kro_platform::KROContinuationEngine> engine;  // on fn

  KROMathPoint CentreOf(const std::vector<double>& x) const;
  // The solution point at parameter w; false where Newton fails.
  bool SectionPoint(double w, std::vector<double>& x) const;
  // Raises KROGeoOpInError "GeoOpInValue" outside the range.
  void CheckParameter(double w) const;
};
#endif
