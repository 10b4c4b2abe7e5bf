#pragma once

// Data tables that carry an optional text (a class id, a name that may be missing) declare its type here,
// once: two declarations in files compiled together are a redefinition.

#include <QMetaType>
#include <QString>
#include <optional>

Q_DECLARE_METATYPE(std::optional<QString>)
