#ifndef KROZimToPyxCommon_h
#define KROZimToPyxCommon_h
// What every translator source shares: the bracket of older calls and the
// raise of the internal error.
#include "KROInteropErrors.h"
#include "KROLegacyRoutines.h"
#include "NOVRAModel.h"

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

}  // namespace kro_zimtopyx

#endif
