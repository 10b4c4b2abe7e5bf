/*
 * Converts SchoolClass values to and from `school_classes` rows and supplies the five built-in
 * classes. fromJson reads a row through models::JsonReader. toInsertJson builds on toUpdateJson,
 * so a new row and an edit write the same editable columns, and only the insert adds the id and
 * the school. Colours are written as a signed 32-bit ARGB integer and read back through
 * colorFromStored, which accepts either sign.
 */
#include "models/school_class.h"

#include "models/iso_date_time.h"
#include "models/json_reader.h"

using namespace Qt::StringLiterals;

namespace {

// Glyphs of the Material Icons font for the built-in classes.
constexpr int iconPestControl = 0xF0FA;
constexpr int iconBugReport = 0xE868;
constexpr int iconEgg = 0xEACC;
constexpr int iconFilterVintage = 0xE3E3;
constexpr int iconBird = 0xE00B;

} // namespace

SchoolClass SchoolClass::fromJson(const QJsonObject& row) {
    const models::JsonReader r(row, u"school_classes"_s);
    SchoolClass schoolClass;
    schoolClass.id = r.requiredText(u"id"_s);
    // A row without `school_id` gets defaultSchoolId instead of failing.
    schoolClass.schoolId = r.text(u"school_id"_s, defaultSchoolId);
    schoolClass.name = r.requiredText(u"name"_s);
    schoolClass.color = colorFromStored(static_cast<qint64>(r.requiredNumber(u"color"_s)));
    // A missing icon code falls back to IconDescriptor::defaultCodePoint, and a present one is
    // cast to int.
    const auto code = r.optionalInt(u"icon_code"_s);
    schoolClass.icon =
        IconDescriptor::fromStored(code ? static_cast<int>(*code) : IconDescriptor::defaultCodePoint,
                                   r.optionalText(u"icon_family"_s), r.optionalText(u"icon_package"_s));
    return schoolClass;
}

QJsonObject SchoolClass::toInsertJson(const QString& targetSchoolId) const {
    QJsonObject row = toUpdateJson();
    row.insert(u"id"_s, id);
    row.insert(u"school_id"_s, targetSchoolId);
    return row;
}

QJsonObject SchoolClass::toUpdateJson() const {
    return QJsonObject{
        {u"name"_s, name},
        {u"color"_s, storedColor(color)},
        {u"icon_code"_s, icon.codePoint},
        {u"icon_family"_s, models::textOrNull(icon.fontFamily)},
    };
}

qint32 SchoolClass::storedColor(const QColor& color) {
    return static_cast<qint32>(color.rgba());
}

QColor SchoolClass::colorFromStored(qint64 value) {
    // Only the low 32 bits are kept, so the signed and unsigned forms give the same colour. For
    // example, -16777216 becomes 0xFFFFFFFFFF000000 as quint64, and the mask leaves 0xFF000000.
    return QColor::fromRgba(static_cast<QRgb>(static_cast<quint64>(value) & 0xFFFFFFFFu));
}

QString SchoolClass::newId(qint64 msecsSinceEpoch) {
    return models::timestampId(u"class"_s, msecsSinceEpoch);
}

QList<SchoolClass> defaultClasses() {
    // Every built-in class shares the same school id and the MaterialIcons family, and none has an
    // icon package.
    const auto make = [](const QString& id, const QString& name, QRgb color, int codePoint) {
        SchoolClass schoolClass;
        schoolClass.id = id;
        schoolClass.schoolId = u"demo_school_1"_s;
        schoolClass.name = name;
        schoolClass.color = QColor::fromRgba(color);
        schoolClass.icon = IconDescriptor{codePoint, u"MaterialIcons"_s, std::nullopt};
        return schoolClass;
    };
    return {
        make(u"bruchi"_s, u"Bruchi"_s, 0xFF4CAF50, iconPestControl),
        make(u"coccinelle"_s, u"Coccinelle"_s, 0xFFF44336, iconBugReport),
        make(u"crisalidi"_s, u"Crisalidi"_s, 0xFFFF9800, iconEgg),
        make(u"farfalle"_s, u"Farfalle"_s, 0xFF9C27B0, iconFilterVintage),
        make(u"pulcini"_s, u"Pulcini"_s, 0xFFFFEB3B, iconBird),
    };
}
