// The split of the dynamic layer: binding, and the newer modeler's
// operator, which cuts a solid by a plane, a surface or a skin and keeps
// one side.
//
// Run: the tool becomes a skin (a plane as its part inside the body's box
// grown by its diagonal, a surface within its current limits, a skin body
// as it is); the kernel's cut divides the body into cells. A cell's side is
// read off any of its faces lying on the tool's surface: the face's
// outward normal (minus its side in the cell's shell times its face normal)
// against the tool's normal there (the surface's normal, times the skin
// face's sense for a skin). Type 0 keeps the cells the tool's normal points
// into, any other type the others. A cell with no face on the tool is
// undecided: it is kept and answered by GetUnknownPositionCells. When the
// tool does not divide the body the result is a copy of it and
// GetRelimitation answers 0.
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KRODomain.h"
#include "KRODynProfile.h"
#include "KRODynSolidBinding.h"
#include "KROPLXJournalList.h"
#include "KRODynSolidCreate.h"
#include "KROFace.h"
#include "KROFactoryTransaction.h"
#include "KROGeoFactory.h"
#include "KROMathBox.h"
#include "KROPLXLogBook.h"
#include "KROPLXLogBookOper.h"
#include "KROPlane.h"
#include "KROSkinOperator.h"
#include "KROSmartBodyDuplicator.h"
#include "KROSurface.h"
#include "KROTopologicalOperator.h"
#include "TopologicalOperatorsInputError.h"

namespace {

enum class Side { Along, Against, Unknown };

class KRODynSolidSplitPLX : public KRODynSplit {
 public:
  KRODynSolidSplitPLX(KROGeoFactory* factory, KROBody* body, KRODynSplitType type, KROPLXJournalList* journal)
      : KRODynSplit(factory, journal), _body(body), _type(type) {}

  void SetSplit(KROBody* skin) override { SetTool(skin, nullptr, nullptr); }
  void SetSplit(KROSurface* surface) override { SetTool(nullptr, surface, nullptr); }
  void SetSplit(KROPlane* plane) override { SetTool(nullptr, nullptr, plane); }
  void GetUnknownPositionCells(KROListPtrKROCell& cells) override { cells.Append(_unknown); }
  unsigned char GetRelimitation() override { return _relimited; }

  int Run() override {
    KROGeoFactory* factory = GetFactory();
    if (!_body || !factory->IsValidObject(_body))
      (new TopologicalOperatorsInputError(0x20002))->Throw(__FILE__, __LINE__, nullptr);
    KROGeometry* tool = _skin ? static_cast<KROGeometry*>(_skin)
                              : _surface ? static_cast<KROGeometry*>(_surface) : static_cast<KROGeometry*>(_plane);
    if (!tool || !factory->IsValidObject(tool))
      (new TopologicalOperatorsInputError(_skin ? 0x20002 : 0x20001))->Throw(__FILE__, __LINE__, nullptr);
    _unknown.RemoveAll();
    _relimited = 0;

    KROFactoryTransaction made(factory);
    if (_plane && PlaneMissesBody()) {
      KROBody* copy = CopyOfBody(factory);
      made.Commit();
      SetResult(copy);
      if (KROPLXLogBook::JournalKey) SetLog(KROOperSplit);
      return 1;
    }
    KROBody* skin = _skin ? _skin : ToolSkin(factory);
    // The cut reports against its own cells, which go: the result's cells
    // are reported created.
    KROPLXJournalList scratch;
    KROTopologicalOperator op(factory, &scratch);
    KROListPtrKROBody toTrim, trimming;
    toTrim.Append(_body);
    trimming.Append(skin);
    KROListPtrKROCell cells, toolOnly, both;
    KROBody* cut = op.CutBodies(toTrim, trimming, cells, toolOnly, both);

    int decided = 0;
    std::vector<Side> sides;
    for (int i = 1; i <= cells.Size(); ++i) {
      sides.push_back(SideOf(cells[i], skin));
      if (sides.back() != Side::Unknown) ++decided;
    }
    KROBody* result = nullptr;
    if (decided == 0) {
      // The tool does not divide the body: a copy of it.
      result = CopyOfBody(factory);
    } else {
      result = factory->CreateBody();
      const Side kept = _type == 0 ? Side::Along : Side::Against;
      for (int i = 1; i <= cells.Size(); ++i)
        if (sides[i - 1] != kept && sides[i - 1] != Side::Unknown) op.ToggleSelection(cells[i]);
      for (int i = 1; i <= toolOnly.Size(); ++i)
        if (op.IsSelected(toolOnly[i])) op.ToggleSelection(toolOnly[i]);
      op.BuildTrimmedBody(result);
      _relimited = 1;
      for (int i = 1; i <= cells.Size(); ++i)
        if (sides[i - 1] == Side::Unknown) _unknown.Append(cells[i]);
    }
    op.RemoveBody(cut);
    if (!_skin) {
      // The scratch skin goes; the caller's plane or surface it lies on
      // stays, used or not.
      KROSurface* own = _plane ? static_cast<KROSurface*>(_plane) : _surface;
      const int mode = own->GetMode();
      own->SetMode(1);
      op.RemoveBody(skin);
      own->SetMode(mode);
    }
    kro_dyn_solid::RemoveScratchSince(factory, made.GetMark());
    made.Commit();
    if (_relimited) kro_dyn_solid::ReportCreated(result, GetJournal());
    SetResult(result);
    if (KROPLXLogBook::JournalKey) SetLog(KROOperSplit);
    return 1;
  }

 private:
  void SetTool(KROBody* skin, KROSurface* surface, KROPlane* plane) {
    _skin = skin;
    _surface = surface;
    _plane = plane;
  }

  KROBody* CopyOfBody(KROGeoFactory* factory) {
    KROBody* copy = factory->CreateBody();
    std::unique_ptr<KROSmartBodyDuplicator> duplicator(copy->CreateSmartDuplicator(_body, GetJournal()));
    duplicator->SetFullDuplication(1);
    duplicator->Run();
    return copy;
  }

  // Every corner of the body's box strictly on one side of the plane.
  bool PlaneMissesBody() const {
    KROMathBox box;
    _body->GetBoundingBox(box);
    const KROMathPoint origin = _plane->GetOrigin();
    const KROMathVector normal = _plane->GetNormal();
    const double resolution = GetFactory()->GetResolution();
    int above = 0, below = 0;
    for (int corner = 0; corner < 8; ++corner) {
      const KROMathPoint p((corner & 1) ? box.GetMax(0) : box.GetMin(0), (corner & 2) ? box.GetMax(1) : box.GetMin(1),
                           (corner & 4) ? box.GetMax(2) : box.GetMin(2));
      const double d = (p - origin) * normal;
      above += d > resolution;
      below += d < -resolution;
    }
    return above == 8 || below == 8;
  }

  // The tool as a skin: a plane's part inside the body's box grown by its
  // diagonal, or the surface within its current limits.
  KROBody* ToolSkin(KROGeoFactory* factory) {
    if (_plane) {
      KROMathBox box;
      _body->GetBoundingBox(box);
      const double grow = box.GetLow().DistanceTo(box.GetHigh()) + 1.0;
      const KROMathBox grown(box.GetMin(0) - grow, box.GetMax(0) + grow, box.GetMin(1) - grow, box.GetMax(1) + grow,
                             box.GetMin(2) - grow, box.GetMax(2) + grow);
      KROSkinOperator skin(factory, _plane, grown);
      skin.Run();
      return skin.GetResult();
    }
    KROSkinOperator skin(factory, _surface);
    skin.Run();
    return skin.GetResult();
  }

  // The tool's sense on a surface: the skin face's on it (1 for a plane or
  // a surface given alone); 0 when the skin has no face there.
  int16_t ToolSense(KROSurface* surface, KROBody* skin) const {
    if (!_skin) return surface == (_plane ? static_cast<KROSurface*>(_plane) : _surface) ? 1 : 0;
    KROListPtrKROCell faces;
    skin->GetAllCells(faces, 2);
    for (int i = 1; i <= faces.Size(); ++i) {
      int16_t sense = 1;
      if (static_cast<KROFace*>(faces[i])->GetSurface(&sense) == surface) return sense;
    }
    return 0;
  }

  Side SideOf(KROCell* volume, KROBody* skin) const {
    for (int32_t d = 1; d <= volume->GetNbDomains(); ++d) {
      KRODomain* shell = volume->GetDomain(d);
      for (int32_t k = 1; k <= shell->GetNbCellUses(); ++k) {
        int16_t side = 1;
        auto* face = static_cast<KROFace*>(shell->GetCell(k, &side));
        int16_t faceSense = 1;
        KROSurface* surface = face->GetSurface(&faceSense);
        const int16_t toolSense = ToolSense(surface, skin);
        if (!toolSense) continue;
        // Outward normal -side * faceSense * n against the tool's toolSense * n.
        return side * faceSense * toolSense > 0 ? Side::Along : Side::Against;
      }
    }
    return Side::Unknown;
  }

  KROBody* _body;
  KRODynSplitType _type;
  KROBody* _skin = nullptr;
  KROSurface* _surface = nullptr;
  KROPlane* _plane = nullptr;
  KROListPtrKROCell _unknown;
  unsigned char _relimited = 0;
};

KROEntryPointFct gOlderSplit = nullptr;
constexpr const char* kFile = "TopologicalOperators/BODYNOPE.m/src/KRODynSplitCreate";
const kro_dyn_solid::CreatorSite kSite{"KRODynCreateSplitNOVRA", {kFile, 40}, {kFile, 48}};

}  // namespace

KRODynSplit* KRODynCreateSplitNUVO(KROGeoFactory* factory, KROBody* body, KRODynSplitType type,
                                   KROPLXJournalList* journal) {
  return kro_dyn_solid::Build(
      [&] { return static_cast<KRODynSplit*>(new KRODynSolidSplitPLX(factory, body, type, journal)); });
}

KRODynSplit* KRODynCreateSplit(KROGeoFactory* factory, KROBody* body, KRODynSplitType type,
                               KROPLXJournalList* journal) {
  return kro_dyn_solid::Bind(gOlderSplit, kSite, &KRODynCreateSplitNUVO, factory, body, type, journal);
}
