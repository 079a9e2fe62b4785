#ifndef KROLocationWireOnShell_h
#define KROLocationWireOnShell_h
#include "KROLocationTopology.h"

class KROEdge;
class KROPCurve;
class KROShell;
class KROWire;

// Location of each edge of a wire of one body on a shell of another: the
// face, the face's boundary edge or the shell's edge on which the edge lies,
// with the support cells of the edge's two vertices.
class KRO_BREPOPS_EXPORT KROLocationWireOnShell : public KROLocationTopology {
 public:
  KROLocationWireOnShell(KROGeoFactory* factory, KROBody* body, KROWire* wire, KROBody* supportBody, KROShell* shell,
                         long noLengthCheck);
  ~KROLocationWireOnShell();
  KROLocationWireOnShell(const KROLocationWireOnShell& other);
  KROLocationWireOnShell& operator=(const KROLocationWireOnShell& other);

  // 1 when every edge was located; 0 at the first edge left unlocated (the
  // lists then hold the edges before it); a second call answers 0.
  int Run();
  // The first edge of the wire (null argument) or the edge after the given
  // one, with its orientation in the wire; null past the last edge or for an
  // edge not in the wire.
  KROEdge* Next(KROEdge* edge, short* orientation);
  // For the edge last returned by Next: its support and, for each output
  // given, its start vertex and that vertex's support, its end vertex and
  // that vertex's support. Writes nothing when no located edge was returned.
  void GetResult(KROCell** edgeSupport, KROVertex** startVertex, KROCell** startSupport, KROVertex** endVertex,
                 KROCell** endSupport) const;

 private:
  KROCell* LocateVertex(KROVertex* vertex);
  // 0 outside, 1 in the face, 2 on its boundary.
  int FaceTest(KROEdge* edge, KROPCurve* pcurve, KROFace* face);
  // A boundary edge of the face in which the edge (on its pcurve) is drowned.
  KROEdge* FindDrowningEdge(KROEdge* edge, KROPCurve* pcurve, KROFace* face);
  bool IsDrowned(KROEdge* edge, KROPCurve* pcurve, KROEdge* boundary, KROPCurve* boundaryPCurve);

  KROListPtrKROCell _edgeSupports;
  KROListPtrKROVertex _startVertices;
  KROListPtrKROCell _startSupports;
  KROListPtrKROVertex _endVertices;
  KROListPtrKROCell _endSupports;
};

#endif
