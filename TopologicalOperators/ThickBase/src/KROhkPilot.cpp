// Options of a thickness run.
#include "KROhkPilot.h"

#include <cstring>

#include "KRODebugShell.h"
#include "KRODebugThick.h"
#include "KROPLXOutput.h"
#include "KROhkDbgPilot.h"
#include "KROhkTraceSwitches.h"

namespace {

const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkPilot";
// Row of this unit in the unit table of the debug pilot.
const int kRow = 40;
// The position here is the index in _checkTriggers, and the same names serve for reading and for
// the dump, so the order must follow the trigger indices.
const char* const kTriggerNames[KROhkPilot::NbCheckTriggers] = {"VrepDiameterCheck", "ErepConnectCheck",
                                                                "ECrvOffsetParmCheck", "NoMissingAccuPtsCheck"};

// The present value is handed over as the default, so an option the pilot does not name keeps it.
// It goes through a copy because InitVal uses memcpy, which must not be given the same object as
// source and target.
void Read(KROhkDbgPilot* p, const char* name, int16_t& v) {
  const int16_t d = v;
  p->InitVal(name, &v, 0, &d);
}

void Read(KROhkDbgPilot* p, const char* name, int32_t& v) {
  // InitVal stores a whole long for type 1, which may be wider than the member, so the value
  // passes through a local; writing straight into the member could overwrite its neighbours.
  long value = v;
  const long d = v;
  p->InitVal(name, &value, 1, &d);
  v = static_cast<int32_t>(value);
}

void Read(KROhkDbgPilot* p, const char* name, double& v) {
  const double d = v;
  p->InitVal(name, &v, 2, &d);
}

void Rule(KROPLXOutput& out) {
  for (int i = 0; i < 67; ++i) out << '-';
  out << "\n";
}

}  // namespace

// Mode 0 is taken as 1, and another mode fails. Options are read first, because the name of the
// special-case file is one of them and the reading also refreshes the trace levels tested at the
// end.
KROhkPilot::KROhkPilot(int16_t mode, KROhkDbgPilot* debugPilot) {
  if (mode == 0) mode = 1;
  if (mode != 1) KROhkFail(1001, kUnit);
  ReadOptions(debugPilot ? debugPilot : KROhkDbgPilot::Get());
  if (!_specialCaseOutput.empty()) {
    // If the file cannot be created the stream stays null and the run goes on without it.
    _specialCaseFile.reset(KROhkOpenDebugFile(_specialCaseOutput.c_str()));
    if (_specialCaseFile) _specialCaseStream = std::make_unique<KROPLXOutput>(_specialCaseFile.get());
  }
  // The trace level comes from the shared pilot, even when the options were read from another one.
  if (KROhkDbgPilot::Get()->GetDbg(kRow)) {
    KROPLXOutput& out = KROPLXOutput::std_out;
    out << "KROhkPilot::KROhkPilot - sortie du constructeur," << " Objet construit:\n";
    Dump(out);
  }
}

KROhkPilot::~KROhkPilot() {
  // The stream writes through the file: close it first.
  _specialCaseStream.reset();
  _specialCaseFile.reset();
}

// Gives each option the value named in the pilot, or else leaves what the member already holds.
// Some options are also tied to process-wide switches: for these the switch supplies the default,
// and most are written back, so that one run's value carries over to the next.
void KROhkPilot::ReadOptions(KROhkDbgPilot* p) {
  Read(p, "DupTptIfParmShift", _dupTptIfParmShift);
  Read(p, "HomTptMaxDiam", _homTptMaxDiam);
  Read(p, "ActionIfTooBigHomTpt", _actionIfTooBigHomTpt);
  Read(p, "ActionIfHomFailure", _actionIfHomFailure);
  Read(p, "SectorsCompatibilityLevel", _sectorsCompatibilityLevel);
  Read(p, "CreateSharp3PtWith2IdentSurf", _createSharp3PtWith2IdentSurf);
  Read(p, "AntiClosureCreationRequired", _antiClosureCreationRequired);
  Read(p, "TouchAllCells", _touchAllCells);
  Read(p, "XSurfTrigInitNumber", _xSurfTrigInitNumber);
  Read(p, "SetMaxLimitsToAllSurfaces", _setMaxLimitsToAllSurfaces);
  Read(p, "SetCurLimitsToAllSurfaces", _setCurLimitsToAllSurfaces);
  Read(p, "DefaultVertexMatterBehavior", _defaultVertexMatterBehavior);
  Read(p, "ScaleBoxesForIntersection", _scaleBoxesForIntersection);
  Read(p, "WBoxUsedByXSurSur", _wBoxUsedByXSurSur);
  Read(p, "StickyVerticesForCollisions", _stickyVerticesForCollisions);
  Read(p, "ShowNumbersOnWire", _showNumbersOnWire);
  Read(p, "AnticipateConfusedHomEdges", _anticipateConfusedHomEdges);
  Read(p, "EarlyDismissXEdgeAdjToBorder", _earlyDismissXEdgeAdjToBorder);
  Read(p, "ECrvPostSimplif", _eCrvPostSimplif);
  Read(p, "RecordERepsOnAllSReps", _recordERepsOnAllSReps);
  Read(p, "AddStaples", _addStaples);
  Read(p, "UseStartingVectorsInTangentCases", _useStartingVectorsInTangentCases);
  Read(p, "LatelyBreakXSurSurSegmentsByInits", _latelyBreakXSurSurSegmentsByInits);
  Read(p, "AvoidSharedVerticesBetweenLoops", _avoidSharedVerticesBetweenLoops);
  Read(p, "UntouchedEdgeRepsCreation", _untouchedEdgeRepsCreation);
  Read(p, "PlugWithInits", _plugWithInits);
  Read(p, "ReIntersectSurSurWithExits", _reIntersectSurSurWithExits);
  Read(p, "IterateXEdgeSurUntilNoNewEdge", _iterateXEdgeSurUntilNoNewEdge);
  Read(p, "SurfRepNumberForDebug", _surfRepNumberForDebug);
  Read(p, "SurfRepCoupleForDebug1", _surfRepCoupleForDebug1);
  Read(p, "SurfRepCoupleForDebug2", _surfRepCoupleForDebug2);
  Read(p, "CheckEdgeCurvesQuality", _checkEdgeCurvesQuality);
  Read(p, "SearchInsidePtInFRepWithNewAlgo", _searchInsidePtInFRepWithNewAlgo);
  Read(p, "ResolutionFactor", _resolutionFactor);
  Read(p, "LateCollisionsProcess", _lateCollisionsProcess);
  char* text = nullptr;
  // With no default, InitVal returns 0 and leaves the pointer null when the option is not named;
  // the name then stays empty and the constructor opens no file.
  if (p->InitVal("SpecialCaseOutput", &text, 3, nullptr) && text) {
    if (*text) _specialCaseOutput = text;
    // InitVal made the text with new[], and the member has its own copy by now.
    delete[] text;
  }
  // The call-back traces of the disconnections: each named value defaults
  // to its process-wide switch and is written back to it (a value the
  // pilot does not name keeps the switch as it is).
  int16_t callBacks2D = KROhkDisconnect2DSwitches::GetDisconnect2DCallBacksTraces();
  int16_t callBacks3D = KROhkDisconnect3DSwitches::GetDisconnect3DCallBacksTraces();
  Read(p, "KROThickDisconnect2DCallBacksOn", callBacks2D);
  Read(p, "KROThickDisconnect3DCallBacksOn", callBacks3D);
  KROhkDisconnect2DSwitches::SetDisconnect2DCallBacksTraces(callBacks2D);
  KROhkDisconnect3DSwitches::SetDisconnect3DCallBacksTraces(callBacks3D);
  // Once set, the process-wide collision switch is the default.
  if (KRODebugThick::AreCollisionsProcessed() != -1) _searchCollisions = KRODebugThick::AreCollisionsProcessed();
  // A switch value of -1 stands for not set. Unlike the display switches, the value read here is
  // not written back, so it holds for this object alone.
  Read(p, "SearchCollisions", _searchCollisions);
  // Each display switch defaults to the process-wide one and is written
  // back to it, so it holds for the next runs.
  int16_t shellBodies = KRODebugShell::IsCreateBodiesForBoolean();
  Read(p, "KROShellCreateBodies", shellBodies);
  KRODebugShell::SetCreateBodiesForBoolean(shellBodies);
  int16_t wire = KRODebugThick::IsShowWire(), skin = KRODebugThick::IsShowSkin();
  Read(p, "KROThicknessShowWire", wire);
  Read(p, "KROThicknessShowSkin", skin);
  KRODebugThick::SetShowWire(wire);
  KRODebugThick::SetShowSkin(skin);
  // A switch that is on turns the display on; one that is off leaves the member as it was and does
  // not clear it.
  if (wire) _wireDisplay = 1;
  if (skin) _skinDisplay = 1;
  Read(p, "DirSurfOnOffsetBorder", _dirSurfOnOffsetBorder);
  // A changed pilot file takes effect for the units that refresh their
  // level when they build their objects.
  p->Init("dbg", 0);
  // Reads each trigger under its own name, with its present value as the default.
  for (int i = 0; i < NbCheckTriggers; ++i) Read(p, kTriggerNames[i], _checkTriggers[i]);
}

// Prints a selection of the options, not the full set that ReadOptions reads; a new option shows
// up here only if a line is added for it.
void KROhkPilot::Dump(KROPLXOutput& out) const {
  const char* pad = "              ";
  Rule(out);
  out << "KROhkPilot: adresse         =";
  // Prints "<Pilot>" instead of the address unless addresses are switched on.
  KROhkTraceAddress(out, this, "Pilot");
  out << "\n";
  out << pad << "_DupTptIfParmShift = " << _dupTptIfParmShift << "\n";
  out << pad << "_HomTptMaxDiam = " << _homTptMaxDiam << "\n";
  // Gathers the options that share the int16_t type, so one loop can print them; the labels are
  // kept beside the values because nothing else ties the two together.
  const struct {
    const char* label;
    int16_t value;
  } shorts[] = {{"_ActionIfTooBigHomTpt", _actionIfTooBigHomTpt},
                {"_ActionIfHomFailure", _actionIfHomFailure},
                {"_DirSurfOnOffsetBorder", _dirSurfOnOffsetBorder},
                {"_SectorsCompatibilityLevel", _sectorsCompatibilityLevel},
                {"_CreateSharp3PtWith2IdentSurf", _createSharp3PtWith2IdentSurf},
                {"_AntiClosureCreationRequired", _antiClosureCreationRequired},
                {"_TouchAllCells", _touchAllCells},
                {"_XSurfTrigInitNumber", _xSurfTrigInitNumber},
                {"_SearchCollisions", _searchCollisions},
                {"_SetMaxLimitsToAllSurfaces", _setMaxLimitsToAllSurfaces},
                {"_SetCurLimitsToAllSurfaces", _setCurLimitsToAllSurfaces}};
  for (const auto& o : shorts) out << pad << o.label << " = " << o.value << "\n";
  for (int i = 0; i < NbCheckTriggers; ++i)
    out << pad << "_CheckTriggers[_" << kTriggerNames[i] << "] = " << _checkTriggers[i] << "\n";
  Rule(out);
}
