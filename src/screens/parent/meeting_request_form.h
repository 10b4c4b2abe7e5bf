#pragma once

// The parent's "Richiedi un Colloquio" card: the educator (the first one until another is chosen), a note,
// and "INVIA RICHIESTA", which sends a waiting request about the page's child (or the parent's first
// child, read at the send) and reloads the parent's requests. The note is emptied once sent and kept when
// refused.

#include "models/child_profile.h"
#include "models/educator_profile.h"
#include "services/data/insert_once_kept.h"
#include "widgets/premium_card.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QList>
#include <optional>

class AsyncBody;
class FormSave;
class ProgressButton;
class QComboBox;
class QPlainTextEdit;

class MeetingRequestForm : public PremiumCard {
    Q_OBJECT

public:
    MeetingRequestForm(const ScreenContext& context, std::optional<ChildProfile> child,
                       QWidget* parent = nullptr);

    // Null until the educators are shown.
    QComboBox* educatorCombo() const;
    QPlainTextEdit* noteEdit() const { return m_note; }
    ProgressButton* sendButton() const { return m_send; }
    AsyncBody* educatorChoice() const { return m_choice; }

    QCoro::Task<> submit();

private:
    QWidget* buildChoice(const QList<EducatorProfile>& educators, QWidget* shown);

    ScreenContext m_context;
    std::optional<ChildProfile> m_child;
    QString m_selectedId; // the chosen educator; empty: the first one
    AsyncBody* m_choice = nullptr;
    QPlainTextEdit* m_note = nullptr;
    ProgressButton* m_send = nullptr;
    FormSave* m_save = nullptr;
    // The request's id, from its first press until it is stored: pressed again after a send that got no
    // answer (and may have arrived), it is the same request.
    FormRowId m_requestId;
};
