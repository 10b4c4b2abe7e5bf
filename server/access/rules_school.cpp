// The records of the school's setup: classes, canteen, calendar, fee templates and automations, and the
// app's configuration.

#include "access/access_policy.h"
#include "access/table_rules.h"

using namespace Qt::StringLiterals;

namespace server {

namespace {

// Read by everyone of the school (or, with `adminReads`, by its administrators only), written by its
// administrators.
TableRules administered(const QString& table, bool adminReads = false) {
    TableRules r;
    r.table = table;
    if (adminReads) {
        r.read = [](AccessPolicy& a, const QJsonObject&) { return a.isAdmin(); };
        r.readSql = [](AccessPolicy& a) -> std::optional<SqlFragment> {
            if (!a.isAdmin()) return std::nullopt;
            return SqlFragment{};
        };
    }
    const auto admin = [](AccessPolicy& a, const QJsonObject&) { return a.isAdmin(); };
    r.insert = admin;
    r.update = [](AccessPolicy& a, const QJsonObject&) {
        ColumnGrant g;
        g.all = a.isAdmin();
        return g;
    };
    r.remove = admin;
    return r;
}

TableRules canteenMenus() {
    TableRules r;
    r.table = u"canteen_menus"_s; // seeded; read by everyone of the school
    return r;
}

TableRules appConfig() {
    TableRules r;
    r.table = u"app_config"_s;
    r.public_ = true;
    r.demo = TableRules::Demo::None;
    return r;
}

} // namespace

QList<TableRules> schoolSetupRules() {
    TableRules automations = administered(u"school_fee_automations"_s, true);
    automations.references = {{u"child_id"_s, u"children"_s}, {u"template_id"_s, u"school_fee_templates"_s}};
    return {administered(u"school_classes"_s),
            administered(u"canteen_menu_plans"_s),
            canteenMenus(),
            administered(u"school_calendar"_s),
            administered(u"school_fee_templates"_s, true),
            automations,
            appConfig()};
}

} // namespace server
