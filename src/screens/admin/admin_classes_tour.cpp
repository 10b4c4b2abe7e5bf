/*
 * Defines the classes screen's two tour steps once, in a function-local static returned by
 * reference; their anchor strings match those the screen attaches, the list first with its card
 * below, then the add button with its card above.
 */
#include "screens/admin/admin_classes_tour.h"

using namespace Qt::StringLiterals;

const QList<TourStep>& adminClassesTourSteps() {
    using Side = TourTarget::CardSide;
    static const QList<TourStep> steps{
        {u"lista_classi"_s, u"lista_classi"_s, Side::Below, u"🏫 Elenco Sezioni"_s,
         u"Consulta le classi esistenti e tocca per vederne gli iscritti."_s,
         u"In questa schermata sono elencate tutte le sezioni attuali della scuola. Toccando una classe "
         "puoi vedere i dettagli e gli alunni iscritti."_s},
        {u"add_classe"_s, u"add_classe"_s, Side::Above, u"➕ Nuova Classe"_s,
         u"Premi qui per creare una nuova sezione."_s,
         u"Con il pulsante Nuova Classe è possibile creare sezioni aggiuntive, scegliendo nome, colore e "
         "icona per distinguerle facilmente."_s},
    };
    return steps;
}
