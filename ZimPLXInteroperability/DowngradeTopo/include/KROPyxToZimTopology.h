#ifndef KROPyxToZimTopology_h
#define KROPyxToZimTopology_h
// Converters of bodies, lumps, faces and edges: a body becomes one older
// solid (build mode 1) or its domains' elements (build mode 0); a lump its
// older volumes; a face an older face on its surface's older element,
// bounded by the older edges of its edges; an edge one older edge per face
// side, the sides of one edge merged onto one older curve.
#include <memory>
#include <utility>
#include <vector>

#include "KROCrvParam.h"
#include "KROPyxToZimAssociation.h"
#include "KROZimBodyBuild.h"

class KROBody;
class KROCurve;
class KRODomain;
class KROEdge;
class KROFace;
class KROLump;
class KROPCurve;
class KROShell;
class KROWire;

class KRO_DOWNGRADETOPO_EXPORT PyxToZimBody : public PyxToZimAssociation {
 public:
  PyxToZimBody(KROGeoFactory* factory, KROBody* body, KROGeoFactory* zimFactory, int key, int buildMode,
               KROListPtrPyxToZimAssociation& list);
  ~PyxToZimBody() override;
  void Convert() override;
  void CollectSubObjects() override;
};

// A wire's edges: in build mode an edge list (the older curves of its
// edges, each with its sense in the wire) for the body build; otherwise
// one older composite curve, or its curves one by one when none is made.
class KRO_DOWNGRADETOPO_EXPORT PyxToZimWire : public PyxToZimAssociation {
 public:
  PyxToZimWire(KROGeoFactory* factory, KROWire* wire, KROGeoFactory* zimFactory, int key, int buildMode,
               KROListPtrPyxToZimAssociation& list);
  ~PyxToZimWire() override;
  void Convert() override;
  void CollectSubObjects() override;
  // The edge list made in build mode (null when none was made); the caller
  // owns it.
  ZimWireEdgeList* TakeEdgeList() { return _edgeList.release(); }

 private:
  std::unique_ptr<ZimWireEdgeList> _edgeList;
};

// A lump's volumes, each of its shells' faces with the sign written to the
// older model (-1 where the face's surface normal points out of the
// matter).
class KRO_DOWNGRADETOPO_EXPORT PyxToZimLump : public PyxToZimAssociation {
 public:
  PyxToZimLump(KROGeoFactory* factory, KROLump* lump, KROGeoFactory* zimFactory, int key, int buildMode,
               KROListPtrPyxToZimAssociation& list);
  ~PyxToZimLump() override;
  void Convert() override;
  void CollectSubObjects() override;

 private:
  std::vector<int> _shellsPerVolume;
  std::vector<int> _facesPerShell;
  std::vector<int> _orientations;
};

// A shell's faces as one older skin, each face with the sign of its side
// (+1 where the skin's side is its surface's normal); nothing when some
// face gave no older face.
class KRO_DOWNGRADETOPO_EXPORT PyxToZimShell : public PyxToZimAssociation {
 public:
  PyxToZimShell(KROGeoFactory* factory, KROShell* shell, KROGeoFactory* zimFactory, int key, int buildMode,
                KROListPtrPyxToZimAssociation& list);
  ~PyxToZimShell() override;
  void Convert() override;
  void CollectSubObjects() override;

 private:
  std::vector<int> _orientations;
};

class NonManifoldEdgeSelect;

class KRO_DOWNGRADETOPO_EXPORT PyxToZimEdge : public PyxToZimAssociation {
 public:
  PyxToZimEdge(KROGeoFactory* factory, KROEdge* edge, KROGeoFactory* zimFactory, int key, int buildMode,
               KROListPtrPyxToZimAssociation& list);
  ~PyxToZimEdge() override;
  void Convert() override;
  // An edge learns its pcurves from its faces: collecting is refused
  // (0x20005).
  void CollectSubObjects() override;
  // A pcurve of the edge on face for side, with its parameters at the
  // edge's two vertices; a curve that is no pcurve becomes the edge's 3D
  // curve.
  // seams: the periodic directions of the support (bit 0 u, bit 1 v) in
  // which the face is split at the seam lines: the pcurve is cut at every
  // seam line it crosses there.
  void AddPCurve(KROCurve* curve, const KROCrvParam& first, const KROCrvParam& second, int side, KROFace* face,
                 int seams = 0);
  void GetFaceAndSide(int index, KROFace*& face, short& side) const;
  int HasNoCurve() const { return _pcurves.empty() && !_curve; }
  // The older edge made for the pcurve on face for side, or 0 (the first
  // piece's when the edge was cut).
  int GetZimEdgeOn(const KROFace* face, int side) const;
  // A piece of the edge between two of its cuts, on one face side: its
  // older edge and its pcurve's parameters at its ends, from the edge's
  // first vertex towards its second.
  struct Piece {
    int use;
    KROPCurve* pcurve;
    double from, to;
    short sense;  // the pcurve's sense along the edge's curve, as written
  };
  // The pieces made for the pcurve on face for side, from the first vertex
  // to the second (empty when none). An edge is cut at the seam lines its
  // faces are split at (or where a pcurve runs more than a period round
  // its surface), every face side at the same points in space.
  std::vector<Piece> GetPiecesOn(const KROFace* face, int side) const;
  // The older edge of a piece on face for side replaced by another (the
  // face wrote it again, merged onto the same curve).
  void ReplacePiece(const KROFace* face, int side, int use, int replacement);
  // For an edge of more than two face sides, the selections of its
  // domains (NonManifoldEdgeSelect), made once; then whether some domain
  // holds the edge on more than two face sides.
  void BuildNonManifoldSelection();
  bool IsNonManifold();

 private:
  void MarkSharedEdge(int curve, KROFace* first, KROFace* second);
  // Whether the older edges of pcurves i and j (from 0) may be merged.
  bool Mergeable(size_t i, size_t j) const;
  void MarkSingleFaceEdge(int curve);
  void ConvertPieces();

  std::vector<KROPCurve*> _pcurves;
  // Each pcurve's parameters at the edge's first and second vertex, as its
  // face gave them.
  std::vector<std::pair<KROCrvParam, KROCrvParam>> _ranges;
  std::vector<int> _sides;
  std::vector<KROFace*> _faces;
  std::vector<int> _zimCurves;
  std::vector<int> _pcurveEdges;
  // Per pcurve: the seam directions its face is split in, and its pieces.
  std::vector<int> _seams;
  std::vector<std::vector<Piece>> _pieces;
  KROCurve* _curve = nullptr;
  std::vector<std::unique_ptr<NonManifoldEdgeSelect>> _selections;
  bool _selectionPending = true;
};

class KRO_DOWNGRADETOPO_EXPORT PyxToZimFace : public PyxToZimAssociation {
 public:
  PyxToZimFace(KROGeoFactory* factory, KROFace* face, KROGeoFactory* zimFactory, int key, int buildMode,
               KROListPtrPyxToZimAssociation& list);
  ~PyxToZimFace() override;
  void Convert() override;
  void CollectSubObjects() override;
  void AddDomain(int orientation, KRODomain* domain);
  void GetDomains(std::vector<KRODomain*>& domains, std::vector<int>& orientations) const;

 private:
  // The face's loops cut at the seam lines of the split directions into
  // one older face per period (see the source).
  void ConvertSplit(int support, int supportType);
  std::vector<int> _loopSizes;
  std::vector<bool> _outer;
  // The periodic directions of its surface the face is split in (bit 0 u,
  // bit 1 v): those it runs more than a period round.
  int _split = 0;
  std::vector<int> _sides;
  std::vector<KRODomain*> _domains;
  std::vector<int> _domainOrientations;
};

#endif
