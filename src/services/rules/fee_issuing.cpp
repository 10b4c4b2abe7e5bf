/*
 * Rules for issuing fees: parsing typed amounts, naming the due month, spotting repeats and
 * grouping children into families for the issuing list. automationFees joins each automation to
 * its template and child and builds the fee's description through monthDescription. It drops the
 * fee when repeats finds a held or already made fee with the same child, description and month.
 */
#include "services/rules/fee_issuing.h"

#include "utils/euro_format.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace feeIssuing {

std::optional<double> parseAmount(const QString& typed) {
    bool ok = false;
    const double value = EuroFormat::parse(typed, &ok);
    // Unparsable text, infinity and NaN are all refused.
    if (!ok || !std::isfinite(value)) return std::nullopt;
    // The amount is rounded to whole cents before the sign test, so 0.004 rounds to 0 and is
    // refused, as are negative amounts.
    const double cents = std::round(value * 100.0) / 100.0;
    if (cents <= 0.0) return std::nullopt;
    return cents;
}

QString monthName(int month) {
    static const QStringList names{u"Gennaio"_s,   u"Febbraio"_s, u"Marzo"_s,    u"Aprile"_s,
                                   u"Maggio"_s,    u"Giugno"_s,   u"Luglio"_s,   u"Agosto"_s,
                                   u"Settembre"_s, u"Ottobre"_s,  u"Novembre"_s, u"Dicembre"_s};
    // value returns an empty string for a month outside 1–12.
    return names.value(month - 1);
}

QString monthDescription(const QString& description, const QDate& dueDay) {
    static const QString placeholder = u"{mese}"_s;
    const QString name = monthName(dueDay.month());
    // With no placeholder the month is appended, so "Retta" with a March due day gives "Retta di
    // Marzo". Otherwise every "{mese}", in any case, is replaced.
    if (!description.contains(placeholder, Qt::CaseInsensitive)) return description + u" di "_s + name;
    QString text = description;
    return text.replace(placeholder, name, Qt::CaseInsensitive);
}

bool repeats(const SchoolFee& fee, const SchoolFee& other) {
    if (fee.childId != other.childId) return false;
    if (fee.description.compare(other.description, Qt::CaseInsensitive) != 0) return false;
    const QDate a = fee.dueDate.toLocalTime().date();
    const QDate b = other.dueDate.toLocalTime().date();
    // A fee without a valid due date never counts as a repeat.
    return a.isValid() && b.isValid() && a.year() == b.year() && a.month() == b.month();
}

bool repeatsAny(const SchoolFee& fee, const QList<SchoolFee>& others) {
    return std::any_of(others.cbegin(), others.cend(),
                       [&fee](const SchoolFee& o) { return repeats(fee, o); });
}

QString searchTerm(const QString& typed) {
    return typed.trimmed().toLower();
}

bool childMatches(const ChildProfile& child, const AppUser* parent, const QString& term) {
    if (term.isEmpty()) return true;
    return child.childInfo.firstName.toLower().contains(term) ||
           child.childInfo.lastName.toLower().contains(term) ||
           (parent && parent->lastName.toLower().contains(term));
}

const AppUser* parentOf(const ChildProfile& child, const QList<AppUser>& parents) {
    for (const AppUser& parent : parents)
        if (parent.id == child.familyKey()) return &parent;
    return nullptr;
}

QList<Family> familiesOf(const QList<ChildProfile>& children, const QList<AppUser>& parents) {
    QList<Family> families;
    QHash<QString, qsizetype> index;
    for (const ChildProfile& child : children) {
        const QString key = child.familyKey();
        auto found = index.constFind(key);
        if (found == index.cend()) {
            const AppUser* parent = parentOf(child, parents);
            // The family is named after its parent account's last name, or else the first child's
            // last name.
            families.append({key, parent ? parent->lastName : child.childInfo.lastName, {}});
            // index maps each key to its family's position, so later children with the same key
            // are appended in place.
            found = index.insert(key, families.size() - 1);
        }
        families[*found].children.append(child);
    }
    return families;
}

QString familyTitle(const QString& name) {
    return u"Famiglia "_s + name;
}

QList<SchoolFee> automationFees(const AutomationRun& run) {
    QSet<QString> childIds;
    for (const ChildProfile& child : run.children)
        childIds.insert(child.id);
    QList<SchoolFee> made;
    for (const FeeAutomation& automation : run.automations) {
        const auto feeTemplate =
            std::find_if(run.templates.cbegin(), run.templates.cend(),
                         [&](const FeeTemplate& t) { return t.id == automation.templateId; });
        // An automation whose template or child is not in the run produces nothing.
        if (feeTemplate == run.templates.cend() || !childIds.contains(automation.childId)) continue;
        SchoolFee fee;
        fee.id = SchoolFee::newId(run.nowMsecs, automation.childId, automation.id);
        fee.childId = automation.childId;
        fee.description = monthDescription(feeTemplate->description, run.dueDay);
        fee.amount = feeTemplate->amount;
        fee.dueDate = QDateTime(run.dueDay, QTime(0, 0));
        fee.iban = run.iban;
        // Checking made as well keeps two automations that build the same child, description and
        // month from issuing twice in one run.
        if (repeatsAny(fee, run.heldFees) || repeatsAny(fee, made)) continue;
        made.append(fee);
    }
    return made;
}

AutomationCounts countAutomations(const QList<ChildProfile>& children,
                                  const QList<FeeAutomation>& automations) {
    QSet<QString> linked;
    for (const FeeAutomation& automation : automations)
        linked.insert(automation.childId);
    AutomationCounts counts;
    counts.total = int(children.size());
    for (const ChildProfile& child : children)
        if (linked.contains(child.id)) ++counts.withAutomation;
    // A child is counted once however many automations it has; automations of children not in the
    // list count nowhere.
    counts.withoutAutomation = counts.total - counts.withAutomation;
    return counts;
}

bool passesFilter(const QString& childId, const QList<FeeAutomation>& automations, const QString& filter) {
    if (filter == allChildrenFilter) return true;
    const bool none = filter == noAutomationFilter;
    for (const FeeAutomation& automation : automations) {
        if (automation.childId != childId) continue;
        // For the no-automation filter, any automation of the child excludes it; for a template
        // id, the child passes if any of its automations uses that template.
        if (none) return false;
        if (automation.templateId == filter) return true;
    }
    return none;
}

QString templateChoiceText(const FeeTemplate& feeTemplate) {
    // Joined, not arg()-filled: a name may hold "%1".
    return feeTemplate.name + u" (Emissione: "_s + QString::number(feeTemplate.issueDayOfMonth) +
           u", Scade il "_s + QString::number(feeTemplate.dueDayOfMonth) + u')';
}

} // namespace feeIssuing
