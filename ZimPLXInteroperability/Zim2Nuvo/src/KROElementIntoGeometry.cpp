// An older element duplicated into a container of newer geometry, by the
// element's type: geometry translated and made into topology, topology
// migrated by the older-model migration engine, new cells reported.
#include "KROElementIntoGeometry.h"

#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROCartesianPoint.h"
#include "KROCell.h"
#include "KROCloudOfPoints.h"
#include "KROCrvLimits.h"
#include "KROCurve.h"
#include "KROCurvesArrange.h"
#include "KROError.h"
#include "KROFactoryTransaction.h"
#include "KROGeoFactory.h"
#include "KROGeometry.h"
#include "KROInteropErrors.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyTypes.h"
#include "KROMathSetOfPoints.h"
#include "KROM2PyxEngineZim.h"
#include "KROPLXJournalList.h"
#include "KROPoint.h"
#include "KROSkinOperator.h"
#include "KROSurface.h"
#include "KROTopBodyTools.h"
#include "KROVertexOperator.h"
#include "KROWireOperator.h"
#include "KROZimToPyxCopy.h"
#include "NOVRAModel.h"

namespace {

// The element's workspace made current for the guard's life when the
// model's current one is another; the former one made current again.
class ElementWorkspace {
 public:
  ElementWorkspace(NOVRAModel* model, int32_t element) : _model(model) {
    int32_t current = 0, own = 0, error = 0;
    if (gircur(model, current, error) != 0 || recwsp(element, own) != 0 || own == current || own == 0) return;
    NOVRAEntity* entity = model->EntityFromJele(own);
    if (!entity || model->ChangeWsp(entity) != KROLegacyOk) return;
    _former = current;
  }
  ~ElementWorkspace() {
    if (!_former) return;
    if (NOVRAEntity* entity = _model->EntityFromJele(_former)) _model->ChangeWsp(entity);
  }
  ElementWorkspace(const ElementWorkspace&) = delete;
  ElementWorkspace& operator=(const ElementWorkspace&) = delete;

 private:
  NOVRAModel* _model;
  int32_t _former = 0;
};

// One creation report of a new cell (type 21: no former object) under an
// information of that number; nothing without a journal.
void ReportCreated(KROPLXJournalList* journal, KROCell* cell, int number) {
  if (!journal || !cell) return;
  KROListPtrKROGeometry before, after;
  after.Append(cell);
  journal->Report(21, before, after, new KROPLXJournalInfo(number));
}

// The cells on the body's border (its border vertices, then its free
// edges), reported one by one from number on; answers the next number.
int ReportBoundingCells(KROPLXJournalList* journal, KROBody* body, int number) {
  if (!journal || !body) return number;
  for (int mode : {0, 1}) {
    KROListPtrKROCell cells;
    KROTopBodyTools::GetDomainBoundingCells(body, mode, nullptr, cells);
    for (int k = 1; k <= cells.Size(); ++k) ReportCreated(journal, cells[k], number++);
  }
  return number;
}

// The curves among the geometry, in order.
std::vector<KROCurve*> CurvesOf(const std::vector<KROGeometry*>& made) {
  std::vector<KROCurve*> curves;
  for (KROGeometry* g : made)
    if (auto* c = dynamic_cast<KROCurve*>(g)) curves.push_back(c);
  return curves;
}

// A wire body of the curves chained in their order, each over its own
// limits, oriented along the chain by their ends within the tolerance
// (the form with limits and orientations, so that nothing is written on
// the error stream). A chain whose ends do not meet raises
// KROInteropInternalError CurveError.
KROBody* Wire(KROGeoFactory* factory, const std::vector<KROCurve*>& curves, double tolerance) {
  const int count = static_cast<int>(curves.size());
  std::vector<KROCrvLimits> limits(curves.size());
  for (size_t i = 0; i < curves.size(); ++i) curves[i]->GetLimits(limits[i]);
  std::vector<int16_t> orientations(curves.size(), 1);
  if (count > 1) {
    KROCurvesArrange arrange(count, curves.data(), limits.data(), tolerance, nullptr, KROArrangeOrientWithinGap);
    arrange.Run();
    arrange.GetComputedOrientations(orientations.data());
    for (int16_t o : orientations)
      if (o != 1 && o != -1) (new KROInteropInternalError(KROInteropCurveError))->Throw(__FILE__, __LINE__);
  }
  KROWireOperator wire(factory, count, curves.data(), limits.data(), orientations.data(), nullptr, KROBodyFreezeOn,
                       nullptr);
  wire.Run();
  return wire.GetResult();
}

// Raises the first error the engine recorded (a copy), or ZEdge when it
// recorded none; the recorded errors are released.
[[noreturn]] void RaiseFailure(KROListPtrKROError& errors) {
  KROError* first = nullptr;
  for (int k = 1; k <= errors.Size(); ++k) {
    if (errors[k] && !first) first = errors[k]->CloneSelf();
    if (errors[k]) errors[k]->Release();
  }
  if (first) first->Throw(__FILE__, __LINE__);
  (new KROInteropInputError(KROInteropZEdge))->Throw(__FILE__, __LINE__);
}

// The elements whose cells an element's body reports one by one: the faces
// of a volume, skin or shell record, of a lump, and of each lump of a
// solid 254/1, in their order.
std::vector<int32_t> SubElements(int32_t element, int32_t type, int32_t subtype) {
  std::vector<int32_t> parts;
  if (type == KROLegacySolidRoot && subtype == KROLegacySolidSubtype) {
    int32_t size = 0;
    if (recchn(element, KROLegacyChainMembers, size) != 0) return parts;
    int32_t previous = 0, next = 0;
    for (int32_t step = 0; step < size; ++step) {
      if (lecchn(KROLegacyChainMembers, element, previous, next) != 0 || next == element) break;
      std::vector<int32_t> faces;
      KROLegacyLinks(next, faces);
      parts.insert(parts.end(), faces.begin(), faces.end());
      previous = next;
    }
    return parts;
  }
  KROLegacyLinks(element, parts);
  return parts;
}

// The element migrated by the engine: its body, with its reports.
KROBody* Migrate(NOVRAModel* model, int32_t element, int32_t type, int32_t subtype, KROGeoFactory* factory,
                 double tolerance, KROPLXJournalList* journal) {
  KROM2PyxEngineZim engine(model, factory, tolerance, nullptr);
  KROBody* body = engine.Transfer(element, nullptr);
  std::vector<int> failed;
  KROListPtrKROGeometry geometries;
  KROListPtrKROError errors;
  if (engine.GetUnsuccessfullJeles(failed, geometries, errors) > 0) RaiseFailure(errors);
  for (int k = 1; k <= errors.Size(); ++k)
    if (errors[k]) errors[k]->Release();
  engine.LeastTransferDone();
  if (!body || !journal) return body;
  int number = 2;
  if (type == KROLegacySurface || type == KROLegacyNurbsSurface) {
    KROListPtrKROCell faces;
    body->GetAllCells(faces, 2);
    faces.RemoveDuplicates();
    for (int k = 1; k <= faces.Size(); ++k) ReportCreated(journal, faces[k], 1);
  } else if (type == KROLegacyFace) {
    KROListPtrKROCell cells;
    engine.GetResult(element, cells);
    for (int k = 1; k <= cells.Size(); ++k) ReportCreated(journal, cells[k], 1);
  } else {
    // Each sub-element reports its own cells only, numbered by its position.
    const std::vector<int32_t> parts = SubElements(element, type, subtype);
    number = 1;
    for (int32_t part : parts) {
      KROListPtrKROCell cells;
      engine.GetResult(part, cells);
      for (int k = 1; k <= cells.Size(); ++k) ReportCreated(journal, cells[k], number);
      ++number;
    }
  }
  ReportBoundingCells(journal, body, number);
  return body;
}

}  // namespace

void KROLegacyDuplicateIntoGeometry(NOVRAModel* model, int32_t element, KROGeoFactory* factory,
                                    KROListValKROBaseUnknown_var& list) {
  int32_t error = 0;
  if (!model || !factory || giuchg(model, error) != 0) return;
  int32_t type = 0, subtype = 0;
  if (lectyp(element, type, subtype) != 0) return;
  if (type == KROLegacyTypeInSubtype) {
    type = subtype;
    subtype = 0;
  }
  double t1 = 0, t2 = 0, t3 = 0, t4 = 0, t5 = 0;
  if (girtol(model, t1, t2, t3, t4, t5, error) != 0) return;
  KROPLXJournalList* journal = KROPLXJournalList::GetJournal();
  ElementWorkspace workspace(model, element);
  const auto append = [&list](KROBody* body) {
    list.Append(KROBaseUnknown_var(static_cast<KROBaseUnknown*>(body)));
  };
  const auto copy = [&]() { return KROZimToPyxCopy(model, {element}, factory); };
  // An error leaving the duplication leaves the factory as it was.
  KROFactoryTransaction transaction(factory);
  switch (type) {
    case KROLegacyPoint: {
      const std::vector<KROGeometry*> made = copy();
      auto* point = made.empty() ? nullptr : dynamic_cast<KROPoint*>(made.front());
      if (!point) return;
      KROVertexOperator vertex(factory, point, nullptr, KROBodyFreezeOn, nullptr);
      vertex.Run();
      append(vertex.GetResult());
      break;
    }
    case KROLegacyLine: {
      const std::vector<KROCurve*> curves = CurvesOf(copy());
      if (curves.empty()) return;
      append(Wire(factory, {curves.front()}, t1));
      break;
    }
    case KROLegacyPlane: {
      const std::vector<KROGeometry*> made = copy();
      auto* surface = made.empty() ? nullptr : dynamic_cast<KROSurface*>(made.front());
      if (!surface) return;
      KROSkinOperator skin(factory, surface, nullptr, KROBodyFreezeOn, nullptr);
      skin.Run();
      append(skin.GetResult());
      break;
    }
    case KROLegacyCloud:
      // A cloud gives its points, one newer point each, in order; the cloud
      // its translation made leaves the factory.
      for (KROGeometry* g : copy()) {
        auto* cloud = dynamic_cast<KROCloudOfPoints*>(g);
        if (!cloud) {
          list.Append(KROBaseUnknown_var(static_cast<KROBaseUnknown*>(g)));
          continue;
        }
        for (int s = 1; s <= cloud->GetNbSets(); ++s)
          for (const KROMathPoint& p : cloud->GetSet(s).GetPoints())
            list.Append(KROBaseUnknown_var(static_cast<KROBaseUnknown*>(factory->CreateCartesianPoint(p))));
        factory->Remove(cloud);
      }
      break;
    case KROLegacyPolynomialCurve:
    case KROLegacyComposite:
    case KROLegacyNurbsCurve:
    case KROLegacyCircle:
    case KROLegacyEllipse:
    case KROLegacyParabola:
    case KROLegacyHyperbola: {
      const std::vector<KROCurve*> curves = CurvesOf(copy());
      if (curves.empty()) return;
      KROBody* body = Wire(factory, curves, t1);
      ReportBoundingCells(journal, body, 1);
      append(body);
      break;
    }
    case KROLegacySurface:
    case KROLegacyNurbsSurface:
    case KROLegacyFace:
    case KROLegacyVolume:
    case KROLegacySkin:
    case KROLegacySolidPart:
    case KROLegacySolidRoot:
      append(Migrate(model, element, type, subtype, factory, t2, journal));
      break;
    default:
      return;
  }
  transaction.Commit();
}
