#ifndef KROZimToPyx_h
#define KROZimToPyx_h
// Translation of older elements into newer geometry: one translator per
// element, made by AddObject from the element's type, kept in a table keyed
// by element number so that an element is translated at most once per
// table; a translator first translates the elements it needs.
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "KROLegacyGeomUpgradeExport.h"

class KROGeoFactory;
class KROGeometry;
class KROMathPlane;
class KROMathPoint;
class NOVRAModel;
class KROZimToPyxHashTable;

class KRO_LEGACYGEOMUPGRADE_EXPORT KROZimToPyx {
 public:
  // Works in factory, or in its implicit factory when the element is hidden.
  KROZimToPyx(NOVRAModel*& model, int element, KROGeoFactory* factory);
  virtual ~KROZimToPyx();
  KROZimToPyx(const KROZimToPyx&) = default;
  KROZimToPyx& operator=(const KROZimToPyx&) = default;

  // Translates the element (once: nothing when results exist).
  virtual void Run(KROZimToPyxHashTable& table) = 0;
  // Fills the prerequisites (none by default).
  virtual void SetPreReqList();

  // 1 when the translator has results.
  int RunDone() const { return _results.empty() ? 0 : 1; }
  const std::vector<KROGeometry*>& GetResults() const { return _results; }
  const std::vector<int>& GetPreReqList() const { return _prereq; }
  int GetElement() const { return _element; }
  NOVRAModel* GetModel() const { return _model; }
  KROGeoFactory* GetFactory() const { return _factory; }
  int GetOrientation() const { return _orientation; }
  // Translates the prerequisites not yet translated, depth first.
  void RunOnPreReqList(KROZimToPyxHashTable& table);

 protected:
  void Append(KROGeometry* result);

  NOVRAModel* _model;
  int _element;
  KROGeoFactory* _factory;
  std::vector<KROGeometry*> _results;
  std::vector<int> _prereq;
  int _orientation;
};

// The translators of one run, keyed by element number; owns them.
class KRO_LEGACYGEOMUPGRADE_EXPORT KROZimToPyxHashTable {
 public:
  KROZimToPyxHashTable();
  ~KROZimToPyxHashTable();
  KROZimToPyxHashTable(const KROZimToPyxHashTable&) = delete;
  KROZimToPyxHashTable& operator=(const KROZimToPyxHashTable&) = delete;
  // The translator of element, or null.
  KROZimToPyx* RetrieveKROZimToPyx(int element) const;
  // Takes the translator (replacing and deleting one of the same element).
  void Insert(KROZimToPyx* translator);
  // Takes the translator of element out of the table (the caller owns it).
  KROZimToPyx* Remove(int element);
  int Size() const { return static_cast<int>(_index.size()); }
  // Room for count translators.
  void Reserve(size_t count) {
    _owned.reserve(count);
    _index.reserve(count);
  }
  // Every translator held, by element.
  std::vector<KROZimToPyx*> GetTranslators() const;

 private:
  // The translators in the order they came (null where one was taken out),
  // and each element's position there: a lookup reads one hash slot
  // whatever the model's size.
  std::vector<std::unique_ptr<KROZimToPyx>> _owned;
  std::unordered_map<int, size_t> _index;
};

// Nesting level of the geometry translation trace ("ZimToPyx_Trace"),
// shared by the front and the translators, which indent their lines by it.
KRO_LEGACYGEOMUPGRADE_EXPORT extern long ZimToPyx_Level;

// 1 when the element is shown (its show flag byte is 1), else 0.
KRO_LEGACYGEOMUPGRADE_EXPORT long IsShow(NOVRAModel*& model, int element);

// The translator of element: the table's, or a new one chosen by the
// element's type and subtype, inserted into the table; appended to list.
// Elements of a type without a translator add nothing.
KRO_LEGACYGEOMUPGRADE_EXPORT void AddObject(NOVRAModel*& model, int element, KROGeoFactory* factory,
                                            KROZimToPyxHashTable& table, std::vector<KROZimToPyx*>& list);

// Readers of circle and ellipse elements: centre, radius or semi-axes,
// angles in radians (a span of more than one turn clamped to one turn),
// and the plane (the ellipse's turned by its rotation). 0 on success;
// an older routine's failure raises KROInteropInternalError MiscError.
KRO_LEGACYGEOMUPGRADE_EXPORT int ReadCircleData(NOVRAModel*& model, int element, KROMathPoint& centre,
                                                double& radius, double& start, double& end, KROMathPlane& plane);
KRO_LEGACYGEOMUPGRADE_EXPORT int ReadEllipseData(NOVRAModel*& model, int element, KROMathPoint& centre,
                                                 double& semiAxis1, double& semiAxis2, double& rotation,
                                                 double& start, double& end, KROMathPlane& plane);

// Point, line, circle, ellipse, plane and cloud translators.
#define KRO_DECLARE_ZIMTOPYX(Class)                                                  \
  class KRO_LEGACYGEOMUPGRADE_EXPORT Class : public KROZimToPyx {                    \
   public:                                                                           \
    Class(NOVRAModel*& model, int element, KROGeoFactory* factory);                  \
    void Run(KROZimToPyxHashTable& table) override;                                  \
  };
KRO_DECLARE_ZIMTOPYX(KROZimToPyxCartesianPoint)
KRO_DECLARE_ZIMTOPYX(KROZimToPyxLine)
KRO_DECLARE_ZIMTOPYX(KROZimToPyxCircle)
KRO_DECLARE_ZIMTOPYX(KROZimToPyxEllipse)
KRO_DECLARE_ZIMTOPYX(KROZimToPyxPlane)
// A cloud of points: one set of its points, with its step value.
KRO_DECLARE_ZIMTOPYX(KROZimToPyxCloudOfPoints)
#undef KRO_DECLARE_ZIMTOPYX

#endif
