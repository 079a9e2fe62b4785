// The visual debugging of a thickness run (inert until the rebuild).
#include "KROhkVisualDebug.h"

#include "KRODebugThick.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkSurfRep.h"
#include "KROhkVertexRep.h"

namespace {

const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkVisualDebug";

}  // namespace

void KROhkVisualDebug::Reset() {
  _context = nullptr;
  _cloud = _wire = _skin = nullptr;
}

int KROhkVisualDebug::IsSurfRepCoupleToDebug(const KROhkSurfRep* first, const KROhkSurfRep* second) const {
  if (!_context) return 0;
  int32_t a = 0, b = 0;
  _context->GetPilot().GetSurfRepCoupleForDebug(a, b);
  if (a == -1 && b == -1) return 1;
  if (!first || !second) return 0;
  const int32_t m = first->GetNumber(), n = second->GetNumber();
  return (m == a && n == b) || (m == b && n == a) ? 1 : 0;
}

void KROhkVisualDebug::ShowSurfRepClouds() {
  if (_context && _context->GetPilot().GetCloudDisplay()) KROhkNotImplemented(13305, kUnit);
}

void KROhkVisualDebug::ShowSurfRepWires() {
  if (_context && _context->GetPilot().GetWireDisplay() && KRODebugThick::IsShowWire())
    KROhkNotImplemented(13306, kUnit);
}

void KROhkVisualDebug::ShowSurfRepSkins() {
  if (_context && _context->GetPilot().GetSkinDisplay() && KRODebugThick::IsShowSkin())
    KROhkNotImplemented(13307, kUnit);
}

void KROhkVisualDebug::AttachVertexRepAttribute(KROhkVertexRep* vertexRep, KROVertex* vertex) {
  if (!_context || !KRODebugThick::IsShowWire()) return;
  if (!vertex && vertexRep) vertex = vertexRep->GetVertex();
  if (vertex) KROhkNotImplemented(13308, kUnit);
}
