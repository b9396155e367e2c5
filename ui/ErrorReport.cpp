#include "ErrorReport.h"

#include <QMessageBox>
#include <cstdio>

namespace kelvanor {

namespace {
bool useBoxes = true;
}

void reportErrorsOnStderr()
{
    useBoxes = false;
}

void reportError(const QString& message)
{
    if (!useBoxes) {
        std::fprintf(stderr, "Kelvanor: %s\n", message.toLocal8Bit().constData());
        return;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Kelvanor"), message, QMessageBox::Ok);
    box.exec();
}

} // namespace kelvanor
