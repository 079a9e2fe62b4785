/*
 * Creates 21 named traces from a fixed table and turns their state into the 0 or 1 answers that
 * the hybrid operators test before writing debug output. A getter passes its row index to Active,
 * which asks the trace object held at that index. The general dump has a second source, an
 * environment variable whose reading is cached at file level and so shared by all instances.
 */
#include "KROHybDebug.h"

#include "KROEnvironment.h"
#include "KROPLXOutput.h"
#include "KROTrace.h"

namespace {

struct TraceDef {
  const char* name;
  const char* title;
};

// Row order is a contract: row i builds _traces[i], and the getters name rows by literal index. A
// row inserted in the middle would make every later getter answer for the wrong trace.
const TraceDef kTraces[21] = {
    {"KROHybDump", "General Dump and traces for Hybrid Operators"},
    {"KROHybBodyOri", "Visualize Body Orientation"},
    {"KROHybChkJour", "Check Journal Validity"},
    {"KROHybAssDump", "Assemble - Activate Dump"},
    {"KROHybAssBdry", "Assemble - Activate Boundary Mode"},
    {"KROHybProjPos", "Project - Activate Posage Mode"},
    {"KROHybProjInC", "Project - Extract Cell Input"},
    {"KROHybProjInG", "Project - Extract Geometrical Input"},
    {"KROHybProjGeo", "Project - Extract on Geometrical Error"},
    {"KROHybProjInR", "Project - Extract Relimit Input"},
    {"KROHybProjRel", "Project - Extract on Relimit Error"},
    {"KROHybProjInA", "Project - Extract Assemble Input"},
    {"KROHybProjAss", "Project - Extract on Assembly Error"},
    {"KROHybIntrInC", "Intersect - Extract Cell Input"},
    {"KROHybIntrInG", "Intersect - Extract Geometrical Input"},
    {"KROHybIntrGeo", "Intersect - Extract on Geometrical Error"},
    {"KROHybIntrInR", "Intersect - Extract Relimit Input"},
    {"KROHybIntrRel", "Intersect - Extract on Relimit Error"},
    {"KROHybIntrInA", "Intersect - Extract Assemble Input"},
    {"KROHybIntrAss", "Intersect - Extract on Assembly Error"},
    {"KROHybBoolDsc", "Boolean - Extract on Disconnect Error"},
};

// The environment value of "KROHybridDump": -1664 until read.
short g_envDump = -1664;

}  // namespace

KROHybDebug::KROHybDebug() {
  for (int i = 0; i < 21; ++i)
    _traces[i] = std::make_unique<KROTrace>(kTraces[i].name, kTraces[i].title, 0, "STDOUT", 1024);
  KROTrace checkPoint("CheckPtDebug", "Arret pour debug", 0, "STDERR", 1024);
}

// Releases the traces in reverse order of creation. The body stands here because the header only
// forward-declares KROTrace, and deleting one needs the complete type.
KROHybDebug::~KROHybDebug() {
  for (int i = 20; i >= 0; --i) _traces[i].reset();
}

int KROHybDebug::GetNbTraces() { return 21; }

// Counts from 1 while the table counts from 0: 1 gives "KROHybDump", 21 gives "KROHybBoolDsc", and
// 0 or 22 gives null.
const char* KROHybDebug::GetTraceName(int i) { return i >= 1 && i <= 21 ? kTraces[i - 1].name : nullptr; }

void KROHybDebug::ResetEnvironmentCache() { g_envDump = -1664; }

// Takes the zero-based row and does no range check, so callers must stay within 0 to 20.
short KROHybDebug::Active(int i) const { return _traces[i] && _traces[i]->IsActive() ? 1 : 0; }

short KROHybDebug::GetHybridDump() const {
  if (Active(0)) return 1;
  // The marker differs from both cached answers, so a stored 0 also stops further reads. An active
  // trace returns before this point and leaves the cache untouched.
  if (g_envDump == -1664) {
    g_envDump = KROGetEnv("KROHybridDump") ? 1 : 0;
    // Announced once, only when the dump is switched on: a normal run
    // prints nothing.
    if (g_envDump) KROPLXOutput::std_out << ">>****>>  Mode Debug ACTIF" << "\n";
  }
  return g_envDump;
}

short KROHybDebug::GetBodyOrientation() const { return Active(1); }
short KROHybDebug::GetCheckJournal() const { return Active(2); }
short KROHybDebug::GetAssembleDump() const { return Active(3); }
short KROHybDebug::GetAssembleBoundaryMode() const { return Active(4); }
short KROHybDebug::GetProjectPosageMode() const { return Active(5); }
short KROHybDebug::GetProjectCellInput() const { return Active(6); }
short KROHybDebug::GetProjectGeometricalInput() const { return Active(7); }
short KROHybDebug::GetProjectGeometricalError() const { return Active(8); }
short KROHybDebug::GetProjectRelimitInput() const { return Active(9); }
short KROHybDebug::GetProjectRelimitError() const { return Active(10); }
short KROHybDebug::GetProjectAssemblyInput() const { return Active(11); }
short KROHybDebug::GetProjectAssemblyError() const { return Active(12); }
short KROHybDebug::GetIntersectCellInput() const { return Active(13); }
short KROHybDebug::GetIntersectGeometricalInput() const { return Active(14); }
short KROHybDebug::GetIntersectGeometricalError() const { return Active(15); }
short KROHybDebug::GetIntersectRelimitInput() const { return Active(16); }
short KROHybDebug::GetIntersectRelimitError() const { return Active(17); }
short KROHybDebug::GetIntersectAssemblyInput() const { return Active(18); }
short KROHybDebug::GetIntersectAssemblyError() const { return Active(19); }
short KROHybDebug::GetBooleanDisconnectError() const { return Active(20); }
