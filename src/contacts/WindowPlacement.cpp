/*
 * Keeps a window's geometry under one key of an INI settings file: restore() applies what save()
 * wrote, and each call opens the file afresh, so the two share only the path and the key.
 */
#include "contacts/WindowPlacement.h"

#include "shared/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QWidget>

WindowPlacement::WindowPlacement(QString path, QString key)
    : path_(std::move(path)), key_(std::move(key)) {}

bool WindowPlacement::restore(QWidget& window) const {
    if (path_.isEmpty() || !QFileInfo::exists(path_)) return false;
    const QSettings settings(path_, QSettings::IniFormat);
    const QByteArray geometry = settings.value(key_).toByteArray();
    return !geometry.isEmpty() && window.restoreGeometry(geometry);
}

bool WindowPlacement::save(const QWidget& window) const {
    // The operator's own file: 0600 in a 0700 folder, as every file the program keeps for them.
    if (path_.isEmpty() || !PrivateFiles::settingsFile(path_)) return false;
    QSettings settings(path_, QSettings::IniFormat);
    settings.setValue(key_, window.saveGeometry());
    // Status is read after sync(), so a failed write of the file shows as false.
    settings.sync();
    return settings.status() == QSettings::NoError;
}
