// Manipulators fed by picks. The process keeps the manipulators alive in
// the order they were made, and the path attachments that model events
// made; a pointer event goes to the manipulator on the deepest picked
// representation, else to the latest attachment whose object the pick
// crosses.
#include "KROManipulator.h"

#include <algorithm>
#include <memory>

#include "KROPathElement.h"

KRO_IMPLEMENT_CLASS(KROVueNotification, KRONotification, "Visualization")
KRO_IMPLEMENT_CLASS(KROManipulator, KROCommand, "Visualization")
KRO_IMPLEMENT_CLASS(KROSelector, KROManipulator, "Visualization")
KRO_IMPLEMENT_CLASS(KROAddManipulatorOnPath, KRONotification, "Visualization")
KRO_IMPLEMENT_CLASS(KRORemoveManipulatorOnPath, KROAddManipulatorOnPath, "Visualization")
KRO_IMPLEMENT_INTERFACE(KROIModelEvents, KROBaseUnknown, "Visualization")
KRO_IMPLEMENT_CLASS(KROModelEvents, KROIModelEvents, "Visualization")

namespace {

// The manipulator is a plain pointer without a reference, so its entries have to go before the
// object does; Registry::Forget sees to that.
struct Attachment {
  KROManipulator* manipulator;
  std::shared_ptr<KROPathElement> path;  // holds a reference
  std::vector<std::string> interfaces;
};

struct Registry {
  std::vector<KROManipulator*> manipulators;
  std::vector<Attachment> attachments;

  // Takes the manipulator out of both lists. Destroy and the destructor both call it, and a second
  // call simply finds nothing.
  void Forget(KROManipulator* m) {
    manipulators.erase(std::remove(manipulators.begin(), manipulators.end(), m), manipulators.end());
    attachments.erase(std::remove_if(attachments.begin(), attachments.end(),
                                     [m](const Attachment& a) { return a.manipulator == m; }),
                      attachments.end());
  }
};

Registry& TheRegistry() {
  // Never deleted, so a manipulator destroyed late, at process exit, can still remove itself.
  static Registry* registry = new Registry;
  return *registry;
}

// The picked object's path runs through the attached path's object and
// answers one of the interfaces (any when none is named).
bool Takes(const Attachment& a, KROPathElement* picked) {
  const KROPathElement* attached = a.path.get();
  // Only the last object of the attached path counts. An attachment on A/B takes a pick of A/B/C
  // because B lies on it, while one on A/D does not.
  KROBaseUnknown* target = attached->GetLeaf();
  bool through = false;
  for (int i = 1; i <= picked->GetSize() && !through; ++i) through = (*picked)[i] == target;
  if (!through) return false;
  if (a.interfaces.empty()) return true;
  for (const std::string& name : a.interfaces)
    if (KROBaseUnknown* found = picked->FindElement(name.c_str())) {
      // Finding the element is enough; the reference that came with it is given back at once.
      found->Release();
      return true;
    }
  return false;
}

}  // namespace

// ------------------------------------------------------------ rep and pick paths

void KRORepPath::AddRep(const KRO3DRep* rep) {
  // The path stores plain pointers and owns no representation, so these have to outlive it. Null
  // is skipped, which keeps positions free of gaps.
  if (rep) _reps.push_back(rep);
}

const KRO3DRep* KRORepPath::GetRep(int position) const {
  return position >= 1 && position <= GetSize() ? _reps[static_cast<size_t>(position - 1)] : nullptr;
}

// Moves the cursor one step towards the root. From position 3, successive calls give
// representations 2 and 1, then null; the cursor stays at 1, so further calls give null too.
const KRO3DRep* KRORepPath::NextFatherRep() {
  if (_cursor > 1) --_cursor;
  else return nullptr;
  return GetRep(_cursor);
}

bool KRORepPath::Contains(const KRO3DRep* rep) const { return std::find(_reps.begin(), _reps.end(), rep) != _reps.end(); }

KROPickPath::KROPickPath(const KROPickPath& other) : KRORepPath(other) {
  std::copy(other._point, other._point + 3, _point);
  std::copy(other._normal, other._normal + 3, _normal);
  _subElement = other._subElement;
  _id = other._id;
  // The copy takes its own reference to the object path; copying the bare pointer would lead to
  // one release too many.
  SetObjectPath(other._object);
}

KROPickPath& KROPickPath::operator=(const KROPickPath& other) {
  if (this != &other) {
    KRORepPath::operator=(other);
    std::copy(other._point, other._point + 3, _point);
    std::copy(other._normal, other._normal + 3, _normal);
    _subElement = other._subElement;
    _id = other._id;
    SetObjectPath(other._object);
  }
  return *this;
}

KROPickPath::~KROPickPath() { SetObjectPath(nullptr); }

void KROPickPath::SetGlobalIntersection(const double point[3]) { std::copy(point, point + 3, _point); }
void KROPickPath::GetGlobalIntersection(double point[3]) const { std::copy(_point, _point + 3, point); }
void KROPickPath::SetGlobalNormal(const double normal[3]) { std::copy(normal, normal + 3, _normal); }
void KROPickPath::GetGlobalNormal(double normal[3]) const { std::copy(_normal, _normal + 3, normal); }

void KROPickPath::SetObjectPath(KROPathElement* path) {
  // The new reference is taken before the old one is dropped. Setting the same path again would
  // otherwise destroy it if this were the last reference.
  if (path) path->AddRef();
  if (_object) _object->Release();
  _object = path;
}

void KROVueNotification::GetMotion(double motion[3]) const { std::copy(_motion, _motion + 3, motion); }
void KROVueNotification::SetMotion(const double motion[3]) { std::copy(motion, motion + 3, _motion); }

// ------------------------------------------------------------ manipulators

KROManipulator::KROManipulator(KROCommand* father, const char* name, const KRO3DRep* rep)
    : KROCommand(father, name), _rep(rep) {
  // Registration order matters: PostPointer searches from the back, so of two manipulators on one
  // representation the later one wins.
  TheRegistry().manipulators.push_back(this);
}

KROManipulator::~KROManipulator() { TheRegistry().Forget(this); }

// Stops events at once, even if others still hold references to the manipulator, and then gives up
// one reference.
void KROManipulator::Destroy() {
  TheRegistry().Forget(this);
  Release();
}

namespace {
// The four pointer events' notifications, by event.
KRONotification* EventNotification(KROManipulator::Event event) {
  // Indexed by the event's value, so the order here has to match the Event enumeration. The
  // objects are shared and never deleted.
  static KRONotification* const all[4] = {new KRONotification("KROPreactivate"), new KRONotification("KROMove"),
                                          new KRONotification("KROActivate"), new KRONotification("KROEndPreactivate")};
  // A value outside the four events gives null, which GetEventName turns into an empty name.
  return event >= KROManipulator::Preactivate && event <= KROManipulator::EndPreactivate ? all[event] : nullptr;
}
}  // namespace

KRONotification* KROManipulator::GetKROPreactivate() { return EventNotification(Preactivate); }
KRONotification* KROManipulator::GetKROMove() { return EventNotification(Move); }
KRONotification* KROManipulator::GetKROActivate() { return EventNotification(Activate); }
KRONotification* KROManipulator::GetKROEndPreactivate() { return EventNotification(EndPreactivate); }
const char* KROManipulator::GetEventName(Event event) {
  KRONotification* n = EventNotification(event);
  return n ? n->GetName() : "";
}

// Searches in two rounds and returns the manipulator reached, or null. For a pick through root,
// part and face, a manipulator on the face is preferred to one on the part, whatever their age.
// Attachments are tried only when no representation matches and the pick carries an object path.
KROManipulator* KROManipulator::PostPointer(Event event, const KROPickPath& pick) {
  Registry& r = TheRegistry();
  KROManipulator* target = nullptr;
  for (int position = pick.GetSize(); position >= 1 && !target; --position)
    for (auto it = r.manipulators.rbegin(); it != r.manipulators.rend(); ++it)
      if ((*it)->_rep && (*it)->_rep == pick.GetRep(position)) {
        target = *it;
        break;
      }
  if (!target && pick.GetObjectPath())
    for (auto it = r.attachments.rbegin(); it != r.attachments.rend(); ++it)
      if (Takes(*it, pick.GetObjectPath())) {
        target = it->manipulator;
        break;
      }
  if (target) target->Send(event, pick);
  return target;
}

// Sends the event together with the movement since the manipulator's previous one. After a point
// at (1, 2, 3), an event at (4, 2, 3) has motion (3, 0, 0); without a previous point the motion
// stays zero.
void KROManipulator::Send(Event event, const KROPickPath& pick) {
  double point[3], motion[3] = {0, 0, 0};
  pick.GetGlobalIntersection(point);
  if (_hasLast)
    for (int i = 0; i < 3; ++i) motion[i] = point[i] - _last[i];
  std::copy(point, point + 3, _last);
  // The end event still gets its motion but forgets the point, so the next approach starts from
  // zero rather than with a jump from the old place.
  _hasLast = event != EndPreactivate;
  // A new object for each event, because it carries the pick and the motion; it shares only its
  // name with the notification of GetKROPreactivate and its fellows. It is released after sending,
  // so a receiver that keeps it needs its own reference.
  auto* notification = new KROVueNotification(GetEventName(event), pick);
  notification->SetMotion(motion);
  SendNotification(this, notification);
  notification->Release();
}

void KROManipulator::AttachOnPath(KROPathElement* path, const std::vector<std::string>& interfaces) {
  // An empty path has no object for a pick to run through, so it is refused like null.
  if (!path || path->GetSize() == 0) return;
  // Paired with the Release in the deleter below: copies of the attachment share this one
  // reference, and it is dropped when the last copy goes.
  path->AddRef();
  TheRegistry().attachments.push_back(
      {this, std::shared_ptr<KROPathElement>(path, [](KROPathElement* p) { p->Release(); }), interfaces});
}

// Removes this manipulator's attachments to an equal path, or all of them when the path is null;
// those of other manipulators stay. Equality is enough, so the caller need not keep the path
// object it attached. A path attached twice is removed in one call.
void KROManipulator::DetachFromPath(KROPathElement* path) {
  auto& list = TheRegistry().attachments;
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const Attachment& a) {
                              return a.manipulator == this &&
                                     (!path || a.path->IsEqual(*path));
                            }),
             list.end());
}

// ------------------------------------------------------------ model events

KROAddManipulatorOnPath::KROAddManipulatorOnPath(KROManipulator* manipulator, KROPathElement* path,
                                                 const std::vector<std::string>& interfaces)
    : KROAddManipulatorOnPath("KROAddManipulatorOnPath", manipulator, path, interfaces) {}

KROAddManipulatorOnPath::KROAddManipulatorOnPath(const char* name, KROManipulator* manipulator, KROPathElement* path,
                                                 const std::vector<std::string>& interfaces)
    : KRONotification(name), _manipulator(manipulator), _path(path), _interfaces(interfaces) {
  // Keeps the path alive for as long as the notification; the destructor releases it.
  if (_path) _path->AddRef();
}

KROAddManipulatorOnPath::~KROAddManipulatorOnPath() {
  if (_path) _path->Release();
}

void KROModelEvents::Dispatch(KRONotification* notification) {
  if (!notification) return;
  // Counts every notification that is not null, including those that change no attachment.
  ++_dispatched;
  if (!notification->IsAKindOf(KROAddManipulatorOnPath::MetaObject())) return;
  auto* n = static_cast<KROAddManipulatorOnPath*>(notification);
  if (!n->GetManipulator()) return;
  // The remove class derives from the add class, so both pass the test above and this one has to
  // tell them apart. A null path detaches everything on removal but attaches nothing on addition.
  if (notification->IsAKindOf(KRORemoveManipulatorOnPath::MetaObject()))
    n->GetManipulator()->DetachFromPath(n->GetPath());
  else
    n->GetManipulator()->AttachOnPath(n->GetPath(), n->GetInterfaces());
}
