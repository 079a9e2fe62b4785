// The vertex migration object: one newer vertex shared by the edges that
// meet at an older vertex.
#include "KROM2PyxVertex.h"

#include "KROBody.h"
#include "KROCell.h"
#include "KROGeoFactory.h"
#include "KROInteropErrors.h"
#include "KROM2PyxTrace.h"
#include "KROMacroPoint.h"
#include "KROVertex.h"

// Holds one newer vertex for those that ask: GetVertex creates it on first request, CheckVertex
// adopts one made elsewhere, and whichever comes first settles _vertex.
KROM2PyxVertex::KROM2PyxVertex(KROM2PyxEngine* engine, KROMMMObject* vertex, unsigned id)
    : KROM2PyxMigrObject(engine, vertex, id) {}

KROM2PyxVertex::~KROM2PyxVertex() = default;

void KROM2PyxVertex::Migrate(KROBody*) {}

void KROM2PyxVertex::GetResultingCells(KROListPtrKROCell& cells) { cells.Append(_vertex); }

// Creates in the engine's working body, so that body must be set before the first call; later
// calls return the stored vertex.
KROVertex* KROM2PyxVertex::GetVertex() {
  if (_vertex) return _vertex;
  KROM2PyxEngine* engine = GetEngine();
  KROVertex* vertex = engine->GetWorkingBody()->CreateVertex();
  vertex->SetPoint(engine->GetFactory()->CreateMacroPoint());
  _vertex = vertex;
  return _vertex;
}

// The first vertex offered is kept; offering it again passes, and a different one raises
// KROInteropMiscError.
void KROM2PyxVertex::CheckVertex(KROVertex* vertex) {
  if (!_vertex) {
    _vertex = vertex;
    return;
  }
  if (vertex == _vertex) return;
  GetTrace()->Print(2, "KROM2PyxVertex::CheckVertex: Can't accept vertex.\n");
  (new KROInteropInternalError(KROInteropMiscError))->Setup(__FILE__, __LINE__)->Throw(__FILE__, __LINE__);
}
