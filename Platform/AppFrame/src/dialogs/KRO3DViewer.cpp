/*
 * Holds a 3D viewer's camera and the representations it shows. Each viewer creates its own
 * viewpoint, with itself as father, so a change of view is notified from the viewpoint up through
 * the viewer and its parents. Representations and sets are kept as plain pointers, each at most
 * once, and no reference is taken on them.
 */
#include "KRO3DViewer.h"

#include <algorithm>

#include "KROFrmLayout.h"
#include "KROVisManager.h"

KRO_IMPLEMENT_CLASS(KRO3DViewpoint, KROCommand, "Visualization")
KRO_IMPLEMENT_CLASS(KRONavigation3DViewer, KRODialog, "Visualization")

KRO3DViewpoint::KRO3DViewpoint(KROCommand* father) : KROCommand(father, "KRO3DViewpoint") {}

void KRO3DViewpoint::SetView(const double eye[3], const double target[3], const double up[3]) {
  std::copy(eye, eye + 3, _eye);
  std::copy(target, target + 3, _target);
  std::copy(up, up + 3, _up);
  // Sent after all three vectors are stored, so call-backs read the complete new view.
  SendNotification(this, GetModifiedNotification());
}

void KRO3DViewpoint::AttachSet(KROSO* set) {
  if (set && std::find(_sets.begin(), _sets.end(), set) == _sets.end()) _sets.push_back(set);
}

void KRO3DViewpoint::DetachSet(KROSO* set) { _sets.erase(std::remove(_sets.begin(), _sets.end(), set), _sets.end()); }

// Copies the camera only, not the attached sets, and notifies as SetView does.
void KRO3DViewpoint::Assign(const KRO3DViewpoint& other) { SetView(other._eye, other._target, other._up); }

void KRO3DViewpoint::GetView(double eye[3], double target[3], double up[3]) const {
  std::copy(_eye, _eye + 3, eye);
  std::copy(_target, _target + 3, target);
  std::copy(_up, _up + 3, up);
}

KRONotification* KRO3DViewpoint::GetModifiedNotification() {
  static KRONotification* modified = new KRONotification("VIEWPOINT_MODIFIED");
  return modified;
}

KRONavigation3DViewer::KRONavigation3DViewer(KRODialog* parent, const char* name, int style, int width, int height)
    : KRODialog(parent, name, style), _viewpoint(new KRO3DViewpoint(this)), _width(width), _height(height) {}

KRONavigation3DViewer::~KRONavigation3DViewer() {
  KROFrmWindow* window = KROFrmLayout::GetCurrentLayout()->GetCurrentWindow();
  if (window->GetViewer() == this) window->SetViewer(nullptr);
  // The manager's attachments are looked up by viewpoint, so they must go before the viewpoint is
  // released.
  KROVisManager::GetVisManager()->DetachAll(_viewpoint);
  _viewpoint->Release();
}

void KRONavigation3DViewer::AddRep(const KRO3DBagRep* rep) {
  if (rep && std::find(_reps.begin(), _reps.end(), rep) == _reps.end()) _reps.push_back(rep);
}

void KRONavigation3DViewer::RemoveRep(const KRO3DBagRep* rep) {
  _reps.erase(std::remove(_reps.begin(), _reps.end(), rep), _reps.end());
}
