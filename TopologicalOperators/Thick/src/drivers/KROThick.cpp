// The thickness operator over the per-body driver.
#include "KROThick.h"

#include <vector>

#include "KROAttributeStore.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROhkBorderMapping.h"
#include "KROOpThick.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalInfo.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROScopeExit.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkUtil.h"
#include "KROhkUtilAttrib.h"

namespace {
// Thickens a body, or extends the free borders of a skin, through one KROOpThick driver that lives
// as long as the operator. The Append and default methods write their values at once as attributes
// in the driver's context, so they have to come before Run, which consumes them. Run then closes
// the face report, keeps the driver's result and freezes it if asked. After that the driver's
// border mapping can be read, alone or merged with that of a second operator.
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROThick";
// The unit's row in the debug pilot's table.
const int kRow = 9;
}  // namespace

KROThick::KROThick(KROBody* body, KROPLXJournalList* journal) : _body(body), _journal(journal) {
  const bool dbg = KROhkDbgPilot::Get()->GetDbg(kRow) != 0;
  if (dbg)
    KROPLXOutput::std_out << "KROThick::KROThick - Entree dans le constructeur" << "\n"
                          << "          KROThick(KROGeoFactory*, KROBody*)" << "\n";
  if (!body) KROhkFail(901, kUnit);
  // The factory is taken from the body, so the null test must come first.
  _factory = body->GetFactory();
  // The driver's context refuses wire and point bodies and mixed
  // dimensions with their input errors.
  _driver = std::make_unique<KROOpThick>(body);
  // Only with a journal is a key drawn for marking reported faces. The driver gets raw pointers:
  // the journal stays the caller's, while the info is owned here.
  if (journal) {
    _driver->SetJournal(journal);
    _offsetInfo = std::make_unique<KROPLXJournalInfo>(1);
    _driver->SetJournalTypeForFaceOffset(KROPLXJournal::Modification, _offsetInfo.get());
    _reportedFaceKey = KROGiveUniqueAttributeKey();
    _driver->SetReportedFaceKey(_reportedFaceKey);
  }
  _nbDomains = _driver->GetContext()->GetNbDomains();
  // Kept for SetExtrapolations, which accepts edges only when the dimension is 2.
  _dimension = _driver->GetContext()->GetBodyDimension();
}

KROThick::~KROThick() {
  // The marks of the reported faces go with the operator.
  if (_reportedFaceKey && _body && _body->IsValid()) KROhkUtilAttrib::RemoveKeyOnCells(_body, 0, _reportedFaceKey, 2);
}

// Common path of the face setters. The point is the error number for a null or foreign face: 908
// from a list, 909 from a single face or the default. A count of 0 sets nothing.
void KROThick::SetOffsets(const KROFace* const* faces, int32_t count, double offset, int point) {
  KROhkContext* context = _driver->GetContext();
  if (!context) KROhkFail(911, kUnit);
  // Every face is checked before any gets its value.
  for (int32_t i = 0; i < count; ++i)
    if (!faces[i] || KROhkUtil::GetFaceOrientationInBody(const_cast<KROFace*>(faces[i]), _body, 0) == 0)
      KROhkFail(point, kUnit);
  // A new key for each call, so the faces visited by one call do not count as visited in the next.
  // It is taken off again once the values are set.
  const int32_t visit = KROGiveUniqueAttributeKey();
  for (int32_t i = 0; i < count; ++i)
    KROhkUtilAttrib::SetOffset(context, const_cast<KROFace*>(faces[i]), visit, offset, _propagation);
  KROhkUtilAttrib::RemoveKeyOnCells(_body, 0, visit, 2);
}

void KROThick::Append(const KROListPtrKROFace& faces, double offset) {
  std::vector<const KROFace*> list;
  for (int32_t i = 1; i <= faces.Size(); ++i) list.push_back(faces[i]);
  SetOffsets(list.data(), static_cast<int32_t>(list.size()), offset, 908);
}

void KROThick::Append(KROFace* face, double offset) {
  // The address of this local serves as an array of one face; SetOffsets uses it only during the
  // call.
  const KROFace* one = face;
  SetOffsets(&one, 1, offset, 909);
}

void KROThick::SetDefaultOffsetValue(double offset) {
  // A default of 0 returns early and leaves offsets given before as they are.
  if (offset == 0.0) return;
  KROListPtrKROCell cells;
  _body->GetAllCells(cells, 2);
  std::vector<const KROFace*> list;
  // Faces without orientation must be filtered out here, because SetOffsets would refuse the whole
  // call with 909 on the first of them.
  for (int32_t i = 1; i <= cells.Size(); ++i) {
    auto* face = static_cast<KROFace*>(cells[i]);
    // A face of no shell or volume keeps the offset 0.
    if (KROhkUtil::GetFaceOrientationInBody(face, _body, 0) != 0) list.push_back(face);
  }
  SetOffsets(list.data(), static_cast<int32_t>(list.size()), offset, 909);
}

// Edges that do not qualify are skipped without an error, unlike the faces in SetOffsets. This
// lets the default setter hand over every edge of the body.
void KROThick::SetExtrapolations(KROEdge* const* edges, int32_t count, double value, int16_t propagation) {
  KROhkContext* context = _driver->GetContext();
  if (!context) KROhkFail(911, kUnit);
  const int32_t visit = KROGiveUniqueAttributeKey();
  for (int32_t i = 0; i < count; ++i) {
    KROEdge* edge = edges[i];
    // A free border edge of a skin: the body (whose domains are all skins
    // or all solids) is a skin, holds the edge, and the edge bounds one
    // face.
    if (!edge || _dimension != 2 || !_body->HoldsCell(edge)) continue;
    KROListPtrKROCell faces;
    edge->GetBnddFaces(_body, faces);
    // An edge between two faces gives 2 and is inside the skin; only a count of 1 marks a free
    // border.
    if (faces.Size() != 1) continue;
    KROhkUtilAttrib::SetExtrapolationValue(context, edge, visit, value, propagation);
  }
  // Dimension 1, as this key was put on edges, where SetOffsets cleans faces with 2.
  KROhkUtilAttrib::RemoveKeyOnCells(_body, 0, visit, 1);
}

void KROThick::Append(const KROListPtrKROEdge& edges, double value) {
  std::vector<KROEdge*> list;
  for (int32_t i = 1; i <= edges.Size(); ++i) list.push_back(edges[i]);
  SetExtrapolations(list.data(), static_cast<int32_t>(list.size()), value, _propagation);
}

void KROThick::Append(KROEdge* edge, double value) { SetExtrapolations(&edge, 1, value, _propagation); }

// Passes propagation 1 whatever mode the operator is in, while the edge Appends use the current
// mode.
void KROThick::SetDefaultExtrapolationValue(double value) {
  KROListPtrKROCell cells;
  _body->GetAllCells(cells, 1);
  std::vector<KROEdge*> list;
  for (int32_t i = 1; i <= cells.Size(); ++i) list.push_back(static_cast<KROEdge*>(cells[i]));
  SetExtrapolations(list.data(), static_cast<int32_t>(list.size()), value, 1);
}

// Adds to the vectors without clearing them. The first and last images are positions, counted from
// 1, in the mapping's own image list, so they fit imageBorderCells only if that vector came in
// empty. Without a mapping nothing is added.
void KROThick::GetBorderMapping(std::vector<int32_t>& componentSizes, std::vector<int32_t>& cycleSizes,
                                std::vector<KROCell*>& initialBorderCells, std::vector<KROCell*>& imageBorderCells,
                                std::vector<int32_t>& firstImages, std::vector<int32_t>& lastImages) const {
  const KROhkBorderMapping* m = _driver ? _driver->GetBorderMapping() : nullptr;
  if (!m) return;
  auto append = [](auto& to, const auto& from) { to.insert(to.end(), from.begin(), from.end()); };
  append(componentSizes, m->GetConnectedCompSizes());
  append(cycleSizes, m->GetCycleSizes());
  append(initialBorderCells, m->GetInitBd());
  append(imageBorderCells, m->GetImageBd());
  append(firstImages, m->GetFirstImages());
  append(lastImages, m->GetLastImages());
}

void GetSkinBorderMapping(const KROThick* op, std::vector<int32_t>& componentSizes, std::vector<int32_t>& cycleSizes,
                          std::vector<KROCell*>& initialBorderCells, std::vector<KROCell*>& imageBorderCells,
                          std::vector<int32_t>& firstImages, std::vector<int32_t>& lastImages) {
  if (op) op->GetBorderMapping(componentSizes, cycleSizes, initialBorderCells, imageBorderCells, firstImages, lastImages);
}

void MergeMappings(const KROThick* op1, const KROThick* op2, std::vector<int32_t>& componentSizes,
                   std::vector<int32_t>& cycleSizes, std::vector<KROCell*>& images1, std::vector<KROCell*>& images2,
                   std::vector<int32_t>& firstImages, std::vector<int32_t>& lastImages, int16_t& order) {
  // Cleared before the mappings are looked up, so that a missing operator or mapping gives empty
  // vectors and order 0 and no leftovers from an earlier call.
  componentSizes.clear();
  cycleSizes.clear();
  images1.clear();
  images2.clear();
  firstImages.clear();
  lastImages.clear();
  order = 0;
  const KROhkBorderMapping* m1 = op1 && op1->_driver ? op1->_driver->GetBorderMapping() : nullptr;
  const KROhkBorderMapping* m2 = op2 && op2->_driver ? op2->_driver->GetBorderMapping() : nullptr;
  if (!m1 || !m2) return;
  KROhkBorderMapping::Merge(m1, m2, componentSizes, cycleSizes, images1, images2, firstImages, lastImages, order);
}

// Writes straight into the pilot of the driver's context; nothing is kept in the operator.
void KROThick::SetSharpBorderMode(int16_t mode) {
  KROhkContext* context = _driver->GetContext();
  if (!context) KROhkFail(911, kUnit);
  context->GetPilot().SetDirSurfOnOffsetBorder(mode);
}

// Stores a copy, so the caller keeps its own info; null is allowed. The two statements belong
// together: the reset destroys the copy the driver was pointing to, and the next line gives it the
// new one.
void KROThick::SetJournalTypeForFaceOffset(int16_t type, const KROPLXJournalInfo* info) {
  _offsetInfo.reset(info ? info->Copy() : nullptr);
  _driver->SetJournalTypeForFaceOffset(type, _offsetInfo.get());
}

void KROThick::Run() {
  const bool dbg = KROhkDbgPilot::Get()->GetDbg(kRow) != 0;
  KROPLXOutput& out = KROPLXOutput::std_out;
  if (dbg) out << "KROThick::Run() - Entree " << "\n";
  if (_result) return;
  {
    // Only traces the failure; the error goes on to the caller. _result is then still null, so
    // another call would enter the driver again.
    KROScopeExit failed(KROOnError, [&] {
      if (dbg) out << "KROThick::Run - BLOC KROCatchOthers" << "\n";
    });
    _driver->Run();
  }
  // ReportUntouchedFaces takes an array of drivers, as the shell operator passes two; here the
  // address of one pointer is enough.
  KROOpThick* driver = _driver.get();
  KROOpThick::ReportUntouchedFaces(&driver, 1, _reportedFaceKey, _journal);
  _result = _driver->GetResult();
  // With any other freeze mode the body is handed out neither completed nor frozen here.
  if (_result && _freezeMode == KROBodyFreezeOn) {
    _result->Completed();
    _result->Freeze();
  }
  if (dbg) out << "KROThick::Run() - Sortie " << "\n";
}
