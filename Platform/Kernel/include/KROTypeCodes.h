#ifndef KROTypeCodes_h
#define KROTypeCodes_h
#include <cstdint>

// Kind codes of factory objects. A code has seven hexadecimal digits; the last
// digit is its depth d and the first d - 1 digits are its path in the kind
// tree. An object is of kind C when its own code has a depth of at least d(C)
// and begins with the same d(C) - 1 digits.
enum KROTypeCode : int32_t {
  // topology
  KROTypeTopology = 0x1000002,
  KROTypeBody = 0x1100003,
  KROTypeDomain = 0x1200003,
  KROTypeVertexDomain = 0x1210004,
  KROTypeWire = 0x1220004,
  KROTypeLoop = 0x1230004,
  KROTypeShell = 0x1240004,
  KROTypeLump = 0x1250004,
  KROTypeCell = 0x1300003,
  KROTypeVertex = 0x1310004,
  KROTypeEdge = 0x1320004,
  KROTypeFace = 0x1330004,
  KROTypeVolume = 0x1340004,
  // laws and other definitions
  KROTypeDefinition = 0x2000002,
  KROTypeConstantLaw = 0x2100003,
  KROTypeLinearLaw = 0x2200003,
  KROTypeSplineLaw = 0x2300003,
  KROTypePolynomialLaw = 0x2400003,
  // curves
  KROTypeCurveFamily = 0x3000002,
  KROTypeCurve = 0x3400003,  // 3D curves and edge curves, not pcurves
  KROTypeEdgeCurveOneCurve = 0x3410004,
  KROTypeEdgeCurveMerged = 0x3420004,
  KROTypeEdgeCurveTwoCurves = 0x3430004,
  KROTypeLine = 0x3440004,
  KROTypeConic = 0x3450004,
  KROTypeCircle = 0x3451005,
  KROTypeEllipse = 0x3452005,
  KROTypeNurbsCurve = 0x3460004,
  KROTypeIsoCurve = 0x3470004,
  KROTypeSimCurve = 0x3480004,
  KROTypeOffsetCurve = 0x3490004,
  KROTypeEdgeCurveComposite = 0x34A0004,
  KROTypePCurve = 0x3700003,
  KROTypePLine = 0x3710004,
  KROTypePEllipse = 0x3720004,
  KROTypePNurbs = 0x3730004,
  KROTypePCircle = 0x3740004,
  KROTypePSpline = 0x3750004,
  // points
  KROTypePointFamily = 0x4000002,
  KROTypeCartesianPoint = 0x4100003,
  KROTypePointOnCurve = 0x4200003,
  KROTypePointOnEdgeCurve = 0x4210004,
  KROTypePointOnSurface = 0x4300003,
  KROTypeMacroPoint = 0x4400003,
  KROTypeCloudOfPoints = 0x4500003,
  // surfaces
  KROTypeSurface = 0x6000002,
  KROTypeBasedSurface = 0x6010004,
  KROTypeOffsetSurface = 0x6011005,
  KROTypeDraftSurface = 0x6012005,
  KROTypeNurbsSurface = 0x6020004,
  KROTypeBezierSurface = 0x6021005,
  KROTypeTabulatedCylinder = 0x6030004,
  KROTypeAxialSurface = 0x6050004,
  KROTypeCylinder = 0x6051005,
  KROTypeSphere = 0x6052005,
  KROTypeCone = 0x6053005,
  KROTypeTorus = 0x6054005,
  KROTypeFilletSurface = 0x6060004,
  KROTypeSweepSurface = 0x6070004,
  KROTypePlane = 0x6090004,
  KROTypeRevolutionSurface = 0x60A0004,
  KROTypePocketBorderSurface = 0x6130004
};

// True when an object whose own code is `own` is of kind `code`.
inline bool KROIsATypeOf(int32_t own, int32_t code) {
  const int d = code & 0xF;
  const int dOwn = own & 0xF;
  if (d < 1 || dOwn < d) return false;
  const int keep = d - 1;  // leading digits compared
  if (keep == 0) return true;
  const int shift = 4 * (7 - keep);
  return (static_cast<uint32_t>(own) >> shift) == (static_cast<uint32_t>(code) >> shift);
}
#endif
