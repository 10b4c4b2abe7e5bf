#include "schema/table_schema.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace server {

namespace {

using K = ColumnKind;

ColumnDef col(const QString& name, ColumnKind kind) {
    return ColumnDef(name, kind);
}

// The key columns followed by every other column of the table, so that a read in the key's order never
// visits the table itself.
QStringList coveringIndex(const TableDef& table, QStringList keys) {
    for (const auto& c : table.columns)
        if (!keys.contains(c.name)) keys.append(c.name);
    return keys;
}

const QStringList kAudiences{u"all"_s, u"educators"_s, u"parents"_s, u"specificClass"_s};

QList<TableDef> buildTables() {
    QList<TableDef> t;

    // Order matters: it is the order seeding applies tables in.
    {
        TableDef d{u"profiles"_s, {}, {u"id"_s}, {{u"email"_s}}, {{u"school_id"_s}}};
        d.columns = {
            col(u"id"_s, K::Text).req(),
            col(u"school_id"_s, K::Text).req(),
            col(u"first_name"_s, K::Text).req(),
            col(u"last_name"_s, K::Text).req(),
            col(u"email"_s, K::Text).req(),
            col(u"role"_s, K::Text).req().oneOf({u"ADMIN"_s, u"EDUCATOR"_s, u"PARENT"_s, u"DELEGATE"_s}),
            col(u"is_approved"_s, K::Bool).req().def(false),
            col(u"requires_password_change"_s, K::Bool).req().def(false)};
        for (const auto& c :
             {u"gender"_s, u"phone_number"_s, u"document_id"_s, u"fiscal_code"_s, u"address"_s, u"relation"_s,
              u"billing_name"_s, u"vat_number"_s, u"sdi_code"_s, u"pec"_s})
            d.columns.append(col(c, K::Text));
        d.columns.append(col(u"created_at"_s, K::Timestamptz).req().now());
        t.append(d);
    }
    {
        TableDef d{u"school_tenants"_s, {}, {u"id"_s}, {}, {}};
        d.columns = {col(u"id"_s, K::Text).req()};
        for (const auto& c :
             {u"name"_s, u"denomination"_s, u"phone"_s, u"email"_s, u"address"_s, u"city"_s, u"province"_s,
              u"zip_code"_s, u"subject_type"_s, u"fiscal_code"_s, u"contact_name"_s, u"contact_last_name"_s,
              u"contact_phone"_s, u"contact_email"_s})
            d.columns.append(col(c, K::Text).req().def(u""_s));
        for (const auto& c : {u"logo_url"_s, u"vat_number"_s, u"legal_form"_s, u"pec"_s, u"sdi_code"_s,
                              u"iban"_s, u"determina_number"_s, u"determina_date"_s, u"determina_issuer"_s,
                              u"billing_address"_s, u"billing_name"_s, u"stripe_account_id"_s})
            d.columns.append(col(c, K::Text));
        d.columns.append(col(u"stripe_status"_s, K::Text).req().def(u"PENDING"_s));
        for (const auto& c : {u"stripe_connected"_s, u"stripe_onboarding_completed"_s, u"payments_enabled"_s,
                              u"payouts_enabled"_s, u"is_setup_completed"_s})
            d.columns.append(col(c, K::Bool).req().def(false));
        d.columns.append(col(u"canteen_enabled"_s, K::Bool).req().def(true));
        d.columns.append(col(u"canteen_booking_deadline"_s, K::Time));
        d.columns.append(col(u"weekly_schedule"_s, K::Json));
        // The IANA zone whose day and year the school goes by; null: Europe/Rome.
        d.columns.append(col(u"time_zone"_s, K::Text));
        t.append(d);
    }
    {
        TableDef d{u"school_classes"_s, {}, {u"id"_s}, {}, {{u"school_id"_s}}};
        d.columns = {
            col(u"id"_s, K::Text).req(),    col(u"school_id"_s, K::Text).req(),
            col(u"name"_s, K::Text).req(),  col(u"color"_s, K::Int).req().range(-2147483648.0, 4294967295.0),
            col(u"icon_code"_s, K::Int),    col(u"icon_family"_s, K::Text),
            col(u"icon_package"_s, K::Text)};
        t.append(d);
    }
    {
        TableDef d{u"educator_classes"_s, {}, {u"educator_id"_s, u"class_id"_s}, {}, {{u"class_id"_s}}};
        d.columns = {col(u"educator_id"_s, K::Text).req(), col(u"class_id"_s, K::Text).req()};
        t.append(d);
    }
    {
        TableDef d{
            u"children"_s, {}, {u"id"_s}, {}, {{u"school_id"_s}, {u"parent_id"_s}, {u"assigned_class_id"_s}}};
        d.columns = {col(u"id"_s, K::Text).req().uuid(),
                     col(u"school_id"_s, K::Text).req(),
                     col(u"parent_id"_s, K::Text),
                     col(u"guardian_ids"_s, K::TextArray),
                     col(u"first_name"_s, K::Text),
                     col(u"last_name"_s, K::Text),
                     col(u"allergies_and_notes"_s, K::Text),
                     col(u"date_of_birth"_s, K::Date),
                     col(u"registration_date"_s, K::Timestamptz).req().now(),
                     col(u"assigned_class_id"_s, K::Text)};
        for (const auto& c :
             {u"profile_photo_path"_s, u"gender"_s, u"fiscal_code"_s, u"address"_s,
              u"second_parent_first_name"_s, u"second_parent_last_name"_s, u"second_parent_gender"_s,
              u"second_parent_phone"_s, u"second_parent_fiscal_code"_s})
            d.columns.append(col(c, K::Text));
        d.columns.append(col(u"requires_therapy"_s, K::Bool).def(false));
        t.append(d);
    }
    {
        TableDef d{
            u"daily_events"_s, {}, {u"id"_s}, {}, {{u"school_id"_s, u"date"_s}, {u"child_id"_s, u"date"_s}}};
        d.columns = {col(u"id"_s, K::Text).req(),
                     col(u"school_id"_s, K::Text).req(),
                     col(u"title"_s, K::Text).req(),
                     col(u"description"_s, K::Text).req(),
                     col(u"author_id"_s, K::Text).req(),
                     col(u"date"_s, K::Timestamp).req(),
                     col(u"type"_s, K::Text)
                         .req()
                         .oneOf({u"presence"_s, u"absence"_s, u"earlyExit"_s, u"lateEntry"_s, u"sleep"_s,
                                 u"meal"_s, u"bathroom"_s, u"activity"_s, u"payment"_s, u"adminNote"_s}),
                     col(u"child_id"_s, K::Text),
                     col(u"rating"_s, K::Int),
                     col(u"image_url"_s, K::Text),
                     col(u"media_type"_s, K::Text),
                     col(u"media_assets"_s, K::JsonArray)};
        // A child's page reads a year of its diary at once: the index carrying every column keeps those
        // rows side by side in the child's date order, where the table scatters them over a page each.
        d.indexes[1] = coveringIndex(d, d.indexes.at(1));
        t.append(d);
    }
    {
        TableDef d{u"educator_attendance"_s,
                   {},
                   {u"id"_s},
                   {},
                   {{u"school_id"_s, u"timestamp"_s}, {u"educator_id"_s, u"timestamp"_s}}};
        d.columns = {col(u"id"_s, K::Text).req(), col(u"school_id"_s, K::Text).req(),
                     col(u"educator_id"_s, K::Text).req(), col(u"timestamp"_s, K::Timestamp).req(),
                     col(u"type"_s, K::Text).req().oneOf({u"entry"_s, u"exit"_s})};
        t.append(d);
    }
    {
        // A school's list read through a window ("not resolved, or added in the last month") has an index for
        // each of its terms after the school, so a read takes the window's rows and not the whole history;
        // the same holds for fees, therapy sessions and appointment requests below.
        TableDef d{u"locker_notes"_s,
                   {},
                   {u"id"_s},
                   {},
                   {{u"school_id"_s, u"is_resolved"_s}, {u"school_id"_s, u"date_added"_s}, {u"child_id"_s}}};
        d.columns = {col(u"id"_s, K::Text).req(),
                     col(u"school_id"_s, K::Text).req(),
                     col(u"child_id"_s, K::Text).req(),
                     col(u"educator_id"_s, K::Text).req(),
                     col(u"note"_s, K::Text).req(),
                     col(u"date_added"_s, K::Timestamp).req(),
                     col(u"is_resolved"_s, K::Bool).def(false),
                     col(u"is_brought_by_parent"_s, K::Bool).def(false)};
        t.append(d);
    }
    {
        TableDef d{u"chat_messages"_s, {}, {u"id"_s}, {}, {{u"school_id"_s, u"created_at"_s}}};
        d.columns = {
            col(u"id"_s, K::Text).req().uuid(),
            col(u"school_id"_s, K::Text).req(),
            col(u"sender_id"_s, K::Text).req(),
            col(u"content"_s, K::Text).req(),
            col(u"scope"_s, K::Text).req().oneOf({u"GLOBAL"_s, u"CLASS"_s, u"CLASS_PARENTS"_s, u"FAMILY"_s}),
            col(u"target_id"_s, K::Text),
            col(u"created_at"_s, K::Timestamptz).req().now().serverSet(),
            col(u"read_by"_s, K::TextArray).req().def(QJsonArray())};
        t.append(d);
    }
    {
        TableDef d{
            u"lunch_bookings"_s, {}, {u"id"_s}, {{u"child_id"_s, u"date"_s}}, {{u"school_id"_s, u"date"_s}}};
        d.columns = {col(u"id"_s, K::Text).req(),
                     col(u"school_id"_s, K::Text).req(),
                     col(u"child_id"_s, K::Text).req(),
                     col(u"date"_s, K::Date).req(),
                     col(u"booked_at"_s, K::Timestamp).req(),
                     col(u"notes"_s, K::Text)};
        t.append(d);
    }
    {
        TableDef d{u"canteen_menu_plans"_s, {}, {u"id"_s}, {}, {{u"school_id"_s}}};
        d.columns = {col(u"id"_s, K::Text).req(), col(u"school_id"_s, K::Text).req(),
                     col(u"valid_from"_s, K::Date).req(), col(u"valid_until"_s, K::Date).req(),
                     col(u"weekly_schedule"_s, K::Json)};
        t.append(d);
    }
    {
        TableDef d{u"canteen_menus"_s, {}, {u"id"_s}, {}, {{u"school_id"_s, u"date"_s}}};
        d.columns = {col(u"id"_s, K::Text).req(), col(u"school_id"_s, K::Text).req(),
                     col(u"date"_s, K::Date).req()};
        for (const auto& c :
             {u"breakfast"_s, u"first_course"_s, u"second_course"_s, u"side_dish"_s, u"fruit_or_dessert"_s})
            d.columns.append(col(c, K::Text));
        d.columns.append(col(u"has_bread"_s, K::Bool));
        t.append(d);
    }
    {
        TableDef d{
            u"school_fees"_s,
            {},
            {u"id"_s},
            {},
            {{u"school_id"_s, u"is_confirmed_by_admin"_s}, {u"school_id"_s, u"due_date"_s}, {u"child_id"_s}}};
        d.columns = {col(u"id"_s, K::Text).req(),
                     col(u"school_id"_s, K::Text).req(),
                     col(u"child_id"_s, K::Text).req(),
                     col(u"description"_s, K::Text).req(),
                     col(u"iban"_s, K::Text).req(),
                     col(u"amount"_s, K::Numeric).req(),
                     col(u"due_date"_s, K::Timestamp).req(),
                     col(u"is_paid_by_parent"_s, K::Bool).def(false),
                     col(u"is_confirmed_by_admin"_s, K::Bool).def(false),
                     col(u"receipt_path"_s, K::Text),
                     col(u"invoice_number"_s, K::Int),
                     col(u"invoice_year"_s, K::Int)};
        // invoice_year: the year whose counter gave invoice_number; null on fees numbered before it was kept.
        // One fee per child, description and month: a run repeated (two at once, or twice) charges once.
        d.monthUniques = {{u"child_id"_s, u"description"_s, u"due_date"_s}};
        // Two fees of a school never carry the same invoice number of the same year.
        d.laterUniques = {{u"school_id"_s, u"invoice_year"_s, u"invoice_number"_s}};
        t.append(d);
    }
    {
        TableDef d{u"school_fee_templates"_s, {}, {u"id"_s}, {}, {{u"school_id"_s}}};
        d.columns = {col(u"id"_s, K::Text).req().uuid(),
                     col(u"school_id"_s, K::Text).req(),
                     col(u"name"_s, K::Text).req(),
                     col(u"description"_s, K::Text).req(),
                     col(u"amount"_s, K::Numeric).req(),
                     col(u"issue_day_of_month"_s, K::Int).def(1),
                     col(u"due_day_of_month"_s, K::Int).def(5)};
        t.append(d);
    }
    {
        TableDef d{u"school_fee_automations"_s, {}, {u"id"_s}, {}, {{u"school_id"_s}, {u"child_id"_s}}};
        d.columns = {col(u"id"_s, K::Text).req().uuid(), col(u"school_id"_s, K::Text).req(),
                     col(u"child_id"_s, K::Text).req(), col(u"template_id"_s, K::Text).req()};
        t.append(d);
    }
    {
        TableDef d{
            u"therapy_appointments"_s,
            {},
            {u"id"_s},
            {},
            {{u"school_id"_s, u"status"_s}, {u"school_id"_s, u"scheduled_date_time"_s}, {u"child_id"_s}}};
        d.columns = {col(u"id"_s, K::Text).req().uuid(),
                     col(u"school_id"_s, K::Text).req(),
                     col(u"child_id"_s, K::Text).req(),
                     col(u"child_name"_s, K::Text),
                     col(u"notes"_s, K::Text),
                     col(u"scheduled_date_time"_s, K::Timestamp).req(),
                     col(u"status"_s, K::Text)
                         .req()
                         .def(u"scheduled"_s)
                         .oneOf({u"scheduled"_s, u"present"_s, u"absent"_s}),
                     col(u"created_at"_s, K::Timestamptz).req().now()};
        t.append(d);
    }
    {
        TableDef d{u"appointment_requests"_s,
                   {},
                   {u"id"_s},
                   {},
                   {{u"school_id"_s, u"status"_s},
                    {u"school_id"_s, u"created_at"_s},
                    {u"school_id"_s, u"scheduled_date_time"_s},
                    {u"parent_id"_s}}};
        d.columns = {col(u"id"_s, K::Text).req().uuid(), col(u"school_id"_s, K::Text).req(),
                     col(u"parent_id"_s, K::Text).req(), col(u"educator_id"_s, K::Text).req()};
        for (const auto& c :
             {u"parent_name"_s, u"child_name"_s, u"educator_name"_s, u"note"_s, u"cancellation_reason"_s})
            d.columns.append(col(c, K::Text));
        d.columns.append(col(u"status"_s, K::Text)
                             .req()
                             .def(u"pending"_s)
                             .oneOf({u"pending"_s, u"confirmed"_s, u"rejected"_s, u"canceled"_s}));
        d.columns.append(col(u"scheduled_date_time"_s, K::Timestamp));
        d.columns.append(col(u"created_at"_s, K::Timestamptz).req().now());
        t.append(d);
    }
    {
        TableDef d{u"school_calendar"_s, {}, {u"id"_s}, {}, {{u"school_id"_s, u"date"_s}}};
        d.columns = {col(u"id"_s, K::Text).req(),
                     col(u"school_id"_s, K::Text).req(),
                     col(u"date"_s, K::Date).req(),
                     col(u"end_date"_s, K::Date),
                     col(u"type"_s, K::Text)
                         .oneOf({u"opening"_s, u"closure"_s, u"earlyDismissal"_s, u"specialEvent"_s}),
                     col(u"description"_s, K::Text),
                     col(u"start_time"_s, K::Time),
                     col(u"end_time"_s, K::Time),
                     col(u"is_offsite"_s, K::Bool)};
        t.append(d);
    }
    {
        TableDef d{u"school_feedbacks"_s, {}, {u"id"_s}, {}, {{u"school_id"_s}}};
        d.columns = {col(u"id"_s, K::Text).req().uuid(),
                     col(u"school_id"_s, K::Text).req(),
                     col(u"user_id"_s, K::Text).req(),
                     col(u"user_name"_s, K::Text).req(),
                     col(u"user_role"_s, K::Text).req().oneOf({u"GENITORE"_s, u"EDUCATORE"_s}),
                     col(u"rating"_s, K::Int).req().range(1, 5),
                     col(u"comment"_s, K::Text),
                     col(u"created_at"_s, K::Timestamptz).req().now()};
        t.append(d);
    }
    {
        TableDef d{u"announcements"_s, {}, {u"id"_s}, {}, {{u"school_id"_s, u"date"_s}}};
        d.columns = {col(u"id"_s, K::Text).req(),
                     col(u"school_id"_s, K::Text).req(),
                     col(u"title"_s, K::Text).req(),
                     col(u"content"_s, K::Text).req(),
                     col(u"author_id"_s, K::Text),
                     col(u"date"_s, K::Timestamp).req(),
                     col(u"is_important"_s, K::Bool).def(false),
                     col(u"target_audience"_s, K::Text).def(u"all"_s).oneOf(kAudiences),
                     col(u"target_class_id"_s, K::Text),
                     col(u"attachment_url"_s, K::Text)};
        t.append(d);
    }
    {
        TableDef d{u"school_documents"_s, {}, {u"id"_s}, {}, {{u"school_id"_s}}};
        d.columns = {col(u"id"_s, K::Text).req(),
                     col(u"school_id"_s, K::Text).req(),
                     col(u"title"_s, K::Text).req(),
                     col(u"file_type"_s, K::Text).req(),
                     col(u"url"_s, K::Text).req(),
                     col(u"upload_date"_s, K::Timestamp).req(),
                     col(u"target_audience"_s, K::Text).def(u"all"_s).oneOf(kAudiences),
                     col(u"target_class_id"_s, K::Text),
                     col(u"requires_submission"_s, K::Bool).def(false),
                     col(u"author_id"_s, K::Text)};
        t.append(d);
    }
    {
        TableDef d{u"document_submissions"_s, {}, {u"id"_s}, {}, {{u"document_id"_s}, {u"parent_id"_s}}};
        d.columns = {col(u"id"_s, K::Text).req(),
                     col(u"document_id"_s, K::Text).req(),
                     col(u"parent_id"_s, K::Text).req(),
                     col(u"file_url"_s, K::Text).req(),
                     col(u"parent_name"_s, K::Text),
                     col(u"child_name"_s, K::Text),
                     col(u"submission_date"_s, K::Timestamp).req()};
        t.append(d);
    }
    {
        TableDef d{u"app_config"_s, {}, {u"key"_s}, {}, {}};
        d.columns = {col(u"key"_s, K::Text).req(), col(u"value"_s, K::Text)};
        t.append(d);
    }
    return t;
}

} // namespace

QString columnKindTypeName(ColumnKind kind) {
    switch (kind) {
    case ColumnKind::Text:
        return u"text"_s;
    case ColumnKind::Bool:
        return u"boolean"_s;
    case ColumnKind::Int:
        return u"integer"_s;
    case ColumnKind::Numeric:
        return u"numeric"_s;
    case ColumnKind::Date:
        return u"date"_s;
    case ColumnKind::Timestamp:
        return u"timestamp"_s;
    case ColumnKind::Timestamptz:
        return u"timestamp with time zone"_s;
    case ColumnKind::Time:
        return u"time"_s;
    case ColumnKind::Json:
        return u"json"_s;
    case ColumnKind::TextArray:
        return u"text[]"_s;
    case ColumnKind::JsonArray:
        return u"json[]"_s;
    }
    return u"text"_s;
}

const ColumnDef* TableDef::column(const QString& columnName) const {
    for (const auto& c : columns)
        if (c.name == columnName) return &c;
    return nullptr;
}

int TableDef::columnIndex(const QString& columnName) const {
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).name == columnName) return i;
    return -1;
}

QStringList TableDef::columnNames() const {
    QStringList names;
    for (const auto& c : columns)
        names.append(c.name);
    return names;
}

Schema::Schema()
    : m_tables(buildTables())
    , m_relations{{u"announcements"_s, u"author_id"_s, u"profiles"_s, u"id"_s},
                  {u"school_documents"_s, u"author_id"_s, u"profiles"_s, u"id"_s}} {}

const Schema& Schema::instance() {
    static const Schema schema;
    return schema;
}

const TableDef* Schema::table(const QString& name) const {
    for (const auto& t : m_tables)
        if (t.name == name) return &t;
    return nullptr;
}

QList<RelationDef> Schema::relations(const QString& fromTable, const QString& toTable,
                                     const QString& hint) const {
    QList<RelationDef> found;
    for (const auto& r : m_relations)
        if (r.fromTable == fromTable && r.toTable == toTable && (hint.isEmpty() || hint == r.column))
            found.append(r);
    return found;
}

} // namespace server
