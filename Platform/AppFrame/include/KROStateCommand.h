#ifndef KROStateCommand_h
#define KROStateCommand_h
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "KROCommand.h"
#include "KROListVal.h"

class KROPathElement;
class KRODialogAgent;
class KROStateCommand;
class KRODialogState;

typedef uint64_t KROInteractionBehavior;
typedef unsigned char KROBoolean;
typedef KROBoolean (KROStateCommand::*KROStateCommandMethod)(void* data);

// An agent: something the user supplies to a command. Valued by the
// notifications it accepts, by Accept from code, or (path-element agents) by
// picks; InitializeAcquisition re-arms it.
class KRO_APPFRAME_EXPORT KRODialogAgent : public KROCommand {
  KRO_DECLARE_CLASS(KRODialogAgent)
 public:
  explicit KRODialogAgent(const char* name = "", KROInteractionBehavior behavior = 0, int mode = 0);
  // The agent is valued when source sends the notification named (sources accumulate).
  void AcceptOnNotify(KROCommand* source, const char* notificationName);
  void AcceptOnNotify(KROCommand* source, KRONotification* notification) {
    AcceptOnNotify(source, notification ? notification->GetName() : nullptr);
  }
  // Values the agent from code.
  void Accept(KROCommand* = nullptr, int = 0);
  void InitializeAcquisition();
  int IsOutputSet() const { return _valued; }
  void SetBehavior(KROInteractionBehavior behavior) { _behavior = behavior; }
  KROInteractionBehavior GetBehavior() const { return _behavior; }
  void SetPrompt(const char* prompt) { _prompt = prompt ? prompt : ""; }
  const char* GetPrompt() const { return _prompt.c_str(); }
  // True when the agent waits for this notification from this sender; values it then.
  bool TakeNotification(KROCommand* sender, KRONotification* notification);

 protected:
  ~KRODialogAgent() override = default;
  int _valued;

 private:
  KROInteractionBehavior _behavior;
  std::string _prompt;
  std::vector<std::pair<KROCommand*, std::string>> _sources;
};

// An agent valued by a pick: a path whose objects include one of the kinds
// given (interface class names). Its value is the path down to the deepest
// object of such a kind.
class KRO_APPFRAME_EXPORT KROPathElementAgent : public KRODialogAgent {
  KRO_DECLARE_CLASS(KROPathElementAgent)
 public:
  explicit KROPathElementAgent(const char* name, void* = nullptr, int = 0);
  void AddElementType(const char* interfaceName);
  void SetElementType(const char* interfaceName);  // replaces the kinds
  // Offers a pick; answers true when the agent took it.
  bool Pick(KROPathElement* path);
  // The picked path (no reference for the caller), or null.
  KROPathElement* GetElementValue() const;
  // Every path picked since the last re-arming (a new list).
  KROListValKROBaseUnknown_var* GetListOfValues() const;
  void ClearValues();

 protected:
  ~KROPathElementAgent() override;

 private:
  std::vector<std::string> _types;
  KROListValKROBaseUnknown_var _values;
};

// A condition of a transition.
class KRO_APPFRAME_EXPORT KROStateCondition {
 public:
  virtual ~KROStateCondition() = default;
  virtual bool Holds() = 0;
  // The agent whose value the condition reads, or null.
  virtual KRODialogAgent* GetAgent() const { return nullptr; }
};

// An action of a transition: a member call-back of the command.
class KRO_APPFRAME_EXPORT KROAction {
 public:
  KROAction(KROStateCommand* command, KROStateCommandMethod method, void* data) : _command(command), _method(method), _data(data) {}
  KROBoolean Run();

 private:
  KROStateCommand* _command;
  KROStateCommandMethod _method;
  void* _data;
};

class KRO_APPFRAME_EXPORT KROStateTransition {
 public:
  KROStateTransition(KRODialogState* from, KRODialogState* to, KROStateCondition* condition, KROAction* action)
      : _from(from), _to(to), _condition(condition), _action(action) {}
  KRODialogState* GetSourceState() const { return _from; }
  KRODialogState* GetTargetState() const { return _to; }  // null: the end of the command
  KROStateCondition* GetCondition() const { return _condition; }
  KROAction* GetAction() const { return _action; }

 private:
  KRODialogState *_from, *_to;
  KROStateCondition* _condition;
  KROAction* _action;
};

// A state of a command's graph: it waits for its agents (in call order).
class KRO_APPFRAME_EXPORT KRODialogState {
 public:
  KRODialogState(KROStateCommand* command, const char* name) : _command(command), _name(name ? name : "") {}
  const char* GetName() const { return _name.c_str(); }
  void AddDialogAgent(KRODialogAgent* agent);
  int GetNbAgents() const { return static_cast<int>(_agents.size()); }
  KRODialogAgent* GetAgent(int position) const;  // from 1

 private:
  [[maybe_unused]] KROStateCommand* _command;
  std::string _name;
  std::vector<KRODialogAgent*> _agents;
};

// A command run as a graph of states and transitions.
//
// Activate builds the graph once (BuildGraph, only while the frame has a main
// window) and enters the initial state; agents that are clients of the
// current selection take a matching path from it at once. When an agent is
// valued, the transitions of the current state are tried in order: the first
// whose condition holds runs its action synchronously and moves to its
// target; reaching the end of the command either starts again (repeat mode)
// or ends the command, which the frame then releases.
//
// Entering a state re-arms its agents, except those that actions of the
// same event valued (Accept from code) and no transition has used yet: they
// keep their value. On entering another
// state, or when the action valued an agent of the state it stays in, the
// transitions of the state are tried again at once, so conditions that
// already hold and agents valued by the action lead on without waiting for
// the user (a bounded number of steps per event).
//
// ExecuteUndoAtEnd asks for the command's changes to be undone when it
// ends: UndoChanges runs then, once.
class KRO_APPFRAME_EXPORT KROStateCommand : public KROCommand {
  KRO_DECLARE_CLASS(KROStateCommand)
 public:
  explicit KROStateCommand(const char* name, int mode = 0);
  virtual void BuildGraph() {}
  virtual KROStatusChange Activate(KROCommand* from, KRONotification* notification);
  virtual KROStatusChange Deactivate(KROCommand* from, KRONotification* notification);
  virtual KROStatusChange Cancel(KROCommand* from, KRONotification* notification);

  KRODialogState* GetInitialState(const char* name);
  KRODialogState* AddDialogState(const char* name);
  KROStateTransition* AddTransition(KRODialogState* from, KRODialogState* to, KROStateCondition* condition,
                                    KROAction* action);
  KROStateCondition* IsOutputSetCondition(KRODialogAgent* agent);
  KROStateCondition* Condition(KROStateCommandMethod predicate, void* data = nullptr);
  KROStateCondition* NotCondition(KROStateCommandMethod predicate, void* data = nullptr);
  KROAction* Action(KROStateCommandMethod callback, void* data = nullptr, void* = nullptr, void* = nullptr);
  void AddCSOClient(KRODialogAgent* agent);
  void SetRepeatMode(int mode) { _repeat = mode; }
  int GetRepeatMode() const { return _repeat; }
  int GetMode() const { return _mode; }

  int IsGraphBuilt() const { return _built; }
  int IsActive() const { return _active; }
  int IsEnded() const { return _ended; }
  KRODialogState* GetCurrentState() const { return _current; }
  // Offers a pick to the agents of the current state; answers true when one took it.
  bool OfferPick(KROPathElement* path);
  // Tries the transitions of the current state (after an agent was valued).
  void Evaluate();
  void ExecuteUndoAtEnd() { _undoAtEnd = 1; }
  int IsUndoAtEndRequested() const { return _undoAtEnd; }

 protected:
  ~KROStateCommand() override;
  // Undoes what the command changed; run at its end when asked for.
  virtual void UndoChanges() {}

 private:
  void Enter(KRODialogState* state, const std::vector<KRODialogAgent*>& keep = {});
  std::vector<KRODialogAgent*> ValuedAgents() const;
  void End();
  int _mode, _repeat, _built, _active, _ended, _undoAtEnd = 0;
  KRODialogState* _initial;
  KRODialogState* _current;
  std::vector<std::unique_ptr<KRODialogState>> _states;
  std::vector<std::unique_ptr<KROStateTransition>> _transitions;
  std::vector<std::unique_ptr<KROStateCondition>> _conditions;
  std::vector<std::unique_ptr<KROAction>> _actions;
  std::vector<KRODialogAgent*> _csoClients;
};

#endif
