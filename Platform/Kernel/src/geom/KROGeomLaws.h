#ifndef KROGeomLaws_h
#define KROGeomLaws_h
// Laws built of polynomial pieces: the spline law, the polynomial and
// piecewise polynomial laws, the law from a spline and the extended law.
#include <vector>

#include "KROGeomImpl.h"
#include "KROMathPolynomX.h"
#include "KROSplineLaw.h"

namespace kro_kernel {

// Polynomials over consecutive intervals [k_i, k_i+1]; below the first knot
// and above the last the end polynomials go on.
struct LawPieces {
  std::vector<double> knots;            // n + 1 increasing values
  std::vector<KROMathPolynomX> polys;  // n polynomials
  double Evaluate(double x, double* d1) const;
  bool IsConstant(double* value) const;
};

class PolynomialLawImpl : public ObjectImpl<KROLaw>, public GeomNode {
  KRO_DECLARE_CLASS(PolynomialLawImpl)
 public:
  PolynomialLawImpl(FactoryImpl* f, LawPieces pieces)
      : ObjectImpl(f, KROTypePolynomialLaw), _pieces(std::move(pieces)) {}
  double Evaluate(double x, double* d1 = nullptr) const override { return _pieces.Evaluate(x, d1); }
  int IsConstant(double* value = nullptr) const override { return _pieces.IsConstant(value) ? 1 : 0; }
  void GetDomain(double& low, double& high) const override;
  void MoveInPlace(const KROMathTransformation&) override {}
  bool MovesWithSimilitude() const override { return false; }
  KROGeometry* CopyInto(CopyContext& ctx) const override { return new (ctx.Target()) PolynomialLawImpl(ctx.Target(), _pieces); }
  const LawPieces& Pieces() const { return _pieces; }

 private:
  LawPieces _pieces;
};

class SplineLawImpl : public ObjectImpl<KROSplineLaw>, public GeomNode {
  KRO_DECLARE_CLASS(SplineLawImpl)
 public:
  SplineLawImpl(FactoryImpl* f, std::vector<double> x, std::vector<double> y);
  double Evaluate(double x, double* d1 = nullptr) const override;
  int IsConstant(double* value = nullptr) const override { return _pieces.IsConstant(value) ? 1 : 0; }
  void GetDomain(double& low, double& high) const override;
  int GetNbPoints() const override { return static_cast<int>(_x.size()); }
  void GetPoint(int i, double& x, double& y) const override;
  double GetSlope(int i) const override;
  void SetDirection(int i, double slope) override;
  void RemoveDirection(int i) override;
  void SetFollowing(int end, int flag) override;
  void SetClosure(int which, int flag) override;
  void MoveInPlace(const KROMathTransformation&) override {}
  bool MovesWithSimilitude() const override { return false; }
  KROGeometry* CopyInto(CopyContext& ctx) const override { return new (ctx.Target()) SplineLawImpl(ctx.Target(), *this); }

  const LawPieces& Pieces() const { return _pieces; }
  double EndSlope(int end) const { return _slopes[end == 0 ? 0 : _slopes.size() - 1]; }

 private:
  SplineLawImpl(FactoryImpl* f, const SplineLawImpl& other);
  void CheckIndex(int i) const;
  void Solve();  // slopes and pieces from the points and the settings

  std::vector<double> _x, _y;
  std::vector<double> _direction;
  std::vector<char> _hasDirection;
  int _following[2] = {1, 1};
  int _closure[2] = {0, 0};
  std::vector<double> _slopes;
  LawPieces _pieces;
};

// A spline's pieces, prolonged beyond its domain along the end tangents the
// mode picks (0 both, 1 the start, 2 the end, any other none: the end value
// is kept), the value clamped to [low, high].
class ExtendedLawImpl : public ObjectImpl<KROLaw>, public GeomNode {
  KRO_DECLARE_CLASS(ExtendedLawImpl)
 public:
  ExtendedLawImpl(FactoryImpl* f, LawPieces pieces, double startSlope, double endSlope, double low, double high,
                  int mode);
  double Evaluate(double x, double* d1 = nullptr) const override;
  int IsConstant(double* value = nullptr) const override;
  void GetDomain(double& low, double& high) const override;
  void MoveInPlace(const KROMathTransformation&) override {}
  bool MovesWithSimilitude() const override { return false; }
  KROGeometry* CopyInto(CopyContext& ctx) const override {
    return new (ctx.Target()) ExtendedLawImpl(ctx.Target(), _pieces, _slope[0], _slope[1], _low, _high, _mode);
  }
  const LawPieces& Pieces() const { return _pieces; }
  // The slope the law goes on with beyond the end (0 the start, 1 the end).
  double SlopeBeyond(int end) const { return (_mode == 0 || _mode == end + 1) ? _slope[end] : 0.0; }
  double Low() const { return _low; }
  double High() const { return _high; }

 private:
  LawPieces _pieces;
  double _slope[2];
  double _low, _high;
  int _mode;
};

}  // namespace kro_kernel
#endif
