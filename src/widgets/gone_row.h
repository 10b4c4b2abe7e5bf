#pragma once

// A form whose row was deleted meanwhile and cannot be made again by this person (a child, their own
// account, the school, a run of days): the save says so once, the form closes and what was typed is kept
// on the clipboard, instead of the same refusal at every press.
//
//   const GoneRow gone(u"Il bambino è stato eliminato nel frattempo da qualcun altro: la scheda si chiude"_s,
//                      u"le note scritte sono state copiate negli appunti"_s, typedNotes);
//   co_await gone.guard(std::move(updating));        // inside the write
//   if (gone.keepTyped()) ModalOverlay::dismiss(this); // once the write answered

#include <QCoroTask>
#include <QString>
#include <memory>

class GoneRow {
public:
    // `gone`: what happened and what the form does now, without the closing full stop; `copied`: how the
    // typed text is kept, said only when there is some.
    GoneRow(const QString& gone, const QString& copied, QString typed);

    // The sentence said when the row is gone.
    QString text() const { return m_text; }
    // The update, whose RowGoneError marks the row gone and says text().
    QCoro::Task<> guard(QCoro::Task<> update) const;
    bool isGone() const { return *m_gone; }
    // When the row is gone, puts what was typed on the clipboard; true then.
    bool keepTyped() const;

private:
    QString m_text;
    QString m_typed;
    std::shared_ptr<bool> m_gone;
};
