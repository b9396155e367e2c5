#include "ErrorReport.h"

#include <QMessageBox>

namespace kelvanor {

void reportError(const QString& message)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Kelvanor"), message, QMessageBox::Ok);
    box.exec();
}

} // namespace kelvanor
