/*
 * Defines the board tour's single step once, on first call, anchored to and targeting
 * "lista_avvisi" with its card below; its text says the tour then returns to the dashboard.
 */
#include "screens/educator/communications_tour.h"

using namespace Qt::StringLiterals;

const QList<TourStep>& communicationsTourSteps() {
    static const QList<TourStep> steps{
        {u"lista_avvisi"_s, u"lista_avvisi"_s, TourTarget::CardSide::Below, u"📢 Avvisi Ricevuti"_s,
         u"Consulta i messaggi inviati dalla Direzione o dai colleghi."_s,
         u"In questa schermata puoi visualizzare tutte le comunicazioni pubblicate in Bacheca. Questo "
         "strumento è fondamentale per rimanere aggiornati sulle ultime novità della scuola. Terminato "
         "questo passaggio, torneremo alla dashboard."_s},
    };
    return steps;
}
