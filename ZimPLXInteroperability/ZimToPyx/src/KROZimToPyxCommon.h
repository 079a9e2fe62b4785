#ifndef KROZimToPyxCommon_h
#define KROZimToPyxCommon_h
// What every translator source shares: the bracket of older calls, the
// raise of the internal error and the discarding of factory errors.
#include <vector>

#include "KROError.h"
#include "KROInteropErrors.h"
#include "KROLegacyRoutines.h"
#include "NOVRAModel.h"

class KROGeoFactory;
class KROGeometry;
class KROKnotVector;
class KROTrace;

namespace kro_zimtopyx {

// One run of older routines on the model (made current), between autfon
// and autfof.
class Bracket {
 public:
  explicit Bracket(NOVRAModel* model) {
    autfon();
    int32_t ignored;
    if (model) giuchg(model, ignored);
  }
  ~Bracket() { autfof(); }
  Bracket(const Bracket&) = delete;
  Bracket& operator=(const Bracket&) = delete;
};

// Raises KROInteropInternalError of that number from file and line.
[[noreturn]] inline void Raise(unsigned number, const char* file, int line) {
  (new KROInteropInternalError(number))->Throw(file, line);
}

// The geometry create() makes, or null where the factory refuses it (its
// error discards the result).
template <class F>
KROGeometry* Discarding(F create) {
  try {
    return create();
  } catch (const KROErrorThrow&) {
    return nullptr;
  }
}

// The geometry translation trace, made on first use.
KROTrace& Trace();

// One nesting level of the trace: entry written (with the element number)
// at the level before, the level raised; on every way out the level comes
// back to its entry value and the exit is written.
class Level {
 public:
  Level(const char* enter, int element, const char* leave);
  ~Level();
  Level(const Level&) = delete;
  Level& operator=(const Level&) = delete;

 private:
  long _entry;
  const char* _leave;
};

// Knots from the first one spaced by the control polygon's lengths of the
// spans (each at least 2 KROSqrtEpsg); true when some span and its polygon
// differ by more than a factor 10 (the parameterisation needs the repair).
bool PolygonKnots(const KROKnotVector& k, const std::vector<double>& lengths, std::vector<double>& knots);

// The type and subtype an element is translated by: the user type, or the
// type a 232 element holds in its subtype (subtype 0 then).
void TypeOf(int element, int32_t& type, int32_t& subtype);

// The model's point and curve tolerances (the first two outputs of girtol);
// a failure raises MiscError.
void Tolerances(NOVRAModel* model, double& t1, double& t2);

// Erases an older element the translator made; a failure is traced, never
// raised (destructors call it). Answers the error word.
int32_t EraseMade(NOVRAModel* model, int element, const char* what);

// Removes a translator's result from the factory; a pcurve's surface, which
// belongs to the support's translator, stays.
void RemoveResult(KROGeoFactory* factory, KROGeometry* result);

}  // namespace kro_zimtopyx

#endif
