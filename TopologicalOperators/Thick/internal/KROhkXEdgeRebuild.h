#ifndef KROhkXEdgeRebuild_h
#define KROhkXEdgeRebuild_h
// The edge rebuild of one couple of offset surfaces by init edges: the two
// offset surfaces are intersected by the marching intersection seeded with
// the thick points the couple's generation data holds (its inits), each
// solution is matched to the input edge it stands for, with the side
// guesses of the generation data, and becomes an edge rep between the
// vertex reps of its end inits. An input edge that no solution rebuilds is
// followed along chains of solutions from the inits where it starts to
// those where it ends.
//
// Inits: thick-point items of the generation data; each init is handed to
// the operator twice, as op-init 2i (sign +1) and 2i + 1 (sign -1), or both
// with the tangent sign when its signature is 0 and the run asks for
// starting vectors. Solutions: one record per solution (or piece of one
// cut at an init it missed), with its end inits (-1 none), its sign on the
// first image surface, the init edge matched and its side guesses, and
// the edge rep made from it. Connections: slot 1 of an init holds the
// record that leaves it (start of a positive record, end of a negative
// one), slot 0 the record that arrives there.
#include <cstdint>
#include <memory>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROIntersectionSign.h"
#include "KROMathVector.h"
#include "KROSetOfSurParams.h"
#include "KROSurParam.h"

class KRODomain;
class KROEdge;
class KROEdgeCurve;
class KROPCurve;
class KROFace;
class KROIntersectionSurSur;
class KROManThick;
class KROMathPoint;
class KROPLXOutput;
class KROPointOnEdgeCurve;
class KROSurLimits;
class KROSurface;
class KROhkAccuPt;
class KROhkAlgoElt;
class KROhkContext;
class KROhkEdgeRep;
class KROhkHomEdgGenData;
class KROhkPoint;
class KROhkVertexRep;

class KRO_BREPOPS_EXPORT KROhkXEdgeRebuild {
 public:
  // One solution, or a piece of one.
  struct Record {
    int32_t solution = -1;
    KROEdgeCurve* curve = nullptr;
    int32_t init[2] = {-1, -1};  // start, end
    KROPointOnEdgeCurve* specialEnd[2] = {nullptr, nullptr};
    int16_t sign = 0;
    KROEdge* initEdge = nullptr;
    int16_t relOrientation = 0;
    int16_t bothSides = 0;
    KROFace* initFace[2] = {nullptr, nullptr};
    KRODomain* initLoop[2] = {nullptr, nullptr};
    int16_t volSide[2] = {2, 2};
    int16_t faceSide[2] = {2, 2};
    KROhkEdgeRep* edgeRep = nullptr;
    int16_t pathMark = 0;
  };

  // Registers itself on the run's chain of accumulation points; the
  // driver, when given, gives the domain's box to unbounded planes.
  KROhkXEdgeRebuild(KROhkContext* context, KROManThick* driver);
  ~KROhkXEdgeRebuild();
  KROhkXEdgeRebuild(const KROhkXEdgeRebuild&) = delete;
  KROhkXEdgeRebuild& operator=(const KROhkXEdgeRebuild&) = delete;

  void Clean();
  // Image surfaces, work flags and the inits from the data's thick-point
  // items, with their signatures (0 and a tangent at a tangent init).
  void InitializeFrom(const KROhkHomEdgGenData& data);
  void UpdateOpInits();
  // Runs the operator once and fills the table of solution records; with
  // `createStops` an end without init gets a stop point.
  void RunIntersection(int16_t createStops);
  // Matches every record with its init edge and side guesses.
  void FindInitEdges(const KROhkHomEdgGenData& data);
  // The edge rep of record j (made, or the one recorded for the init edge
  // when both ends are clones and the data are given); null when an end
  // has no init.
  KROhkEdgeRep* GenerateERep(int32_t j, const KROhkHomEdgGenData* data);
  int32_t GenerateAllEReps(int16_t createStops);
  // 1 when an init face of the record does not offset onto its image
  // surface.
  int16_t HasInitFaceMismatch(int32_t j) const;
  int16_t IsLoopOnOneVRep(int32_t j, double tolerance = -1.0) const;
  KROhkVertexRep* GetEndVRep(int32_t j, int end) const;
  void GetEndAncestorVReps(int32_t j, KROhkVertexRep* vreps[2]) const;

  // ---- repair of an init edge no record rebuilt
  void FindEndPoints(const KROhkHomEdgGenData& data, int32_t initEdge);
  void PropagateEndPoints();
  // 1 with the path of records from a start init to an end init.
  int16_t IsEdgeRebuilt(std::vector<int32_t>& path);
  int16_t HasOpenEnds() const;
  int32_t GetOtherEnd(int32_t init, int32_t record) const;
  int32_t GeneratePath(const std::vector<int32_t>& path);

  // Grows the init arrays to hold `size` inits (exactly the first time, 50
  // more afterwards).
  void MajAllocInits(int32_t size);
  int32_t GetMaxSizeInits() const { return static_cast<int32_t>(_relatedTpt.size()); }
  // A stop point at the start (0) or end (1) of the operator's current
  // solution: a bi-point on the two image surfaces in a new final vertex
  // rep (absorbed by the vertex rep of a coincident accumulation point),
  // appended as an init after the others; answers its index.
  int32_t CreateStopPoint(int end);
  // The operator on the solution (internal error without operator).
  void PositionOn(int32_t solution);
  // The work limits of an image surface: its surface rep's box grown by
  // twice its size within the surface's limits.
  void GetWorkLimits(int k, KROSurLimits& limits) const;
  // The same for any offset surface of the run (the rebuild by segments).
  static void ComputeWorkLimits(KROhkContext* context, KROManThick* driver, KROSurface* surface,
                                KROSurLimits& limits);

  int32_t GetNbInits() const { return _nInits; }
  int32_t GetNbPts() const { return _nPts; }
  const std::vector<Record>& GetRecords() const { return _records; }
  int32_t GetConnected(int32_t init, int slot) const { return _connected[init][slot]; }
  int16_t GetSignature(int32_t init) const { return _signature[init]; }
  int16_t GetStartFlag(int32_t init) const { return _isInit[0][init]; }
  int16_t GetEndFlag(int32_t init) const { return _isInit[1][init]; }
  KROIntersectionSurSur* GetOperator() const { return _op.get(); }
  void Dump(KROPLXOutput& output, int level) const;

 private:
  static int Observe(void* client, KROhkAlgoElt* element, int eventCode, void* data);
  void Connect(int32_t j);
  KROEdgeCurve* FetchCurve(int32_t j);
  // A new edge curve of the solution's pcurve on the surface that is not
  // the work surface.
  KROEdgeCurve* ReleaseWorkSurfaceFromECrv(KROEdgeCurve* curve);
  // Whether the rep's middle lies on the curve's middle.
  bool SameMiddle(KROhkEdgeRep* existing, KROEdgeCurve* curve) const;
  // The init whose accumulation point lies at the point (-1 when none).
  int32_t InitAt(const KROMathPoint& point) const;

  KROhkContext* _context;
  KROManThick* _driver;
  int16_t _tangentInit = 0;
  KROSurface* _imageSurf[2] = {nullptr, nullptr};
  int _workSurface[2] = {0, 0};
  std::unique_ptr<KROIntersectionSurSur> _op;
  int16_t _stopCreation = 0;
  int32_t _nInits = 0;
  int32_t _nPts = 0;
  bool _allocated = false;
  std::vector<KROhkPoint*> _relatedTpt;
  std::vector<KROhkAccuPt*> _initAcpt[2];
  std::vector<KROSurParam> _initSurp[2];
  std::vector<std::vector<int32_t>> _connected;  // [init][slot]
  std::vector<int16_t> _signature;
  std::vector<KROMathVector> _tangent;
  std::vector<int16_t> _isInit[2];
  KROSetOfSurParams _setPt[2];
  std::vector<KROIntersectionSign> _signs;
  std::vector<Record> _records;
};

#endif
