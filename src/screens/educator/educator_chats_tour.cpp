/*
 * Builds the two steps of the chat hub's guided tour, the school-wide chat and the class boards,
 * and hands the same list to every caller by reference.
 */
#include "screens/educator/educator_chats_tour.h"

using namespace Qt::StringLiterals;

const QList<TourStep>& educatorChatsTourSteps() {
    using Side = TourTarget::CardSide;
    // A function-local static is built on the first call, with initialisation made thread-safe by
    // C++, and it lives until exit, so the returned reference never dangles. Each entry repeats
    // its key twice, puts the card below its target, and carries a title, a short card text and a
    // longer text.
    static const QList<TourStep> steps{
        {u"global"_s, u"global"_s, Side::Below, u"🌍 Chat Globale"_s,
         u"Questa è la chat di tutta la scuola. Tu e l'amministratore potete scrivere "
         "comunicazioni, mentre i genitori possono solo leggere."_s,
         u"Benvenuto nell'area Messaggi. In alto trovi la Chat Globale. Qui puoi inserire "
         "comunicazioni rivolte a tutti i genitori della scuola. I genitori riceveranno una "
         "notifica e potranno solo leggere i tuoi messaggi."_s},
        {u"section"_s, u"section"_s, Side::Below, u"👥 Chat di Sezione"_s,
         u"Ogni classe ha la sua chat dedicata. Ideale per comunicazioni dirette a tutti i "
         "genitori di quella sezione."_s,
         u"Subito sotto troverai le chat delle sezioni a cui sei assegnato. Sono molto utili per "
         "comunicare direttamente con le famiglie di quella specifica classe. Cliccando invece "
         "sul profilo di un singolo bambino nella dashboard potrai avviare una chat privata con "
         "i suoi genitori."_s},
    };
    return steps;
}
