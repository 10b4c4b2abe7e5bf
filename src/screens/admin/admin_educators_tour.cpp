/*
 * Holds the staff page's two tour steps as static data. Their keys match the names
 * AdminEducatorsScreen attaches: the list or empty note, then the floating button, with cards
 * below and above their targets.
 */
#include "screens/admin/admin_educators_tour.h"

using namespace Qt::StringLiterals;

const QList<TourStep>& adminEducatorsTourSteps() {
    using Side = TourTarget::CardSide;
    // Built once on first call; every caller shares this list by reference.
    static const QList<TourStep> steps{
        {u"lista_staff"_s, u"lista_staff"_s, Side::Below, u"📋 Lista Educatori"_s,
         u"Consulta i membri dello staff e modifica i loro profili."_s,
         u"Questa è la schermata di Gestione Staff. Qui trovi l'elenco di tutti gli educatori registrati. "
         "Puoi toccare l'icona di modifica accanto a ciascun nome per aggiornarne i dati o cambiare le "
         "classi "
         "assegnate."_s},
        {u"add_staff"_s, u"add_staff"_s, Side::Above, u"➕ Nuovo Educatore"_s,
         u"Tocca qui per aggiungere un nuovo profilo e assegnare classi."_s,
         u"Tramite il pulsante Nuovo Educatore in basso, è possibile registrare un nuovo membro del "
         "personale. La piattaforma invierà automaticamente le credenziali di accesso."_s},
    };
    return steps;
}
