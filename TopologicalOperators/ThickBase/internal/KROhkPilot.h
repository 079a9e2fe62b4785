/*
 * Holds the settings that one thickness run consults, as plain values with one accessor each.
 * Default member initialisers fill them, the constructor may then override them from a debug
 * pilot, and after that the public interface changes just two: the action for a too big homTpt and
 * the offset border choice. Code holding a const reference can therefore read the options at any
 * stage and get the same answer. The object also owns the special-case file and the stream that
 * goes with it, which live exactly as long as it does.
 */
#ifndef KROhkPilot_h
#define KROhkPilot_h
// Options of one thickness run: switches and values choosing between
// variants of the stages, four check triggers and the special-case log.
// Built with fixed defaults; each option can be overridden by a named value
// of the debug pilot (a section of the pilot file or, when allowed, the
// environment variable KROPLXDebugThick<option name>).
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "KROBrepOpsExport.h"

class KROPLXOutput;
class KROhkDbgPilot;

class KRO_BREPOPS_EXPORT KROhkPilot {
 public:
  // Sizes the trigger array, so a new enumerator below needs this count raised and another
  // initialiser considered; the enumerators must stay consecutive from 0 because they serve as
  // indexes.
  enum { NbCheckTriggers = 4 };
  enum CheckTrigger { VrepDiameterCheck = 0, ErepConnectCheck, ECrvOffsetParmCheck, NoMissingAccuPtsCheck };
  // mode 0 means 1; any other mode is a failure point. The options are read
  // from debugPilot, the process-wide debug pilot when null.
  explicit KROhkPilot(int16_t mode = 1, KROhkDbgPilot* debugPilot = nullptr);
  // Defined out of line because KROPLXOutput is only forward declared here: the unique_ptr holding
  // the stream needs the complete type where it is destroyed.
  ~KROhkPilot();
  // A copy would need a second owner for the file and the stream, so runs share a pilot by pointer
  // or reference.
  KROhkPilot(const KROhkPilot&) = delete;
  KROhkPilot& operator=(const KROhkPilot&) = delete;

  int16_t GetDupTptIfParmShift() const { return _dupTptIfParmShift; }
  double GetHomTptMaxDiam() const { return _homTptMaxDiam; }
  int16_t GetActionIfTooBigHomTpt() const { return _actionIfTooBigHomTpt; }
  // Stores the value unchecked, and stages that read the option earlier are not told of the
  // change.
  void SetActionIfTooBigHomTpt(int16_t v) { _actionIfTooBigHomTpt = v; }
  int16_t GetActionIfHomFailure() const { return _actionIfHomFailure; }
  int16_t GetDirSurfOnOffsetBorder() const { return _dirSurfOnOffsetBorder; }
  void SetDirSurfOnOffsetBorder(int16_t v) { _dirSurfOnOffsetBorder = v; }
  int16_t GetSectorsCompatibilityLevel() const { return _sectorsCompatibilityLevel; }
  // Not a plain on/off switch: it starts at 2, so test for the precise value rather than for
  // non-zero.
  int16_t GetCreateSharp3PtWith2IdentSurf() const { return _createSharp3PtWith2IdentSurf; }
  int16_t GetAntiClosureCreationRequired() const { return _antiClosureCreationRequired; }
  int16_t GetTouchAllCells() const { return _touchAllCells; }
  int16_t GetXSurfTrigInitNumber() const { return _xSurfTrigInitNumber; }
  int16_t GetSearchCollisions() const { return _searchCollisions; }
  int16_t GetSetMaxLimitsToAllSurfaces() const { return _setMaxLimitsToAllSurfaces; }
  int16_t GetSetCurLimitsToAllSurfaces() const { return _setCurLimitsToAllSurfaces; }
  int16_t GetDefaultVertexMatterBehavior() const { return _defaultVertexMatterBehavior; }
  int16_t GetScaleBoxesForIntersection() const { return _scaleBoxesForIntersection; }
  int16_t GetWBoxUsedByXSurSur() const { return _wBoxUsedByXSurSur; }
  int16_t GetStickyVerticesForCollisions() const { return _stickyVerticesForCollisions; }
  int16_t GetShowNumbersOnWire() const { return _showNumbersOnWire; }
  int16_t GetAnticipateConfusedHomEdges() const { return _anticipateConfusedHomEdges; }
  int16_t GetEarlyDismissXEdgeAdjToBorder() const { return _earlyDismissXEdgeAdjToBorder; }
  int16_t GetECrvPostSimplif() const { return _eCrvPostSimplif; }
  int16_t GetRecordERepsOnAllSReps() const { return _recordERepsOnAllSReps; }
  int16_t GetAddStaples() const { return _addStaples; }
  int16_t GetUseStartingVectorsInTangentCases() const { return _useStartingVectorsInTangentCases; }
  int16_t GetLatelyBreakXSurSurSegmentsByInits() const { return _latelyBreakXSurSurSegmentsByInits; }
  int16_t GetAvoidSharedVerticesBetweenLoops() const { return _avoidSharedVerticesBetweenLoops; }
  int16_t GetUntouchedEdgeRepsCreation() const { return _untouchedEdgeRepsCreation; }
  int16_t GetPlugWithInits() const { return _plugWithInits; }
  int16_t GetReIntersectSurSurWithExits() const { return _reIntersectSurSurWithExits; }
  int16_t GetIterateXEdgeSurUntilNoNewEdge() const { return _iterateXEdgeSurUntilNoNewEdge; }
  int16_t GetSearchInsidePtInFRepWithNewAlgo() const { return _searchInsidePtInFRepWithNewAlgo; }
  double GetResolutionFactor() const { return _resolutionFactor; }
  int16_t GetLateCollisionsProcess() const { return _lateCollisionsProcess; }
  int32_t GetSurfRepNumberForDebug() const { return _surfRepNumberForDebug; }
  // Overwrites both arguments, in stored order; with the defaults the caller receives 0 and 0.
  void GetSurfRepCoupleForDebug(int32_t& first, int32_t& second) const {
    first = _surfRepCoupleForDebug1;
    second = _surfRepCoupleForDebug2;
  }
  int16_t GetCloudDisplay() const { return _cloudDisplay; }
  int16_t GetWireDisplay() const { return _wireDisplay; }
  int16_t GetSkinDisplay() const { return _skinDisplay; }
  int16_t GetCheckEdgeCurvesQuality() const { return _checkEdgeCurvesQuality; }
  // The trigger is used directly as an index: ErepConnectCheck, for instance, reads entry 1. Pass
  // one of the four enumerators, never NbCheckTriggers, which is one past the end.
  int16_t GetCheckTrigger(CheckTrigger trigger) const { return _checkTriggers[trigger]; }
  // The special-case file name (empty: none) and its stream (null: none).
  const std::string& GetSpecialCaseOutput() const { return _specialCaseOutput; }
  // The pilot keeps ownership: callers must not delete the stream, nor keep the pointer after the
  // pilot is destroyed.
  KROPLXOutput* GetSpecialCaseStream() const { return _specialCaseStream.get(); }

  void Dump(KROPLXOutput& output) const;

 private:
  void ReadOptions(KROhkDbgPilot* p);

  // A short set through KROhkDbgPilot::InitVal needs type 0, a 32-bit field or a double another
  // code. The target is passed as an untyped pointer, so changing a field's type here means
  // changing its code too.
  int16_t _dupTptIfParmShift = 1;
  double _homTptMaxDiam = 1.0;
  int16_t _actionIfTooBigHomTpt = 0;
  int16_t _actionIfHomFailure = 1;
  int16_t _dirSurfOnOffsetBorder = 0;
  int16_t _sectorsCompatibilityLevel = 1;
  int16_t _createSharp3PtWith2IdentSurf = 2;
  int16_t _antiClosureCreationRequired = 1;
  int16_t _touchAllCells = 0;
  int16_t _xSurfTrigInitNumber = 1;
  int16_t _searchCollisions = 0;
  int16_t _setMaxLimitsToAllSurfaces = 0;
  int16_t _setCurLimitsToAllSurfaces = 0;
  int16_t _defaultVertexMatterBehavior = 1;
  int16_t _scaleBoxesForIntersection = 1;
  int16_t _wBoxUsedByXSurSur = 1;
  int16_t _stickyVerticesForCollisions = 1;
  int16_t _showNumbersOnWire = 2;
  int16_t _anticipateConfusedHomEdges = 1;
  int16_t _earlyDismissXEdgeAdjToBorder = 1;
  int16_t _eCrvPostSimplif = 0;
  int16_t _recordERepsOnAllSReps = 0;
  int16_t _addStaples = 1;
  int16_t _useStartingVectorsInTangentCases = 0;
  int16_t _latelyBreakXSurSurSegmentsByInits = 2;
  int16_t _avoidSharedVerticesBetweenLoops = 1;
  int16_t _untouchedEdgeRepsCreation = 1;
  int16_t _plugWithInits = 0;
  int16_t _reIntersectSurSurWithExits = 0;
  int16_t _iterateXEdgeSurUntilNoNewEdge = 0;
  int16_t _searchInsidePtInFRepWithNewAlgo = 0;
  double _resolutionFactor = 1.0;
  int16_t _lateCollisionsProcess = 0;
  // Compared with KROhkAlgoElt numbers, which start at 1, the default 0 matches no element.
  int32_t _surfRepNumberForDebug = 0;
  int16_t _cloudDisplay = 0;
  int16_t _wireDisplay = 0;
  int16_t _skinDisplay = 0;
  int32_t _surfRepCoupleForDebug1 = 0;
  int32_t _surfRepCoupleForDebug2 = 0;
  std::string _specialCaseOutput;
  // Must stay declared before the stream: members are destroyed in reverse order, so the stream
  // goes first and fclose then flushes and closes the file. With the two swapped, anything the
  // stream wrote while being destroyed would come after the close. A null file is never passed to
  // fclose.
  std::unique_ptr<FILE, int (*)(FILE*)> _specialCaseFile{nullptr, fclose};
  std::unique_ptr<KROPLXOutput> _specialCaseStream;
  int16_t _checkEdgeCurvesQuality = 0;
  int16_t _checkTriggers[NbCheckTriggers] = {0, 0, 0, 0};
};

#endif
