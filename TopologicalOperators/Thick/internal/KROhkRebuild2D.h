#ifndef KROhkRebuild2D_h
#define KROhkRebuild2D_h
// The 2D rebuild of one surface rep: the edge reps laid on it (a subset on
// the surface rep) cut its parameter plane into face reps.
//
// - Simple mode: the p-curve reps form one closed chain with exactly two
//   p-curve reps at every point; the chain walked with the face on its
//   left gives one face rep of one counter-clockwise loop (reversed, and
//   trusted at level 1, when the walk went clockwise).
// - General mode: the boundary graph goes to the region engine, one skin
//   cell (KROhkSkinCell2D) per p-curve rep or group of coincident p-curve
//   reps of one edge rep, one connector (KROhkConnector2D) per meeting
//   point (the accumulation points of the surface rep grouped by their
//   rings of twins and their places on the closing borders); every region
//   becomes a face rep whose loops are the engine's boundary cycles. The
//   engine's questions are answered by KROhkDisconnect2D: containment by a
//   point-in-loop test, matter by the orientation of the cycle (a
//   counter-clockwise cycle holds matter).
//
// While a general run lasts, each accumulation point used holds in the
// mark slot the rebuild reserved the index (plus one) of its connector in
// the rebuild's connector table.
#include <cstdint>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KRODisconnectEngine.h"
#include "KROhkAlgoElt.h"
#include "KROhkTraceSwitches.h"

class KROhkAccuPt;
class KROhkEdgeRep;
class KROhkFaceRep;
class KROhkLoopRep;
class KROhkPCurveRep;
class KROhkRebuild2D;
class KROhkSubset1DOnSRep;
class KROhkSurfRep;
class KROhkVertexRep;

// One skin cell of the engine: a p-curve rep, or several coincident
// p-curve reps of one edge rep (the first is the reference, whose ends and
// curve stand for the cell). Its p-curve reps name it as their skin cell.
class KRO_BREPOPS_EXPORT KROhkSkinCell2D {
 public:
  // Registers with the engine (itself as the client id).
  explicit KROhkSkinCell2D(KRODisconnectEngine* engine);
  KROhkSkinCell2D(const KROhkSkinCell2D&) = delete;
  KROhkSkinCell2D& operator=(const KROhkSkinCell2D&) = delete;
  ~KROhkSkinCell2D();

  int16_t GetNbPCReps() const { return static_cast<int16_t>(_pcReps.size()); }
  KROhkPCurveRep* GetPCRep(int16_t index) const;
  void AppendPCRep(KROhkPCurveRep* pcRep);
  int16_t ContainsPCRep(const KROhkPCurveRep* pcRep) const;
  // Of the p-curve reps of the edge rep, the one whose face side against
  // the edge rep best matches the side (equal decided sides first); null
  // when none has that edge rep.
  KROhkPCurveRep* FindBestPCRep(const KROhkEdgeRep* edgeRep, int16_t side) const;
  KROSkinCell* GetEngineCell() const { return _engineCell; }
  KRODisconnectEngine* GetEngine() const { return _engine; }
  // The skin cell a client id of the engine stands for.
  static KROhkSkinCell2D* FromClientId(void* clientId) { return static_cast<KROhkSkinCell2D*>(clientId); }

 private:
  std::vector<KROhkPCurveRep*> _pcReps;
  KROSkinCell* _engineCell;
  KRODisconnectEngine* _engine;
};

// One meeting point of the boundary graph: accumulation points of the
// surface rep taken as one point, and the skin cells that start (1) or
// end (-1) there. An element of the run's "GAcPt" chain.
class KRO_BREPOPS_EXPORT KROhkConnector2D : public KROhkAlgoElt {
 public:
  KROhkConnector2D(KROhkContext* context, KROhkRebuild2D* owner);
  KROhkConnector2D(const KROhkConnector2D&) = delete;
  KROhkConnector2D& operator=(const KROhkConnector2D&) = delete;
  ~KROhkConnector2D() override = default;
  void Dump(KROPLXOutput& output, int level, int flags) const override;
  static KROPLXOutput& DumpConnector(KROPLXOutput& output, const KROhkConnector2D* connector);

  int16_t GetNbAccuPts() const { return static_cast<int16_t>(_accuPts.size()); }
  KROhkAccuPt* GetAccuPt(int16_t index) const;
  void AppendAccuPt(KROhkAccuPt* accuPt) { _accuPts.push_back(accuPt); }
  int16_t ContainsAccuPt(const KROhkAccuPt* accuPt) const;
  // The vertex rep of its points (those without one skipped), null when
  // none has one; two different ones are an internal error.
  KROhkVertexRep* GetVertexRep() const;
  // The skin cells of the owner's p-curve reps incident to its points.
  void ComputeBoundedSkinCells();
  int32_t GetNbBoundedSkinCells() const { return static_cast<int32_t>(_boundedSkinCells.size()); }
  KROhkSkinCell2D* GetBoundedSkinCell(int32_t index, int16_t* side = nullptr) const;
  // A skin cell listed twice keeps one entry; with the other side it is an
  // internal error.
  void AddBoundedSkinCell(KROhkSkinCell2D* skinCell, int16_t side);

 private:
  KROhkRebuild2D* _owner;
  std::vector<KROhkAccuPt*> _accuPts;
  std::vector<KROhkSkinCell2D*> _boundedSkinCells;
  std::vector<int16_t> _sides;
};

// The engine of a general run, answering its questions on the surface; it
// carries the process-wide switches of the 2D disconnection's traces.
class KRO_BREPOPS_EXPORT KROhkDisconnect2D : public KRODisconnectEngine, public KROhkDisconnect2DSwitches {
 public:
  // The rebuild's connectors are read through the accumulation points'
  // mark slot.
  KROhkDisconnect2D(KROhkContext* context, const KROhkRebuild2D* rebuild);
  ~KROhkDisconnect2D() override;
  KROhkDisconnect2D(const KROhkDisconnect2D&) = delete;
  KROhkDisconnect2D& operator=(const KROhkDisconnect2D&) = delete;

  // Whether the tested skin cell lies inside the cycle: points of its
  // p-curve (at ratios 0.5, 0.1, 0.9, 0.3, 0.7 of its edge rep's range)
  // against the cycle's loop, until one is off it. All on it: the surface
  // rep records the pair of edge reps and KROTopOpIntError 41 is raised.
  long IsContainedCB(void* tested, long count, void** cycle) const override;
  // A cycle holds matter when it runs counter-clockwise.
  long IsMatterInsideCB(long count, void** cells, int* flags) const override;
  void DumpCB(void* clientId) const override;

  // The direction in which the cycle walks cell `index` (1 forwards, -1
  // backwards), from the connectors at the ends of the reference p-curve
  // reps.
  int16_t GetSide(int32_t index, void** cells, int32_t count) const;
  // 1 when the cycle's array order runs against its flags.
  int16_t IsLoopReversed(int32_t count, void** cells, const int* flags) const;
  long IsMatterInsideNumerical(int32_t count, void** cells, const int* flags) const;

 private:
  KROhkConnector2D* ConnectorAt(const KROhkAccuPt* accuPt) const;

  KROhkContext* _context;
  const KROhkRebuild2D* _rebuild;
};

class KRO_BREPOPS_EXPORT KROhkRebuild2D {
 public:
  enum KROhkRebuildMode { Simple = 0, General = 1 };

  KROhkRebuild2D(KROhkContext* context, KROhkSubset1DOnSRep* subset);
  KROhkRebuild2D(const KROhkRebuild2D&) = delete;
  KROhkRebuild2D& operator=(const KROhkRebuild2D&) = delete;
  virtual ~KROhkRebuild2D();

  // Forgets the face reps built (not the face reps), the engine and the
  // mark slot.
  void Reset();
  // 1 when face reps were built (always in the general mode); the simple
  // mode answers 0 for a graph it cannot walk. Another mode is an internal
  // error.
  int16_t Run(int16_t mode);
  int32_t GetNbFaceReps() const { return static_cast<int32_t>(_faceReps.size()); }
  KROhkFaceRep* GetFaceRep(int32_t index) const;
  KROhkSubset1DOnSRep* GetSubset() const { return _subset; }
  void SetSubset(KROhkSubset1DOnSRep* subset) { _subset = subset; }
  KROhkSurfRep* GetSurfRep() const;
  int16_t GetVolumeSideGuess() const { return _vSideGuess; }
  void Dump(KROPLXOutput& output) const;

  // The connector of an accumulation point during a general run (null when
  // the point holds none).
  KROhkConnector2D* GetConnectorOf(const KROhkAccuPt* accuPt) const;
  // The connectors of the general run, in creation order.
  const std::vector<KROhkConnector2D*>& GetConnectors() const { return _connectors; }
  int GetMark() const { return _mark; }

 private:
  int16_t RunSimple();
  KROhkLoopRep* CreateLoopSimple(int16_t& reversed);
  int16_t RunGeneral();
  void CreateSkinCells();
  void DeleteSkinCells();
  void CreateConnections();
  void DecodeClassNumber(int32_t classNumber, int32_t& classIndex, int32_t categories[2]) const;
  void DeleteConnections();
  void CreateFaceRepsGeneral();
  KROhkLoopRep* CreateLoopGeneral(const std::vector<KROhkPCurveRep*>& reps, const std::vector<int16_t>& oris,
                                  KROhkFaceRep* faceRep);
  void ComputeFRepIsoTopology();

  KROhkContext* _context;
  KROhkSubset1DOnSRep* _subset;
  std::vector<KROhkFaceRep*> _faceReps;
  int16_t _vSideGuess = 2;
  int _mark = 0;
  KROhkDisconnect2D* _engine = nullptr;
  std::vector<KROhkSkinCell2D*> _skinCells;
  std::vector<KROhkConnector2D*> _connectors;
  int32_t _nbAccuPts = 0;
};

#endif
