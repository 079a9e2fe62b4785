/*
 * Keeps each command's call-backs and carries notifications to them. A notification is offered
 * first to the frame's agents; when they don't take it, it climbs from the command through its
 * fathers and stops at the first one where a call-back ran. The id given out when a call-back is
 * added is what removes it later.
 */
#include "KROCommand.h"

#include <algorithm>

#include "KROApplicationFrame.h"

KRO_IMPLEMENT_CLASS(KRONotification, KROBaseUnknown, "InteractionEngine")
KRO_IMPLEMENT_CLASS(KROCommand, KROBaseUnknown, "InteractionEngine")

KRONotification::KRONotification(const char* name) : _name(name ? name : "") {}

KROCommand::KROCommand(KROCommand* father, const char* name)
    : _name(name ? name : ""), _father(father), _nextId(1), _destructionRequested(0) {}

KROCommand::~KROCommand() = default;

// Ids start at 1, so 0 can stand for a refused registration. A null sender registers for that
// notification from anyone.
int KROCommand::AddAnalyseNotificationCB(KROCommand* sender, const char* notificationName, KROCommandMethod method,
                                         KROCommandClientData data) {
  if (!notificationName || !method) return 0;
  _callbacks.push_back({_nextId, sender, notificationName, method, data});
  return _nextId++;
}

void KROCommand::RemoveAnalyseNotificationCB(int id) {
  _callbacks.erase(std::remove_if(_callbacks.begin(), _callbacks.end(), [id](const Callback& c) { return c.id == id; }),
                   _callbacks.end());
}

bool KROCommand::AnalyseNotification(KROCommand* sender, KRONotification* notification) {
  bool ran = false;
  const std::vector<Callback> callbacks = _callbacks;  // a call-back may add or remove others
  for (const Callback& c : callbacks) {
    if ((c.sender && c.sender != sender) || c.notification != notification->GetName()) continue;
    ran = true;
    (this->*c.method)(sender, notification, c.data);
  }
  return ran;
}

void KROCommand::SendNotification(KROCommand* sender, KRONotification* notification) {
  if (!notification) return;
  if (!sender) sender = this;
  KROApplicationFrame* frame = KROApplicationFrame::GetFrame();
  if (frame->DispatchToAgents(sender, notification)) return;
  // A call-back may drop the last reference to this command; the one held here keeps it alive
  // until the climb is over.
  AddRef();
  for (KROCommand* c = this; c; c = c->GetFather())
    if (c->AnalyseNotification(sender, notification)) break;
  Release();
}

void KROCommand::RequestDelayedDestruction() {
  // The flag lets only the first request reach the frame.
  if (_destructionRequested) return;
  _destructionRequested = 1;
  KROApplicationFrame::GetFrame()->RequestDelayedDestruction(this);
}
