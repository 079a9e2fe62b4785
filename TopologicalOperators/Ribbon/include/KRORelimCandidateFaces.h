#ifndef KRORelimCandidateFaces_h
#define KRORelimCandidateFaces_h
// One border of a set of initial faces: an ordered list of elements, each a
// border edge, the initial face it bounds and the relimiting face across
// it, with the sharpness of the edge between the two (computed on first
// use, owned by the set). Relimitation walks it to choose the face that
// relimits a ribbon next, locates a ribbon's contact on it, and finds the
// vertices where the border leaves a relimiting face.
//
// Elements count from 1. A direction other than +1 or -1 given to the
// walks (GetNextIndexAndFace, GetNextRelimCandidateIndex) raises
// KROTopOpIntError 15 "TopOpIntBadTopology"; elsewhere bad directions,
// indices or cells give the neutral answer (false, 0, null).
#include <cstdint>

#include "KROBrepOpsExport.h"
#include "KROCell.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KRORawColl.h"
#include "KROTopSharpness.h"

class KROBody;
class KRODomain;
class KROParting;
class KROSupContact;
class KROTopRibNuplet;
class KROVertex;

class KRO_BREPOPS_EXPORT KRORelimCandidateFaces {
 public:
  KRORelimCandidateFaces() = default;
  // Copies go through DuplicateContents (the set owns its records).
  KRORelimCandidateFaces(const KRORelimCandidateFaces&) = delete;
  KRORelimCandidateFaces& operator=(const KRORelimCandidateFaces&) = delete;
  ~KRORelimCandidateFaces();

  void SetBody(KROBody* body) { _body = body; }
  void SetShell(KRODomain* shell) { _shell = shell; }
  void SetParting(KROParting* parting) { _parting = parting; }

  // Appends one element; the set takes the record (may be null).
  void AddBorderElement(KROEdge* edge, KROFace* initialFace, KROFace* relimFace, KROTopSharpness* sharpness);
  // Appends the lists' elements with copies of the records (null when not
  // given).
  void AddBorderElementsLists(const KROListPtrKROEdge& edges, const KROListPtrKROFace& initialFaces,
                              const KROListPtrKROFace& relimFaces, const KRORawCollPV* sharpnesses);
  // The other's body, shell, parting, elements (records copied), sort
  // direction, used flag, closure and global sharpness.
  void DuplicateContents(const KRORelimCandidateFaces& other);
  void GetBorderElementsLists(KROListPtrKROEdge& edges, KROListPtrKROFace& initialFaces,
                              KROListPtrKROFace& relimFaces) const;
  void GetListOfBorderEdges(KROListPtrKROEdge& edges) const { edges = _edges; }
  void GetListOfInitialFaces(KROListPtrKROFace& faces) const { faces = _initial; }
  void GetListOfRelimFaces(KROListPtrKROFace& faces) const { faces = _relim; }
  int32_t GetNumberOfBorderEdges() const { return _edges.Size(); }
  // Distinct relimiting faces (in first-occurrence order to `faces`).
  int GetNumberOfDifferentRelimFaces(KROListPtrKROFace* faces);
  bool HasBeenUsed() const { return _used != 0; }
  void SetHasBeenUsed(bool used) { _used = used ? 1 : 0; }
  // A face the parting element takes as a parting face (false without one).
  bool IsSpecialFace(KROFace* face);

  // ---- sharpness
  void SetGlobalSharpness(const KROTopSharpness& sharpness);
  void GetGlobalSharpness(KROTopSharpness& sharpness);
  // Of the run of elements around the index with its relimiting face.
  void GetLocalSharpness(int32_t index, KROTopSharpness& sharpness);
  void GetRelimCandidateFace(int32_t index, KROFace*& face, KROTopSharpness& sharpness);

  // ---- order and walks
  // Chains the elements in the direction (+1 or -1); false, order as far as
  // reached, when an initial face is not the shell's or an orientation is
  // not known.
  bool SortBorderElements(int16_t direction);
  int16_t GetSortDirection() const { return _sort; }
  // A sorted set whose first and last edges share a vertex.
  bool IsClosed();
  // The next index in the direction (round a closed set), with its
  // relimiting face (null outside 1..n).
  int32_t GetNextIndexAndFace(int direction, int32_t index, KROFace** face);
  // The next element with another relimiting face: 0 round a closed set
  // of one face or for an index outside 1..n, n + 1 or 0 past an open end.
  void GetNextRelimCandidateIndex(int direction, int32_t index, int32_t& next);

  // ---- location
  // The element of an edge, or whose forward vertex is the vertex; 0.
  int32_t LocateBorderCell(int direction, KROCell* cell);
  // The element of a contact: by its link cell, else by its base cell as
  // relimiting face, else by the link's neighbour vertices; 0 when none,
  // -1 cannot come back.
  int32_t LocateContact(int direction, KROSupContact* contact, KROTopRibNuplet* nuplet);
  // The edges at the vertex that are no border edges, bounding at most one
  // initial face, with the last face each bounds.
  void GetBnddEdges(KROVertex* vertex, KROFace* face, KROListPtrKROEdge& edges, KROListPtrKROFace& faces);
  // Border edges that start or end at the vertex, in element order.
  void GetAdjBorderEdges(KROVertex* vertex, KROListPtrKROEdge& edges);

  // ---- extrapolation vertices
  bool GetExtrapolationVertices(int16_t convexity, KROFace* face, KRORawCollPV& startVertices,
                                KRORawCollPV& endVertices, KRORawCollPV* startEdges, KRORawCollPV* endEdges,
                                KRORawCollPV* startAdjFaces, KRORawCollPV* endAdjFaces, KRORawCollPV* startAdjEdges,
                                KRORawCollPV* endAdjEdges, KRORawCollPV* startInitFaces, KRORawCollPV* endInitFaces);
  unsigned char GetFirstExtrapolationVertices(int16_t convexity, KROFace* face, KROVertex*& startVertex,
                                              KROVertex*& endVertex, KROEdge** startEdge = nullptr,
                                              KROEdge** endEdge = nullptr, KROFace** startAdjFace = nullptr,
                                              KROFace** endAdjFace = nullptr, KROEdge** startAdjEdge = nullptr,
                                              KROEdge** endAdjEdge = nullptr, KROFace** startInitFace = nullptr,
                                              KROFace** endInitFace = nullptr);

 private:
  KROTopSharpness* Record(int32_t index);
  int Orientation(int32_t index, int16_t direction);
  void SwapBorderElements(int32_t a, int32_t b);
  void MoveBorderElementsToEnd(int32_t a, int32_t b, int32_t n);
  bool GetAdjCandFaceAtVertex(KROVertex* vertex, KROEdge* edge, const KROListPtrKROCell& chainEdges,
                              const KROListPtrKROFace& chainInitFaces, KROFace*& adjFace, KROEdge** adjEdge,
                              KROFace** initFace);

  KROBody* _body = nullptr;
  KRODomain* _shell = nullptr;
  KROListPtrKROFace _relim;
  KROListPtrKROEdge _edges;
  KROListPtrKROFace _initial;
  KRORawCollPV _sharpness;
  int16_t _sort = 2;
  unsigned char _used = 0;
  int32_t _closure = 0;
  KROTopSharpness _global;
  unsigned char _globalKnown = 0;
  KROParting* _parting = nullptr;
};

#endif
