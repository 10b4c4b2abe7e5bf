#pragma once

// Object paths inside a bucket. A path from a request is normalised before anything
// else looks at it, and refused when it could name something outside its bucket folder.

#include <QString>
#include <optional>

namespace server {

// Collapses repeated '/', drops trailing '/'. Returns nullopt (InvalidKey) for an empty path,
// a leading '/', "..", '\', control characters, "." segments, malformed text, a segment over
// 255 bytes or a path over 1024 bytes.
std::optional<QString> normaliseObjectKey(const QString& raw);

} // namespace server
