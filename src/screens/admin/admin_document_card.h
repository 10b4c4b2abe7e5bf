#pragma once

// One document of the administrator's archive: its type, title, upload line, audience pill and, for a
// document that asks for copies back, how many came back; on the right the original's download, the
// returned copies (with their count) and delete. A document that asks for copies follows their count while
// shown.

#include "models/school_class.h"
#include "models/school_document.h"
#include "widgets/list_tile.h"
#include "widgets/screen_context.h"

#include <QList>

class Badge;
class QLabel;
class QToolButton;

class AdminDocumentCard : public ListTile {
    Q_OBJECT

public:
    AdminDocumentCard(const ScreenContext& context, const SchoolDocument& document,
                      const QList<SchoolClass>& classes, QWidget* parent = nullptr);

    const SchoolDocument& document() const { return m_document; }
    QToolButton* downloadButton() const { return m_download; }
    // Null for a document that asks for no copies.
    QToolButton* returnsButton() const { return m_returns; }
    Badge* returnsBadge() const { return m_badge; }
    QLabel* returnsPill() const { return m_pill; }
    QToolButton* deleteButton() const { return m_delete; }

Q_SIGNALS:
    void returnsRequested();
    void deleteRequested();

private:
    void setSubmissionCount(int count);

    SchoolDocument m_document;
    QToolButton* m_download = nullptr;
    QToolButton* m_returns = nullptr;
    Badge* m_badge = nullptr;
    QLabel* m_pill = nullptr;
    QToolButton* m_delete = nullptr;
};
