// The visualisation manager: attachments of object paths to viewpoints,
// each showing the object's representation in the viewpoint's viewer.
#include "KROVisManager.h"

#include <algorithm>

#include "KRO3DBagRep.h"
#include "KRO3DViewer.h"
#include "KROI3DGeoVisu.h"
#include "KROManipulator.h"
#include "KROPathElement.h"

// One showing of a path in a viewpoint, created by AttachTo and deleted by DetachFrom. Only the
// path is counted; viewpoint, rep and selector are plain pointers, so the record must go before
// the viewpoint or the rep does.
struct KROVisManager::Attachment {
  KROPathElement* path;  // holds a reference
  KRO3DViewpoint* viewpoint;
  KRO3DBagRep* rep;
  std::vector<std::string> interfaces;
  KROCommand* selector;
};

namespace {

// Null for a viewpoint without a father or with a father of another kind; the attachment is then
// recorded without being shown.
KRONavigation3DViewer* ViewerOf(const KRO3DViewpoint* viewpoint) {
  KROCommand* father = viewpoint ? viewpoint->GetFather() : nullptr;
  return father && father->IsAKindOf(KRONavigation3DViewer::MetaObject()) ? static_cast<KRONavigation3DViewer*>(father)
                                                                          : nullptr;
}

// The representation holds the other one, at any depth.
bool Holds(const KRO3DRep* rep, const KRO3DRep* picked) {
  if (rep == picked) return true;
  if (auto* bag = dynamic_cast<const KRO3DBagRep*>(rep))
    for (int i = 0; i < bag->GetChildCount(); ++i)
      if (Holds(bag->GetChild(i), picked)) return true;
  return false;
}

}  // namespace

namespace {
int gLodMode = 0;
}  // namespace

int KROVisGetLODMode() { return gLodMode; }
void KROVisSetLODMode(int mode) { gLodMode = mode; }

KROVisManager* KROVisManager::GetVisManager() {
  static KROVisManager* manager = new KROVisManager;
  return manager;
}

int KROVisManager::AttachTo(KROPathElement* path, KRO3DViewpoint* viewpoint, const std::vector<std::string>& interfaces,
                            KROCommand* selector, int, int, int) {
  if (!path || !viewpoint || path->GetSize() == 0) return -1;
  // IsEqual compares here, not the address, so a second path object equal to an attached one is
  // refused too.
  for (const Attachment* a : _attachments)
    if (a->viewpoint == viewpoint && a->path->IsEqual(*path)) return -1;
  KROI3DGeoVisu_var visu(path->GetLeaf());
  KRO3DBagRep* rep = visu ? visu->GiveRep() : nullptr;
  if (!rep) return -1;
  // Taken after the checks above, so a refused call leaves the caller's count unchanged;
  // DetachFrom gives it back.
  path->AddRef();
  _attachments.push_back(new Attachment{path, viewpoint, rep, interfaces, selector});
  if (KRONavigation3DViewer* viewer = ViewerOf(viewpoint)) viewer->AddRep(rep);
  return 0;
}

int KROVisManager::DetachFrom(KROPathElement* path, KRO3DViewpoint* viewpoint) {
  for (auto it = _attachments.begin(); it != _attachments.end(); ++it) {
    Attachment* a = *it;
    if (a->viewpoint != viewpoint || !path || !a->path->IsEqual(*path)) continue;
    if (KRONavigation3DViewer* viewer = ViewerOf(viewpoint)) viewer->RemoveRep(a->rep);
    a->path->Release();
    delete a;
    // The erase invalidates the iterator, so the loop must end here. AttachTo refuses duplicates,
    // so no second match remains.
    _attachments.erase(it);
    return 0;
  }
  return -1;
}

void KROVisManager::DetachAll(KRO3DViewpoint* viewpoint) {
  std::vector<KROPathElement*> paths;
  for (const Attachment* a : _attachments)
    if (a->viewpoint == viewpoint) paths.push_back(a->path);
  // DetachFrom erases from _attachments, so the walk goes over the copied paths and not over the
  // list itself.
  for (KROPathElement* p : paths) {
    // The record's reference may be the last one; this one keeps p alive until DetachFrom has
    // returned.
    p->AddRef();
    DetachFrom(p, viewpoint);
    p->Release();
  }
}

int KROVisManager::GetAttachmentCount(const KRO3DViewpoint* viewpoint) const {
  return static_cast<int>(std::count_if(_attachments.begin(), _attachments.end(),
                                        [viewpoint](const Attachment* a) { return a->viewpoint == viewpoint; }));
}

bool KROVisManager::CompletePick(const KRO3DViewpoint* viewpoint, KROPickPath& pick) const {
  const KRO3DRep* picked = pick.GetLeafRep();
  if (!picked) return false;
  // Newest first: when two attachments in the viewpoint hold the picked rep, the later one
  // answers.
  for (auto it = _attachments.rbegin(); it != _attachments.rend(); ++it) {
    const Attachment* a = *it;
    if (a->viewpoint != viewpoint || !Holds(a->rep, picked)) continue;
    // An empty interface list accepts the object as it is; otherwise one name found on the path is
    // enough.
    bool answered = a->interfaces.empty();
    for (const std::string& name : a->interfaces)
      if (KROBaseUnknown* found = a->path->FindElement(name.c_str())) {
        found->Release();
        answered = true;
        break;
      }
    // The first attachment holding the rep decides; older ones are not tried after it refuses.
    if (!answered) return false;
    pick.SetObjectPath(a->path);
    return true;
  }
  return false;
}
