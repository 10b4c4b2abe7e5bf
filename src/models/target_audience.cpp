/*
 * Maps TargetAudience to and from its stored name, and reads it from a row.
 */
#include "models/target_audience.h"

#include "models/enum_names.h"
#include "models/json_reader.h"

using namespace Qt::StringLiterals;

namespace {
// Kept in the same order as the enumerators of TargetAudience.
constexpr std::array<QStringView, 4> audienceNames{u"all", u"educators", u"parents", u"specificClass"};
} // namespace

QString storedName(TargetAudience audience) {
    return models::enumName(audienceNames, audience);
}

std::optional<TargetAudience> targetAudienceFromName(QStringView name) {
    return models::enumFromName<TargetAudience>(audienceNames, name);
}

TargetAudience targetAudienceFromRow(const models::JsonReader& row) {
    const auto name = row.optionalText(u"target_audience"_s);
    if (!name) return TargetAudience::all;
    const auto audience = targetAudienceFromName(*name);
    // fail throws ReadError, so the dereference below runs only when there is a value.
    if (!audience) row.fail(u"target_audience"_s, u"unknown target audience: "_s + *name);
    return *audience;
}
