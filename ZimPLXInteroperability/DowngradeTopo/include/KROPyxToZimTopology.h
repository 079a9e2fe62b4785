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
  void AddPCurve(KROCurve* curve, const KROCrvParam& first, const KROCrvParam& second, int side, KROFace* face);
  void GetFaceAndSide(int index, KROFace*& face, short& side) const;
  int HasNoCurve() const { return _pcurves.empty() && !_curve; }
  // The older edge made for the pcurve on face for side, or 0.
  int GetZimEdgeOn(const KROFace* face, int side) const;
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
  std::vector<int> _loopSizes;
  std::vector<bool> _outer;
  std::vector<int> _sides;
  std::vector<KRODomain*> _domains;
  std::vector<int> _domainOrientations;
};

#endif
