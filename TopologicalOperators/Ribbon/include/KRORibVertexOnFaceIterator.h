#ifndef KRORibVertexOnFaceIterator_h
#define KRORibVertexOnFaceIterator_h
// The walk on a face's loop of the ribbon: it stops where the base walk
// stops, and also where the parting element of a draft changes the
// boundary (a vertex where the parting element cuts the face, or where the
// initial shell's surrounding faces change). Without a parting element, or
// with the base's fifth rule set, it is the base walk.
#include <cstdint>

#include "KROBrepOpsExport.h"
#include "KRORibGeomUtilities.h"

class KROParting;

class KRO_BREPOPS_EXPORT KRORibVertexOnFaceIterator : public KROVertexOnFaceIterator {
 public:
  // The base's arguments and the parting element (not owned; may be null).
  // Whether the shell is the parting element's shell is asked here.
  KRORibVertexOnFaceIterator(KROBody* body, KRODomain* shell, KROCell* start, KROFace* face, KRODomain* loop,
                             int direction, unsigned char sharpEdge, unsigned char otherEdge, unsigned char concave,
                             unsigned char convex, unsigned char smoothNext, KROParting* parting);
  KRORibVertexOnFaceIterator(const KRORibVertexOnFaceIterator&) = default;
  KRORibVertexOnFaceIterator& operator=(const KRORibVertexOnFaceIterator&) = default;
  ~KRORibVertexOnFaceIterator() override;

  bool StopOnVertex(KROVertex* v, KROEdge* before, KROEdge* after) override;

  KROParting* GetParting() const { return _parting; }
  int32_t IsOnPartingShell() const { return _onPartingShell; }

 private:
  // On the parting shell: where the initial shell's candidates around the
  // vertex change.
  bool StopOnPartingShell(KROVertex* v, KROEdge* before, KROEdge* after);
  // Off it: where the extrapolated support's edges leave the face.
  bool StopOffPartingShell(KROVertex* v, KROEdge* before, KROEdge* after);

  KROParting* _parting;
  int32_t _onPartingShell = 0;
};

#endif
