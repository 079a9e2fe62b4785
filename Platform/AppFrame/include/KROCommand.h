#ifndef KROCommand_h
#define KROCommand_h
#include <string>
#include <vector>
#include "KROAppFrameExport.h"
#include "KROBaseUnknown.h"

class KROCommand;

// A notification: what a widget or command tells the commands above it.
class KRO_APPFRAME_EXPORT KRONotification : public KROBaseUnknown {
  KRO_DECLARE_CLASS(KRONotification)
 public:
  explicit KRONotification(const char* name);
  const char* GetName() const { return _name.c_str(); }

 protected:
  ~KRONotification() override = default;

 private:
  std::string _name;
};

typedef void* KROCommandClientData;
// A member call-back of a command: sender, notification, client data.
typedef void (KROCommand::*KROCommandMethod)(KROCommand* sender, KRONotification* notification,
                                             KROCommandClientData data);

// Status of a command's Activate, Deactivate and Cancel.
enum KROStatusChange { KROStatusChangeRC_Aborted = 0, KROStatusChangeRC_Completed = 1 };

// Base of commands, agents and widgets: a name, a father, notifications.
//
// A notification sent by a command goes first to the agents of the running
// command that wait for it from that sender, then up the father chain from the
// sender: the first command holding call-backs for (sender, notification
// name) runs them and the notification stops there.
class KRO_APPFRAME_EXPORT KROCommand : public KROBaseUnknown {
  KRO_DECLARE_CLASS(KROCommand)
 public:
  explicit KROCommand(KROCommand* father = nullptr, const char* name = "");
  const char* GetName() const { return _name.c_str(); }
  void SetName(const char* name) { _name = name ? name : ""; }
  void SetFather(KROCommand* father) { _father = father; }
  KROCommand* GetFather() const { return _father; }

  void SendNotification(KROCommand* sender, KRONotification* notification);
  // Call-back run when the notification named comes from sender (any sender
  // when null). Answers an identifier for RemoveAnalyseNotificationCB.
  int AddAnalyseNotificationCB(KROCommand* sender, const char* notificationName, KROCommandMethod method,
                               KROCommandClientData data);
  int AddAnalyseNotificationCB(KROCommand* sender, KRONotification* notification, KROCommandMethod method,
                               KROCommandClientData data) {
    return AddAnalyseNotificationCB(sender, notification ? notification->GetName() : nullptr, method, data);
  }
  void RemoveAnalyseNotificationCB(int id);
  // Asks the frame to release this command later (ProcessDelayedDestructions).
  void RequestDelayedDestruction();
  int IsDestructionRequested() const { return _destructionRequested; }

  // Runs the call-backs registered here for the notification; answers true when there was one.
  bool AnalyseNotification(KROCommand* sender, KRONotification* notification);

 protected:
  ~KROCommand() override;

 private:
  struct Callback {
    int id;
    KROCommand* sender;
    std::string notification;
    KROCommandMethod method;
    KROCommandClientData data;
  };
  std::string _name;
  KROCommand* _father;
  std::vector<Callback> _callbacks;
  int _nextId;
  int _destructionRequested;
};

#endif
