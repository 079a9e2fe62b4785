#ifndef KROhkX2SRebuild_h
#define KROhkX2SRebuild_h
// The edge rebuild of one couple of offset surfaces by segments: the
// couple's thick points become init points, the seeded intersection marches
// through them (non-cutting), every solution becomes an edge embryo between
// the points at its ends, is cut into segments at the points it crosses
// (and, late, at inits it missed), each segment finds its init edge and
// sides, the graph of segments is matched against the graph of init edges,
// and the segments become edge reps.
//
// Init points (`KROhkInitExit`): one per thick-point item (primitive), then
// exit points made where a solution ends elsewhere (a box exit: a stop
// point) and singular points met inside a solution (exit-only stops). Each
// stands for a range of op-inits, the starting points handed to the
// operator (one per primitive point, one per tangent pair with starting
// vectors); a place the operator numbers beyond them (an exit) gets the
// range of that number.
//
// Embryos (`KROhkEdgeEmbryo`): edge-like reps between the vertex reps of
// their end points; a cut embryo is Dead, its segments live.
#include <cstdint>
#include <memory>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROIntersectionSign.h"
#include "KROMathVector2D.h"
#include "KROSetOfCrvParams.h"
#include "KROSetOfSurParams.h"
#include "KROSurParam.h"
#include "KROhkAlgoElt.h"
#include "KROhkEdgeRep.h"

class KRODomain;
class KROEdgeCurve;
class KROFace;
class KROIntersectionSurSurWithInits;
class KROManThick;
class KROMathSetOfLongs;
class KROPCurve;
class KROPLXOutput;
class KROPointOnEdgeCurve;
class KROSurface;
class KROhkAccuPt;
class KROhkContext;
class KROhkHomEdgGenData;
class KROhkInitEdgeRep;
class KROhkPoint;
class KROhkVertexRep;
class KROhkX2SRebuild;

class KRO_BREPOPS_EXPORT KROhkInitExit : public KROhkAlgoElt {
 public:
  // A tangent pair: one direction on each image surface's parameters.
  struct TangentPair {
    KROMathVector2D dir[2];
  };

  KROhkInitExit(KROhkContext* context, KROhkChainMaster* chain, KROhkX2SRebuild* owner, int16_t primitive);
  ~KROhkInitExit() override;
  KROhkInitExit(const KROhkInitExit&) = delete;
  KROhkInitExit& operator=(const KROhkInitExit&) = delete;
  void Clean();

  // The thick point, its vertex rep, and its accumulation point and
  // parameter at the given surface index for each image surface.
  void SetTpt(KROhkPoint* point, int32_t ind0, int32_t ind1);
  // The thick point, its vertex rep and accumulation points forgotten (they
  // go), the parameters kept.
  void ForgetTpt() {
    _relatedTpt = nullptr;
    _relatedVRep = nullptr;
    _initAcpt[0] = _initAcpt[1] = nullptr;
  }
  // The common signature of the init edges related to the item at its init
  // vertex (0 when none or when they differ); a counting edge of signature
  // 0 adds its tangent pair at the vertex (special case 5).
  void ComputeSignAndTangents(const KROhkHomEdgGenData& data, int32_t item);
  // Appended unless a stored pair lies on the same lines (mean angle of
  // the two directions within half a degree of 0 or pi): that pair's
  // signature stays when both are the same non-zero value, else turns 0.
  void AddTangentPair(const TangentPair& pair, int16_t signature);
  int16_t GetTangentPair(int32_t k, TangentPair& pair) const;
  int32_t GetNbTangentPairs() const { return static_cast<int32_t>(_pairs.size()); }
  void GetStartingPoints(int32_t& first, int32_t& last) const {
    first = _range[0];
    last = _range[1];
  }
  void SetStartingPoints(int32_t first, int32_t last) {
    _range[0] = first;
    _range[1] = last;
  }
  // Extends the op-init range by n when n is next to it (or inside it); any
  // other n leaves it and sets nonAdherent. A range with one end unset is
  // an internal error.
  void AddStartingPoint(int32_t n, int16_t& nonAdherent);
  bool HasStartingPoint(int32_t n) const { return _range[0] >= 0 && n >= _range[0] && n <= _range[1]; }
  // 1 when old was one of the two accumulation points (now replaced).
  int16_t ReplaceAccuPt(KROhkAccuPt* old, KROhkAccuPt* replacement);
  KROSurface* GetImageSurface(int i) const;

  // A point made during the rebuild at the two parameters, standing for
  // op-init n: a bi-point in a new vertex rep (absorbed by the first other
  // vertex rep met on gathered accumulation points); singular, it is an
  // exit-only stop and its accumulation points are skipped by the couples'
  // iterator.
  static KROhkInitExit* CreateExit(KROhkX2SRebuild* owner, int32_t n, int16_t singular, int16_t primitive,
                                   const KROSurParam params[2]);

  void Dump(KROPLXOutput& output, int level, int flags) const override;

  KROhkX2SRebuild* GetOwner() const { return _owner; }
  int16_t IsPrimitive() const { return _primitive; }
  int16_t IsExitOnly() const { return _exitOnly; }
  void SetExitOnly(int16_t flag) { _exitOnly = flag; }
  KROhkPoint* GetRelatedTpt() const { return _relatedTpt; }
  KROhkVertexRep* GetRelatedVRep() const { return _relatedVRep; }
  KROhkAccuPt* GetInitAcpt(int k) const { return _initAcpt[k]; }
  const KROSurParam& GetInitSurp(int k) const { return _initSurp[k]; }
  int32_t GetIndTpi() const { return _indTpi; }
  void SetIndTpi(int32_t i) { _indTpi = i; }
  int16_t GetSignat() const { return _signat; }
  int16_t IsTangent() const { return _isTangent; }
  int16_t IsStopPoint() const { return _stopPoint; }
  void SetStopPoint(int16_t flag) { _stopPoint = flag; }
  int16_t IsSingular() const { return _singular; }
  void SetSingular(int16_t flag) { _singular = flag; }

 private:
  KROhkX2SRebuild* _owner;
  int16_t _primitive;
  int16_t _exitOnly = 0;
  KROhkPoint* _relatedTpt = nullptr;
  KROhkVertexRep* _relatedVRep = nullptr;
  KROhkAccuPt* _initAcpt[2] = {nullptr, nullptr};
  KROSurParam _initSurp[2];
  int32_t _indTpi = -1;
  int16_t _signat = 0;
  int16_t _isTangent = 0;
  int16_t _stopPoint = 0;
  int16_t _singular = 0;
  std::vector<TangentPair> _pairs;
  std::vector<int16_t> _pairSignature;
  int32_t _range[2] = {-1, -1};
};

class KRO_BREPOPS_EXPORT KROhkEdgeEmbryo : public KROhkBasicEdgeRep {
 public:
  // A cut: curve parameter, the cutting point, the point on the edge curve.
  struct Cut {
    double param = 0.0;
    KROhkInitExit* point = nullptr;
    KROPointOnEdgeCurve* poec = nullptr;
  };

  KROhkEdgeEmbryo(KROhkContext* context, KROhkChainMaster* chain, KROhkX2SRebuild* owner,
                  KROIntersectionSurSurWithInits* op, int32_t solution, int16_t signature);
  // A segment of `other`: its owner, operator, original embryo, solution,
  // geometry, ends, signature, init-edge data and edge rep; the parameter
  // sets are fetched again.
  explicit KROhkEdgeEmbryo(const KROhkEdgeEmbryo& other);
  KROhkEdgeEmbryo& operator=(const KROhkEdgeEmbryo&) = delete;
  ~KROhkEdgeEmbryo() override;
  void Clean();

  static KROhkEdgeEmbryo* Cast(KROhkAlgoElt* element);

  // The start (0) or end (1) point, and the base's end vertex rep.
  void SetEnd(int k, KROhkInitExit* point);
  KROhkInitExit* GetEndPoint(int k) const { return _end[k]; }
  KROEdgeCurve* GetEdgeCurve();
  KROPCurve* GetPCurve(int k);
  const KROSetOfCrvParams& GetCrossedCParms();
  const KROSetOfCrvParams& GetSingularCParms();
  // The operator's place numbers along the solution (empty without
  // operator or solution).
  void GetExitNumero(std::vector<int32_t>& numbers);
  // Index among the crossed parameters nearest to op-init n's point on
  // both p-curves (-1 without crossed parameters).
  int32_t FindCrossedIndex(int32_t n);
  // Index among the singular parameters of op-init n's singular point.
  int32_t FindSingularIndex(int32_t n);
  int16_t IsCrossing(KROhkInitExit* point, int16_t sameVRep);
  // The point on the edge curve where the point's parameters lie on both
  // p-curves (special case 1), else null.
  KROPointOnEdgeCurve* IsCutting(KROhkInitExit* point, double& param);
  // Segments between consecutive cuts (sorted by parameter; a segment
  // between one point and itself dropped); the embryo turns Dead.
  void CutAtPoints(std::vector<Cut>& cuts);
  int16_t HasStopEnd() const;
  // The edge rep of its init edge found when both ends are clones, else a
  // new Final one; null for one vertex rep at both ends.
  KROhkEdgeRep* GenerateERep();

  void Dump(KROPLXOutput& output, int level, int flags) const override;

  int32_t GetSolutionIndex() const { return _solution; }
  int16_t GetSignature() const { return _signature; }
  KROhkEdgeEmbryo* GetOriginalEmbryo() const { return _original; }
  KROPointOnEdgeCurve* GetSpecialEndPoec(int k) const { return _specialEnd[k]; }
  KROhkEdgeRep* GetExistingERep() const { return _existing; }
  int16_t GetExistingOrientation() const { return _orientation; }
  KROhkInitEdgeRep* GetIEdgeRep() const { return _iEdgeRep; }

  // The init edge and sides found for the embryo (the rebuild's
  // FindInitEdges).
  KROhkInitEdgeRep* _iEdgeRep = nullptr;
  int16_t _bothInitSidesConnected = 0;
  int16_t _initEdgeRelOri = 0;
  KROFace* _initFace[2] = {nullptr, nullptr};
  KRODomain* _initLoop[2] = {nullptr, nullptr};
  int16_t _volSide[2] = {2, 2};
  int16_t _facSide[2] = {2, 2};

 private:
  void Fetch();

  KROhkX2SRebuild* _owner;
  KROIntersectionSurSurWithInits* _op;
  KROhkEdgeEmbryo* _original;
  int32_t _solution;
  KROEdgeCurve* _curve = nullptr;
  KROPCurve* _pcurve[2] = {nullptr, nullptr};
  std::unique_ptr<KROSetOfCrvParams> _crossed;
  std::unique_ptr<KROSetOfCrvParams> _singular;
  KROhkInitExit* _end[2] = {nullptr, nullptr};
  KROPointOnEdgeCurve* _specialEnd[2] = {nullptr, nullptr};
  int16_t _signature;
  int16_t _orientation = 1;
  KROhkEdgeRep* _existing = nullptr;
};

class KRO_BREPOPS_EXPORT KROhkX2SRebuild {
 public:
  // Registers itself on the run's chain of accumulation points; the
  // driver, when given, gives the domain's box to unbounded planes.
  KROhkX2SRebuild(KROhkContext* context, KROManThick* driver);
  ~KROhkX2SRebuild();
  KROhkX2SRebuild(const KROhkX2SRebuild&) = delete;
  KROhkX2SRebuild& operator=(const KROhkX2SRebuild&) = delete;

  // Image surfaces, work flags and a primitive init point per thick-point
  // item with its signature and tangent pairs.
  void InitializeFrom(const KROhkHomEdgGenData& data);
  // A simple run and, in signature mode 0, the cutting into segments.
  void Run(int16_t signatureMode, int16_t onlyBetweenInits);
  // A new operator seeded with the op-inits; an embryo per solution
  // between the points at its ends. Answers the number kept.
  int32_t SimpleRun(int16_t signatureMode, int16_t onlyBetweenInits);
  // Cuts the current operator's embryos at the points they cross and, with
  // a late-break value, at primitive points they missed. Answers the
  // number of cuts.
  int32_t CutIntoSegments(int16_t lateBreak);
  void FindInitEdges(const KROhkHomEdgGenData& data);
  // Records special case 27 for each init wire whose images do not reach
  // its kind (closed, open); always 1.
  int16_t ComputeGraphMatching(const KROhkHomEdgGenData& data);
  // The edge reps of the live embryos (those with a stop end only with
  // `all`); answers how many were obtained.
  int32_t GenerateAllEReps(int16_t all);
  // Once the edge reps are made: the vertex reps made for the exits (the
  // solutions' ends at the operator's box, where no init stands) that no
  // edge rep ends at go, with their points and the accumulation points
  // that held those alone; the embryos and points that ended there forget
  // them. Answers how many went.
  int32_t RemoveUnusedExits();

  // Next point, newest first (from the oldest with fromNewest 0); next
  // embryo, newest first.
  KROhkInitExit* NextInit(KROhkInitExit* previous, int16_t fromNewest = 1) const;
  KROhkEdgeEmbryo* NextEmbryo(KROhkEdgeEmbryo* previous) const;
  // The first point (oldest first) whose range holds op-init n.
  KROhkInitExit* InitOfOpInit(int32_t n) const;
  // The current operator on the solution (internal error without one).
  void PositionOn(int32_t solution);
  // The parameters on both image surfaces at the start (0) or end (1) of
  // the current solution.
  void GetEndParams(int end, KROSurParam params[2]);
  // A singular point at parameter t of the curve for op-init n, or, without
  // `forced`, the existing point whose vertex rep stands there (close set).
  KROhkInitExit* CreateSingularInitExit(KROEdgeCurve* curve, KROPCurve* const pcurves[2], double t, int32_t n,
                                        int16_t forced, int16_t& closeToOther);

  KROhkContext* GetContext() const { return _context; }
  KROSurface* GetImageSurface(int k) const { return _imageSurf[k]; }
  int GetIsASurfWork(int k) const { return _isASurfWork[k]; }
  KROIntersectionSurSurWithInits* GetOperator() const;
  int32_t GetNbOperators() const { return static_cast<int32_t>(_ops.size()); }
  int32_t GetNbOpInits() const { return _nbOpInits; }
  KROhkChainMaster* GetInitChain() { return &_initChain; }
  KROhkChainMaster* GetEmbryoChain() { return &_embryoChain; }
  const std::vector<KROIntersectionSign>& GetOpInitSigns() const { return _signs; }
  // The mismatches of the last graph matching: per init wire, the level
  // expected and reached (closed 2, open 1, none 0).
  struct WireMatch {
    int16_t expected = 0;
    int16_t reached = 0;
  };
  const std::vector<WireMatch>& GetWireMatches() const { return _matches; }
  void Dump(KROPLXOutput& output, int full) const;

 private:
  static int Observe(void* client, KROhkAlgoElt* element, int eventCode, void* data);
  void SetOpInits(int16_t signatureMode);

  KROhkContext* _context;
  KROManThick* _driver;
  int16_t _handleTangents = 0;
  KROSurface* _imageSurf[2] = {nullptr, nullptr};
  int _isASurfWork[2] = {0, 0};
  std::vector<std::unique_ptr<KROIntersectionSurSurWithInits>> _ops;
  KROSetOfSurParams _setPt[2];
  std::vector<KROIntersectionSign> _signs;
  std::vector<double> _tangents;
  int32_t _nbOpInits = 0;
  KROhkChainMaster _initChain;
  KROhkChainMaster _embryoChain;
  std::vector<WireMatch> _matches;
};

#endif
