/*
 * Runs interactive commands as state graphs. Activate builds the graph and enters the initial
 * state; picks arrive through OfferPick, and Evaluate then picks a transition, runs its action and
 * enters the target. An agent carries its result as a valued flag, plus a list of paths for pick
 * agents, and Enter resets both. The command owns its states, transitions, conditions and actions,
 * while agents are held as plain pointers. The raw pointers returned while building stay good as
 * the lists grow, since only the owning pointers move.
 */
#include "KROStateCommand.h"

#include <algorithm>

#include "KROApplicationFrame.h"
#include "KROPathElement.h"

KRO_IMPLEMENT_CLASS(KRODialogAgent, KROCommand, "InteractionEngine")
KRO_IMPLEMENT_CLASS(KROPathElementAgent, KRODialogAgent, "InteractionEngine")
KRO_IMPLEMENT_CLASS(KROStateCommand, KROCommand, "InteractionEngine")

// ------------------------------------------------------------------- agents

KRODialogAgent::KRODialogAgent(const char* name, KROInteractionBehavior behavior, int)
    : KROCommand(nullptr, name), _valued(0), _behavior(behavior) {}

// A null source accepts the notification from any sender.
void KRODialogAgent::AcceptOnNotify(KROCommand* source, const char* notificationName) {
  if (notificationName) _sources.emplace_back(source, notificationName);
}

// Only raises the flag: no transition is tried here, that is left to Evaluate.
void KRODialogAgent::Accept(KROCommand*, int) { _valued = 1; }
void KRODialogAgent::InitializeAcquisition() { _valued = 0; }

bool KRODialogAgent::TakeNotification(KROCommand* sender, KRONotification* notification) {
  for (auto& s : _sources)
    if ((!s.first || s.first == sender) && s.second == notification->GetName()) {
      _valued = 1;
      return true;
    }
  return false;
}

KROPathElementAgent::KROPathElementAgent(const char* name, void*, int) : KRODialogAgent(name) {}
KROPathElementAgent::~KROPathElementAgent() = default;

void KROPathElementAgent::AddElementType(const char* interfaceName) {
  if (interfaceName && *interfaceName) _types.emplace_back(interfaceName);
}

void KROPathElementAgent::SetElementType(const char* interfaceName) {
  _types.clear();
  AddElementType(interfaceName);
}

// Kinds are tried in the order they were added, and the first one found in the path decides where
// it is cut, even if a later kind would match too. An agent without kinds takes nothing.
bool KROPathElementAgent::Pick(KROPathElement* path) {
  if (!path || path->GetSize() == 0) return false;
  for (const std::string& t : _types) {
    int position = 0;
    KROBaseUnknown* found = path->FindElement(t.c_str(), &position);
    if (!found) continue;
    found->Release();
    KROPathElement* value = path->CutAt(position);
    // The list's handle must hold the cut path before the local reference is given up on the next
    // line.
    _values.Append(KROBaseUnknown_var(value));
    value->Release();
    _valued = 1;
    return true;
  }
  return false;
}

KROPathElement* KROPathElementAgent::GetElementValue() const {
  if (_values.Size() == 0) return nullptr;
  // The list counts from 1, so after three picks this reads _values[3], the latest one.
  return static_cast<KROPathElement*>(_values[_values.Size()].get());
}

// The caller owns the returned list; later picks or ClearValues don't change it.
KROListValKROBaseUnknown_var* KROPathElementAgent::GetListOfValues() const {
  return new KROListValKROBaseUnknown_var(_values);
}

void KROPathElementAgent::ClearValues() { _values.RemoveAll(); }

// ------------------------------------------------------------------- graph

namespace {
class OutputSet : public KROStateCondition {
 public:
  explicit OutputSet(KRODialogAgent* a) : _agent(a) {}
  bool Holds() override { return _agent && _agent->IsOutputSet(); }
  KRODialogAgent* GetAgent() const override { return _agent; }

 private:
  KRODialogAgent* _agent;
};

class Predicate : public KROStateCondition {
 public:
  Predicate(KROStateCommand* c, KROStateCommandMethod m, void* d, bool negate)
      : _command(c), _method(m), _data(d), _negate(negate) {}
  // The result is first reduced to true or false, then flipped when _negate is set: a predicate
  // returning 2 holds as a plain condition and fails as a negated one.
  bool Holds() override { return ((_command->*_method)(_data) != 0) != _negate; }

 private:
  KROStateCommand* _command;
  KROStateCommandMethod _method;
  void* _data;
  bool _negate;
};
}  // namespace

// A zero result makes Evaluate stop before the change of state; an action without a method answers
// 1 and so never blocks its transition.
KROBoolean KROAction::Run() { return (_command && _method) ? (_command->*_method)(_data) : 1; }

void KRODialogState::AddDialogAgent(KRODialogAgent* agent) {
  if (agent && std::find(_agents.begin(), _agents.end(), agent) == _agents.end()) _agents.push_back(agent);
}

KRODialogAgent* KRODialogState::GetAgent(int position) const {
  return position >= 1 && position <= GetNbAgents() ? _agents[static_cast<size_t>(position - 1)] : nullptr;
}

KROStateCommand::KROStateCommand(const char* name, int mode)
    : KROCommand(nullptr, name), _mode(mode), _repeat(1), _built(0), _active(0), _ended(0), _initial(nullptr),
      _current(nullptr) {}

KROStateCommand::~KROStateCommand() = default;

KRODialogState* KROStateCommand::GetInitialState(const char* name) {
  // Only the first call creates the state; later calls return it and ignore their name.
  if (!_initial) {
    _states.emplace_back(new KRODialogState(this, name));
    _initial = _states.back().get();
  }
  return _initial;
}

KRODialogState* KROStateCommand::AddDialogState(const char* name) {
  _states.emplace_back(new KRODialogState(this, name));
  return _states.back().get();
}

KROStateTransition* KROStateCommand::AddTransition(KRODialogState* from, KRODialogState* to,
                                                   KROStateCondition* condition, KROAction* action) {
  if (!from) return nullptr;
  // The order of these calls is the order of priority, because Evaluate takes the first transition
  // that fits.
  _transitions.emplace_back(new KROStateTransition(from, to, condition, action));
  return _transitions.back().get();
}

KROStateCondition* KROStateCommand::IsOutputSetCondition(KRODialogAgent* agent) {
  _conditions.emplace_back(new OutputSet(agent));
  return _conditions.back().get();
}

KROStateCondition* KROStateCommand::Condition(KROStateCommandMethod predicate, void* data) {
  _conditions.emplace_back(new Predicate(this, predicate, data, false));
  return _conditions.back().get();
}

KROStateCondition* KROStateCommand::NotCondition(KROStateCommandMethod predicate, void* data) {
  _conditions.emplace_back(new Predicate(this, predicate, data, true));
  return _conditions.back().get();
}

KROAction* KROStateCommand::Action(KROStateCommandMethod callback, void* data, void*, void*) {
  _actions.emplace_back(new KROAction(this, callback, data));
  return _actions.back().get();
}

void KROStateCommand::AddCSOClient(KRODialogAgent* agent) {
  if (agent) _csoClients.push_back(agent);
}

KROStatusChange KROStateCommand::Activate(KROCommand*, KRONotification*) {
  if (_ended) return KROStatusChangeRC_Aborted;
  KROApplicationFrame* frame = KROApplicationFrame::GetFrame();
  if (!_built) {
    // Leaving before _built is set lets a later activation build the graph once the window exists.
    if (!frame->GetMainWindow()) return KROStatusChangeRC_Aborted;
    _built = 1;
    BuildGraph();
  }
  _active = 1;
  // A command that was deactivated still has its current state, so it resumes there with its
  // agents' values untouched.
  if (!_current) Enter(_initial);
  // Clients of the current selection take what it already holds.
  if (_current) {
    KROCSO* cso = frame->GetEditor()->GetCSO();
    bool took = false;
    for (int i = 1; i <= _current->GetNbAgents(); ++i) {
      KRODialogAgent* a = _current->GetAgent(i);
      if (std::find(_csoClients.begin(), _csoClients.end(), a) == _csoClients.end()) continue;
      if (!a->IsAKindOf(KROPathElementAgent::MetaObject())) continue;
      // Once one element is taken, the loop is skipped for the remaining agents too: a single
      // activation values at most one agent from the selection.
      for (int k = 1; k <= cso->GetSize() && !took; ++k) took = static_cast<KROPathElementAgent*>(a)->Pick(cso->GetElement(k));
    }
    if (took) Evaluate();
  }
  return KROStatusChangeRC_Completed;
}

KROStatusChange KROStateCommand::Deactivate(KROCommand*, KRONotification*) {
  _active = 0;
  return KROStatusChangeRC_Completed;
}

// An action may cancel its own command: Evaluate checks _active right after the action and then
// leaves the state alone.
KROStatusChange KROStateCommand::Cancel(KROCommand*, KRONotification*) {
  _active = 0;
  _ended = 1;
  _current = nullptr;
  return KROStatusChangeRC_Completed;
}

// Re-arms only the agents of the state entered. An agent belonging to the state just left keeps
// its value until a state that lists it is entered.
void KROStateCommand::Enter(KRODialogState* state, const std::vector<KRODialogAgent*>& keep) {
  _current = state;
  if (!state) return;
  for (int i = 1; i <= state->GetNbAgents(); ++i) {
    KRODialogAgent* a = state->GetAgent(i);
    if (std::find(keep.begin(), keep.end(), a) != keep.end()) continue;
    a->InitializeAcquisition();
    if (a->IsAKindOf(KROPathElementAgent::MetaObject())) static_cast<KROPathElementAgent*>(a)->ClearValues();
  }
}

// An agent shared by two states is listed twice, which does no harm as the result is only searched
// for membership.
std::vector<KRODialogAgent*> KROStateCommand::ValuedAgents() const {
  std::vector<KRODialogAgent*> valued;
  for (const auto& state : _states)
    for (int i = 1; i <= state->GetNbAgents(); ++i)
      if (state->GetAgent(i)->IsOutputSet()) valued.push_back(state->GetAgent(i));
  return valued;
}

// The first agent that accepts the pick gets it, so the order of agents in the state matters. The
// answer is true even if no transition follows.
bool KROStateCommand::OfferPick(KROPathElement* path) {
  if (!_active || !_current) return false;
  for (int i = 1; i <= _current->GetNbAgents(); ++i) {
    KRODialogAgent* a = _current->GetAgent(i);
    if (a->IsAKindOf(KROPathElementAgent::MetaObject()) && static_cast<KROPathElementAgent*>(a)->Pick(path)) {
      Evaluate();
      return true;
    }
  }
  return false;
}

void KROStateCommand::Evaluate() {
  if (!_active || !_current) return;
  // The action, or the frame when the command ends, may release the command; this reference keeps
  // the members readable until the loop is done.
  AddRef();
  // A chain of transitions taken at once; the bound stops a graph whose
  // conditions keep holding from looping.
  const int maxSteps = 64;
  std::vector<KRODialogAgent*> kept;
  for (int step = 0; step < maxSteps && _active && _current; ++step) {
    KRODialogState* from = _current;
    // Taken before conditions and action run, so that whatever is valued afterwards can be told
    // apart from what the user had supplied.
    const std::vector<KRODialogAgent*> before = ValuedAgents();
    KROStateTransition* taken = nullptr;
    for (auto& t : _transitions) {
      if (t->GetSourceState() != _current) continue;
      if (t->GetCondition() && !t->GetCondition()->Holds()) continue;
      if (!t->GetCondition()) {
        // Without a condition, the transition waits for every agent of the state.
        bool all = true;
        for (int i = 1; i <= _current->GetNbAgents(); ++i) all = all && _current->GetAgent(i)->IsOutputSet();
        if (!all) continue;
      }
      taken = t.get();
      break;
    }
    if (!taken) break;
    // A refusing action leaves the command in its state with its agents still valued, so the next
    // event can try the same transition again.
    if (taken->GetAction() && !taken->GetAction()->Run()) break;
    if (!_active) break;  // the action ended or cancelled the command
    if (!taken->GetTargetState()) {
      if (_repeat) {
        // Nothing is kept here: a new round starts with all agents of the initial state re-armed.
        Enter(_initial);
      } else {
        End();
      }
      break;
    }
    // The agents the action valued keep their value in the state entered,
    // as do those earlier actions of the event valued and no transition used.
    KRODialogAgent* used = taken->GetCondition() ? taken->GetCondition()->GetAgent() : nullptr;
    // Say a pick values p, and the action accepts q. Then before is {p}, now is {p, q}, and both
    // keep and fresh become {q}: q enters the next state valued, while p is re-armed if that state
    // lists it. If the next transition is conditioned on q, q is the used agent and drops out of
    // keep.
    const std::vector<KRODialogAgent*> now = ValuedAgents();
    std::vector<KRODialogAgent*> keep, fresh;
    for (KRODialogAgent* a : now) {
      const bool byAction = std::find(before.begin(), before.end(), a) == before.end();
      const bool earlier = std::find(kept.begin(), kept.end(), a) != kept.end() && a != used;
      if (byAction || earlier) keep.push_back(a);
      if (byAction) fresh.push_back(a);
    }
    kept = keep;
    Enter(taken->GetTargetState(), keep);
    // Staying in the same state with nothing newly valued ends the chain; otherwise a predicate
    // that remains true would run its action again up to the bound.
    if (taken->GetTargetState() == from && fresh.empty()) break;
  }
  Release();
}

void KROStateCommand::End() {
  _active = 0;
  _ended = 1;
  _current = nullptr;
  if (_undoAtEnd) {
    // Cleared before the call so the undo can't run twice.
    _undoAtEnd = 0;
    UndoChanges();
  }
  // Comes last, when the command's own state is settled, because the frame lets go of the command
  // here.
  KROApplicationFrame::GetFrame()->CommandEnded(this);
}
