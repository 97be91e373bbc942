#pragma once

#include <QString>

// Whether an object path is one that storage accepts: relative, "/"-separated segments, none of
// them empty, "." or "..", and no backslash, colon or control character. Such a path stays inside
// the folder it is joined to, on every platform.
bool isSafeObjectPath(const QString& path);
