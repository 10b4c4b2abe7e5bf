#pragma once

#include <QMetaType>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

// Who an announcement or a document is for; stored by name in `target_audience`. With `specificClass`
// the row also names the class in `target_class_id`.
enum class TargetAudience { all, educators, parents, specificClass };

inline constexpr std::array<TargetAudience, 4> allTargetAudiences{
    TargetAudience::all, TargetAudience::educators, TargetAudience::parents, TargetAudience::specificClass};

QString storedName(TargetAudience audience);
std::optional<TargetAudience> targetAudienceFromName(QStringView name);

namespace models {
class JsonReader;
}
// Reads `target_audience`: absent reads as `all`; a text that names no enumerator throws ReadError.
TargetAudience targetAudienceFromRow(const models::JsonReader& row);

Q_DECLARE_METATYPE(TargetAudience)
