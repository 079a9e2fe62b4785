#ifndef KROGeomZimToPyx_h
#define KROGeomZimToPyx_h
// The entry point of the older-to-newer geometry translation: single older
// elements of one older model become newer geometry in one factory. The
// front keeps one translator table for its life, so an element translated
// once (directly or as another's prerequisite) is not translated again:
// a later request answers the same objects.
#include <vector>

#include "KROLegacyGeomUpgradeExport.h"
#include "KROZimToPyx.h"

class KROGeoFactory;
class KROGeometry;
class NOVRAModel;

class KRO_LEGACYGEOMUPGRADE_EXPORT KROGeomZimToPyx {
 public:
  // Edge translation modes: 0 leaves the curve-on-surface translator's own
  // mode; 1 asks that a closed result be delivered as two halves.
  enum TransfertMode { Default = 0, SplitClosed = 1 };

  // Reads the model's first tolerance; an unreadable one raises
  // KROInteropInternalError MiscError.
  KROGeomZimToPyx(NOVRAModel* model, KROGeoFactory*& factory);
  KROGeomZimToPyx(int& modelNumber, KROGeoFactory*& factory);
  virtual ~KROGeomZimToPyx();
  KROGeomZimToPyx(const KROGeomZimToPyx&) = delete;
  KROGeomZimToPyx& operator=(const KROGeomZimToPyx&) = delete;

  // The surfaces of a surface element, with their counts in U and V, their
  // nodal cuts (by index, or by parameter) and the orientation. Every error
  // of the translation is discarded; an empty result raises
  // KROInteropInternalError NoResultForSurface.
  std::vector<KROGeometry*> TransfertSurface(int& element, long& nbU, long& nbV, int& orientation);
  std::vector<KROGeometry*> TransfertSurface(int& element, long& nbU, long& nbV, std::vector<int>& cutsU,
                                             std::vector<int>& cutsV, int& orientation);
  std::vector<KROGeometry*> TransfertSurface(int& element, long& nbU, long& nbV, std::vector<double>& cutsU,
                                             std::vector<double>& cutsV, int& orientation);
  // The curves of a curve element: empty without error when its type has
  // no translator; an empty result of a translator raises NoResultForCurve.
  std::vector<KROGeometry*> TransfertCurve(int& element, int& orientation);
  // The pcurves of an edge (a curve on a surface): empty with orientation 0
  // when it has no translator (or is no edge); an empty result raises
  // NoResultForEdge, a chain of pcurves that does not run between the
  // edge's ends (either way) or breaks between two of them, within the
  // tolerance, WrongResultForEdge, and the factory loses that chain.
  std::vector<KROGeometry*> TransfertEdge(int& element, int& orientation, TransfertMode mode);

  double GetTolerance() const { return _tolerance; }

  // Removes from their factory the results of the translations made so far
  // that nothing uses (nor keeps: mode 1), as a removal lets them, and
  // answers how many went. For an owner whose use of the results ends (the
  // migration, once its bodies are made): results asked again afterwards
  // are gone.
  int ReleaseUnused();
  // Room for count translators, made once (a caller about to translate
  // that many elements).
  void ReserveTranslators(size_t count) { _table.Reserve(count); }

 private:
  std::vector<KROGeometry*> TransfertSurface(int& element, long& nbU, long& nbV, std::vector<int>* cutIndicesU,
                                             std::vector<int>* cutIndicesV, std::vector<double>* cutParamsU,
                                             std::vector<double>* cutParamsV, int& orientation);
  // The element's translator run with the table (null when its type has
  // none); errors of the translation discarded. An edge's translator gets
  // the mode first.
  // edgeOnly: an element that is not an edge counts as one without
  // translator (nothing is run).
  KROZimToPyx* Run(int element, bool& ran, int mode = 0, bool edgeOnly = false);
  // The results start and end at the edge's ends (either way), within the
  // tolerance; a failure to read those ends raises MiscError.
  bool CheckPCurveZimWithPCurvePyx(int element, const std::vector<KROGeometry*>& results) const;
  // Each result ends where the next starts, within the tolerance.
  bool CheckContinuityPyx(const std::vector<KROGeometry*>& results) const;

  NOVRAModel* _model;
  KROGeoFactory* _factory;
  KROZimToPyxHashTable _table;
  double _tolerance = 0;
};

#endif
