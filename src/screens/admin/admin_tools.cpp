#include "screens/admin/admin_tools.h"

#include "services/platform/app_paths.h"
#include "theme/material_icons.h"
#include "theme/palette.h"

using namespace Qt::StringLiterals;

const QList<AdminTool>& adminTools() {
    static const QList<AdminTool> tools{
        {u"approvazioni"_s, u"Approvazioni"_s, MaterialIcons::how_to_reg, Palette::red500,
         AppPaths::adminApprovals},
        {u"staff"_s, u"Staff"_s, MaterialIcons::people, Palette::teal500, AppPaths::adminEducators},
        {u"presenze"_s, u"Presenze"_s, MaterialIcons::co_present, Palette::indigo500,
         AppPaths::adminAttendance},
        {u"classi"_s, u"Classi"_s, MaterialIcons::class_, Palette::orange500, AppPaths::adminClasses},
        {u"alunni"_s, u"Alunni"_s, MaterialIcons::child_care, Palette::pinkA200, AppPaths::adminChildren},
        {u"genitori"_s, u"Nuclei Familiari"_s, MaterialIcons::family_restroom, Palette::green500,
         AppPaths::adminParents},
        {u"bacheca"_s, u"Bacheca Avvisi"_s, MaterialIcons::campaign, Palette::purpleA200,
         AppPaths::adminCommunications},
        {u"terapie"_s, u"Terapie"_s, MaterialIcons::medical_services, Palette::teal500,
         AppPaths::adminTherapies},
        {u"mensa"_s, u"Mensa"_s, MaterialIcons::restaurant, Palette::amber800, AppPaths::adminCanteen, true},
        {u"documenti"_s, u"Documenti"_s, MaterialIcons::folder, Palette::redA200, AppPaths::adminDocuments},
        {u"rette"_s, u"Rette"_s, MaterialIcons::account_balance_wallet, Palette::blue900,
         AppPaths::adminFees},
        {u"feedbacks"_s, u"Feedbacks"_s, MaterialIcons::star_border, Palette::amber700,
         AppPaths::adminFeedbacks},
    };
    return tools;
}

QList<AdminTool> shownAdminTools(bool canteenEnabled) {
    QList<AdminTool> shown;
    for (const AdminTool& tool : adminTools())
        if (canteenEnabled || !tool.canteenOnly) shown.append(tool);
    return shown;
}

QList<AdminTourStep> adminTourSteps(bool canteenEnabled) {
    static const QList<AdminTourStep> steps{
        {u"approvazioni"_s, false, u"📋 Approvazioni in Sospeso"_s,
         u"Gestisci e approva o rifiuta le richieste di iscrizione dei genitori e dei delegati."_s,
         u"Benvenuto nel pannello di Direzione Pimbrook. Nella sezione Approvazioni puoi valutare, approvare "
         u"o "
         "rifiutare le richieste di iscrizione inviate dalle famiglie."_s},
        {u"staff"_s, false, u"👤 Gestione Staff"_s,
         u"Aggiungi, modifica ed assegna le classi agli educatori."_s,
         u"Qui trovi Gestione Staff per aggiungere educatori, modificarne l'anagrafica e assegnarli alle "
         "sezioni scolastiche."_s},
        {u"presenze"_s, false, u"✅ Presenze Globali"_s,
         u"Consulta gli ingressi e le uscite di tutta la scuola in tempo reale."_s,
         u"Nella sezione Presenze puoi monitorare in tempo reale chi è a scuola e chi risulta assente."_s},
        {u"classi"_s, false, u"🏫 Classi e Sezioni"_s,
         u"Organizza gli alunni e supervisiona le sezioni scolastiche."_s,
         u"Classi e Sezioni permette di organizzare le sezioni e verificare la composizione dei gruppi."_s},
        {u"alunni"_s, false, u"👶 Alunni"_s, u"Anagrafica completa dei bambini e assegnazione sezioni."_s,
         u"Nella sezione Alunni trovi l'elenco completo dei bambini iscritti per gestire l'anagrafica e "
         "l'assegnazione alle classi."_s},
        {u"genitori"_s, false, u"👨👩👧 Nuclei Familiari"_s,
         u"Gestisci le famiglie collegate, i tutori legali, i delegati e i dati di fatturazione."_s,
         u"La sezione Nuclei Familiari permette di consultare i nuclei familiari, i delegati al ritiro e i "
         u"dati "
         "di fatturazione per l'emissione delle ricevute."_s},
        {u"terapie"_s, false, u"🩺 Appuntamenti Terapeutici"_s,
         u"Segnalazione e gestione degli appuntamenti terapeutici per i bambini con esigenze specifiche."_s,
         u"Nella sezione Terapie puoi registrare e consultare il calendario degli appuntamenti terapeutici e "
         "specialistici dedicati ai bambini che ne hanno bisogno."_s},
        {u"rette"_s, true, u"💳 Rette & Fatturazione"_s,
         u"Genera avvisi di pagamento ed emetti fatture PDF ufficiali Pimbrook."_s,
         u"La sezione Rette Scolastiche permette di generare avvisi di pagamento, verificare i versamenti ed "
         "emettere fatture PDF ufficiali con il marchio Pimbrook."_s},
        {u"bacheca"_s, true, u"📢 Bacheca Avvisi"_s,
         u"Pubblica comunicazioni ufficiali e avvisi push alle famiglie."_s,
         u"La Bacheca Avvisi consente di inviare comunicazioni ufficiali a tutte le famiglie in pochi "
         u"secondi "
         "con notifica istantanea."_s},
        {u"mensa"_s, true, u"🍽️ Mensa Scolastica"_s,
         u"Gestione del menu settimanale e delle diete speciali."_s,
         u"Nella sezione Mensa puoi impostare e condividere il menu della settimana con le famiglie."_s},
        {u"documenti"_s, true, u"📁 Documenti & Restituzione"_s,
         u"Condividi modulistica e verifica la restituzione dei documenti compilati."_s,
         u"E infine nei Documenti puoi condividere file e richiedere la compilazione e restituzione dei "
         u"moduli "
         "firmati dai genitori. Questo fantastico strumento completa la panoramica dell'Area Amministratore!"_s},
    };
    QList<AdminTourStep> shown;
    for (const AdminTourStep& step : steps)
        if (canteenEnabled || step.id != u"mensa"_s) shown.append(step);
    return shown;
}
