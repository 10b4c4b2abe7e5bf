/*
 * Lists the steps of the parents' home tour as one fixed table: twelve entries, each with an id,
 * an anchor name equal to that id, the side its card takes, a title led by an emoji, two Italian
 * texts and a text style. The entries run in the order of the home's tiles as the tour presents
 * them, ending with "mensa".
 */
#include "screens/parent/parent_home_tour.h"

using namespace Qt::StringLiterals;

// The first seven steps and the last put their card below the anchor; chat, storico, colloqui and
// rette put it above.
QList<TourStep> parentHomeTourSteps() {
    using Side = TourTarget::CardSide;
    // Every step uses this same body style, so it is named once here.
    constexpr TextStyle text = TextStyle::body;
    // The static table is built on the first call only and shared by later calls; each caller gets
    // a QList that shares its data until one of them changes it.
    static const QList<TourStep> steps{
        {u"qr"_s, u"qr"_s, Side::Below, u"📱 Scanner QR"_s,
         u"Tocca per scansionare il codice della scuola e registrare ingressi o uscite."_s,
         u"Questo è lo Scanner QR. Premendolo potrai inquadrare il codice all'ingresso per timbrare "
         u"l'entrata "
         "o l'uscita in un attimo."_s,
         text},
        {u"diario"_s, u"diario"_s, Side::Below, u"📔 Diario di Bordo"_s,
         u"Scopri le attività svolte in classe, l'umore, i pasti e le note degli educatori."_s,
         u"Qui trovi il Diario di Bordo per seguire le attività, l'umore e i pasti del bambino durante la "
         "giornata."_s,
         text},
        {u"armadietto"_s, u"armadietto"_s, Side::Below, u"🎒 Armadietto Virtuale"_s,
         u"Controlla cosa occorre portare a scuola: pannolini, salviette o indumenti."_s,
         u"Nell'Armadietto Virtuale puoi controllare in tempo reale se serve portare qualcosa a scuola, come "
         "cambi o pannolini."_s,
         text},
        {u"avvisi"_s, u"avvisi"_s, Side::Below, u"📣 Avvisi"_s,
         u"Consulta le comunicazioni importanti inviate dalla scuola."_s,
         u"Qui trovi gli Avvisi. La scuola può inviare comunicazioni importanti che potrai leggere in "
         "qualsiasi momento."_s,
         text},
        {u"documenti"_s, u"documenti"_s, Side::Below, u"📁 Documenti"_s,
         u"Scarica e visualizza i file, i moduli e le informative scolastiche."_s,
         u"Nella sezione Documenti puoi consultare o scaricare moduli, regolamenti e file condivisi dalla "
         "struttura."_s,
         text},
        {u"calendario"_s, u"calendario"_s, Side::Below, u"📅 Calendario"_s,
         u"Visualizza i giorni di apertura, chiusura e gli orari della struttura."_s,
         u"Il Calendario ti permette di controllare i giorni di apertura, le festività e gli orari della "
         "scuola."_s,
         text},
        {u"presenze"_s, u"presenze"_s, Side::Below, u"🙋 Presenze & Assenze"_s,
         u"Consulta lo storico delle presenze o programma un'assenza futura."_s,
         u"Da Presenze puoi verificare lo storico degli ingressi di tuo figlio e comunicare in anticipo "
         "eventuali assenze."_s,
         text},
        {u"chat"_s, u"chat"_s, Side::Above, u"💬 Messaggistica"_s,
         u"Comunica direttamente con gli educatori tramite la chat integrata."_s,
         u"Usa la Messaggistica per scambiare messaggi in tempo reale con gli educatori della scuola in "
         u"totale "
         "sicurezza."_s,
         text},
        {u"storico"_s, u"storico"_s, Side::Above, u"📜 Storico Eventi"_s,
         u"Rivedi tutto quello che è successo nelle giornate passate."_s,
         u"Il Calendario Storico tiene traccia di tutte le attività, le foto e gli eventi passati di tuo "
         "figlio."_s,
         text},
        {u"colloqui"_s, u"colloqui"_s, Side::Above, u"🤝 Colloqui"_s,
         u"Prenota e gestisci gli appuntamenti con i docenti."_s,
         u"Da qui puoi prenotare facilmente i colloqui o gli appuntamenti con il personale scolastico."_s,
         text},
        {u"rette"_s, u"rette"_s, Side::Above, u"💳 Rette Scolastiche"_s,
         u"Controlla gli importi, le scadenze e lo stato dei pagamenti."_s,
         u"In Rette Scolastiche puoi verificare i pagamenti da effettuare e lo storico delle transazioni."_s,
         text},
        {u"mensa"_s, u"mensa"_s, Side::Below, u"🍽️ Servizio Mensa"_s,
         u"Infine, esploriamo il servizio mensa. A breve vedremo l'interno."_s,
         u"Infine, ecco la Mensa. Puoi consultare il menu e prenotare il pranzo. Tocca lo schermo per "
         "entrarci."_s,
         text},
    };
    // Returned by value, so a caller that edits its list leaves the shared table as it is.
    return steps;
}
