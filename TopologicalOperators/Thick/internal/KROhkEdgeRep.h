#ifndef KROhkEdgeRep_h
#define KROhkEdgeRep_h
// Edge reps: the edges of the offset result while they are computed, a piece
// of an edge curve between two vertex reps with one p-curve rep on each
// offset surface that carries it. KROhkBasicEdgeRep is the base of every
// edge-like rep, KROhkEdgeRep the edge rep of the result.
//
// KROhkEdgeRep is declared only: every operation raises KROTopOpIntError
// 14 "TopOpIntNotImplemented" until the edge generation is built.
#include <cstdint>

#include "KROBrepOpsExport.h"
#include "KROhkCellRep.h"

class KROBody;
class KROEdge;
class KROEdgeCurve;
class KROPCurve;
class KROPointOnEdgeCurve;
class KROFace;
class KROLoop;
class KROhkAccuPt;
class KROhkEdgCrvRep;
class KROhkInitEdgeRep;
class KROhkPCurveRep;
class KROhkSurfRep;
class KROhkVertexRep;

class KRO_BREPOPS_EXPORT KROhkBasicEdgeRep : public KROhkCellRep {
 public:
  enum Status { Dead = -1, Final = 0, Initial = 1, Dangling = 2, Unknown = -2 };
  // Status Unknown, the given ends (none when null; the same non-null rep
  // at both ends is an internal error), then SetCurEdge with the edge.
  KROhkBasicEdgeRep(KROhkContext* context, KROhkChainMaster* chain, KROhkVertexRep* const* endVReps,
                    KROEdge* edge);
  KROhkBasicEdgeRep(const KROhkBasicEdgeRep&) = delete;
  KROhkBasicEdgeRep& operator=(const KROhkBasicEdgeRep&) = delete;
  // Clean.
  ~KROhkBasicEdgeRep() override;

  void Dump(KROPLXOutput& output, int level, int flags) const override;
  int16_t GetDimension() const override { return 1; }
  int32_t GetStatus() const override { return _status; }
  void SetStatus(int32_t status) { _status = status; }
  // 2, or 1 when both ends are one rep; fewer than two ends is an internal
  // error.
  int32_t GetNbBoundingCells() const override;
  // The ends, orientation 1 for the start and -1 for the end, 0 for both
  // of a closed rep; the flag is 0.
  KROhkCellRep* NextBoundingCell(KROhkCellRepIter*& iter, int16_t* orientation = nullptr,
                                 int16_t* flag = nullptr) const override;
  // None (orientation 2) unless a kind of edge rep bounds face reps.
  int32_t GetNbIncidentCells() const override { return 0; }
  KROhkCellRep* NextIncidentCell(KROhkCellRepIter*& iter, int16_t* orientation = nullptr,
                                 int16_t* flag = nullptr) const override;

  // The start (0) or end (1) vertex rep; another index is an internal
  // error.
  KROhkVertexRep* GetEndVRep(int end) const;
  KROEdge* GetCurEdge() const { return _curEdge; }
  // Records the rep on the edge under its chain's key (and locks the edge
  // for the run), leaving the former edge; the same edge changes nothing.
  // An attribute the modeler refuses is an internal error.
  void SetCurEdge(KROEdge* edge);
  // Takes the record off the current edge (when it is still a live object
  // carrying this rep) and forgets the edge.
  void Clean();

 private:
  KROEdge* _curEdge = nullptr;
  KROhkVertexRep* _endVRep[2] = {nullptr, nullptr};
  int32_t _status = Unknown;
};

class KRO_BREPOPS_EXPORT KROhkEdgeRep : public KROhkBasicEdgeRep {
 public:
  KROhkEdgeRep(KROhkContext* context, KROhkVertexRep* const* endVReps, KROEdgeCurve* edgeCurve,
               KROPointOnEdgeCurve* const* endPoecs, int16_t oriECrvVsERep, KROhkInitEdgeRep* initERep,
               int16_t oriVsInitERep, KROEdge* edge);
  ~KROhkEdgeRep() override = default;

  static KROhkEdgeRep* Find(KROhkContext* context, KROEdge* edge);
  static KROhkEdgeRep* Cast(KROhkAlgoElt* element);
  static KROhkEdgeRep* FindByEdge(KROEdge* edge, KROhkContext* context, int16_t fromInputEdge,
                                  KROhkVertexRep* const* endVReps, int16_t finalOnly);
  static KROhkEdgeRep* AlreadyExists(KROhkContext* context, KROhkVertexRep* start, KROhkVertexRep* end,
                                     KROEdgeCurve* edgeCurve, KROhkInitEdgeRep* initERep, int16_t& orientation);
  static void ReplaceEndVRep(KROhkContext* context, KROhkVertexRep* oldRep, KROhkVertexRep* newRep);
  static void MarkDanglingEReps(KROhkContext* context);
  static void DeactivateDanglingEdgesBeforeDisconnect(KROhkContext* context);

  void SetECrv(KROEdgeCurve* edgeCurve);
  void SetECrvRep(KROhkEdgCrvRep* edgeCurveRep);
  void SetEndPOEC(int index, KROPointOnEdgeCurve* point);
  void SetInitERep(KROEdge* inputEdge);
  void SetIsoTopological(int16_t flag);
  KROhkPCurveRep* AppendPCurve(KROPCurve* pcurve, int16_t orientation, int16_t faceSideGuess, int16_t volSideGuess,
                               KROhkSurfRep* surfRep, KROhkAccuPt* const* endAccuPts, KROFace* initFace,
                               int16_t initFaceSide, KROLoop* initLoop);
  KROEdgeCurve* GetEdgeCurve() const;
  int16_t IsFinal() const;
  int32_t GetNbPCReps() const;
  KROEdge* GetInitEdge() const;
  // The result edge, made when needed.
  KROEdge* Instanciation(KROBody* resultBody);
};

#endif
