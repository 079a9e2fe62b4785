#ifndef KROhkEdgGen_h
#define KROhkEdgGen_h
// The abstract edge generator of a thickness run: each generator (the
// homotopic ones follow thick points from one vertex rep to another) has
// a number and the run context it works in, makes its edge reps on
// Generate and writes itself on Dump.
#include <cstdint>

#include "KROBrepOpsExport.h"

class KROPLXOutput;
class KROhkContext;

class KRO_BREPOPS_EXPORT KROhkEdgGen {
 public:
  KROhkEdgGen(int32_t number, KROhkContext* context) : _number(number), _context(context) {}
  virtual ~KROhkEdgGen() = default;
  KROhkEdgGen(const KROhkEdgGen&) = delete;
  KROhkEdgGen& operator=(const KROhkEdgGen&) = delete;

  virtual void Generate() = 0;
  virtual void Dump(KROPLXOutput& output, int level) const = 0;

  int32_t GetNumber() const { return _number; }
  KROhkContext* GetContext() const { return _context; }

 private:
  int32_t _number;
  KROhkContext* _context;
};

#endif
