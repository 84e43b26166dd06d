#pragma once

#include <QString>

// Folders and files that hold what the operator typed or wrote are the operator's alone: made
// 0700 and 0600 from the start, never widened afterwards, so that no other local user can read
// them even for a moment.
namespace PrivateFiles {

// Makes the program's own folder `folder` (and any missing parent) with mode 0700. When `folder`
// itself exists, is the operator's and is open to others (made by an older version), it is
// narrowed to 0700; existing parents are left as they are. False when it cannot be made.
bool makeFolder(const QString& folder);

// Creates `file` empty with mode 0600 when it does not exist; an existing file is left as it is.
// False when it cannot be created.
bool createFile(const QString& file);

// Readies the settings file `file` for a rewrite that keeps its mode (QSettings, QSaveFile): its
// folder made as makeFolder makes it, the file created 0600, or narrowed to 0600 when it is the
// operator's and open to others (written by an older version). False when it cannot be made.
bool settingsFile(const QString& file);

} // namespace PrivateFiles
