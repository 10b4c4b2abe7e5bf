#pragma once

// The deletes of the boards and archives, for every role's page: what deleting an announcement or a
// document writes, and the two ways a page offers it (after a question, or at once from a card's button).
// A write reloads what it changed itself, so it may outlive the page.
//
//   connect(card, &AnnouncementCard::deleteRequested, this, [this, card, id] {
//       runDetached(this, board::deleteAtOnce(this, card->deleteButton(),
//                                              board::announcementDelete(m_context.container(), id)));
//   });

#include <QCoroTask>
#include <QString>
#include <functional>

class QAbstractButton;
class QWidget;

namespace state {
class ProviderContainer;
}

namespace board {

using Write = std::function<QCoro::Task<>()>;

// Deletes the announcement and reloads the announcements.
Write announcementDelete(state::ProviderContainer& container, const QString& announcementId);
// Deletes the document and reloads the documents.
Write documentDelete(state::ProviderContainer& container, const QString& documentId);

// Asks "Elimina <title>" / "Sei sicuro di voler eliminare <what>?" first; a refused write is shown after
// "Errore durante l'eliminazione: ". True once deleted.
QCoro::Task<bool> confirmDelete(QWidget* page, QString title, QString what, Write write);
// No question: the button stays disabled while the write runs (one request however often it is
// clicked) and comes back when the server refuses, the refusal shown. True once deleted.
QCoro::Task<bool> deleteAtOnce(QWidget* page, QAbstractButton* button, Write write);

} // namespace board
