#pragma once

// One document of the archive as educators and families see it: its type, title, upload line, for a
// document that asks for a filled-in copy back its status (the viewer's own copy, else how many copies
// came back), and the actions the viewer may take: open the original, list the returned copies (staff),
// open one's own copy and return a copy (parents), delete (staff). A document that asks for copies follows
// its copies while shown: a parent's own copies (all the rows a family may read), and for those who follow
// the returns (staff, educators) the count of every family's copies. A family is never shown how many
// other families returned theirs.

#include "models/school_document.h"
#include "services/rules/board_visibility.h"
#include "widgets/premium_card.h"
#include "widgets/screen_context.h"

#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

class DocumentCard : public PremiumCard {
    Q_OBJECT

public:
    DocumentCard(const ScreenContext& context, const SchoolDocument& document, const board::Viewer& viewer,
                 QWidget* parent = nullptr);

    const SchoolDocument& document() const { return m_document; }
    // Null where the viewer has no such action.
    QPushButton* returnsButton() const { return m_returns; }
    QPushButton* ownCopyButton() const { return m_ownCopy; }
    QPushButton* returnButton() const { return m_return; }
    QToolButton* deleteButton() const { return m_delete; }
    QLabel* statusLabel() const { return m_status; }

Q_SIGNALS:
    void returnsRequested();
    void returnRequested();
    void deleteRequested();

private:
    void setOwnCopies(const QList<DocumentSubmission>& submissions);
    void setReturnCount(int count);
    void showStatus();

    SchoolDocument m_document;
    board::Viewer m_viewer;
    std::optional<DocumentSubmission> m_own;
    int m_returnCount = 0; // every family's copies, for those who follow the returns
    QLabel* m_status = nullptr;
    QPushButton* m_returns = nullptr;
    QPushButton* m_ownCopy = nullptr;
    QPushButton* m_return = nullptr;
    QToolButton* m_delete = nullptr;
};
