#pragma once

// Files and folders of the data folder are the server's alone: files 0600, folders 0700,
// whatever the process umask says.

#include <QString>

namespace server {

// Creates `path` (and the missing folders above it, up to and excluding `base`) as 0700,
// and sets 0700 on `path` when it exists already. Returns false when it cannot.
bool makePrivateFolder(const QString& base, const QString& path);
// Creates the file empty as 0600 when missing, else narrows its permissions to 0600.
bool makePrivateFile(const QString& path);
// Narrows the permissions of an existing file to 0600 (no-op when it does not exist).
void narrowToOwner(const QString& path);

} // namespace server
