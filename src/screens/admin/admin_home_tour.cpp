/*
 * Builds the administrator home's guided tour as a fixed list of steps, filtered by whether the
 * canteen module is on. Each step's first two strings are the same tile id, followed by the side
 * its card takes, a title, a short line and a longer text. The order of the list is the order the
 * caller receives.
 */
#include "screens/admin/admin_home_tour.h"

using namespace Qt::StringLiterals;

QList<TourStep> adminHomeTourSteps(bool canteenEnabled) {
    using Side = TourTarget::CardSide;
    // Built once, on the first call, and shared by every later call; the filter below copies the
    // steps it keeps, so this list is never changed. The steps from "rette" on place their card
    // above the tile, the earlier ones below it.
    static const QList<TourStep> steps{
        {u"approvazioni"_s, u"approvazioni"_s, Side::Below, u"📋 Approvazioni in Sospeso"_s,
         u"Gestisci e approva o rifiuta le richieste di iscrizione dei genitori e dei delegati."_s,
         u"Benvenuto nel pannello di Direzione Pimbrook. Nella sezione Approvazioni puoi valutare, approvare "
         u"o "
         "rifiutare le richieste di iscrizione inviate dalle famiglie."_s},
        {u"staff"_s, u"staff"_s, Side::Below, u"👤 Gestione Staff"_s,
         u"Aggiungi, modifica ed assegna le classi agli educatori."_s,
         u"Qui trovi Gestione Staff per aggiungere educatori, modificarne l'anagrafica e assegnarli alle "
         "sezioni scolastiche."_s},
        {u"presenze"_s, u"presenze"_s, Side::Below, u"✅ Presenze Globali"_s,
         u"Consulta gli ingressi e le uscite di tutta la scuola in tempo reale."_s,
         u"Nella sezione Presenze puoi monitorare in tempo reale chi è a scuola e chi risulta assente."_s},
        {u"classi"_s, u"classi"_s, Side::Below, u"🏫 Classi e Sezioni"_s,
         u"Organizza gli alunni e supervisiona le sezioni scolastiche."_s,
         u"Classi e Sezioni permette di organizzare le sezioni e verificare la composizione dei gruppi."_s},
        {u"alunni"_s, u"alunni"_s, Side::Below, u"👶 Alunni"_s,
         u"Anagrafica completa dei bambini e assegnazione sezioni."_s,
         u"Nella sezione Alunni trovi l'elenco completo dei bambini iscritti per gestire l'anagrafica e "
         "l'assegnazione alle classi."_s},
        {u"genitori"_s, u"genitori"_s, Side::Below, u"👨👩👧 Nuclei Familiari"_s,
         u"Gestisci le famiglie collegate, i tutori legali, i delegati e i dati di fatturazione."_s,
         u"La sezione Nuclei Familiari permette di consultare i nuclei familiari, i delegati al ritiro e i "
         u"dati "
         "di fatturazione per l'emissione delle ricevute."_s},
        {u"terapie"_s, u"terapie"_s, Side::Below, u"🩺 Appuntamenti Terapeutici"_s,
         u"Segnalazione e gestione degli appuntamenti terapeutici per i bambini con esigenze specifiche."_s,
         u"Nella sezione Terapie puoi registrare e consultare il calendario degli appuntamenti terapeutici e "
         "specialistici dedicati ai bambini che ne hanno bisogno."_s},
        {u"rette"_s, u"rette"_s, Side::Above, u"💳 Rette & Fatturazione"_s,
         u"Genera avvisi di pagamento ed emetti fatture PDF ufficiali Pimbrook."_s,
         u"La sezione Rette Scolastiche permette di generare avvisi di pagamento, verificare i versamenti ed "
         "emettere fatture PDF ufficiali con il marchio Pimbrook."_s},
        {u"bacheca"_s, u"bacheca"_s, Side::Above, u"📢 Bacheca Avvisi"_s,
         u"Pubblica comunicazioni ufficiali e avvisi push alle famiglie."_s,
         u"La Bacheca Avvisi consente di inviare comunicazioni ufficiali a tutte le famiglie in pochi "
         u"secondi "
         "con notifica istantanea."_s},
        {u"mensa"_s, u"mensa"_s, Side::Above, u"🍽️ Mensa Scolastica"_s,
         u"Gestione del menu settimanale e delle diete speciali."_s,
         u"Nella sezione Mensa puoi impostare e condividere il menu della settimana con le famiglie."_s},
        {u"documenti"_s, u"documenti"_s, Side::Above, u"📁 Documenti & Restituzione"_s,
         u"Condividi modulistica e verifica la restituzione dei documenti compilati."_s,
         u"E infine nei Documenti puoi condividere file e richiedere la compilazione e restituzione dei "
         u"moduli "
         "firmati dai genitori. Questo fantastico strumento completa la panoramica dell'Area Amministratore!"_s},
    };
    // Only the "mensa" step depends on the flag, and it is matched by its id string, so that id
    // must stay exactly as written above.
    QList<TourStep> shown;
    for (const TourStep& step : steps)
        if (canteenEnabled || step.id != u"mensa"_s) shown.append(step);
    return shown;
}
