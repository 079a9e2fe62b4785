#ifndef KROShellFromClosedWire_h
#define KROShellFromClosedWire_h
#include <cstdint>
#include <vector>

#include "KROBody.h"
#include "KROBrepOpsExport.h"
#include "KRODynOperator.h"
#include "KROSurface.h"

class KRODomain;
class KROFace;

// Fills closed wires lying on support surfaces with faces: wires inside
// other wires become holes, wires inside holes faces again, to any depth;
// each face in a shell of its own, bounded by the wires' own edges (which
// carry pcurves on the support; a wire without them is not used on that
// surface). Create, Run, read GetResult, delete.
class KRO_BREPOPS_EXPORT KROShellFromClosedWire : public KRODynOperator {
 public:
  // Raise KROTopOpInError "TopOpInNull" for a null body, surface or list or
  // a null entry of a list, and the profile checker's first error for a
  // body that cannot bound faces.
  KROShellFromClosedWire(KROGeoFactory* factory, KROBody* body, KROSurface* surface, KROPLXJournalList* journal);
  KROShellFromClosedWire(KROGeoFactory* factory, KROListPtrKROBody* bodies, KROListPtrKROSurface* surfaces,
                         KROPLXJournalList* journal);
  // Removes the new body when it did not become the result.
  ~KROShellFromClosedWire() override;
  KROShellFromClosedWire(const KROShellFromClosedWire&) = delete;
  KROShellFromClosedWire& operator=(const KROShellFromClosedWire&) = delete;

  // Builds the faces, surface after surface; answers 0.
  int Run() override;
  // -1 without a result; otherwise the number of faces whose boundary
  // crosses itself when there is one or fewer than two faces; else 1 when
  // two faces cross (their kernel intersection has a domain), 0 when not.
  int32_t CheckAutoCrossing();

  struct Loop;

 private:
  void CheckBodyValidity(KROBody* body);
  void InitLoopsFromWires();
  void BuildGraph();
  void MergeLoops(size_t inner, size_t outer);
  void MakeShells();
  void MakeLoop(size_t loop, int16_t location);
  int CompareLoopPosition(size_t a, size_t b);
  int CompareEdgePosition(KROEdge* edge, size_t b);
  bool IsOnSupport(size_t loop);
  void SetLevel(size_t loop, int level);

  std::vector<KROSurface*> _surfaces;
  std::vector<KROBody*> _bodies;
  KROSurface* _surface = nullptr;
  KROFace* _face = nullptr;
  std::vector<Loop*> _loops;
  int32_t _toPlace = 0;
  KROBody* _newBody = nullptr;
};

KRO_BREPOPS_EXPORT KROShellFromClosedWire* CreateShellFromClosedWire(KROGeoFactory* factory, KROBody* body,
                                                                     KROSurface* surface,
                                                                     KROPLXJournalList* journal = nullptr);
KRO_BREPOPS_EXPORT KROShellFromClosedWire* CreateShellFromClosedWire(KROGeoFactory* factory,
                                                                     KROListPtrKROBody* bodies,
                                                                     KROListPtrKROSurface* surfaces,
                                                                     KROPLXJournalList* journal = nullptr);

#endif
