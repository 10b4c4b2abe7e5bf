/*
 * Holds the home's eight tour steps in the order the tour visits them. Six follow the tool tiles,
 * then come the chat card and the classes' heading. The dashboard attaches widgets under the same
 * ids, and its onTargetSpoken watches for the last id.
 */
#include "screens/educator/educator_home_tour.h"

using namespace Qt::StringLiterals;

const QList<TourStep>& educatorHomeTourSteps() {
    using Side = TourTarget::CardSide;
    // Built once on the first call and returned by reference from then on. The first six ids equal
    // the targets in the dashboard's tools list. "chat" and "classi" equal the ids given to the
    // chat card and the classes' heading in buildHome. Renaming an id here without renaming the
    // matching attach leaves its step with no widget. In the "classi" case it also stops the
    // hand-over to the class page, which onTargetSpoken keys on that exact string. The first six
    // cards open below their targets and the last two above.
    static const QList<TourStep> steps{
        {u"scanner"_s, u"scanner"_s, Side::Below, u"📷 Scanner Presenze"_s,
         u"Scansiona il QR della struttura per timbrare la tua entrata/uscita."_s,
         u"Benvenuto nell'area Educatore. Il pulsante Scanner QR ti permette di timbrare la tua entrata o "
         "uscita giornaliera scansionando il QR code della struttura."_s},
        {u"registro"_s, u"registro"_s, Side::Below, u"🕒 Il Mio Registro"_s,
         u"Consulta il tuo storico presenze lavorative."_s,
         u"Qui hai a disposizione 'Il Mio Registro' per consultare il riepilogo dei tuoi orari di lavoro."_s},
        {u"comunicazioni"_s, u"comunicazioni"_s, Side::Below, u"📢 Bacheca Avvisi"_s,
         u"Pubblica comunicazioni visibili a tutti i genitori della scuola."_s,
         u"La Bacheca Avvisi permette di pubblicare comunicazioni ufficiali destinate a tutti i genitori "
         "degli alunni iscritti."_s},
        {u"documenti"_s, u"documenti"_s, Side::Below, u"📁 Documenti"_s,
         u"Archivio di materiale didattico e modulistica."_s,
         u"Il pulsante 'Documenti' è un archivio sicuro dove conservare materiale didattico o modulistica "
         "utile."_s},
        {u"calendario"_s, u"calendario"_s, Side::Below, u"📅 Calendario"_s,
         u"Controlla le aperture, le festività e gli eventi della scuola."_s,
         u"La sezione Calendario ti mostra tutti gli eventi, i giorni di chiusura e le festività previste "
         "dalla scuola."_s},
        {u"appuntamenti"_s, u"appuntamenti"_s, Side::Below, u"🤝 Richieste Appuntamenti"_s,
         u"Gestisci i colloqui e gli appuntamenti con i genitori."_s,
         u"In Richieste Appuntamenti puoi gestire tutte le prenotazioni di colloqui ricevute dai genitori e "
         "organizzare la tua agenda."_s},
        {u"chat"_s, u"chat"_s, Side::Above, u"💬 Chat e Messaggi"_s,
         u"Comunica in tempo reale con le famiglie e i colleghi."_s,
         u"Nella sezione Chat e Messaggi, puoi dialogare in tempo reale con i genitori o il resto dello "
         "staff."_s},
        {u"classi"_s, u"classi"_s, Side::Above, u"🏫 Gestione Classi"_s,
         u"Accedi alla tua classe per presenze, diario e armadietto."_s,
         u"Infine, scorrendo verso il basso sono elencate le classi a te assegnate. Entriamo nella tua prima "
         "classe per vedere come si gestiscono gli alunni."_s},
    };
    return steps;
}
