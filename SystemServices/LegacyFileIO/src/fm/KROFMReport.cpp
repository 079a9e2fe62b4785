/*
 * Keeps the code of the latest failure for fmerror and, when the trace is active, prints the
 * failing function's name with a French message. The member routines call Report at the point of
 * failure, passing a code and an errno value; the message text is chosen by code and the system's
 * own text is inserted into it. The code is shared by all handles, and a successful call does not
 * reset it, so it is meaningful only just after a failure.
 */
#include <cerrno>
#include <memory>
#include <string>

#include "KROFMInternal.h"
#include "KROTime.h"
#include "KROTrace.h"

namespace {

int gLastCode = 0;

// Report replaces the first "%s" of a text with the system error text, so a message should hold at
// most one. Codes without a case get the default text.
const char* Message(int code) {
  switch (code) {
    case 1: return "le mode de fonctionnement demande est inconnu du service\n";
    case 2: return "probleme allocation memoire rencontre \n";
    case 3: return "existence fichier attendue mais fichier non trouve \n";
    case 4: return "fichier ne devrait pas deja exister\n";
    case 5: return "fichier temporaire ne devrait pas deja exister\n";
    case 6: return "lecture impossible - droit non accorde\n system call access :%s";
    case 7: return "ecriture impossible - droit non accorde\n system call access :%s";
    case 8: return "probleme ouverture fichier\n system call open : %s";
    case 9: return "probleme ouverture fichier temporaire\n system call open : %s";
    case 10: return "probleme lock fichier\n system call fcntl : %s";
    case 11: return "probleme lock fichier temporaire\n system call fcntl : ";
    case 12: return "probleme fermeture fichier\n   system call close : %s";
    case 13: return "probleme fermeture fichier temporaire\n system call close : ";
    case 14: return "probleme destruction fichier\n system call unlink : %s";
    case 15: return "probleme destruction fichier temporaire\n system call unlink : %s";
    case 16: return "probleme mise a jour fichier\n system MoveFile : %s";
    case 17: return "fichier non ouvert en lecture - lecture impossible\n";
    case 18: return "fichier non ouvert en ecriture - ecriture impossible\n";
    case 19: return "probleme lecture fichier\n system call read : %s";
    case 21: return "probleme ecriture fichier\n system call write : %s";
    case 22: return "probleme ecriture fichier temporaire\n system call write : %s";
    case 24: return "probleme deplacement dans fichier\n system call lseek : %s";
    case 25: return "probleme acces informations fichier\n system call fstat : %s";
    case 26: return "probleme troncature sur fichier\n system call ftruncate : %s";
    case 30: return "unlink fichier incompatible avec mode ecriture\n";
    case 33: return "lecture impossible - fin de fichier atteinte\n";
    case 34: return "Impossible de detruire le lock temporaire\n";
    default: return "numero d'erreur inconnu\n";
  }
}

}  // namespace

namespace kro_fm {

KROTrace* Trace() {
  // The static is initialised once, at the first call, and a null result is kept too, which is why
  // Report tests the pointer.
  static std::unique_ptr<KROTrace> trace(traopen("FMServices", "STDOUT"));
  return trace.get();
}

void Report(const char* function, int code, int systemError) {
  // Stored before the trace is consulted, so fmerror works with the trace off.
  gLastCode = code;
  KROTrace* trace = Trace();
  if (trace && trace->IsActive()) {
    const std::string sys = systemError ? "\n   " + KROGetSystemErrorText(systemError) + "\n" : std::string();
    const std::string format = Message(code);
    traprint(trace, 2, "function name : %s\n", function);
    if (format.find("%s") == std::string::npos) {
      traprint(trace, 3, "%s", format.c_str());
    } else {
      // The finished text is passed as an argument to "%s", so a percent sign in the system's text
      // is not taken as a format. With systemError 0 the inserted part is empty.
      const std::string text = format.substr(0, format.find("%s")) + sys + format.substr(format.find("%s") + 2);
      traprint(trace, 3, "%s", text.c_str());
    }
    trace->Flush();
  }
  // errno is cleared on every path, so a caller that still needs it must save it before reporting.
  errno = 0;
}

}  // namespace kro_fm

int fmerror() { return gLastCode; }
