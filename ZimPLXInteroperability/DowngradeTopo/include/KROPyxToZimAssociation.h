#ifndef KROPyxToZimAssociation_h
#define KROPyxToZimAssociation_h
// The converters of the newer-to-older translation: one per newer object
// translated, in a graph over the converter list of one translation call.
// A converter knows the newer objects its object is made of (its
// sub-objects), converts them first and builds its older elements from
// theirs. A newer object with a converter carries, under the call's
// attribute key, the converter's 1-based position in the list.
#include <cstdint>
#include <vector>

#include "KRODowngradeTopoExport.h"
#include "KROListPtr.h"

class KROBaseUnknown;
class KROGeoFactory;
class KROGeometry;
class PyxToZimAssociation;
KRO_DECLARE_LISTPTR(PyxToZimAssociation);
KRO_DECLARE_LISTPTR(KROGeometry);

class KRO_DOWNGRADETOPO_EXPORT PyxToZimAssociation {
 public:
  virtual ~PyxToZimAssociation();
  PyxToZimAssociation(const PyxToZimAssociation&) = delete;
  PyxToZimAssociation& operator=(const PyxToZimAssociation&) = delete;
  // Builds the older elements (once: nothing when results exist).
  virtual void Convert() = 0;
  // Lists the sub-objects and creates their converters.
  virtual void CollectSubObjects() = 0;
  // Called once for every converter after the creation pass.
  virtual void Complete() {}

  // The older elements bound as newer objects (null entries allowed); one
  // reference each held by the converter, released at its destruction
  // unless handed over (PropagateDone).
  KROListPtrKROGeometry GetResults() const { return _results; }
  KROGeometry* GetNewerObject() const { return _object; }
  const std::vector<int>& GetZimNumbers() const { return _numbers; }
  KROListPtrKROGeometry GetSubObjects() const { return _subObjects; }
  short GetWarning() const { return _warning; }
  // Marks this converter and every one below it as handed over.
  void PropagateDone();

 protected:
  PyxToZimAssociation(KROGeoFactory* factory, KROGeometry* object, KROGeoFactory* zimFactory, int key,
                      int buildMode, KROListPtrPyxToZimAssociation& list);
  // Converts the sub-objects without results (a missing converter raises
  // PyxToZimGeometryInternalError 0x20001); their warnings become ours.
  void ConvertSubObjects();
  // Creates the converters of the sub-objects that have none.
  void CreateSubConverters();
  // The model number of the older factory.
  int ModelNumber() const;
  // Appends an older element and its bound object (a counted reference,
  // now held by the converter).
  void AddResult(int element, KROGeometry* bound);

  KROListPtrPyxToZimAssociation& _list;
  KROGeometry* _object;
  KROListPtrKROGeometry _results;
  KROListPtrKROGeometry _subObjects;
  KROGeoFactory* _factory;
  KROGeoFactory* _zimFactory;
  int _key;
  std::vector<int> _numbers;
  int _buildMode;
  short _done = 0;
  short _warning = 0;
  // Cells release their results when not handed over; domains never do.
  bool _releasesResults = true;
};

// The converter recorded on object under key, or null.
// The older elements a translation call (its attribute key) erases when
// it ends, in one walk over the model: the records and curves its edge
// merges gave up. Null outside a call.
KRO_DOWNGRADETOPO_EXPORT std::vector<int32_t>* PyxToZimErasable(int key);

KRO_DOWNGRADETOPO_EXPORT PyxToZimAssociation* FindAssociation(int key, KROListPtrPyxToZimAssociation& list,
                                                              KROGeometry* object);
// Creates the converter of object (appended to the list, its position put
// on the object under key); nothing for an object of a class without one.
KRO_DOWNGRADETOPO_EXPORT void CreateAssociation(KROGeoFactory* factory, KROGeoFactory* zimFactory, int key,
                                                KROGeometry* object, KROListPtrPyxToZimAssociation& list,
                                                int buildMode);

#endif
