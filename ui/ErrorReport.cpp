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
    // Also on stderr: a box behind other windows or on another desktop is
    // easily missed, and a terminal or the session's journal keeps the text.
    std::fprintf(stderr, "Kelvanor: %s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
    if (!useBoxes)
        return;
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Kelvanor"), message, QMessageBox::Ok);
    box.exec();
}

} // namespace kelvanor
