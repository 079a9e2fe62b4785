#ifndef KROVertexRadialIterator_h
#define KROVertexRadialIterator_h
#include <cstdint>

#include "KROKernelExport.h"

class KROBody;
class KROCell;
class KROEdge;
class KROFace;
class KROVertex;

// The edges and faces of a body around one vertex, alternating edge, face,
// edge, face..., counter-clockwise about the face normals (each taken with
// the face's orientation in its shell: outwards for the shell of a volume).
// A pair (edge e, face f) has f's loop leaving the vertex along e; the next
// edge is the one along which f's loop comes back to the vertex and the next
// face the other face of that edge in the shell. The walk starts at the
// given edge and face, else at a free edge when the vertex has one, else at
// the first edge met; it stops after a free edge or when back at its start.
// A vertex without faces gives its edges in the order of the bounding
// relations. Owned by its creator.
class KRO_KERNEL_EXPORT KROVertexRadialIterator {
 public:
  virtual ~KROVertexRadialIterator();
  virtual KROVertex* GetElement() const = 0;
  virtual KROBody* GetBody() const = 0;
  // Starts the walk at the pair (edge, face); a null edge restores the
  // default start. Raises KROTopObInError "TopObInRadialStart" when the
  // face's loop does not leave the vertex along the edge.
  virtual void SetStart(KROEdge* edge, KROFace* face) = 0;
  virtual void Reset() = 0;
  // The next cell (an edge or a face), or null at the end. orientation
  // receives, for an edge, the vertex's side on it (0 for both), for a face
  // its orientation in its shell.
  virtual KROCell* Next(int16_t* orientation = nullptr) = 0;

 protected:
  KROVertexRadialIterator() = default;
};

#endif
