#ifndef KROhkEdgeRep_h
#define KROhkEdgeRep_h
// Edge reps: the edges of the offset result while they are computed, a piece
// of an edge curve between two vertex reps with one p-curve rep on each
// offset surface that carries it. KROhkBasicEdgeRep is the base of every
// edge-like rep, KROhkEdgeRep the edge rep of the result.
//
// Declared only: every operation raises KROTopOpIntError 14
// "TopOpIntNotImplemented" until the edge generation is built.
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
  // Status Unknown, no current edge, the given ends (none when null).
  KROhkBasicEdgeRep(KROhkContext* context, KROhkChainMaster* chain, KROhkVertexRep* const* endVReps,
                    KROEdge* edge);
  KROhkBasicEdgeRep(const KROhkBasicEdgeRep&) = delete;
  KROhkBasicEdgeRep& operator=(const KROhkBasicEdgeRep&) = delete;
  ~KROhkBasicEdgeRep() override = default;

  void Dump(KROPLXOutput& output, int level, int flags) const override;
  int16_t GetDimension() const override;
  // 0 Final, 1 Initial, 2 Dangling, -1 Dead, -2 Unknown.
  int32_t GetStatus() const override;
  int32_t GetNbBoundingCells() const override;
  // The ends.
  KROhkCellRep* NextBoundingCell(KROhkCellRepIter*& iter, int16_t* orientation = nullptr,
                                 int16_t* flag = nullptr) const override;
  int32_t GetNbIncidentCells() const override;
  KROhkCellRep* NextIncidentCell(KROhkCellRepIter*& iter, int16_t* orientation = nullptr,
                                 int16_t* flag = nullptr) const override;

  // The start (0) or end (1) vertex rep.
  KROhkVertexRep* GetEndVRep(int end) const;
  void SetCurEdge(KROEdge* edge);
  void Clean();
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
