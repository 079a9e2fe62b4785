// Debug displays of the hybrid operators, recorded without a viewer.
#include <string>

#include "KROBody.h"
#include "KROCell.h"
#include "KRODomain.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROHybDebug.h"
#include "KROHybOperatorImp.h"
#include "KROHybTools.h"
#include "KROLine.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathTransformation.h"
#include "KROPLXDebug.h"
#include "KROPLXOutput.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTransfoManager.h"

namespace {

// Keeps a colour part within 0 to 15, so that it fits the four bits it gets in Show.
int Clamp(int c) { return c < 0 ? 0 : (c > 15 ? 15 : c); }

void Show(KROGeometry* object, int r, int g, int b) {
  if (!object) return;
  // Packs the three parts into 12 bits: (0, 15, 0) becomes 240 and (15, 0, 0) becomes 3840.
  // PutColor below receives the values unclamped.
  object->SetDebugColor((Clamp(r) << 8) | (Clamp(g) << 4) | Clamp(b));
  KROPLXDebug::PutColor(object, r, g, b);
  // Reads the settings of KROHybOperatorImp even when the display was asked for through
  // KROHybDocker, which has its own.
  if (KROHybOperatorImp::GetHybDebug()->GetHybridDump())
    KROPLXOutput::std_out << " --- Visu " << std::to_string(object->GetPersistentTag()) << " (" << std::to_string(r)
                          << "," << std::to_string(g) << "," << std::to_string(b) << ")\n";
}

}  // namespace

namespace kro_hyb {

// Colours a copy, so the given geometry keeps its look and may be removed afterwards.
KROGeometry* VisuElement(KROGeoFactory* factory, KROGeometry* geometry, int r, int g, int b) {
  if (!factory || !geometry) return nullptr;
  KROTransfoManager copier(KROMathTransformation(), factory, 1);
  copier.Add(geometry);
  copier.Run();
  KROGeometry* copy = copier.GetImage(geometry);
  Show(copy, r, g, b);
  return copy;
}

KROBody* VisuBody(KROBody* body, int r, int g, int b) {
  if (!body) return nullptr;
  body->Completed(0, "");
  Show(body, r, g, b);
  return body;
}

// Builds a new body that refers to the same cells with their orientations. It is returned to the
// caller and not removed here.
KROBody* VisuDomain(KROGeoFactory* factory, KRODomain* domain, int r, int g, int b) {
  if (!factory || !domain) return nullptr;
  KROBody* body = factory->CreateBody();
  KRODomain* copy = body->CreateDomain(domain->GetLowDimension(), domain->GetHighDimension(), 3);
  for (int32_t i = 1; i <= domain->GetNbCellUses(); ++i) {
    int16_t o = 1;
    if (KROCell* c = domain->GetCell(i, &o)) copy->AddCell(c, o);
  }
  body->AddDomain(copy);
  return VisuBody(body, r, g, b);
}

KROBody* VisuCell(KROGeoFactory* factory, KROCell* cell, int r, int g, int b) {
  if (!factory || !cell) return nullptr;
  KROBody* body = factory->CreateBody();
  // The cell's own dimension becomes the low dimension of the domain, so vertices, edges and faces
  // share this path.
  KRODomain* domain = body->CreateDomain(cell->GetDimension(), 3, 3);
  domain->AddCell(cell, 1);
  body->AddDomain(domain);
  return VisuBody(body, r, g, b);
}

// Draws one line per face along its normal. Domains other than shells are ignored.
void VisuDomainOrientation(KROGeoFactory* factory, KRODomain* domain) {
  if (!factory || !domain || domain->GetLowDimension() != 2) return;
  for (int32_t i = 1; i <= domain->GetNbCellUses(); ++i) {
    int16_t o = 1;
    KROFace* face = static_cast<KROFace*>(domain->GetCell(i, &o));
    if (!face || !face->GetSurface()) continue;
    KROSurLimits box;
    face->Get2DBoundingBox(box);
    // The middle of the bounding box in surface parameters is the foot of the line: a range from 0
    // to 4 gives 2. On a trimmed face this point may lie outside the material.
    const double u = 0.5 * (box.GetUMin() + box.GetUMax()), v = 0.5 * (box.GetVMin() + box.GetVMax());
    KROMathDirection n;
    // Where no normal can be computed, the face gets no line.
    if (!face->EvalNormal(KROSurParam(u, v, face->GetSurface()), n)) continue;
    KROMathPoint p;
    face->GetSurface()->Evaluate(u, v, &p);
    // Orientation -1 turns the line round, so it shows the side the shell uses and not that of the
    // bare surface.
    const KROMathVector along = KROMathVector(n) * (10.0 * o);
    KROLine* line = factory->CreateLine(p, p + along);
    VisuElement(factory, line, 0, 15, 0);
    // The display holds its own copy, so the line that served as its source can go.
    factory->Remove(line);
  }
}

}  // namespace kro_hyb
