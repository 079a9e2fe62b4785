// The swept-volume collection of the optimizer's workbench object.
#include "NOVRASweptVolumesImpl.h"

#include <cmath>
#include <memory>

#include "KRO3DLodRep.h"
#include "KROBoundingSphere.h"
#include "KROPrdDocument.h"
#include "KROPrdProduct.h"
#include "KROPrdSimulation.h"
#include "KROQTOProgress.h"
#include "KROQTOResultSupport.h"
#include "KROQTOUtilities.h"
#include "KROSettingRepository.h"
#include "KROSiIn3DMap.h"
#include "NOVRAOptimizerWorkBenchImpl.h"

KRO_IMPLEMENT_CLASS_KIND(NOVRASweptVolumesImpl, KROBaseCollection, KROMetaKindExtension, "NOVRAWorkbenchImpl",
                         "OptimizerStudio")
KRO_IMPLEMENT_CLASS_KIND(NOVRASweptVolumeImpl, KROBaseObject, KROMetaKindExtension, "NOVRAWorkbenchImpl",
                         "OptimizerStudio")

using namespace kro_qto_results;

namespace {

// Rotations closer than this, coefficient by coefficient, are the same.
const double kSameOrientation = 0.005;
// A run is straight while the cross product of consecutive moves stays
// below kStraightCross and their dot product above kStraightDot.
const double kStraightCross = 0.001;
const double kStraightDot = 0.0001;
// The coarse level's thinning of nearly straight runs (unit moves).
const double kNearlyStraight = 0.2;
// The sags of the fine and the coarse level of detail.
const double kFineSag = 0.02, kCoarseSag = 0.4;
// The coarse level sweeps the product's map at this part of its radius.
const double kCoarseCell = 0.2;
// The most samples taken of one law.
const int kMaxSamples = 100000;
// Progress per law swept.
const int kStepPerLaw = 10;

KROPrdProduct* AsProduct(KROBaseUnknown* object) {
  KROIProduct_var product(object);
  return product.IsNull() ? nullptr : product->GetProduct();
}

bool SameOrientation(const KROQTOPlacement& a, const KROQTOPlacement& b) {
  for (int i = 0; i < 9; ++i)
    if (std::fabs(a[static_cast<size_t>(i)] - b[static_cast<size_t>(i)]) > kSameOrientation) return false;
  return true;
}

void Move(const KROQTOPlacement& from, const KROQTOPlacement& to, double v[3]) {
  for (int i = 0; i < 3; ++i) v[i] = to[static_cast<size_t>(9 + i)] - from[static_cast<size_t>(9 + i)];
}

bool Straight(const double u[3], const double v[3]) {
  const double cross[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  const double norm = std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]);
  return norm < kStraightCross && u[0] * v[0] + u[1] * v[1] + u[2] * v[2] > kStraightDot;
}

// N continues the run P -> L in a straight line.
bool IsStraightContinuation(const KROQTOPlacement& n, const KROQTOPlacement& l, const KROQTOPlacement& p) {
  double u[3], v[3];
  Move(n, l, u);
  Move(l, p, v);
  return Straight(u, v);
}

// The same on unit moves, for the coarse level.
bool IsNearlyStraight(const KROQTOPlacement& p, const KROQTOPlacement& l, const KROQTOPlacement& n) {
  double u[3], v[3];
  Move(p, l, u);
  Move(l, n, v);
  for (double* w : {u, v}) {
    const double norm = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    if (norm == 0.0) return true;
    for (int i = 0; i < 3; ++i) w[i] /= norm;
  }
  const double cross[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  return std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]) < kNearlyStraight &&
         u[0] * v[0] + u[1] * v[1] + u[2] * v[2] > kStraightDot;
}

KROQTOPlacement Read(const NOVRASiSiLaw& law) {
  KROQTOPlacement p;
  for (int k = 1; k <= 12; ++k) p[static_cast<size_t>(k - 1)] = law.GetPositionCoefficient(k);
  return p;
}

// The placements in the root's frame: the father's absolute position
// composed with each placement under it.
std::vector<double> InRootFrame(const KROPrdProduct& product, const std::vector<KROQTOPlacement>& placements) {
  const KROMathTransformation father =
      product.GetFather() ? product.GetFather()->GetAbsolutePosition() : KROMathTransformation();
  std::vector<double> out;
  for (const KROQTOPlacement& p : placements) {
    const KROMathTransformation absolute = father * KROMathTransformation(p.data());
    double c[12];
    absolute.GetCoef(c);
    out.insert(out.end(), c, c + 12);
  }
  return out;
}

// The elbows and the interpolation of the representation through the
// placements, in one bag; null when neither could be made.
std::unique_ptr<KRO3DBagRep> BuildSweepRep(const KRO3DBagRep& rep, const std::vector<double>& placements,
                                           KROIComputationProgressFeedBack* progress) {
  const int count = static_cast<int>(placements.size() / 12);
  auto bag = std::make_unique<KRO3DBagRep>();
  bag->AddChild(std::unique_ptr<KRO3DRep>(ComputeElbowsRep(&rep, count, placements.data(), 0, 1, 1, progress)));
  bag->AddChild(
      std::unique_ptr<KRO3DRep>(ComputeInterpolationRep(&rep, count, placements.data(), 0, 1, 1, 0, progress)));
  if (bag->GetChildCount() == 0) return nullptr;
  return bag;
}

// The radius of the rep's bounding sphere: the one set on it, else the
// smallest sphere of its geometry.
double RepRadius(const KRO3DBagRep& rep) {
  if (!rep.GetBoundingSphere().IsEmpty()) return rep.GetBoundingSphere().radius;
  std::vector<double> points;
  rep.AppendPoints(KROMathTransformation(), points);
  return KROSmallestEnclosingSphere(points).radius;
}

// The coarse level: the placements thinned along nearly straight runs and
// the product's map at a fifth of its bounding sphere's radius swept
// through them.
std::unique_ptr<KRO3DBagRep> BuildCoarseSweepRep(const KRO3DBagRep& rep, const KROPrdProduct& product,
                                                 const std::vector<KROQTOPlacement>& placements,
                                                 KROIComputationProgressFeedBack* progress) {
  std::vector<KROQTOPlacement> kept;
  for (size_t i = 0; i < placements.size(); ++i) {
    if (kept.size() >= 2 && i + 1 < placements.size() &&
        IsNearlyStraight(kept[kept.size() - 2], kept.back(), placements[i]))
      kept.back() = placements[i];
    else
      kept.push_back(placements[i]);
  }
  const double radius = RepRadius(rep);
  if (!(radius > 0)) return nullptr;
  const KROSiIn3DMap map(&rep, 0, 1, 2, kCoarseCell * radius, nullptr, nullptr, 1);
  std::unique_ptr<KRO3DBagRep> coarse(map.BuildRep(0, 0, nullptr));
  if (!coarse) return nullptr;
  return BuildSweepRep(*coarse, InRootFrame(product, kept), progress);
}

}  // namespace

std::vector<KROQTOPlacement> KROQTOSamplePositions(NOVRASiSiLaw* law, int bound) {
  std::vector<KROQTOPlacement> kept;
  if (!law) return kept;
  const double s = law->GetStartParameter(), e = law->GetEndParameter(), c = law->GetCurrentParameter();
  if (!(s < e)) return kept;
  law->Apply(s);
  law->AfterApply();
  kept.push_back(Read(*law));
  law->AfterStart();
  bool straight = false;
  double t = s;
  for (int n = 1; t < e && n < bound; ++n) {
    const double next = law->GetNextSample(t);
    if (!(next > t)) break;  // a sequence that does not move on
    t = std::min(next, e);
    law->Apply(t);
    law->AfterApply();
    const KROQTOPlacement p = Read(*law);
    const KROQTOPlacement& last = kept.back();
    if (!straight) straight = SameOrientation(p, last);
    else if (!SameOrientation(p, last)) straight = false;
    if (straight && kept.size() >= 2 && IsStraightContinuation(p, last, kept[kept.size() - 2]))
      kept.back() = p;
    else
      kept.push_back(p);
  }
  law->Apply(c);
  return kept;
}

KROBaseUnknown* NOVRASweptVolumesImpl::CreateItself() { return new NOVRASweptVolumesImpl; }

HRESULT NOVRASweptVolumesImpl::get_Name(KROUnicodeString& name) {
  name = "SweptVolumes";
  return S_OK;
}

HRESULT NOVRASweptVolumesImpl::get_Count(int32_t& count) {
  count = 1;
  return S_OK;
}

std::vector<NOVRASweptVolumesImpl::Pair> NOVRASweptVolumesImpl::TriListe() const {
  std::vector<Pair> pairs;
  KROBaseUnknown* impl = _replay.get() ? _replay->GetImpl(0) : nullptr;
  if (!impl || !impl->IsAKindOf(NOVRAReplay::MetaObject())) return pairs;
  const NOVRASiSiStoryBoard* board = static_cast<NOVRAReplay*>(impl)->GetStoryBoard();
  // One pair per product at most, however often the replay drives it.
  for (int i = 1; i <= board->GetObjectCount() && pairs.size() < _products.size(); ++i) {
    KROPrdProduct* driven = AsProduct(board->GetObject(i));
    if (!driven || board->GetAttributeName(i) != "Position") continue;
    for (size_t p = 0; p < _products.size(); ++p) {
      if (_products[p].get() != driven) continue;
      bool known = false;
      for (const Pair& q : pairs) known = known || q.product == static_cast<int>(p) + 1;
      if (!known) pairs.push_back({i, static_cast<int>(p) + 1});
    }
  }
  return pairs;
}

HRESULT NOVRASweptVolumesImpl::Add(KROBaseUnknown* replay, const KROVariant& products, KROBaseUnknown*,
                                   int32_t detail, const KROUnicodeString& shapeName, int32_t activate,
                                   int32_t isDefault, NOVRASweptVolume*& item) {
  KROQTOObjectList given;
  for (const KROBaseUnknown_var& o : KROQTOObjectsOfArray(products)) {
    KROPrdProduct* p = AsProduct(o.get());
    bool known = false;
    for (const KROBaseUnknown_var& g : given) known = known || g.get() == p;
    if (p && !known) given.emplace_back(p);
  }
  // New products or replay (or the first time) make the shapes to sweep be
  // taken again; the detail flag alone sweeps the shapes taken before.
  if (KROQTOComputeFlags::GetFirstTime() != 0 || given != _products || replay != _replay.get()) _changed = true;
  bool due = !_computed || _changed || detail != _detail;
  _products = given;
  _replay = KROBaseUnknown_var(replay);
  _detail = detail;
  HRESULT status = S_OK;
  KROBaseUnknown* self = GetExtendedObject();
  if (due) {
    status = Sweep(shapeName, activate, isDefault);
  } else {
    KROIQTOListDocuments_var results(self);
    if (!results.IsNull()) results->SetListDocuments(_documents);  // this collection's own documents
  }
  return AnswerItem(self, status, item);
}

HRESULT NOVRASweptVolumesImpl::Sweep(const KROUnicodeString& shapeName, int32_t activate, int32_t isDefault) {
  _computed = false;
  const std::vector<Pair> pairs = TriListe();
  if (pairs.empty()) return E_FAIL;
  KROBaseUnknown* self = GetExtendedObject();
  const NOVRASiSiStoryBoard* board = static_cast<NOVRAReplay*>(_replay->GetImpl(0))->GetStoryBoard();
  const bool fromScript = KROQTOComputeFlags::GetComputeToDoFlag() == -1;
  std::string name = Trim(shapeName.ConvertToUTF8());
  // Results cannot become shapes of a product made from a part document:
  // with one among the pairs, every sweep goes into the common document.
  bool fromPart = false;
  for (const Pair& pair : pairs)
    fromPart = fromPart || KROPrdIsAProductFromKROPart(_products[static_cast<size_t>(pair.product - 1)].get());
  if (fromPart) name.clear();
  // In alternate-shape mode each product's result becomes its active shape:
  // the shapes active before are noted when the inputs change, and made
  // active again before a sweep on the same inputs, so that a sweep is
  // never taken of a former sweep.
  if (!name.empty() && _changed) {
    _shapeNames.clear();
    for (int i = 1; i <= board->GetObjectCount(); ++i)
      if (KROPrdProduct* driven = AsProduct(board->GetObject(i)))
        _shapeNames[i] = ActiveShapeName(driven);
  }
  ProgressScope progress(NOVRAOptimizerWorkBenchImpl::ProgressOf(self));
  if (progress.get()) progress.get()->SetRange(0, kStepPerLaw * static_cast<int>(pairs.size()));

  auto common = std::make_unique<KRO3DBagRep>();
  struct Made {
    KROPrdProduct* product;
    int pair;
    std::unique_ptr<KRO3DBagRep> bag;
  };
  std::vector<Made> made;
  try {
    for (size_t k = 0; k < pairs.size(); ++k) {
      KROPrdProduct* product = static_cast<KROPrdProduct*>(_products[static_cast<size_t>(pairs[k].product - 1)].get());
      if (!name.empty() && !_changed) {
        const auto noted = _shapeNames.find(pairs[k].object);
        if (noted != _shapeNames.end() && !noted->second.empty())
          KROIProductInSession_var(static_cast<KROBaseUnknown*>(product))
              ->ActivateShape(KROUnicodeString(noted->second), 1, 0);
      }
      const KRO3DBagRep* rep = CurrentShape(product);
      if (!rep) continue;
      auto bag = std::make_unique<KRO3DBagRep>();
      for (int j = 1; j <= board->GetLawCount(pairs[k].object); ++j) {
        NOVRASiSiLaw* law = board->GetLaw(pairs[k].object, j);
        if (!law) continue;
        const std::vector<KROQTOPlacement> placements = KROQTOSamplePositions(law, kMaxSamples);
        law->Release();
        if (placements.empty()) continue;
        if (progress.get()) progress.get()->StepForward(kStepPerLaw);
        std::unique_ptr<KRO3DBagRep> fine = BuildSweepRep(*rep, InRootFrame(*product, placements), progress.get());
        if (!fine) continue;
        auto lod = std::make_unique<KRO3DLodRep>();
        lod->AddLod(std::move(fine), kFineSag);
        if (_detail)
          lod->AddLod(BuildCoarseSweepRep(*rep, *product, placements, progress.get()), kCoarseSag);
        bag->AddChild(std::move(lod));
      }
      if (bag->GetChildCount() == 0) continue;
      if (name.empty())
        for (int c = 0; c < bag->GetChildCount(); ++c) common->AddChild(bag->GetChild(c)->Clone());
      else
        made.push_back({product, static_cast<int>(k) + 1, std::move(bag)});
    }
  } catch (const KROErrorThrow& e) {
    return IsOverBudget(e) ? E_OUTOFMEMORY : E_FAIL;
  }
  KROQTOObjectList documents;
  if (name.empty()) {
    if (common->GetChildCount() == 0) return E_FAIL;
    KROVzmDocument* document = NewVzmDocument(InFolder("SWEPTVOLUME_result.vzm"), std::move(common));
    if (!document) return E_FAIL;
    documents.push_back(KROAdopt(static_cast<KROBaseUnknown*>(document)));
  } else {
    if (made.empty()) return E_FAIL;
    for (Made& m : made) {
      std::string file;
      if (fromScript) {
        file = "SWEPTVOLUME_result_" + std::to_string(m.pair) + ".vzm";
      } else {
        file = SafeFileName(m.product->GetName() + "_" + name) + ".vzm";
      }
      // The shape sits in the reference's frame: the sweep taken back
      // through the product's absolute position.
      auto shape = std::make_unique<KRO3DBagRep>(*m.bag);
      double inverse[12];
      m.product->GetAbsolutePosition().Inverse().GetCoef(inverse);
      auto placed = std::make_unique<KRO3DBagRep>();
      placed->AddChild(std::move(shape));
      placed->SetMatrix(inverse);
      KROVzmDocument* document = NewVzmDocument(InFolder(file), std::move(m.bag));
      if (!document) return E_FAIL;
      documents.push_back(KROAdopt(static_cast<KROBaseUnknown*>(document)));
      ManageRepresentation(m.product, document, KROUnicodeString(name), activate ? 1 : 0, isDefault ? 1 : 0,
                           std::move(placed));
    }
  }
  _computed = true;
  _changed = false;
  _documents = documents;
  KROIQTOListDocuments_var results(self);
  if (!results.IsNull()) results->SetListDocuments(_documents);
  return fromPart ? kMadeForAPart : S_OK;
}

KROBaseUnknown* NOVRASweptVolumeImpl::CreateItself() { return new NOVRASweptVolumeImpl; }

// ------------------------------------------------------------------ adapters

namespace {

class TIENOVRASweptVolumesNOVRASweptVolumesImpl : public CollectionTie<NOVRASweptVolumes, NOVRASweptVolumesImpl> {
 public:
  explicit TIENOVRASweptVolumesNOVRASweptVolumesImpl(KROBaseUnknown* o) : CollectionTie(o, "NOVRASweptVolumes") {}
  HRESULT Add(KROBaseUnknown* replay, const KROVariant& products, KROBaseUnknown* root, int32_t detail,
              const KROUnicodeString& shapeName, int32_t activate, int32_t isDefault,
              NOVRASweptVolume*& item) override {
    KROQTOCallScope call(this, _name, 8);
    return _ext->Add(replay, products, root, detail, shapeName, activate, isDefault, item);
  }
};

}  // namespace

KRO_QTO_WORKBENCH_TIE(NOVRASweptVolumes, NOVRASweptVolumesImpl)
KRO_QTO_ITEM_TIE(NOVRASweptVolume, NOVRASweptVolumeImpl)
