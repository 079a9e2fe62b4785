#ifndef KROZimToPyxSurface_h
#define KROZimToPyxSurface_h
// Surface translators: the base keeps what the front and the curve-on-
// surface translation read back (patch counts, nodal cuts, older surface
// elements made on the way); the sphere, cylinder, cone and torus
// translators build an axis system in the newer conventions from the older
// definition and limits.
#include <memory>
#include <vector>

#include "KROZimToPyx.h"

class KROFrFNurbsBipar;
class KROKnotVector;

// The NURBS data of an older surface, for callers of the surface
// translators: kind 0 polynomial, 1 NURBS, 2 found ruled (ruled bits: 1
// along U, 2 along V); per direction (0 U, 1 V) the degree, the pole count,
// the distinct knots and their multiplicities; the limits (u0, u1, v0, v1);
// the poles, three values each, U index fastest, and the weights (empty
// when not rational); the chord lengths between consecutive poles of the
// first row along U and of the first column along V.
struct KROZimToPyxNurbsSurData {
  int kind = -1;
  int ruled = 0;
  int degree[2] = {0, 0};
  int count[2] = {0, 0};
  std::vector<double> knots[2];
  std::vector<int> mults[2];
  double limits[4] = {0, 0, 0, 0};
  std::vector<double> poles, weights;
  std::vector<double> chords[2];
};

class KRO_LEGACYGEOMUPGRADE_EXPORT KROZimToPyxSurface : public KROZimToPyx {
 public:
  KROZimToPyxSurface(NOVRAModel*& model, int element, KROGeoFactory* factory);
  int GetNbSurfaceInU() const { return _nbU; }
  int GetNbSurfaceInV() const { return _nbV; }
  const std::vector<int>& GetIthNodalCutU() const { return _cutIndexU; }
  const std::vector<int>& GetIthNodalCutV() const { return _cutIndexV; }
  const std::vector<double>& GetRthNodalCutU() const { return _cutParamU; }
  const std::vector<double>& GetRthNodalCutV() const { return _cutParamV; }
  const std::vector<int>& GetKROListJeleNewSurface() const { return _newSurfaces; }
  // The translator that translated the element in this one's place (a
  // torus translated as a polynomial surface), owned; null otherwise.
  KROZimToPyxSurface* GetEffectiveSupport() const { return _effective.get(); }

  // Computes the older surface's NURBS data once (nothing for surfaces that
  // have none: the exact quadrics); a failing older routine raises
  // KROInteropInternalError MiscError.
  virtual void ComputeNurbsSurData();
  const KROZimToPyxNurbsSurData& GetNurbsSurData() const { return _surData; }
  int Is_Ruled_A() const { return _surData.ruled; }
  // The knots of a direction (0 U, 1 V); a ruled direction is one span
  // between its first and last knot, multiplicities degree + 1 (2).
  void GetKnots_Filter(int direction, std::vector<double>& knots, std::vector<int>& mults) const;
  // The knots of a direction from the older surface's data read again (data
  // computed before stays as it was): a ruled direction
  // keeps its first and last knot and spaces the inner ones in proportion
  // to the accumulated chord lengths of its first pole row, multiplicities
  // (2, 1, ..., 1, 2); any other direction its knots. Nothing for surfaces
  // without data; a failing older routine raises KROInteropInternalError
  // MiscError.
  void GetKnots_Filter_From_NewSur(int direction, std::vector<double>& knots, std::vector<int>& mults);

 protected:
  // The orientation against the older surface's normal, once a surface
  // is made (the exact quadrics).
  void Orient();
  // Runs support on the element in this translator's place, keeps it as
  // the effective support and takes over its counts, cuts, older surface
  // elements and results.
  void RunInPlace(std::unique_ptr<KROZimToPyxSurface> support, KROZimToPyxHashTable& table);

  // The nodal cuts of a form with these knot vectors: the interior knots
  // of multiplicity above degree - 2, by position (the first interior knot
  // being 1) and value; the surface counts follow.
  void SetCuts(const KROKnotVector& u, const KROKnotVector& v);
  // Keeps the data of form (poles, weights, knots, limits) as the NURBS
  // data of the given kind and runs the ruled test on it.
  void SetNurbsSurData(const KROFrFNurbsBipar& form, int kind);

  int _nbU = 1;
  int _nbV = 1;
  std::vector<int> _newSurfaces;
  std::vector<int> _cutIndexU, _cutIndexV;
  std::vector<double> _cutParamU, _cutParamV;
  std::unique_ptr<KROZimToPyxSurface> _effective;
  KROZimToPyxNurbsSurData _surData;
};

#define KRO_DECLARE_ZIMTOPYX_SURFACE(Class)                                          \
  class KRO_LEGACYGEOMUPGRADE_EXPORT Class : public KROZimToPyxSurface {             \
   public:                                                                           \
    Class(NOVRAModel*& model, int element, KROGeoFactory* factory);                  \
    void Run(KROZimToPyxHashTable& table) override;                                  \
  };
// The cylinder is centred on its axis when longer than a tenth of the
// factory's model size; the cone's origin is its smaller end (its angles
// mirrored when the older ends were in the other order), a cone of equal
// radii a cylinder; the sphere's latitudes are measured from the equator;
// a torus whose angle-0 point is not at the major radius (beyond the
// resolution) is translated by the polynomial surface translator on the
// older model's polynomial approximation of the torus, kept as the
// effective support.
KRO_DECLARE_ZIMTOPYX_SURFACE(KROZimToPyxCylinder)
KRO_DECLARE_ZIMTOPYX_SURFACE(KROZimToPyxCone)
KRO_DECLARE_ZIMTOPYX_SURFACE(KROZimToPyxSphere)
KRO_DECLARE_ZIMTOPYX_SURFACE(KROZimToPyxTorus)
#undef KRO_DECLARE_ZIMTOPYX_SURFACE

#endif
