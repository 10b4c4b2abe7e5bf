/*
 * Builds the canteen sheet's two tour steps: first the date row, with its card below it, then the
 * action button, with its card above it. The school's deadline is written into both the short and
 * the long text of the second step.
 */
#include "screens/parent/canteen_sheet_tour.h"

using namespace Qt::StringLiterals;

QList<TourStep> canteenSheetTourSteps(const BookingDeadline& deadline) {
    using Side = TourTarget::CardSide;
    // The deadline text is copied into the strings once, so if the deadline changes, the steps
    // must be built again to show it.
    const QString time = deadline.displayText();
    return {
        {u"canteen_date"_s, u"canteen_date"_s, Side::Below, u"📅 Selettore Data"_s,
         u"Scorri avanti e indietro per vedere il menu di ogni giorno"_s,
         u"In questa schermata trovi il menu del giorno. Utilizza le frecce direzionali per navigare tra le "
         "date e consultare i pasti programmati per ogni giornata. La prenotazione è disponibile anche con "
         "giorni di anticipo."_s},
        {u"canteen_book"_s, u"canteen_book"_s, Side::Above, u"✅ Prenota Pasto"_s,
         u"Premi qui per confermare. Attenzione: scade alle "_s + time + u"!"_s,
         u"Una volta individuata la data desiderata, premi il pulsante Prenota Pasto per confermare. "
         "Attenzione: la prenotazione deve essere completata entro le "_s +
             time + u" del mattino. Oltre quell'orario, il tasto risulterà disattivato."_s},
    };
}
