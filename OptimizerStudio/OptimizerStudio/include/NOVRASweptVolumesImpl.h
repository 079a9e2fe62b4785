#ifndef NOVRASweptVolumesImpl_h
#define NOVRASweptVolumesImpl_h
#include <array>
#include <map>
#include <string>
#include <vector>

#include "KROAutomation.h"
#include "KROQTOCompute.h"
#include "NOVRASpaceTools.h"
#include "OptimizerStudioExport.h"

class NOVRASiSiLaw;

// A sampled placement: the nine rotation coefficients, then the translation.
typedef std::array<double, 12> KROQTOPlacement;

// The placements of a law, from its start parameter through each next
// sample up to and including its end (at most `bound` samples), each
// straight run with an unchanged rotation thinned to its two ends. The law
// is moved back to its current parameter afterwards. Empty when the range
// is empty.
KRO_OPTIMIZERSTUDIO_EXPORT std::vector<KROQTOPlacement> KROQTOSamplePositions(NOVRASiSiLaw* law, int bound);

// The swept-volume collection ("SweptVolumes") of the workbench object:
// for each product given (each once) whose position the replay's
// storyboard drives, each of its laws sampled (KROQTOSamplePositions) and
// the product's representation swept through the placements in the root's
// frame (the elbows at the placements and the interpolation between them),
// as a level of detail of sag 0.02, with a coarse level of sag 0.4 when the
// detail flag is set. Without a shape name every sweep goes into one new
// "vzm" document "SWEPTVOLUME_result.vzm"; with one, each product's sweeps
// go into their own ("SWEPTVOLUME_result_<pair>.vzm" for a script,
// "<product>_<shape name>.vzm" for a command), also made a shape of that
// name of the product's reference (in the reference's frame). The
// documents are listed as the workbench object's result documents.
//
// An unchanged call (the same products, replay and detail flag, the
// first-time mark clear) computes nothing and lists this collection's
// former documents. With a shape name, a call on the same products and
// replay sweeps the shapes that were active when they were given (made
// active again), not the former results. A product made from a part
// document among those swept turns the shape name off: every sweep goes
// into the common document and the call answers E_INVALIDARG with its item. Failures change nothing but the stored inputs: E_FAIL
// when no product given is driven, or no law gives a sweep; E_OUTOFMEMORY
// past the voxel budget. Products without representation and missing laws
// are skipped.
class KRO_OPTIMIZERSTUDIO_EXPORT NOVRASweptVolumesImpl : public KROBaseCollection {
  KRO_DECLARE_CLASS(NOVRASweptVolumesImpl)
 public:
  static KROBaseUnknown* CreateItself();
  HRESULT get_Name(KROUnicodeString& name) override;
  HRESULT get_Count(int32_t& count) override;
  HRESULT Add(KROBaseUnknown* replay, const KROVariant& products, KROBaseUnknown* root, int32_t detail,
              const KROUnicodeString& shapeName, int32_t activate, int32_t isDefault, NOVRASweptVolume*& item);

 protected:
  NOVRASweptVolumesImpl() = default;
  ~NOVRASweptVolumesImpl() override = default;

 private:
  // A driven product: its storyboard index and its place in the products.
  struct Pair {
    int object, product;
  };
  std::vector<Pair> TriListe() const;
  HRESULT Sweep(const KROUnicodeString& shapeName, int32_t activate, int32_t isDefault);

  KROBaseUnknown_var _replay;
  int32_t _detail = -1;
  KROQTOObjectList _products;
  bool _computed = false;
  // The products or the replay changed since the last sweep that made results.
  bool _changed = true;
  // The active shape of each driven product (by storyboard number) when the
  // inputs last changed, in alternate-shape mode.
  std::map<int, std::string> _shapeNames;
  KROQTOObjectList _documents;
};

class KRO_OPTIMIZERSTUDIO_EXPORT NOVRASweptVolumeImpl : public KROBaseObject {
  KRO_DECLARE_CLASS(NOVRASweptVolumeImpl)
 public:
  static KROBaseUnknown* CreateItself();

 protected:
  ~NOVRASweptVolumeImpl() override = default;
};

#endif
