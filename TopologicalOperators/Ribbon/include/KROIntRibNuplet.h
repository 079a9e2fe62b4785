#ifndef KROIntRibNuplet_h
#define KROIntRibNuplet_h
// The step of an intersection ribbon: a nuplet of two face supports whose
// solution is a piece of the curve where the faces' surfaces meet. It is
// solved by a surface/surface intersection started from the contacts the
// tool knows (the initial contact and the exit contacts), held to the two
// faces' parameter boxes (widened by the extrapolation ratio when no
// contact starts it), keeping the curves whose crossing signs agree with
// the signs expected at those contacts. The relimitation nuplets derive
// from it.
//
// Errors are the operators' numbered internal errors: 0x20009 the two
// surfaces are one, 0x2000c a split track does not give two edges, 0x20008
// a merged or cut track without the expected curves or vertices, 0x20010 a
// support index other than 1 or 2 for the types, 0x20013 a direction other
// than 1 or -1, 0x20014 a border contact asked of a built support that is
// no face, 0x20015 an orientation other than 1 or -1, 0x2001b a border
// contact asked of a support of another type. Along the edges the two
// faces share (asked for with SetUseCommonEdges), the solutions are the
// edges' curves.
#include <cstdint>
#include <utility>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROIntersectionSign.h"
#include "KROSmplIntEdge.h"
#include "KROSurLimits.h"
#include "KROTopRibNuplet.h"

class KROCrvParam;
class KROCurve;
class KROEdge;
class KROFace;
class KROGeoFactory;
class KROIntersectionSurSur;
class KROIntRibGeoNuplet;
class KROSetOfSurParams;
class KROSurface;
struct KROIntVertex;

class KRO_BREPOPS_EXPORT KROIntRibNuplet : private KROTopRibNupletStorage<2>, public KROTopRibNuplet {
 public:
  // Support types: 2 as built, 1 once computed.
  enum NupletType { TypeNone = 0, TypeComputed = 1, TypeBuilt = 2 };

  KROIntRibNuplet();
  ~KROIntRibNuplet() override;

  // Both supports have the same non-null track.
  bool IsSingleTrack() override;
  // The framework's swap; the other support's end vertex goes along when
  // it was the same vertex.
  void SwapEndVertex(KROVertex* vertex, int32_t index, int side) override;
  // The supports, the tool and the two types.
  void DuplicateContents(KROTopRibNuplet* other) override;
  // A computed support: the framework's answer; a built one: the vertex
  // itself on a face support.
  KROCell* SupportBrdrContact(int side, KROTopRibSupport* support, KROVertex* vertex) override;
  // The step: by intersection, or along the edges the faces share when
  // asked to use them and there are some.
  void ComputeNuplets(int direction, int32_t& count, KROListPtrKROTopRibNuplet*& lists) override;
  // The framework's synchronisation, then the inner points lose their
  // vertices (UpdatePointsOnNuplet).
  void SynchronizeCutsOnAllTracks(KROListPtrKROCell* pieces, KRORawCollint* codes,
                                  KROListPtrKROPointOnNuplet& points) override;
  // The track edge split at the parameter of its curve into two edges
  // (0x2000c otherwise) sharing the vertex answered, the first from the
  // edge's start vertex, the second to its end vertex (0x20008 otherwise).
  KROVertex* SplitTrackEdge(KROEdge* edge, const KROCrvParam& param, KROEdge*& first, KROEdge*& second) override;
  // Distance between the two tracks at a parameter of one of them (mapped
  // to the other through the solution), or at an end; 0 when either cannot
  // be evaluated.
  double GetErrorOnTracks(int32_t index, double parameter) override;
  double GetErrorOnTracks(int side) override;
  // The cuttings of the first support's track, whatever the index.
  void ReportCutting(int32_t index) override;
  void ComputeSolOnNuplet(int direction, KROListPtrKROTopRibNuplet*& further, int32_t& usedInit,
                          int32_t& usedExit) override;

  // Type of both supports (index 0) or of one (1 or 2).
  virtual void SetType(int type, int32_t index = 0);
  virtual int GetType(int32_t index) const;
  // The edges bounding both support faces, appended to the list.
  virtual void FindCommonEdges(KROListPtrKROCell& edges);
  // ---- the path along the common edges
  // Every common edge is kept.
  virtual void RemoveUselessCommonEdges(KROListPtrKROCell& edges);
  // The solutions of the common edges (when this nuplet computes them) and
  // the nuplets on them; 0x20013 for a direction other than +-1, 0x2000c
  // without common edge.
  virtual void ComputeSimpleNuplets(int direction, KROListPtrKROCell& edges, int32_t& count,
                                    KROListPtrKROTopRibNuplet*& lists);
  // One solution per distinct curve of the common edges (null for an edge
  // whose curve an earlier solution holds), the matter sides from the
  // edge's sides in the faces (neither +1 nor -1 raises 0x20016), and per
  // edge the common edges continuing it before and after (-1 for none);
  // its limits are the edge curve's, each end carried on along the edge's
  // pcurves within the faces' widened boxes unless a neighbour continues
  // it there, where the vertex bounds it.
  virtual void ComputeSimpleGeoNuplet(int direction, KROListPtrKROCell& edges, std::vector<KROIntRibGeoNuplet*>& geos,
                                      std::vector<std::pair<int, int>>& pairs);
  // The limits of the edge's solution (free ends: 2 both, 1 the end, -1
  // the start, 0 neither).
  virtual void GetRawLimits(KROEdge* edge, KROIntRibGeoNuplet* geo, KROCrvParam& start, KROCrvParam& end,
                            int freeEnds);
  // The solution's common track orientation reversed when the edge runs
  // against support 1 (its side in face 1 times the support's orientation
  // -1); a side other than +-1 raises 0x20016.
  virtual void UpdateSimpleCommonTrackOrientation(KROEdge* edge, KROIntRibGeoNuplet* geo);
  // Each solution solved as this nuplet's (the framework cuts and
  // synchronises it); a later edge lying under a track made drops its own.
  virtual void CreateSimpleNuplets(int direction, KROListPtrKROCell& edges, std::vector<KROIntRibGeoNuplet*>& geos,
                                   std::vector<std::pair<int, int>>& pairs, int32_t& count,
                                   KROListPtrKROTopRibNuplet*& lists);
  // For each common edge from `first` on (positions from 1), a simple
  // edge on the solution's curve along it; an edge after `first` that
  // gets one drops its own solution (deleted when unused), `remaining`
  // counting the solutions left.
  virtual void CreateSimpleTrackEdges(KROIntRibGeoNuplet* geo, int32_t first, std::vector<KROIntRibGeoNuplet*>& geos,
                                      KROListPtrKROCell& edges, int32_t& remaining, KROListPtrKROSmplIntEdge& simple);
  // A simple edge on the track curve along the support edge, placed in its
  // run; false (nothing made) when the track curve cannot follow the edge.
  // The caller owns the simple edges.
  virtual bool CreateSimpleTrackEdge(KROCurve* track, int orientation, KROEdge* support,
                                     KROListPtrKROSmplIntEdge& simple);
  // One nuplet per simple edge on the solution, its new edge the track of
  // both supports and its support edge the nuplet's common edge; a new
  // list where a simple edge does not start at the previous one's end
  // (lists made with new[], the caller's, with their nuplets).
  virtual void CreateNupletsOnCommonEdges(KROListPtrKROSmplIntEdge& simple, KROIntRibGeoNuplet* geo,
                                          KROListPtrKROTopRibNuplet*& lists, int32_t& count);
  // The nuplets on the solution between the simple edges of one run, and
  // before the first and after the last (up to the common curve's limits):
  // per gap that is not empty, a track on each support face between the
  // vertices that bound it, cut where the simple edges' end cells lie, and
  // cut and synchronised into a list of its own (`count` lists, made with
  // new[], the caller's, with their nuplets). Simple edges of different
  // common curves or orientations raise 0x20009.
  virtual void CreateNupletsBetweenCommonEdges(KROListPtrKROSmplIntEdge& simple, KROIntRibGeoNuplet* geo,
                                               KROListPtrKROTopRibNuplet*& lists, int32_t& count);
  // The curve of a track on a face: the curve itself.
  virtual void GetTrackCurveForEdgeOnFace(KROCurve* curve, int orientation, KROCurve*& out, int& outOrientation);
  // The curve of a track along a support edge: the same curve, else the
  // edge curve making the two one (false when the factory cannot).
  virtual bool GetTrackCurveForEdgeOnEdge(KROCurve* supportCurve, KROCurve* track, int orientation, KROCurve*& out,
                                          int& outOrientation);
  virtual KROIntRibGeoNuplet* CreateGeoNuplet(const KROIntRibGeoNuplet* other);
  virtual KROIntRibGeoNuplet* CreateGeoNuplet();
  // The step by intersection: the framework's computation (which calls
  // ComputeSolOnNuplet), then every new nuplet is typed computed, its
  // tracks moved off the cutting edges they run along and merged.
  virtual void ComputeIntersectionNuplets(int direction, int32_t& count, KROListPtrKROTopRibNuplet*& lists);
  // The cells of the vertex record on face a and on face b; true when both
  // exist.
  virtual bool CheckIntersectionVertex(const KROIntVertex& record, KROFace* a, KROFace* b, KROCell*& cellA,
                                       KROCell*& cellB);
  // The crossing sign expected at a contact: -1 backward and 1 forward,
  // reversed when the two orientations agree; a contact that is not valid
  // mathematically expects 8 (positive) or 6 (negative).
  virtual int GetExpectedSignature(int direction, int leftOrientation, int rightOrientation, bool valid,
                                   bool singular);
  // The two edge tracks made one (the one whose edge curve holds the
  // other's), re-marked as cutting the face of a support along a body edge.
  virtual void MergeTrackEdges();
  // Track edges lying on cutting edges of their face move to the edge
  // curve's other curve and stop cutting that face.
  virtual void UpdateCuttingOnTrackEdges();
  // Every point of the list but the first and the last loses its vertices.
  virtual void UpdatePointsOnNuplet(KROListPtrKROPointOnNuplet& points);
  // The share by which support boxes are widened.
  virtual double GetExtrapolRatio() { return 0.2; }

  void SetUseCommonEdges(bool use) { _useCommonEdges = use; }
  bool GetUseCommonEdges() const { return _useCommonEdges; }
  void SetComputeSimpleGeoNuplets(bool compute) { _computeSimple = compute; }
  bool GetComputeSimpleGeoNuplets() const { return _computeSimple; }
  void SetCommonEdge(KROEdge* edge) { _commonEdge = edge; }
  KROEdge* GetCommonEdge() const { return _commonEdge; }
  // The parameter box of a support face (index 1 or 2) as last computed.
  const KROSurLimits& GetSupportBox(int32_t index) const { return _boxes[index == 2 ? 1 : 0]; }

  // The intersection of the two surfaces (distinct, 0x20009; orientations
  // +1 or -1, 0x20015) from the tool's contacts: this nuplet holds the
  // first accepted curve (the one starting at the initial contact when
  // one does), further curves go to nuplets of the tool in `list` (this
  // one first) when there are two or more.
  void ComputeIntRibGeoNupletSolutions(int direction, KROGeoFactory* factory, KROSurface* left, int leftOrientation,
                                       KROSurface* right, int rightOrientation, KROListPtrKROTopRibNuplet*& list,
                                       int32_t& usedInit, int32_t& usedExit);
  // The starting points from the tool's contacts; false when the initial
  // contact's data on the intersection cannot be computed.
  bool SetInitDataOnIntersection(KROIntersectionSurSur* op, int direction, KROSurface* left, int leftOrientation,
                                 KROSurface* right, int rightOrientation, bool& hasInit, bool& hasExit, int& count,
                                 int*& exitIndices, KROIntersectionSign*& signs);
  // Whether the points of the two surfaces at these parameters are within
  // the factory's resolution of each other.
  bool PointsMeet(const KROSurface* left, const KROSurParam& p1, const KROSurface* right,
                  const KROSurParam& p2) const;
  // The intersection's domain: the support boxes with starting points;
  // else the boxes widened by the extrapolation ratio, reaching both
  // surfaces' boundaries (neither widened nor reaching with a fillet
  // surface).
  void SetUVBoxesOnIntersection(KROIntersectionSurSur* op, KROSurface* left, KROSurface* right, bool hasInit,
                                bool hasExit);
  // A curve of sign e on the left surface leaves its first starting point
  // in the sense expected there and reaches its last one in the opposite
  // sense (`last` the last starting point's index, -1 for none).
  bool CheckSolutionCurveAgainstSignatures(KROIntersectionSurSur* op, int e, int last,
                                           const KROIntersectionSign* signs);

 private:
  KROSurLimits _boxes[2];
  int _types[2] = {TypeBuilt, TypeBuilt};
  bool _computeSimple = true;
  bool _useCommonEdges = false;
  KROEdge* _commonEdge = nullptr;
};

#endif
