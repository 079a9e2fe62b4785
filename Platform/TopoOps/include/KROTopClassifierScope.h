#ifndef KROTopClassifierScope_h
#define KROTopClassifierScope_h
// Shared outlines of faces' loops for a run of topological services.
#include <memory>

#include "KROTopoOpsExport.h"

namespace kro_platform {
class KROClassifierOutlines;
}

// While an object of this class lives, the 2D classifiers that the
// topological services make on its thread (positions of points and cells
// against faces, face splits, lying-on checks) share the polygons of their
// loop elements: a pcurve run over the same range, for a face of the same
// surface, is outlined once, and a later classifier of a face holding it
// finds its polygon made. Pcurves are never changed once made, and a pcurve
// made while the scope lives is not taken for one it replaces (objects are
// told apart by their factory's tags); the caller keeps the scope where no
// surface is moved in place (a similitude applied to the geometry itself).
// Scopes nest, the innermost one serving. They are not copied.
class KRO_TOPOOPS_EXPORT KROTopClassifierScope {
 public:
  KROTopClassifierScope();
  ~KROTopClassifierScope();
  KROTopClassifierScope(const KROTopClassifierScope&) = delete;
  KROTopClassifierScope& operator=(const KROTopClassifierScope&) = delete;

 private:
  std::unique_ptr<kro_platform::KROClassifierOutlines> _outlines;
};
#endif
