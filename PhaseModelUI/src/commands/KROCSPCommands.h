// The state commands of the states workshop and the relabel panel.
#ifndef KROCSPCommands_h
#define KROCSPCommands_h
#include <memory>
#include "KRODialog.h"
#include "KROStateCommand.h"
#include "KROTrace.h"

// What the creation command adds: an And, an Or or a Basic state.
enum CommandType : int32_t { And = 0, Or = 1, Basic = 2 };

// Adds a child state of its type under a picked father state.
class KROCSPStateCmd : public KROStateCommand {
 public:
  explicit KROCSPStateCmd(CommandType* type);
  void BuildGraph() override;
  KROBoolean AddState(void* data);
  KROStatusChange Cancel(KROCommand*, KRONotification*) override { return KROStatusChangeRC_Aborted; }

 protected:
  ~KROCSPStateCmd() override;

 private:
  std::unique_ptr<KROTrace> _trace;
  KROPathElementAgent* _agent;
  int32_t _type;
};

// Opens a panel to relabel a picked state.
class KROCSPNewLabelCmd : public KROStateCommand {
 public:
  KROCSPNewLabelCmd();
  void BuildGraph() override;
  KROBoolean CreatePanel(void* data);
  KROStatusChange Cancel(KROCommand*, KRONotification*) override { return KROStatusChangeRC_Aborted; }

 protected:
  ~KROCSPNewLabelCmd() override;

 private:
  std::unique_ptr<KROTrace> _trace;
  KROPathElementAgent* _agent;
};

// Deletes a picked state through its life cycle.
class KROCSPDeleteCmd : public KROStateCommand {
 public:
  KROCSPDeleteCmd();
  void BuildGraph() override;
  KROBoolean DeleteState(void* data);

 protected:
  ~KROCSPDeleteCmd() override;

 private:
  std::unique_ptr<KROTrace> _trace;
  KROPathElementAgent* _agent;
};

// The relabel panel: an editor under a frame; OK sets the typed label.
class KROCSPNewLabelDialog : public KRODlgDialog {
 public:
  KROCSPNewLabelDialog(KRODialog* parent, const char* name, const KROBaseUnknown_var& state);
  void WhenNewLabelOK(KROCommand* sender, KRONotification* notification, KROCommandClientData data);
  void WhenNewLabelCancel(KROCommand* sender, KRONotification* notification, KROCommandClientData data);
  std::string GetResourceFilename(int level) const override;

 protected:
  ~KROCSPNewLabelDialog() override;

 private:
  KROBaseUnknown_var _state;
  KRODlgEditor* _editor;
  std::unique_ptr<KROTrace> _trace;
  int _okCB, _cancelCB;
};

#endif
