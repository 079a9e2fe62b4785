/*
 * Traces the outcome of a member routine and hands the routine's result code back unchanged, so a
 * caller can report and return in one statement. The trace is opened on the first report and
 * shared by all later ones. With no active trace nothing is formatted or printed. Otherwise the
 * routine name is printed, then the message for a nonzero message code, and the trace is flushed.
 */
#include <memory>
#include <string>

#include "KROTime.h"
#include "KROTrace.h"
#include "KROZimInternal.h"

namespace {

// The texts for 1, 3, 9 and 56 contain %s and need arguments, so the report routine prints those
// itself; the other texts are complete as they stand. An unknown code gets a text of its own, so
// the result is never null.
const char* Message(int code) {
  switch (code) {
    case 1: return "le mode de fonctionnement demande est inconnu du service %s";
    case 2: return "probleme allocation memoire rencontre \n";
    case 3: return "la directory n'a pas ete creee \n %s %s";
    case 4: return "lecture impossible - droit non accorde\n";
    case 5: return "ecriture impossible - droit non accorde\n";
    case 9: return "probleme acces informations directory %s %s";
    case 10: return "un fichier NOVRA doit etre une directory\n";
    case 12: return "le membre NOVRA devrait etre ouvert \n";
    case 13: return "le membre devrait deja exister \n";
    case 14: return "le membre existe deja et donc ne peut etre cree\n";
    case 15: return "nom de membre rejete par le filtre\n";
    case 16: return "probleme rencontre sur le lock du membre\n";
    case 17: return "probleme FMXXXXX divers rencontre a l'ouverture d'un membre\n";
    case 18: return "un des membres du fichier ne peut etre ferme\n";
    case 19: return "le membre n'a pas ete ouvert en mode ecriture\n";
    case 20: return "probleme FMXXXXX divers rencontre a l'ecriture d'un membre\n";
    case 21: return "probleme device full\n";
    case 22: return "probleme FMXXXXX divers rencontre a la lecture d'un membre\n";
    case 23: return "probleme rencontre par FMLSEEK\n";
    case 24: return "incoherence entre info attendue et info obtenue\n";
    case 27: return "probleme FMXXXXX divers lors de la destruction d'un membre\n";
    case 35: return "fin de membre detectee a la lecture\n";
    case 56: return "probleme acces informations fichier %s %s";
    default: return "numero d'erreur inconnu\n";
  }
}

// The static pointer owns the trace until the program ends. It may be null, so the caller has to
// test it.
KROTrace* Trace() {
  static std::unique_ptr<KROTrace> trace(traopen("KROZimFile", "STDOUT"));
  return trace.get();
}

}  // namespace

// Message code 0 stands for success and prints the routine name only. The system error comes in as
// a value, so trace calls that change errno cannot alter it.
int kro_zim::Report(const char* routine, int result, int messageCode, int systemError) {
  KROTrace* trace = Trace();
  if (!trace || !trace->IsActive()) return result;
  traprint(trace, 2, "function name : %s\n", routine);
  if (messageCode != 0) {
    // Kept in a local string because the calls below use its c_str pointer. It is empty without a
    // system error, which leaves the second %s blank.
    const std::string sys = systemError ? "\n  " + KROGetSystemErrorText(systemError) + "\n" : std::string();
    switch (messageCode) {
      case 1:
        traprint(trace, 3, "le mode de fonctionnement demande est inconnu du service %s", "ou incompatible avec les options deja en place \n");
        break;
      case 3:
        traprint(trace, 3, "la directory n'a pas ete creee \n %s %s", " system call access : ", sys.c_str());
        break;
      case 9:
        traprint(trace, 3, "probleme acces informations directory %s %s", "\n   system call stat : ", sys.c_str());
        break;
      case 56:
        traprint(trace, 3, "probleme acces informations fichier %s %s", "\n   system call stat : ", sys.c_str());
        break;
      default:
        // The text is passed as an argument and not as the format, so traprint does not interpret
        // its characters.
        traprint(trace, 3, "%s", Message(messageCode));
    }
  }
  // Flushing on each report gets the lines out before the calling routine continues.
  trace->Flush();
  return result;
}
