#pragma once
// The modal folder chooser behind the browse button: the chosen folder, empty
// when the user cancelled.

#include <QString>

class QWidget;

namespace kelvanor {

QString chooseFolder(QWidget* parent, const QString& title);

} // namespace kelvanor
