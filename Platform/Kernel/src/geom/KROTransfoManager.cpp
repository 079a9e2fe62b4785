// Transformation and clone managers: moving geometry in place by a
// similitude (parameters unchanged) and copying geometry with images.
#include "KROTransfoManager.h"

#include <cmath>
#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <vector>

#include "KROCheckArguments.h"
#include "KROGeomImpl.h"
#include "KROKernelErrors.h"
#include "KROObjectArgument.h"
#include "KROPointerTable.h"
#include "KROPCurve.h"
#include "KROScopeExit.h"
#include "KROSurface.h"

namespace kro_kernel {

namespace {

FactoryImpl* FactoryImplOf(KROGeoFactory* f) {
  if (!f) return nullptr;
  KROBaseUnknown* impl = f->GetImpl(0);
  if (!impl || !impl->IsAKindOf(FactoryImpl::MetaObject()))
    KRORaiseGeoObIn("GeoObInForeign", "the target factory is not a factory of the kernel");
  return static_cast<FactoryImpl*>(impl);
}

// A short list kept in place: the copies of one object and what they
// depend on are few, and a copy made on its own should not go to the heap
// for its bookkeeping.
template <class T, size_t N>
class ShortList {
 public:
  size_t size() const { return _n; }
  T& operator[](size_t i) { return i < N ? _first[i] : _more[i - N]; }
  const T& operator[](size_t i) const { return i < N ? _first[i] : _more[i - N]; }
  void push_back(const T& v) {
    if (_n < N)
      _first[_n] = v;
    else
      _more.push_back(v);
    ++_n;
  }
  void clear() {
    _n = 0;
    _more.clear();
  }
  // Removes the element at i, keeping the order of the others.
  void erase(size_t i) {
    for (size_t k = i; k + 1 < _n; ++k) (*this)[k] = (*this)[k + 1];
    if (_n > N) _more.pop_back();
    --_n;
  }

 private:
  T _first[N];
  std::vector<T> _more;
  size_t _n = 0;
};

// Images in one flat table (KROPointerTable): no allocation per object, and
// nothing to free entry by entry when the table goes. An object whose image
// is forgotten keeps its slot with no image: Find and ForEach answer as if it
// had never had one.
class FlatImages {
 public:
  bool Empty() const { return _table.Empty(); }
  void Reserve(size_t expected) { _table.Reserve(expected); }
  void Put(const KROGeometry* object, KROGeometry* image) { _table.Get(object) = image; }
  KROGeometry* Find(const KROGeometry* object) const {
    KROGeometry* const* image = _table.Find(object);
    return image ? *image : nullptr;
  }
  // Each object with an image, once.
  template <class F>
  void ForEach(F&& f) const {
    _table.ForEach([&](const void* object, KROGeometry* image) {
      if (image) f(static_cast<const KROGeometry*>(object), image);
    });
  }
  // Forgets every image that is one of `images`, in one walk of the table.
  void Forget(const std::vector<KROGeometry*>& images) {
    if (images.empty() || _table.Empty()) return;
    KROPointerTable<char> gone;
    gone.Reserve(images.size());
    for (KROGeometry* g : images) gone.Get(g) = 1;
    std::vector<const void*> keys;
    _table.ForEach([&](const void* object, KROGeometry* image) {
      if (image && gone.Find(image)) keys.push_back(object);
    });
    // The keys are gathered first: a write may rehash the table.
    for (const void* k : keys) _table.Get(k) = nullptr;
  }
  void Clear() { _table.Clear(); }

 private:
  KROPointerTable<KROGeometry*> _table;
};

// A set of objects in one flat table.
class FlatSet {
 public:
  explicit FlatSet(size_t expected) { _seen.Reserve(expected); }
  // True when the object was not in the set yet.
  bool Insert(const KROGeometry* object) { return _seen.Insert(object); }

 private:
  KROPointerTable<char> _seen;
};

// Copies into one factory, keeping images; what it made can be undone.
// Dependencies already in the target are shared when nothing moves, unless
// the copy is deep. The images are the manager's maps (images chosen by the
// caller in `given`), or, for a copier made for one copy, a short list of
// its own.
class Copier : public CopyContext {
 public:
  typedef FlatImages Images;
  typedef std::set<const KROGeometry*> Given;

  Copier(FactoryImpl* target, const KROMathTransformation* t, Images* images, const Given* given, bool deep)
      : _target(target), _t(t), _images(images), _given(given), _deep(deep) {}

  FactoryImpl* Target() const override { return _target; }
  const KROMathTransformation* Transformation() const override { return _t; }

  KROGeometry* ImageOf(KROGeometry* source) override {
    if (!source) return nullptr;
    if (KROGeometry* known = Known(source)) return known;
    // A dependency already in the target and not moved is shared.
    ObjectNode* n = ObjectNode::Of(source);
    if (!_t && !_deep && n && n->Factory() == _target) return source;
    return Copy(source);
  }

  KROGeometry* CopyOf(KROGeometry* source) override { return source ? Copy(source) : nullptr; }

  bool KeepsParameters(const KROGeometry* source) const override {
    if (_given) return _given->count(source) == 0;
    for (size_t i = 0; i < _own.size(); ++i)
      if (_own[i].source == source) return !_own[i].given;
    return true;
  }

  // An image the caller chose, for a copier with images of its own.
  void Give(const KROGeometry* source, KROGeometry* image) { _own.push_back({source, image, true}); }

  KROGeometry* Copy(KROGeometry* source) {
    if (KROGeometry* known = Known(source)) return known;
    GeomNode* g = GeomNodeOf(source);
    if (!g) KRORaiseGeoObIn("GeoObInNotCopyable", "the object cannot be copied by the geometry kernel");
    KROGeometry* copy = g->CopyInto(*this);
    Record(source, copy);
    return copy;
  }

  KROGeometry* CopyLimited(KROGeometry* source, const KROCrvLimits& limits) {
    GeomNode* g = GeomNodeOf(source);
    if (!g) KRORaiseGeoObIn("GeoObInNotCopyable", "the object cannot be copied by the geometry kernel");
    KROGeometry* copy = g->CopyLimited(*this, limits);
    Keep(copy);
    return copy;
  }

  void Record(const KROGeometry* source, KROGeometry* copy) {
    if (_images)
      _images->Put(source, copy);
    else
      _own.push_back({source, copy, false});
    Keep(copy);
  }

  // Removes every copy made (newest first) and forgets their images. The
  // references taken on the copies keep them alive until the end.
  void Undo() {
    if (_images) {
      std::vector<KROGeometry*> made(_made.size());
      for (size_t k = 0; k < _made.size(); ++k) made[k] = _made[k];
      _images->Forget(made);
    }
    for (size_t k = _made.size(); k-- > 0;) {
      KROGeometry* made = _made[k];
      if (!_images) {
        for (size_t i = _own.size(); i-- > 0;)
          if (_own[i].image == made) _own.erase(i);
      }
      ObjectNode* n = ObjectNode::Of(made);
      if (n && n->Factory() && !n->Removed()) n->Factory()->Remove(made, 0);
    }
    Commit();
  }
  void Commit() {
    for (size_t k = 0; k < _made.size(); ++k) _made[k]->Release();
    _made.clear();
  }

 private:
  struct Own {
    const KROGeometry* source = nullptr;
    KROGeometry* image = nullptr;
    bool given = false;
  };
  KROGeometry* Known(const KROGeometry* source) const {
    if (_images) return _images->Find(source);
    for (size_t i = 0; i < _own.size(); ++i)
      if (_own[i].source == source) return _own[i].image;
    return nullptr;
  }
  void Keep(KROGeometry* copy) {
    copy->AddRef();
    _made.push_back(copy);
  }

  FactoryImpl* _target;
  const KROMathTransformation* _t;
  Images* _images;
  const Given* _given;
  bool _deep;
  // A copier lives for one copy; what it makes is mostly one object with
  // a few dependencies, but a vertex's macro point brings its five member
  // points, and with them often their edge curves and curves.
  static constexpr size_t kMadeInPlace = 16;
  ShortList<Own, 4> _own;                        // without the manager's maps
  ShortList<KROGeometry*, kMadeInPlace> _made;  // each with a reference taken
};

// Runs f with a copier, removing what it made when f raises.
template <class F>
auto WithCopier(Copier& c, F&& f) -> decltype(f()) {
  // Besides the copies, the copier holds references on them and the
  // manager's map of images, which a factory transaction does not undo.
  KROScopeExit undo(KROOnError, [&] { c.Undo(); });
  auto r = f();
  c.Commit();
  return r;
}

}  // namespace

}  // namespace kro_kernel

using kro_kernel::Copier;
using kro_kernel::FactoryImpl;
using kro_kernel::GeomNode;
using kro_kernel::ObjectNode;

namespace kro_kernel {
void CheckMovingTransformation(const KROMathTransformation& t) {
  double c[12];
  t.GetCoef(c);
  for (double v : c)
    if (!std::isfinite(v)) KRORaiseGeoObIn("GeoObInTransformation", "the transformation holds a value that is not finite");
  kro_platform::ToOCCTTrsf(t);  // raises when it cannot be applied to geometry
}
}  // namespace kro_kernel

// ------------------------------------------------------------ KROTransfoManager

struct KROTransfoManager::Data {
  KROMathTransformation t;
  FactoryImpl* target = nullptr;
  int type = 2;
  std::vector<std::pair<KROGeometry*, KROGeometry*>> added;
  // Images of the last run: moves in place keep theirs in `moved`, copies
  // in `images`; each run first takes over the other's, so that one of the
  // two is empty.
  Copier::Images images;
  kro_kernel::FlatImages moved;
  std::set<const KROGeometry*> given;  // images chosen by the caller
};

KROTransfoManager::KROTransfoManager(const KROMathTransformation& transformation, KROGeoFactory* factory, int type)
    : _d(new Data) {
  _d->t = transformation;
  _d->target = kro_kernel::FactoryImplOf(factory);
  _d->type = type;
}

KROTransfoManager::~KROTransfoManager() { delete _d; }

void KROTransfoManager::Add(KROGeometry* object, KROGeometry* image) {
  KROCheckObjectArgument(object, "the object to transform");
  if (image) KROCheckObjectArgument(image, "the image");
  _d->added.emplace_back(object, image);
}

int KROTransfoManager::IsInPlace() const {
  double ratio = 0.0;
  if (_d->type != 2 || _d->t.IsIdentity() || !_d->t.IsSimilitude(ratio)) return 0;
  for (const auto& a : _d->added) {
    ObjectNode* n = ObjectNode::Of(a.first);
    if (_d->target && n && n->Factory() != _d->target) return 0;
  }
  return 1;
}

const KROMathTransformation& KROTransfoManager::GetTransformation() const { return _d->t; }

void KROTransfoManager::Run() {
  // Objects added may have been removed since: checked again, all at once.
  {
    std::vector<const KROGeometry*> objects;
    objects.reserve(_d->added.size());
    for (const auto& a : _d->added) objects.push_back(a.first);
    kro_kernel::CheckObjectArguments(objects.data(), objects.size(), "the object to transform");
  }
  if (IsInPlace()) {
    kro_platform::ToOCCTTrsf(_d->t);  // raises before anything moves when it cannot be applied
    // Every object reached from the added ones moves once; pcurves stay
    // (their surfaces move and their parameters are kept), and nothing is
    // followed through them. Points and edge curves follow their supports.
    std::vector<KROGeometry*> order;
    kro_kernel::FlatSet seen(_d->added.size());
    order.reserve(_d->added.size());
    _d->images.ForEach([&](const KROGeometry* object, KROGeometry* image) { _d->moved.Put(object, image); });
    _d->images.Clear();
    _d->moved.Reserve(_d->added.size());
    std::vector<KROGeometry*> todo, links;
    for (const auto& a : _d->added) {
      if (a.second) {
        _d->moved.Put(a.first, a.second);
        continue;
      }
      todo.assign(1, a.first);
      while (!todo.empty()) {
        KROGeometry* g = todo.back();
        todo.pop_back();
        if (!g || !seen.Insert(g)) continue;
        order.push_back(g);
        GeomNode* gn = kro_kernel::GeomNodeOf(g);
        if (gn && !gn->MovesWithSimilitude()) continue;
        links.clear();
        g->GetLinks(links, 0);
        todo.insert(todo.end(), links.begin(), links.end());
      }
    }
    for (KROGeometry* g : order) {
      if (GeomNode* gn = kro_kernel::GeomNodeOf(g))
        if (gn->MovesWithSimilitude()) gn->MoveInPlace(_d->t);
      _d->moved.Put(g, g);
    }
    return;
  }
  // Copies, transformed unless the transformation is the identity.
  const KROMathTransformation* t = _d->t.IsIdentity() ? nullptr : &_d->t;
  if (t) kro_platform::ToOCCTTrsf(*t);
  _d->moved.ForEach([&](const KROGeometry* object, KROGeometry* image) { _d->images.Put(object, image); });
  _d->moved.Clear();
  for (const auto& a : _d->added)
    if (a.second) {
      _d->images.Put(a.first, a.second);
      _d->given.insert(a.first);
    }
  if (_d->target) {
    // One target factory: one copier.
    Copier c(_d->target, t, &_d->images, &_d->given, false);
    kro_kernel::WithCopier(c, [&] {
      for (const auto& a : _d->added)
        if (!a.second) c.Copy(a.first);
      return 0;
    });
    return;
  }
  std::map<FactoryImpl*, Copier*> copiers;
  std::list<Copier> used;  // one per target factory, in first-use order
  {
    // Copies go to several factories, with references and images held
    // here (see WithCopier).
    KROScopeExit undo(KROOnError, [&] {
      for (auto it = used.rbegin(); it != used.rend(); ++it) it->Undo();
    });
    for (const auto& a : _d->added) {
      if (a.second) continue;
      FactoryImpl* target = _d->target ? _d->target : ObjectNode::Of(a.first)->Factory();
      Copier*& c = copiers[target];
      if (!c) {
        used.emplace_back(target, t, &_d->images, &_d->given, false);
        c = &used.back();
      }
      c->Copy(a.first);
    }
  }
  for (Copier& c : used) c.Commit();
}

KROGeometry* KROTransfoManager::GetImage(const KROGeometry* object) const {
  if (!_d->moved.Empty()) return _d->moved.Find(object);
  return _d->images.Find(object);
}

// ------------------------------------------------------------ KROCloneManager

struct KROCloneManager::Data {
  FactoryImpl* factory = nullptr;
  bool deep = false;
  bool moved = false;  // copies moved by t
  KROMathTransformation t;
  const KROMathTransformation* Moving() const { return moved ? &t : nullptr; }
  std::vector<std::pair<KROGeometry*, KROGeometry*>> added;
  Copier::Images images;
  std::set<const KROGeometry*> given;  // images chosen by the caller
};

KROCloneManager::KROCloneManager(KROGeoFactory* factory) : _d(new Data) {
  if (!factory) KRORaiseGeoObIn("GeoObInNull", "the factory of the clone manager is null");
  _d->factory = kro_kernel::FactoryImplOf(factory);
}

KROCloneManager::~KROCloneManager() { delete _d; }

KROGeoFactory* KROCloneManager::GetFactory() const { return _d->factory; }

void KROCloneManager::SetDeepCopy(int deep) { _d->deep = deep != 0; }

int KROCloneManager::IsDeepCopy() const { return _d->deep ? 1 : 0; }

void KROCloneManager::SetTransformation(const KROMathTransformation* transformation) {
  if (!transformation || transformation->IsIdentity()) {
    _d->moved = false;
    return;
  }
  kro_kernel::CheckMovingTransformation(*transformation);
  _d->t = *transformation;
  _d->moved = true;
}

void KROCloneManager::Add(KROGeometry* object, KROGeometry* image) {
  KROCheckObjectArgument(object, "the object to copy");
  if (image) {
    KROCheckObjectArgument(image, "the image");
    _d->images.Put(object, image);
    _d->given.insert(object);
  }
  _d->added.emplace_back(object, image);
}

void KROCloneManager::Run() {
  Copier c(_d->factory, _d->Moving(), &_d->images, &_d->given, _d->deep);
  kro_kernel::WithCopier(c, [&] {
    for (const auto& a : _d->added)
      if (!a.second) c.Copy(a.first);
    return 0;
  });
}

KROGeometry* KROCloneManager::Clone(KROGeometry* object) {
  KROCheckObjectArgument(object, "the object to copy");
  Copier c(_d->factory, _d->Moving(), &_d->images, &_d->given, _d->deep);
  return kro_kernel::WithCopier(c, [&] { return c.Copy(object); });
}

KROGeometry* KROCloneManager::CloneLimited(KROGeometry* curve, const KROCrvLimits& limits) {
  KROCheckObjectArgument(curve, "the curve to copy");
  if (limits.IsEmpty()) KRORaiseGeoObIn("GeoObInEmptyLimits", "the limits of the copy are empty");
  Copier c(_d->factory, _d->Moving(), &_d->images, &_d->given, _d->deep);
  return kro_kernel::WithCopier(c, [&] { return c.CopyLimited(curve, limits); });
}

KROGeometry* KROCloneManager::ReadImage(const KROGeometry* object) const {
  return _d->images.Find(object);
}

// ------------------------------------------------------------ single copies

KROGeometry* KROTransformedCopy(KROGeometry* object, const KROMathTransformation& transformation,
                                KROGeoFactory* factory) {
  KROCheckObjectArgument(object, "the object to transform");
  FactoryImpl* target = factory ? kro_kernel::FactoryImplOf(factory) : ObjectNode::Of(object)->Factory();
  const KROMathTransformation* t = transformation.IsIdentity() ? nullptr : &transformation;
  if (t) kro_platform::ToOCCTTrsf(*t);  // raises before anything is made when it cannot be applied
  Copier c(target, t, nullptr, nullptr, false);
  return kro_kernel::WithCopier(c, [&] { return c.Copy(object); });
}

KROPCurve* KROCopyPCurveOn(KROPCurve* pcurve, KROSurface* surface) {
  KROCheckObjectArgument(pcurve, "the pcurve to copy");
  KROCheckObjectArgument(surface, "the surface of the copy");
  Copier c(ObjectNode::Of(surface)->Factory(), nullptr, nullptr, nullptr, false);
  c.Give(pcurve->GetSurface(), surface);
  return kro_kernel::WithCopier(c, [&] { return static_cast<KROPCurve*>(c.Copy(pcurve)); });
}
