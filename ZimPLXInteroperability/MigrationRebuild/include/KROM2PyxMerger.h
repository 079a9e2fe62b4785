#ifndef KROM2PyxMerger_h
#define KROM2PyxMerger_h
// The edge merger: an edge described on each face using it by a chain of
// pcurves (with +1 when the chain runs along the edge, -1 against) becomes
// edge curves uniting the pcurves of all chains over each stretch. The
// chains are cut at each other's junctions so that they share one
// subdivision, paired one to one and each tuple merged.
#include <memory>
#include <vector>

#include "KROListPtr.h"
#include "KROM2PyxExport.h"
#include "KRORawColl.h"

class KROCurve;
class KROEdgeCurve;
class KROGeoFactory;
class KROPCurve;
class KROPoint;
class KROM2PyxTrace;

// n chains (each list left unchanged) with tolerance tol into curves and
// one orientation per curve (the caller's lists are overwritten). One
// chain: an edge curve per pcurve with the chain's orientation. Errors:
// chains cut out of order, a folded merge whose chains differ in length by
// more than 200 tol, merged curves contradicting the chains' orientations:
// KROInteropInputError 0x20001 (ZEdge); chains that cannot be paired:
// KROInteropInternalError 0x20001.
KRO_M2PYX_EXPORT void CreateMergedCurvesNYI(KROGeoFactory* factory, double tol, KROListPtr<KROPCurve>** chains,
                                            const int* orientations, int n, KROListPtr<KROEdgeCurve>& curves,
                                            KRORawCollint& orients);

// The pcurves of one older edge on one face come as its C2 pieces; the
// pieces' joins are no vertices of the edge. Joins, in the chain, each run
// of consecutive pieces that lie on one surface and meet there (their
// surface parameters within the factory's resolution carried into them, so
// never across a seam) into one pcurve of that surface (a NURBS pcurve over
// the run, its joins knots of multiplicity up to the degree), made in the
// factory; pieces of any other kind than line, NURBS and spline pcurves
// are not joined. The pieces joined stay in the factory. Answers the number
// of joins made (0: the chain unchanged).
KRO_M2PYX_EXPORT int KROM2PyxJoinPieces(KROGeoFactory* factory, KROListPtr<KROPCurve>& chain);

class KRO_M2PYX_EXPORT KROM2PyxMergerNYI {
 public:
  KROM2PyxMergerNYI(KROGeoFactory* factory, double tol, int n, KROListPtr<KROPCurve>** chains,
                    const int* orientations, KROListPtr<KROEdgeCurve>& curves, KRORawCollint& orients);
  ~KROM2PyxMergerNYI();
  KROM2PyxMergerNYI(const KROM2PyxMergerNYI&) = delete;
  KROM2PyxMergerNYI& operator=(const KROM2PyxMergerNYI&) = delete;

  void Run();
  static void ConvertListP(const KROListPtr<KROPCurve>& from, KROListPtr<KROCurve>& to);
  static void ConvertListP(const KROListPtr<KROEdgeCurve>& from, KROListPtr<KROCurve>& to);
  // The merger's own trace ("M2ToPyxMerger"), off until activated.
  static KROM2PyxTrace* GetTrace();

 protected:
  void GetPoints(KROListPtr<KROPCurve>& chain, KROListPtr<KROPoint>& points, int direction, double& length,
                 double& angle);
  void SuppressMatchedPoints(std::vector<KROListPtr<KROPoint>>& points);
  int FindMatchedPoint(const KROListPtr<KROPoint>& points, const KROPoint* point, double tol) const;
  int GetClosestPCurve(const KROListPtr<KROPCurve>& chain, const KROPoint* point, double& parameter) const;
  void CutListWithClosestPoints(KROListPtr<KROPCurve>& chain, const KROListPtr<KROPoint>& points);
  static void ComputeLength(const KROListPtr<KROPCurve>& chain, double& length);
  void RelativeCheck();
  void MergeAllLists();
  void AdjustListPSize(KROListPtr<KROPCurve>& chain1, int orientation1, KROListPtr<KROPCurve>& chain2,
                       int orientation2);
  void Merge2Lists(const KROListPtr<KROCurve>& curves1, int a, const KROListPtr<KROCurve>& curves2, int b,
                   KROListPtr<KROEdgeCurve>& result, KRORawCollint& orients);
  KROEdgeCurve* TryToMerge(KROCurve* curve1, int a, KROCurve* curve2, int b, int& orientation);
  // A copy of pcurve in the factory, recorded as the merger's.
  KROPCurve* Copy(KROPCurve* pcurve);
  bool Made(const KROPCurve* pcurve) const;

 private:
  KROGeoFactory* _factory;
  double _tol;
  int _n;
  std::vector<std::unique_ptr<KROListPtr<KROPCurve>>> _chains;
  const int* _orientations;
  KROListPtr<KROEdgeCurve>& _curves;
  KRORawCollint& _orients;
  bool _folded = false;
  std::vector<KROPCurve*> _copies;  // made by the merger, relimited in place
};

#endif
