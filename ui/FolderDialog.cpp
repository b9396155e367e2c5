/*
 * Qt's folder chooser, opened at the root and showing folders only.
 */
#include "FolderDialog.h"

#include <QFileDialog>

namespace kelvanor {

QString chooseFolder(QWidget* parent, const QString& title)
{
    return QFileDialog::getExistingDirectory(parent, title, QStringLiteral("/"), QFileDialog::ShowDirsOnly);
}

} // namespace kelvanor
