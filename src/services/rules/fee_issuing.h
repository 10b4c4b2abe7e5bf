#pragma once

// Issuing fees: the amount a person types, the month a description names, the test that keeps one child
// from getting the same fee twice in a month, the families the recipients are picked from, and the run that
// turns the school's automations into fees.

#include "models/app_user.h"
#include "models/child_profile.h"
#include "models/fee_template.h"
#include "models/school_fee.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace feeIssuing {

// A typed amount in euro, "," or "." as decimal mark, rounded to cents; none when it does not read as a
// number or is not above zero once rounded.
std::optional<double> parseAmount(const QString& typed);

// "Gennaio" … "Dicembre".
QString monthName(int month);

// The description a fee due on `dueDay` gets: every "{mese}", in any case, becomes the due month's name;
// a description without one gets " di " and the name appended.
QString monthDescription(const QString& description, const QDate& dueDay);

// The same child, the same description (case aside) and a due day in the same month of the same year.
bool repeats(const SchoolFee& fee, const SchoolFee& other);
bool repeatsAny(const SchoolFee& fee, const QList<SchoolFee>& others);

// The typed search, trimmed and lower-cased.
QString searchTerm(const QString& typed);

// The child's first name or last name, each on its own, or its parent's last name holds the term; an
// empty term matches every child. `parent` may be null (not among the loaded accounts).
bool childMatches(const ChildProfile& child, const AppUser* parent, const QString& term);

// The account whose id is the child's family key (its head, else its first guardian), or null.
const AppUser* parentOf(const ChildProfile& child, const QList<AppUser>& parents);

// The children sharing one family key (ChildProfile::familyKey), in the order of their first child; the
// name is the parent's last name, or the first child's own when the parent is not among the accounts.
struct Family {
    QString parentId; // the family key
    QString name;
    QList<ChildProfile> children;
    bool operator==(const Family&) const = default;
};
QList<Family> familiesOf(const QList<ChildProfile>& children, const QList<AppUser>& parents);

// "Famiglia Rossi".
QString familyTitle(const QString& name);

// What a forced run starts from, read just before it starts.
struct AutomationRun {
    QList<FeeAutomation> automations;
    QList<FeeTemplate> templates;
    QList<ChildProfile> children; // the school's children now
    QList<SchoolFee> heldFees;    // the school's fees due in the month of `dueDay` (at least)
    QDate dueDay;
    QString iban;
    qint64 nowMsecs = 0;
};

// One fee per automation, in list order; skipped are automations whose template or child is gone and
// fees that repeat a held one or one made earlier in the same run.
QList<SchoolFee> automationFees(const AutomationRun& run);

// The automations tab's counts, over every child.
struct AutomationCounts {
    int total = 0;
    int withAutomation = 0;
    int withoutAutomation = 0;
    bool operator==(const AutomationCounts&) const = default;
};
AutomationCounts countAutomations(const QList<ChildProfile>& children,
                                  const QList<FeeAutomation>& automations);

// The automations filter: "all", "none" (children without any) or a template id (children with one
// automation of that template).
inline const QString allChildrenFilter = QStringLiteral("all");
inline const QString noAutomationFilter = QStringLiteral("none");
bool passesFilter(const QString& childId, const QList<FeeAutomation>& automations, const QString& filter);

// "Retta Base (Emissione: 1, Scade il 5)".
QString templateChoiceText(const FeeTemplate& feeTemplate);

} // namespace feeIssuing
