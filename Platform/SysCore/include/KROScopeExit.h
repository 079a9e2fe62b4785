#ifndef KROScopeExit_h
#define KROScopeExit_h
// A clean-up run when the scope holding it ends, however it ends: a return, a
// break, or an error going on to the caller. It takes the clean-ups that the
// factory transaction (KROFactoryTransaction) does not cover: a mode or a
// flag to restore, a scratch object to release, a list to trim, a cell to
// unmark.
//
//   KROScopeExit restore([&] { op->SetMode(former); });
//   ... any of it may raise ...
//
// A clean-up that undoes a step only when the step fails runs only when an
// error unwinds the scope (KROOnError); a return or a break keeps the step:
//
//   {
//     KROScopeExit undo(KROOnError, [&] { list.resize(before); });
//     ... fill the list; any of it may raise ...
//   }
//
// Dismiss() keeps the clean-up from running at all.
//
// Guards of one scope run in the reverse order of their construction. The
// clean-up runs at most once. When it raises while an error unwinds the scope,
// its own error is dropped: the caller sees the error that ended the scope.
// When it raises on a normal exit, its error goes on to the caller.
#include <exception>
#include <type_traits>
#include <utility>

// The tag of a guard that runs only when an error unwinds its scope.
struct KROScopeExitOnError {};
inline constexpr KROScopeExitOnError KROOnError{};

template <class Cleanup>
class KROScopeExit {
 public:
  explicit KROScopeExit(Cleanup cleanup) noexcept(std::is_nothrow_move_constructible<Cleanup>::value)
      : _cleanup(std::move(cleanup)), _unwinding(std::uncaught_exceptions()) {}
  KROScopeExit(KROScopeExitOnError, Cleanup cleanup) noexcept(std::is_nothrow_move_constructible<Cleanup>::value)
      : _cleanup(std::move(cleanup)), _unwinding(std::uncaught_exceptions()), _onErrorOnly(true) {}
  KROScopeExit(const KROScopeExit&) = delete;
  KROScopeExit& operator=(const KROScopeExit&) = delete;
  KROScopeExit(KROScopeExit&&) = delete;
  KROScopeExit& operator=(KROScopeExit&&) = delete;

  ~KROScopeExit() noexcept(false) {
    if (!_armed) return;
    _armed = false;
    const bool unwinding = std::uncaught_exceptions() > _unwinding;
    if (_onErrorOnly && !unwinding) return;
    if (unwinding) {
      // An error is unwinding this scope: it is the one the caller must see,
      // and a second one raised here would end the process.
      try {
        _cleanup();
      } catch (...) {  // dropped: the error already unwinding goes on
      }
    } else {
      _cleanup();
    }
  }

  // The clean-up will not run.
  void Dismiss() noexcept { _armed = false; }
  bool Armed() const noexcept { return _armed; }

 private:
  Cleanup _cleanup;
  int _unwinding;
  bool _onErrorOnly = false;
  bool _armed = true;
};

template <class Cleanup>
KROScopeExit(KROScopeExitOnError, Cleanup) -> KROScopeExit<Cleanup>;

#endif
