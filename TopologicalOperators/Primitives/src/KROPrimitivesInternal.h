#ifndef KROPrimitivesInternal_h
#define KROPrimitivesInternal_h
// Helpers shared by the operators that build topology from geometry.
#include <cstdint>

#include "KROError.h"
#include "KROListPtr.h"
#include "KROTopOpErrorConverter.h"

#include <vector>

class KROGeometry;
class KROGeoFactory;
class KROMathBox;
class KROPCurve;
class KROPLXJournalList;
class KROPlane;
class KROSurParam;
class KROSurface;

namespace kro_prims {

// KROTopOpInError "TopOpInNull" (0), catalog "BrepOps".
[[noreturn]] void RaiseNull(const char* file, int line);
// KROTopOpInError "TopOpInInvalidGeometry" (10) with one message parameter
// saying what is wrong.
[[noreturn]] void RaiseInvalidGeometry(const char* file, int line, const char* what);
// KROTopOpIntError "TopOpIntBadTopology" (15).
[[noreturn]] void RaiseBadTopology(const char* file, int line);
// KROTopOpIntError "TopOpIntBadGeometry" (16).
[[noreturn]] void RaiseBadGeometry(const char* file, int line);

// One journal item (type, one origin or none, one result) with an
// information object carrying `number` (none when number < 0). Nothing is
// done without a journal.
void Report(KROPLXJournalList* journal, int type, const KROGeometry* origin, const KROGeometry* result,
            int number = -1);

// The factory's length resolution.
double Resolution(KROGeoFactory* factory);

// The objects of a factory made after a point in time: the mark remembers
// the last tag in use; RemoveNewer removes `first` (a body, when given) and
// then every object made since the mark, most recent first.
class FactoryMark {
 public:
  explicit FactoryMark(KROGeoFactory* factory);
  void RemoveNewer(KROGeometry* first = nullptr);

 private:
  KROGeoFactory* _factory;
  int32_t _tag = 0;
};

// Runs build(). When it raises, failed() runs, everything the build made in
// the factory is removed, an error of the platform is converted into this
// library's (KROTopOpErrorConverter) and the error goes on to the caller.
template <class Build, class Failed>
void GuardedBuild(KROGeoFactory* factory, Build build, Failed failed) {
  FactoryMark mark(factory);
  KRO_TRY { build(); }
  KRO_CATCH(KROError, e) {
    failed();
    mark.RemoveNewer();
    KROTopOpErrorConverter(e);
    KRO_RETHROW;
  }
  KRO_AND_CATCH_OTHERS {
    failed();
    mark.RemoveNewer();
    KRO_RETHROW;
  }
  KRO_ENDTRY
}

// A line pcurve on the surface from parameter a to parameter b. A side
// longer than the model size (the sides of a whole plane) is made from its
// middle, its parameter running from minus to plus half its length, since a
// line's parameter is bounded by the model size.
KROPCurve* SideLine(KROGeoFactory* factory, const KROSurParam& a, const KROSurParam& b, KROSurface* surface);

// The polygon in which a plane meets a box, as line pcurves on the plane
// running counter-clockwise in its parameters (the first one closes the
// polygon from the last corner to the first): the box's twelve edge lines
// are cut by the plane, the points inside the box inflated by the
// resolution are kept (traces on the standard and error streams), sorted by
// angle about their mean, and points nearer than the resolution to the
// previous one are skipped. A plane that misses the box writes "Error in
// KROFaceOperator : Plan does not cross the box " on the error stream; it
// and a plane that meets no box edge inside the box raise KROTopOpInError
// "TopOpInNull" (0).
void PlaneBoxPolygon(KROGeoFactory* factory, KROPlane* plane, const KROMathBox& box,
                     std::vector<KROPCurve*>& pcurves);
// Only the crossing test and its message (raises as above).
void CheckPlaneCrossesBox(KROPlane* plane, const KROMathBox& box);

// Log-book item of one replayed operation: opened by the constructor
// (Records answers whether lines are to be written), closed by the
// destructor when this object opened it.
class LogItem {
 public:
  LogItem();
  ~LogItem();
  LogItem(const LogItem&) = delete;
  LogItem& operator=(const LogItem&) = delete;
  bool Records() const { return _status != 0; }
  bool Opened() const { return _status == 1; }

 private:
  int _status;
};

}  // namespace kro_prims

#define KRO_PRIMS_RAISE_NULL() ::kro_prims::RaiseNull(__FILE__, __LINE__)
#define KRO_PRIMS_RAISE_INVALID(what) ::kro_prims::RaiseInvalidGeometry(__FILE__, __LINE__, what)
#define KRO_PRIMS_RAISE_BAD_TOPOLOGY() ::kro_prims::RaiseBadTopology(__FILE__, __LINE__)
#define KRO_PRIMS_RAISE_BAD_GEOMETRY() ::kro_prims::RaiseBadGeometry(__FILE__, __LINE__)

#endif
