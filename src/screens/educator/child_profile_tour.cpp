/*
 * Returns the four steps of the child page's tour, in page order: quick actions, the activity
 * button, the diary heading and the locker heading. Each step repeats, in its first two fields,
 * the name under which ChildProfileScreen attaches the step's widget. It then gives the side the
 * card appears on, a title, a short text and a longer text.
 */
#include "screens/educator/child_profile_tour.h"

using namespace Qt::StringLiterals;

QList<TourStep> childProfileTourSteps() {
    using Side = TourTarget::CardSide;
    // A function-local static is built once, on the first call, and the language makes that first
    // initialisation thread-safe.
    static const QList<TourStep> steps{
        {u"oggi"_s, u"oggi"_s, Side::Below, u"⚡ Azioni Rapide"_s,
         u"Registra al volo i pasti, il riposino o i cambi pannolino."_s,
         u"Ecco il profilo individuale! In cima trovi le azioni rapide. Ti basterà un tocco per "
         "segnare se il bimbo ha mangiato, dormito o se è stato cambiato."_s},
        {u"attivita"_s, u"attivita"_s, Side::Below, u"🎨 Foto e Attività"_s,
         u"Racconta la giornata! Ora puoi scrivere i dettagli dell'attività e allegare una foto."_s,
         u"Da questo pulsante puoi registrare un'attività personalizzata. Si aprirà una finestra "
         "dove poter descrivere cos'ha fatto il bimbo, ad esempio 'Pittura con gli acquerelli', e "
         "potrai anche allegare una bellissima foto ricordo compressa automaticamente!"_s},
        {u"diario"_s, u"diario"_s, Side::Above, u"📅 Diario di Bordo"_s,
         u"Consulta lo storico giornaliero delle attività dell'alunno."_s,
         u"Subito sotto c'è il Diario di Bordo, dove restano tracciate tutte le attività della "
         "giornata, comprese le foto, comodamente consultabili dai genitori a casa."_s},
        {u"armadietto"_s, u"armadietto"_s, Side::Above, u"🎒 Armadietto"_s,
         u"Scrivi comunicazioni dirette ai genitori (es. 'Mancano pannolini')."_s,
         u"E per finire l'Armadietto. Da qui puoi lasciare un post-it virtuale ai genitori, ad "
         "esempio se stanno finendo i pannolini. Questo conclude davvero il tour dell'area "
         "Educatore!"_s},
    };
    // The steps are returned as a QList, which is implicitly shared, so each call gets its own
    // list.
    return steps;
}
