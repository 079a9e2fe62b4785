#ifndef KROManipulator_h
#define KROManipulator_h
#include <string>
#include <vector>

#include "KROCommand.h"

class KRO3DRep;
class KROPathElement;

// The representations crossed by a pick, from the viewer's top
// representation down to the picked one (borrowed).
//
// Walking up: InitToLeaf puts the cursor below the leaf; NextFatherRep then
// answers the picked representation, its father, and so on up to the top,
// then null.
class KRO_APPFRAME_EXPORT KRORepPath {
 public:
  KRORepPath() = default;
  void AddRep(const KRO3DRep* rep);  // appends at the bottom (null is ignored)
  int GetSize() const { return static_cast<int>(_reps.size()); }
  const KRO3DRep* GetRep(int position) const;  // from 1; null outside
  const KRO3DRep* GetLeafRep() const { return GetRep(GetSize()); }
  void InitToLeaf() { _cursor = GetSize() + 1; }
  const KRO3DRep* NextFatherRep();
  bool Contains(const KRO3DRep* rep) const;

 private:
  std::vector<const KRO3DRep*> _reps;
  int _cursor = 1;
};

// A pick in a 3D viewer: the representations crossed, the point hit and the
// surface normal there (global coordinates), the picked sub-element (the
// triangle's number in its mesh) and the pick's identifier; and the path of
// the object the picked representation stands for, when known.
class KRO_APPFRAME_EXPORT KROPickPath : public KRORepPath {
 public:
  KROPickPath() = default;
  KROPickPath(const KROPickPath& other);
  KROPickPath& operator=(const KROPickPath& other);
  ~KROPickPath();

  void SetGlobalIntersection(const double point[3]);
  void GetGlobalIntersection(double point[3]) const;
  void SetGlobalNormal(const double normal[3]);
  void GetGlobalNormal(double normal[3]) const;
  void SetCurrentSubElement(int subElement) { _subElement = subElement; }
  int GetCurrentSubElement() const { return _subElement; }
  void SetId(int id) { _id = id; }
  int GetId() const { return _id; }
  // The picked object's path (held by the pick), or null.
  void SetObjectPath(KROPathElement* path);
  KROPathElement* GetObjectPath() const { return _object; }

 private:
  double _point[3] = {0, 0, 0}, _normal[3] = {0, 0, 1};
  int _subElement = -1, _id = 0;
  KROPathElement* _object = nullptr;
};

// A notification of the pointer over a 3D viewer, carrying its pick.
class KRO_APPFRAME_EXPORT KROVueNotification : public KRONotification {
  KRO_DECLARE_CLASS(KROVueNotification)
 public:
  KROVueNotification(const char* name, const KROPickPath& pick) : KRONotification(name), _pick(pick) {}
  const KROPickPath* GetPickPath() const { return &_pick; }
  // The pointer's motion since the previous event that reached the same
  // manipulator (the difference of the two intersections; zero for the
  // first event, and after the pointer left it).
  void GetMotion(double motion[3]) const;
  void SetMotion(const double motion[3]);

 protected:
  ~KROVueNotification() override = default;

 private:
  KROPickPath _pick;
  double _motion[3] = {0, 0, 0};
};

// Something the user handles in a 3D viewer: the pointer over its
// representation (or, for a selector attached on an object's path, over any
// representation of that object) sends it the pointer's events, which it
// sends on, as KROVueNotification, to its father command's call-backs:
// "KROPreactivate" (the pointer comes over it), "KROMove" (the pointer moves
// over it), "KROActivate" (a click) and "KROEndPreactivate" (the pointer
// leaves).
//
// Nothing is drawn: a test stands for the user with PostPointer, giving the
// pick. Destroy withdraws the manipulator and releases the creation
// reference.
class KRO_APPFRAME_EXPORT KROManipulator : public KROCommand {
  KRO_DECLARE_CLASS(KROManipulator)
 public:
  enum Event { Preactivate = 0, Move = 1, Activate = 2, EndPreactivate = 3 };
  // On a representation (borrowed; null: a manipulator that only a path
  // attachment feeds).
  KROManipulator(KROCommand* father, const char* name, const KRO3DRep* rep = nullptr);
  const KRO3DRep* GetRep() const { return _rep; }
  void Destroy();

  static KRONotification* GetKROPreactivate();
  static KRONotification* GetKROMove();
  static KRONotification* GetKROActivate();
  static KRONotification* GetKROEndPreactivate();
  static const char* GetEventName(Event event);

  // The user's pointer: the event goes to the manipulator on the deepest
  // representation of the pick (the latest made, when several are on it),
  // else to the latest selector attached on a path that the picked object's
  // path runs through and whose interfaces the picked object answers.
  // Answers the manipulator that took it, or null.
  static KROManipulator* PostPointer(Event event, const KROPickPath& pick);

  // Attaches the manipulator on an object's path: picks of that object (or
  // of objects below it) answering one of the interfaces named (any, when
  // none) go to it. Done through KROIModelEvents.
  void AttachOnPath(KROPathElement* path, const std::vector<std::string>& interfaces);
  void DetachFromPath(KROPathElement* path);

 protected:
  ~KROManipulator() override;

 private:
  void Send(Event event, const KROPickPath& pick);
  const KRO3DRep* _rep;
  bool _hasLast = false;
  double _last[3] = {0, 0, 0};
};

// The manipulator that commands put on the objects they pick from.
class KRO_APPFRAME_EXPORT KROSelector : public KROManipulator {
  KRO_DECLARE_CLASS(KROSelector)
 public:
  KROSelector(const char* name, KROCommand* command, const KRO3DRep* rep = nullptr)
      : KROManipulator(command, name, rep) {}

 protected:
  ~KROSelector() override = default;
};

// Notifications that put a manipulator on an object's path and take it off,
// dispatched through the model's events.
class KRO_APPFRAME_EXPORT KROAddManipulatorOnPath : public KRONotification {
  KRO_DECLARE_CLASS(KROAddManipulatorOnPath)
 public:
  KROAddManipulatorOnPath(KROManipulator* manipulator, KROPathElement* path, const std::vector<std::string>& interfaces);
  KROManipulator* GetManipulator() const { return _manipulator; }
  KROPathElement* GetPath() const { return _path; }
  const std::vector<std::string>& GetInterfaces() const { return _interfaces; }

 protected:
  ~KROAddManipulatorOnPath() override;
  KROAddManipulatorOnPath(const char* name, KROManipulator* manipulator, KROPathElement* path,
                          const std::vector<std::string>& interfaces);

 private:
  KROManipulator* _manipulator;
  KROPathElement* _path;
  std::vector<std::string> _interfaces;
};

class KRO_APPFRAME_EXPORT KRORemoveManipulatorOnPath : public KROAddManipulatorOnPath {
  KRO_DECLARE_CLASS(KRORemoveManipulatorOnPath)
 public:
  KRORemoveManipulatorOnPath(KROManipulator* manipulator, KROPathElement* path)
      : KROAddManipulatorOnPath("KRORemoveManipulatorOnPath", manipulator, path, {}) {}

 protected:
  ~KRORemoveManipulatorOnPath() override = default;
};

// The events of a model: notifications dispatched to the model's listeners.
class KRO_APPFRAME_EXPORT KROIModelEvents : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIModelEvents)
 public:
  virtual void Dispatch(KRONotification* notification) = 0;
};
KRO_DECLARE_HANDLER(KROIModelEvents);

// A model's events: it attaches and detaches the manipulators that
// KROAddManipulatorOnPath and KRORemoveManipulatorOnPath name, and counts
// every notification dispatched.
class KRO_APPFRAME_EXPORT KROModelEvents : public KROIModelEvents {
  KRO_DECLARE_CLASS(KROModelEvents)
 public:
  KROModelEvents() = default;
  void Dispatch(KRONotification* notification) override;
  int GetDispatchCount() const { return _dispatched; }

 protected:
  ~KROModelEvents() override = default;

 private:
  int _dispatched = 0;
};

#endif
