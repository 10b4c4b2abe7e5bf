/*
 * Converts `school_fee_templates` and `school_fee_automations` rows to their structs and back. The
 * readers require the identifying columns. The writers leave out an empty id so that the backend
 * assigns one.
 */
#include "models/fee_template.h"

#include "models/json_reader.h"

using namespace Qt::StringLiterals;

FeeTemplate FeeTemplate::fromJson(const QJsonObject& row) {
    const models::JsonReader r(row, u"school_fee_templates"_s);
    FeeTemplate t;
    t.id = r.requiredText(u"id"_s);
    t.schoolId = r.requiredText(u"school_id"_s);
    t.name = r.requiredText(u"name"_s);
    t.amount = r.requiredNumber(u"amount"_s);
    t.description = r.requiredText(u"description"_s);
    // Missing day columns default to 1 for issue and 5 for due, matching the struct's defaults;
    // the value read is narrowed to int.
    t.issueDayOfMonth = static_cast<int>(r.integer(u"issue_day_of_month"_s, 1));
    t.dueDayOfMonth = static_cast<int>(r.integer(u"due_day_of_month"_s, 5));
    return t;
}

QJsonObject FeeTemplate::toJson() const {
    QJsonObject row{
        {u"school_id"_s, schoolId},
        {u"name"_s, name},
        {u"amount"_s, amount},
        {u"description"_s, description},
        {u"issue_day_of_month"_s, issueDayOfMonth},
        {u"due_day_of_month"_s, dueDayOfMonth},
    };
    // An empty id is left out rather than sent as "", so the backend generates one; a non-empty id
    // is stored as given.
    if (!id.isEmpty()) row.insert(u"id"_s, id);
    return row;
}

FeeAutomation FeeAutomation::fromJson(const QJsonObject& row) {
    const models::JsonReader r(row, u"school_fee_automations"_s);
    return FeeAutomation{r.requiredText(u"id"_s), r.requiredText(u"school_id"_s),
                         r.requiredText(u"child_id"_s), r.requiredText(u"template_id"_s)};
}

QJsonObject FeeAutomation::toJson() const {
    QJsonObject row{
        {u"school_id"_s, schoolId},
        {u"child_id"_s, childId},
        {u"template_id"_s, templateId},
    };
    if (!id.isEmpty()) row.insert(u"id"_s, id);
    return row;
}
