/*
 * Defines the fees page's two tour steps as a list that is built on the first call and returned by
 * reference to every caller.
 */
#include "screens/admin/fees/admin_fees_tour.h"

using namespace Qt::StringLiterals;

const QList<TourStep>& adminFeesTourSteps() {
    using Side = TourTarget::CardSide;
    // Each step's first two fields match the anchors AdminFeesScreen attaches. Side places the
    // step's card below the tab bar and above the button.
    static const QList<TourStep> steps{
        {u"tabs_rette"_s, u"tabs_rette"_s, Side::Below, u"🗂️ Stato Pagamenti"_s,
         u"Filtra le rette tra quelle da verificare, da pagare e già confermate."_s,
         u"Benvenuto nella gestione Rette. Utilizza le schede in alto per filtrare le ricevute in attesa di "
         "verifica, i pagamenti scaduti o le rette già saldate."_s},
        {u"add_retta"_s, u"add_retta"_s, Side::Above, u"➕ Nuova Retta"_s,
         u"Invia un nuovo avviso di pagamento alle famiglie."_s,
         u"Dal pulsante Nuova Retta puoi generare rapidamente un avviso di pagamento per l'intero mese in "
         "corso. Questo avviso apparirà istantaneamente nell'app dei genitori."_s},
    };
    return steps;
}
