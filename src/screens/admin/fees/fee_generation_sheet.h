#pragma once

// The sheet in which the administrator issues one fee to many children at once: a reason, an amount, a due
// day and the school's IBAN typed once, the children ticked in a family's tile (a whole family at once, or
// the tile opened to pick its children one by one; the tiles open while searching). All fees go in one
// request, so a refusal writes none and the sheet stays open as it was. No fee leaves without an IBAN: the
// field starts with the school's own, and while it is empty the sheet points to the school profile. Until
// the children and their parents are read, and when they cannot be (an error card with its retry), no
// recipient is listed. Pressed again after a send given up on, each child's fee keeps its id: one fee per
// child, said as issued.

#include "models/app_user.h"
#include "models/child_profile.h"
#include "models/school_class.h"
#include "models/school_tenant.h"
#include "widgets/app_ui.h"
#include "widgets/screen_context.h"
#include "widgets/searchable_list.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

class AsyncBody;
class ProgressButton;
class QPushButton;
class TextField;
template <typename Record> class FormFields;

class FeeGenerationSheet : public QWidget {
    Q_OBJECT

public:
    // How many fees were issued.
    using Result = int;
    static BottomSheetOptions sheetOptions() { return {.isScrollControlled = true, .heightFactor = 0.85}; }

    // One child as the list shows it: with its parent's last name and its class's name, so that a list
    // arriving later redraws the rows it changes.
    struct Recipient {
        ChildProfile child;
        QString parentLastName; // empty when the parent is not among the accounts
        QString className;      // empty without a class
        bool operator==(const Recipient&) const = default;
    };
    // A family's tile: the children the search leaves, in list order.
    struct RecipientFamily {
        QString parentId;
        QString name;
        QList<Recipient> children;
        bool operator==(const RecipientFamily&) const = default;
    };

    // The fee's fields.
    struct Typed {
        QString reason;
        std::optional<double> amount; // none unless above zero
        QDate due;
        QString iban;
    };

    explicit FeeGenerationSheet(const ScreenContext& context, QWidget* parent = nullptr);
    ~FeeGenerationSheet() override;

    TextField* reasonField() const;
    TextField* amountField() const;
    TextField* dueField() const;
    TextField* ibanField() const;
    TextField* searchField() const { return m_search; }
    QWidget* ibanNote() const { return m_ibanNote; }
    QPushButton* selectAllButton() const { return m_selectAll; }
    ProgressButton* generateButton() const { return m_generate; }
    AsyncBody* recipientsBody() const { return m_body; }
    // None while the recipients load or after a failed read.
    SearchableList<RecipientFamily>* recipients() const { return m_list; }
    // The children the tiles hold now (those the search leaves).
    qsizetype shownChildCount() const;

    // The ticked children's ids, in the order they were ticked.
    QStringList selectedIds() const { return m_selected; }
    QDateTime dueDate() const { return m_dueDate; }

    QCoro::Task<> generate();

private:
    QWidget* recipientsView(const QList<ChildProfile>& children, const QList<AppUser>& parents,
                            QWidget* shown);
    void setClasses(const QList<SchoolClass>& classes);
    void setTenant(const std::optional<SchoolTenant>& tenant);
    // The families from the lists (on their changes), then those the search leaves (also on a keystroke).
    void showRecipients();
    void showFound();
    QWidget* makeTile(const RecipientFamily& family);
    void fillTile(QWidget* tile, const RecipientFamily& family);
    QWidget* familyRows(const RecipientFamily& family);
    QWidget* childRow(const Recipient& recipient);
    void toggle(const QString& childId, bool ticked);
    void toggleFamily(const QString& parentId, bool ticked);
    // The ticks of the tiles and rows made, from the selection.
    void showTicks();
    void toggleAll();
    void showSelection();
    void showIbanNote();
    void openSchoolProfile();

    ScreenContext m_context;
    QList<ChildProfile> m_children;
    QList<AppUser> m_parents;
    QList<SchoolClass> m_classes;
    QList<RecipientFamily> m_families; // every child, before the search
    QString m_term;                    // the search, folded
    QStringList m_selected;
    QDateTime m_dueDate;
    // The moment in the fees' ids, taken at the first press and kept while the sheet is open: pressed
    // again after "non risponde", a child's fee is the same row, stored once and counted as issued.
    std::optional<qint64> m_firstPress;
    bool m_ibanTyped = false;

    std::unique_ptr<FormFields<Typed>> m_fields;
    QWidget* m_ibanNote = nullptr;
    TextField* m_search = nullptr;
    QPushButton* m_selectAll = nullptr;
    AsyncBody* m_body = nullptr;
    QPointer<SearchableList<RecipientFamily>> m_list; // kept across reloads
    ProgressButton* m_generate = nullptr;
};
